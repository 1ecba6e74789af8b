/*
 * Stores a value reference as one fixed-size child entry of an archive and loads it again, going
 * through ValueReference::Info and its byte form in both directions.
 */
#include "data/ValueReferenceEntry.h"

#include "core/Archive.h"
#include "data/ValueReference.h"

namespace KS {

int32_t ValueReferenceEntry::Add(Archive& archive, int32_t type, int32_t parent, const ValueReference& value)
{
    uint8_t bytes[ValueReference::Info::kStoredSize];
    value.SerializeToInfo().Store(bytes);
    return archive.Add(type, parent, bytes, sizeof(bytes), true);
}

bool ValueReferenceEntry::Read(const Archive& archive, int32_t parent, int32_t type, ValueReference& value,
                               int32_t pool)
{
    const uint8_t* bytes =
        GetArchivePayload(archive, archive.FindChildIDByType(type, parent), ValueReference::Info::kStoredSize);
    // Null covers both a child that was not found and one shorter than kStoredSize, so one test
    // handles both.
    if (bytes == nullptr) {
        value.DeserializeFromInfo(nullptr, pool);
        return false;
    }
    const ValueReference::Info info = ValueReference::Info::Load(bytes);
    value.DeserializeFromInfo(&info, pool);
    return true;
}

} // namespace KS
