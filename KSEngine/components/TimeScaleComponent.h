#pragma once

#include <cstdint>

#include "core/Object.h"
#include "scene/TypedComponent.h"

namespace KS {

// Binds its object, and through it the object's subtree, to one of the
// project's clocks: the time scale processor copies the clock id into the
// object every frame before anything reads it.
class TimeScaleComponent : public TypedComponent<'TIME'> {
public:
    static Object* Factory(int32_t pool);

    void Init() override;
    // The clock choice lists the asking project's clocks, "None" without any.
    const StructDescription* Describe() const override;
    // A one-byte entry with the clock id as its 'TMSL' child.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // A missing id reads 0.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Persistent id of the project clock; 0 inherits the parent's clock.
    uint64_t GetClockIdentifier() const { return mClock; }
    void SetClockIdentifier(uint64_t clock) { mClock = clock; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    uint64_t mClock = 0;
};

} // namespace KS
