#pragma once

#include <cstdint>

#include "core/Object.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

// An effect layer: one of twelve full-screen effects applied at its object's
// layer to everything drawn below it, with the effect's parameters. Every
// number may be bound to a variable. It draws nothing itself; its processor
// sends one command record per frame.
class RenderEffectComponent : public TypedComponent<'REFT'> {
public:
    // Effect indices, as the Effect field lists them.
    enum Effect : int32_t {
        kNone = 0,
        kBloom,
        kBlur,
        kNoise,
        kColorControl,
        kDesaturate,
        kSepia,
        kFilmic,
        kChromaticAberration,
        kVHS,
        kPixelate,
        kWave,
        kSphere,
        kEffectCount
    };
    // The numeric parameters.
    enum Number : int32_t {
        kIntensity,
        kThreshold,
        kBlurAmount,
        kNoiseAlpha,
        kDelay,
        kHue,
        kColorSaturation,
        kValue,
        kBrightness,
        kContrast,
        kDesaturation,
        kDesaturateThreshold,
        kHorizontalOffset,
        kVerticalOffset,
        kNoiseBoost,
        kTrackingError,
        kVignetteFlicker,
        kGranularity,
        kWaveStrength,
        kWaveFrequency,
        kWaveSpeed,
        kSphereAmount,
        kNumberCount
    };
    enum Flag : int32_t { kBlackAndWhite, kApplyThreshold, kScanLines, kScreenDistortion, kVignette, kFlagCount };

    static Object* Factory(int32_t pool);

    // Gives every parameter its default; the Effect stays as it is.
    void Init() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    int32_t GetEffect() const { return mEffect; }
    void SetEffect(int32_t effect) { mEffect = effect; }
    ValueReference& GetNumber(Number number) { return mNumbers[number]; }
    // The parameter's current value in the component's pool.
    float Evaluate(Number number) const { return float(mNumbers[number].Get(GetPool())); }
    void Set(Number number, double value) { mNumbers[number].Set(value, GetPool()); }
    bool GetFlag(Flag flag) const { return mFlags[flag]; }
    void SetFlag(Flag flag, bool on) { mFlags[flag] = on; }
    int32_t GetBlending() const { return mBlending; }
    void SetBlending(int32_t blending) { mBlending = blending; }
    int32_t GetSphereMode() const { return mSphereMode; }
    void SetSphereMode(int32_t mode) { mSphereMode = mode; }

    // The time the noise pattern is sampled at: now, once more than Delay
    // seconds have passed since last, else last.
    float GetNoiseTime(float last) const;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mEffect = kNone;  // 0..12; a damaged file may hold any value
    ValueReference mNumbers[kNumberCount];
    bool mFlags[kFlagCount] = {};
    int32_t mBlending = 0;    // noise: 0 opaque, 1 alpha, 2 additive, 3 darken, 4 lighten
    int32_t mSphereMode = 0;  // 0 push out, 1 pull in
};

} // namespace KS
