#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Archive.h"
#include "core/Color.h"
#include "core/Handle.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"

namespace KS {

// The fixed-size children of a component's entry: numbers, flags, colours and
// value references as their bytes, the first child of a tag read back, and
// the caller's default kept for a missing or short one.

template <typename T>
int32_t AddChildValue(Archive& archive, int32_t type, int32_t entry, const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return archive.Add(type, entry, &value, sizeof(T), true);
}

// Nothing when value is, bit for bit, what a reader keeps for a missing child.
template <typename T>
void AddChildValueUnless(Archive& archive, int32_t type, int32_t entry, const T& value, const T& missing)
{
    if (std::memcmp(&value, &missing, sizeof(T)) != 0) {
        AddChildValue(archive, type, entry, value);
    }
}

// True when the child was there and long enough; value is left alone otherwise.
template <typename T>
bool ReadChildValue(const Archive& archive, int32_t type, int32_t entry, T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    const uint8_t* payload = GetArchivePayload(archive, archive.FindChildIDByType(type, entry), sizeof(T));
    if (payload == nullptr) {
        return false;
    }
    std::memcpy(&value, payload, sizeof(T));
    return true;
}

inline void AddChildFlag(Archive& archive, int32_t type, int32_t entry, bool flag)
{
    AddChildValue(archive, type, entry, uint8_t(flag ? 1 : 0));
}

// Nothing for a clear flag, which a missing child reads as.
inline void AddChildFlagIfSet(Archive& archive, int32_t type, int32_t entry, bool flag)
{
    if (flag) {
        AddChildFlag(archive, type, entry, true);
    }
}

inline bool ReadChildFlag(const Archive& archive, int32_t type, int32_t entry, bool fallback)
{
    uint8_t byte = fallback ? 1 : 0;
    ReadChildValue(archive, type, entry, byte);
    return byte != 0;
}

inline void AddChildReference(Archive& archive, int32_t type, int32_t entry, const ValueReference& value)
{
    AddChildValue(archive, type, entry, value.SerializeToInfo());
}

// Nothing for the constant a missing child reads as.
inline void AddChildReferenceUnless(Archive& archive, int32_t type, int32_t entry, const ValueReference& value,
                                    double missing)
{
    AddChildValueUnless(archive, type, entry, value.SerializeToInfo(), ValueReference::Info::Constant(missing));
}

// A missing or short child gives the constant fallback.
inline ValueReference ReadChildReference(const Archive& archive, int32_t type, int32_t entry, double fallback,
                                         int32_t pool)
{
    ValueReference::Info info = ValueReference::Info::Constant(fallback);
    ReadChildValue(archive, type, entry, info);
    ValueReference value;
    value.DeserializeFromInfo(&info, pool);
    return value;
}

// An object reference's value as a u64 child; 0 for a null reference.
inline void AddChildObjectReference(Archive& archive, int32_t type, int32_t entry,
                                    const Handle<GameObjectReference>& reference)
{
    AddChildValue(archive, type, entry, reference.Valid() ? reference->GetValue() : uint64_t(0));
}

// The reference takes the child's u64 value, 0 (no object) when it is missing
// or short; written into the reference itself, so a monitor keeps following it.
inline void ReadChildObjectReference(const Archive& archive, int32_t type, int32_t entry,
                                     const Handle<GameObjectReference>& reference)
{
    uint64_t value = GameObjectReference::kNone;
    ReadChildValue(archive, type, entry, value);
    if (reference.Valid()) {
        reference->SetValue(value);
    }
}

} // namespace KS
