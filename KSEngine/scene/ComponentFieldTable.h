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

// One field of a component class: how the inspector shows it, the child entry
// that stores it, its default and how to reach it.
template <typename C>
struct ComponentField {
    FieldInfo info;                     // reflection id, display name, kind, limits
    int32_t archiveTag = 0;             // child of the component's entry
    FieldInstance::Value defaultValue;  // after Init, and for a missing or short entry
    void (*get)(const C& component, FieldInstance::Value& out) = nullptr;
    void (*set)(C& component, const FieldInstance::Value& value) = nullptr;
};

// The one place a component class describes its fields: its defaults, its
// archive children and its reflection all come from these rows, in their order.
// A static object: the description points into it.
template <typename C, size_t N>
class ComponentFieldTable {
public:
    ComponentFieldTable(uint32_t typeIdentifier, const char* name, const std::array<ComponentField<C>, N>& fields)
        : mFields(fields)
    {
        for (size_t i = 0; i < N; ++i) {
            mInfos[i] = fields[i].info;
        }
        mDescription = StructDescription{typeIdentifier, name, nullptr, int32_t(N), mInfos.data()};
    }
    ComponentFieldTable(const ComponentFieldTable&) = delete;
    ComponentFieldTable& operator=(const ComponentFieldTable&) = delete;

    const StructDescription* Describe() const { return &mDescription; }

    void ApplyDefaults(C& component) const
    {
        for (const ComponentField<C>& field : mFields) {
            field.set(component, field.defaultValue);
        }
    }

    // One child per field under entry.
    void Serialize(const C& component, Archive& archive, int32_t entry) const
    {
        for (const ComponentField<C>& field : mFields) {
            FieldInstance::Value value{};
            field.get(component, value);
            uint8_t bytes[FieldValueCodec::kMaxSize];
            size_t size = FieldValueCodec::Encode(field.info.type, value, bytes);
            archive.Add(field.archiveTag, entry, bytes, size, true);
        }
    }

    // A child that is missing or too short gives the field its default.
    void Deserialize(C& component, const Archive& archive, int32_t entry) const
    {
        for (const ComponentField<C>& field : mFields) {
            int32_t child = archive.FindChildIDByType(field.archiveTag, entry);
            FieldInstance::Value value = field.defaultValue;
            if (child >= 0) {
                const auto* bytes = static_cast<const uint8_t*>(archive.Get(child));
                if (!FieldValueCodec::Decode(field.info.type, bytes, archive.GetLength(child), value)) {
                    value = field.defaultValue;
                }
            }
            field.set(component, value);
        }
    }

    // Cells in description order, as DescribableObject hands them over.
    void Fill(const C& component, FieldInstance* cells) const
    {
        for (size_t i = 0; i < N; ++i) {
            mFields[i].get(component, cells[i].value);
        }
    }
    void Apply(C& component, const FieldInstance* cells) const
    {
        for (size_t i = 0; i < N; ++i) {
            mFields[i].set(component, cells[i].value);
        }
    }

private:
    std::array<ComponentField<C>, N> mFields;
    std::array<FieldInfo, N> mInfos{};
    StructDescription mDescription;
};

} // namespace KS
