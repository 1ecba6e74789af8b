#pragma once

#include <cstdint>

#include "core/FieldInfo.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

// One camera shake: a sine wave per axis, each with its own amplitude,
// frequency and start delay, lasting a duration of the object's clock. While
// it plays, the shake processor adds its offset to the camera's shake offset.
class ScreenShakeComponent : public TypedComponent<'CSHK'> {
public:
    // The bindable settings, in the inspector's order.
    enum Setting : int32_t {
        kDuration,             // seconds
        kHorizontalAmplitude,  // stage units
        kHorizontalFrequency,  // radians per second
        kHorizontalDelay,      // seconds before the x wave starts
        kVerticalAmplitude,
        kVerticalFrequency,
        kVerticalDelay,
        kSettingCount
    };

    // The settings' fields, in Setting order; each id is also the tag of the
    // setting's child entry, written in kStoredOrder.
    static constexpr FieldInfo kSettingFields[kSettingCount] = {
        {.id = 'CSDR', .label = "Duration", .type = FieldType::kFloat},
        {.id = 'HAMP', .label = "Horizontal Amplitude", .type = FieldType::kFloat},
        {.id = 'HFRQ', .label = "Horizontal Frequency", .type = FieldType::kFloat},
        {.id = 'HDLY', .label = "Horizontal Start Delay", .type = FieldType::kFloat},
        {.id = 'VAMP', .label = "Vertical Amplitude", .type = FieldType::kFloat},
        {.id = 'VFRQ', .label = "Vertical Frequency", .type = FieldType::kFloat},
        {.id = 'VDLY', .label = "Vertical Start Delay", .type = FieldType::kFloat},
    };
    static constexpr Setting kStoredOrder[kSettingCount] = {
        kDuration,         kHorizontalAmplitude, kHorizontalFrequency, kVerticalAmplitude,
        kVerticalFrequency, kHorizontalDelay,     kVerticalDelay,
    };
    static int32_t TagOf(Setting setting) { return int32_t(kSettingFields[setting].id); }

    static Object* Factory(int32_t pool);

    // Every setting 0, stopped.
    void Init() override;
    const StructDescription* Describe() const override;
    // A one-byte entry with the seven settings as children.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Also reads the older one-direction form. In a running game a stopped
    // shake starts playing as it loads.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // The duration takes the argument's current value (written into the
    // duration's variable when it has one); the others become copies of the
    // arguments, variable links included.
    void SetCameraShake(const ValueReference& duration, const ValueReference& horizontalAmplitude,
                        const ValueReference& horizontalFrequency, const ValueReference& horizontalDelay,
                        const ValueReference& verticalAmplitude, const ValueReference& verticalFrequency,
                        const ValueReference& verticalDelay);
    const ValueReference& GetSetting(Setting setting) const { return mSettings[setting]; }

    // The older one-direction form of the entry's children ('CSAM' amount,
    // 'CSFQ' frequency, 'CSAN' angle in degrees, 'CSRN' random above 0) as
    // constants of the two axes: an angle of 0 shakes only vertically.
    struct AxisWaves {
        double horizontalAmplitude = 0.0;
        double horizontalFrequency = 0.0;
        double verticalAmplitude = 0.0;
        double verticalFrequency = 0.0;
    };
    static AxisWaves ReadOneDirection(const Archive& archive, int32_t entry, int32_t pool);

    // Starts a stopped shake; a playing one goes on.
    void Play();
    // Stops it.
    void Rewind();
    void Advance(float seconds) { mElapsed += seconds; }
    bool Playing() const { return mElapsed >= 0.0f; }
    // Past the duration.
    bool Complete() const;
    float GetElapsed() const { return mElapsed; }
    // Elapsed over duration, 1 at the end; 0 for a duration that is not above 0.
    float GetPercentComplete() const;
    float GetValue() const { return GetPercentComplete(); }
    // Each axis 0 until its delay has passed, then its sine wave.
    Vector2 GetShakeOffset() const;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    float Evaluate(Setting setting) const { return float(mSettings[setting].Get(GetPool())); }

    ValueReference mSettings[kSettingCount];
    float mElapsed = -1.0f;  // seconds since Play; negative while stopped
};

} // namespace KS
