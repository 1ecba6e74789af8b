#include "actions/FlagRecord.h"

#include "core/Archive.h"

namespace KS {

int32_t FlagRecord::Write(const Handle<Archive>& archive, int32_t type, int32_t parent, bool flag)
{
    if (!archive.Valid()) {
        return -1;
    }
    const uint8_t byte = flag ? 1 : 0;
    return archive->Add(type, parent, &byte, sizeof(byte), true);
}

bool FlagRecord::Read(const Handle<Archive>& archive, int32_t entry, bool fallback)
{
    const uint8_t* payload = archive.Valid() ? GetArchivePayload(*archive, entry, 1) : nullptr;
    return payload != nullptr ? *payload != 0 : fallback;
}

} // namespace KS
