#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/Archive.h"
#include "core/FieldInfo.h"
#include "core/FieldInstance.h"
#include "core/FieldValueCodec.h"
#include "core/StructDescription.h"

namespace KS {

// One field of a describable class: how the inspector shows it, the child
// entry that stores it, its default and how to reach it.
template <typename C>
struct TableField {
    FieldInfo info;                     // reflection id, display name, kind, limits
    int32_t archiveTag = 0;             // child of the object's entry
    FieldInstance::Value defaultValue;  // after Init, and for a missing or short entry
    void (*get)(const C& object, FieldInstance::Value& out) = nullptr;
    void (*set)(C& object, const FieldInstance::Value& value) = nullptr;
};

// A BOOLEAN field kept in a bool member, stored under its own id, false by default.
template <typename C, bool C::*Member>
constexpr TableField<C> BooleanMemberField(uint32_t id, const char* label)
{
    return TableField<C>{
        FieldInfo{.id = id, .label = label, .type = FieldType::kBoolean}, int32_t(id),
        FieldInstance::Value{.boolValue = 0},
        [](const C& object, FieldInstance::Value& out) { out.boolValue = object.*Member ? 1 : 0; },
        [](C& object, const FieldInstance::Value& value) { object.*Member = value.boolValue != 0; }};
}

// The one place a describable class (a component, import settings) describes
// its fields: its defaults, its archive children and its reflection all come
// from these rows, in their order. A static object: the description points
// into it.
template <typename C, size_t N>
class FieldTable {
public:
    FieldTable(uint32_t typeIdentifier, const char* name, const std::array<TableField<C>, N>& fields)
        : FieldTable(typeIdentifier, name, nullptr, fields)
    {
    }
    FieldTable(uint32_t typeIdentifier, const char* name, const char* description,
               const std::array<TableField<C>, N>& fields)
        : mFields(fields)
    {
        for (size_t i = 0; i < N; ++i) {
            mInfos[i] = fields[i].info;
        }
        mDescription = StructDescription{typeIdentifier, name, description, int32_t(N), mInfos.data()};
    }
    FieldTable(const FieldTable&) = delete;
    FieldTable& operator=(const FieldTable&) = delete;

    const StructDescription* Describe() const { return &mDescription; }

    void ApplyDefaults(C& object) const
    {
        for (const TableField<C>& field : mFields) {
            field.set(object, field.defaultValue);
        }
    }

    // One child per field under entry.
    void Serialize(const C& object, Archive& archive, int32_t entry) const
    {
        for (const TableField<C>& field : mFields) {
            FieldInstance::Value value{};
            field.get(object, value);
            uint8_t bytes[FieldValueCodec::kMaxSize];
            size_t size = FieldValueCodec::Encode(field.info.type, value, bytes);
            archive.Add(field.archiveTag, entry, bytes, size, true);
        }
    }

    // A child that is missing or too short gives the field its default.
    void Deserialize(C& object, const Archive& archive, int32_t entry) const
    {
        for (const TableField<C>& field : mFields) {
            int32_t child = archive.FindChildIDByType(field.archiveTag, entry);
            FieldInstance::Value value = field.defaultValue;
            if (child >= 0) {
                const auto* bytes = static_cast<const uint8_t*>(archive.Get(child));
                if (!FieldValueCodec::Decode(field.info.type, bytes, archive.GetLength(child), value)) {
                    value = field.defaultValue;
                }
            }
            field.set(object, value);
        }
    }

    // Cells in description order, as DescribableObject hands them over.
    void Fill(const C& object, FieldInstance* cells) const
    {
        for (size_t i = 0; i < N; ++i) {
            mFields[i].get(object, cells[i].value);
        }
    }
    void Apply(C& object, const FieldInstance* cells) const
    {
        for (size_t i = 0; i < N; ++i) {
            mFields[i].set(object, cells[i].value);
        }
    }

private:
    std::array<TableField<C>, N> mFields;
    std::array<FieldInfo, N> mInfos{};
    StructDescription mDescription;
};

} // namespace KS
