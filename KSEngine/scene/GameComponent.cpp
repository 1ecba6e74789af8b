/*
 * Writes a component into an archive as a single entry typed with its identifier, once it has
 * checked that there is an archive to write to.
 */
#include "scene/GameComponent.h"

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"

namespace KS {

bool GameComponent::CanWriteTo(const Handle<Archive>& archive) const
{
    if (archive.Valid()) {
        return true;
    }
    // The identifier holds its four characters high byte first, so 0x41424344 is logged as ABCD.
    int32_t typeIdentifier = GetTypeIdentifier();
    KS_ERROR("Component '%c%c%c%c' not written: no archive", char(typeIdentifier >> 24), char(typeIdentifier >> 16),
             char(typeIdentifier >> 8), char(typeIdentifier));
    return false;
}

int32_t GameComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    if (!CanWriteTo(archive)) {
        return -1;
    }
    uint8_t payload[4];
    StoreLittleEndian32(payload, uint32_t(GetTypeIdentifier()));
    return archive->Add(GetTypeIdentifier(), parent, payload, sizeof(payload), true);
}

int32_t GameComponent::AddMarkerEntry(const Handle<Archive>& archive, int32_t parent) const
{
    return CanWriteTo(archive) ? archive->AddMarker(GetTypeIdentifier(), parent) : -1;
}

// Reads nothing, which is right for a type whose entry carries only its identifier.
void GameComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    (void)archive;
    (void)entry;
}

} // namespace KS
