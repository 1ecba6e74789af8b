#include "scene/GameComponent.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"

namespace KS {

int32_t GameComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    int32_t typeIdentifier = GetTypeIdentifier();
    if (!archive.Valid()) {
        KS_ERROR("Component '%c%c%c%c' not written: no archive", char(typeIdentifier >> 24), char(typeIdentifier >> 16),
                 char(typeIdentifier >> 8), char(typeIdentifier));
        return -1;
    }
    uint8_t payload[4];
    StoreLittleEndian32(payload, uint32_t(typeIdentifier));
    return archive->Add(typeIdentifier, parent, payload, sizeof(payload), true);
}

void GameComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    (void)archive;
    (void)entry;
}

} // namespace KS
