#pragma once

#include <cstdint>

#include "assets/AssetImportSettings.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"

namespace KS {

// Import settings whose values are all plain fields of one field table:
// Derived names it as its static sFields, and the defaults, the archive
// children and the reflected cells all come from it.
template <typename Derived>
class TabledImportSettings : public AssetImportSettings {
public:
    // The type registry's factory: a new, initialised object in the pool.
    static Object* Factory(int32_t pool) { return ObjectTracker::GetInstance()->CreateObject<Derived>(pool); }

    void Init() override { Derived::sFields.ApplyDefaults(Self()); }
    const StructDescription* Describe() const override { return Derived::sFields.Describe(); }
    void Deserialize(const Archive& archive, int32_t entry) override
    {
        Derived::sFields.Deserialize(Self(), archive, entry);
    }

protected:
    void SerializeValues(const Handle<Archive>& archive, int32_t entry) const override
    {
        Derived::sFields.Serialize(Self(), *archive, entry);
    }
    void FillFields(FieldInstance* cells) override { Derived::sFields.Fill(Self(), cells); }
    void ApplyFields(const FieldInstance* cells) override { Derived::sFields.Apply(Self(), cells); }

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
    const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

} // namespace KS
