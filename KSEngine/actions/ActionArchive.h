#pragma once

#include <cstdint>

#include "components/ComponentArchive.h"
#include "core/Handle.h"
#include "data/GameObjectReference.h"
#include "data/ListReference.h"

namespace KS {

// The children of action entries beyond numbers and flags: object
// references as their u64 value, list references as their 24-byte record.

inline void AddChildObjectReference(Archive& archive, int32_t type, int32_t entry,
                                    const Handle<GameObjectReference>& reference)
{
    AddChildValue(archive, type, entry, reference.Valid() ? reference->GetValue() : uint64_t(0));
}

// Into the existing (monitored) reference; a missing or short child gives 0, no object.
inline void ReadChildObjectReference(const Archive& archive, int32_t type, int32_t entry,
                                     const Handle<GameObjectReference>& reference)
{
    uint64_t value = 0;
    ReadChildValue(archive, type, entry, value);
    if (reference.Valid()) {
        reference->SetValue(value);
    }
}

inline void AddChildListReference(Archive& archive, int32_t type, int32_t entry, const ListReference& list)
{
    AddChildValue(archive, type, entry, list.SerializeToInfo());
}

// A missing or short child gives the empty reference.
inline void ReadChildListReference(const Archive& archive, int32_t type, int32_t entry, ListReference& list,
                                   int32_t pool)
{
    ListReference::Info info;
    list.DeserializeFromInfo(ReadChildValue(archive, type, entry, info) ? &info : nullptr, pool);
}

} // namespace KS
