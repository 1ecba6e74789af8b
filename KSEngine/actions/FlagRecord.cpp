/*
 * Turns a flag into a one-byte archive payload and back.
 */
#include "actions/FlagRecord.h"

#include "actions/ActionArchive.h"
#include "core/Archive.h"

namespace KS {

int32_t FlagRecord::Write(const Handle<Archive>& archive, int32_t type, int32_t parent, bool flag)
{
    const uint8_t byte = flag ? 1 : 0;
    return ActionArchive::AddPackedEntry(archive, type, parent, &byte, sizeof(byte));
}

bool FlagRecord::Read(const Handle<Archive>& archive, int32_t entry, bool fallback)
{
    // An invalid archive ends in the fallback just as a missing payload does; any nonzero byte
    // reads as true.
    const uint8_t* payload = archive.Valid() ? GetArchivePayload(*archive, entry, 1) : nullptr;
    return payload != nullptr ? *payload != 0 : fallback;
}

} // namespace KS
