#pragma once

#include <cstdint>

#include "core/Color.h"
#include "core/Object.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

// An outline and a drop shadow around its object's drawing (and, with
// Include children, its enabled descendants'). It draws nothing itself; its
// processor sends the command records the outline renderer reads.
class OutlineComponent : public TypedComponent<'OUTL'> {
public:
    enum Number : int32_t { kWidth, kAngle, kOffset, kSoftness, kNumberCount };
    enum Flag : int32_t { kOutline, kDropShadow, kIncludeChildren, kFlagCount };
    enum Colour : int32_t { kOutlineColor, kShadowColor, kColorCount };

    static Object* Factory(int32_t pool);

    void Init() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // The width goes through its reference, so a bound width writes its variable.
    void SetOutline(bool on, const Color& colour, float width);
    // Softness is left as it is.
    void SetDropShadow(bool on, const Color& colour, float angle, float offset);

    ValueReference& GetNumber(Number number) { return mNumbers[number]; }
    float Evaluate(Number number) const { return float(mNumbers[number].Get(GetPool())); }
    void Set(Number number, double value) { mNumbers[number].Set(value, GetPool()); }
    bool GetFlag(Flag flag) const { return mFlags[flag]; }
    void SetFlag(Flag flag, bool on) { mFlags[flag] = on; }
    const Color& GetColor(Colour colour) const { return mColors[colour]; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    ValueReference mNumbers[kNumberCount];  // width, angle in degrees, offset, softness (sent as at least 0)
    bool mFlags[kFlagCount] = {};
    Color mColors[kColorCount];
};

} // namespace KS
