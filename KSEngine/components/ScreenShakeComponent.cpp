/*
 * Holds the settings and the clock of one camera shake and turns them into an offset on request.
 * The elapsed time doubles as the play state, so playing, rewinding and loading just assign it. A
 * processor advances a playing shake, reads its offset, and rewinds it once it reports completion.
 * Settings are evaluated at each read, so a bound value that changes during a shake shows in the
 * next offset. Loading accepts two stored forms and brings both into the same per-axis settings.
 */
#include "components/ScreenShakeComponent.h"

#include <cmath>

#include "core/Angles.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "core/RandomFraction.h"
#include "core/RootServices.h"
#include "data/ValueReferenceEntry.h"

namespace KS {

namespace {

using Setting = ScreenShakeComponent::Setting;

// FillFields and ApplyFields use one index for this table, the cells and mSettings, so all three
// must stay in Setting order.
constexpr const FieldInfo* kFields = ScreenShakeComponent::kSettingFields;
constexpr StructDescription kDescription{'CSHK', "ScreenShake", nullptr, ScreenShakeComponent::kSettingCount,
                                         ScreenShakeComponent::kSettingFields};

// The one-direction form's children.
constexpr int32_t kAmountTag = 'CSAM';
constexpr int32_t kFrequencyTag = 'CSFQ';
constexpr int32_t kAngleTag = 'CSAN';
constexpr int32_t kRandomTag = 'CSRN';

// Lets GetPercentComplete report 1 when float rounding leaves the elapsed time just short of the
// duration. Complete does not use it.
constexpr float kCompletionTolerance = 1e-5f;

// The wave of one axis: 0 until the delay has passed.
float Wave(float elapsed, float delay, float frequency, float amplitude)
{
    // Measuring from the end of the delay makes the sine start at 0, so the camera does not jump
    // when the wave sets in. With delay 0.5, frequency 10 and amplitude 4, an elapsed time of 0.6
    // gives sin(1) * 4, about 3.37.
    return elapsed > delay ? std::sin((elapsed - delay) * frequency) * amplitude : 0.0f;
}

} // namespace

Object* ScreenShakeComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ScreenShakeComponent>(pool);
}

void ScreenShakeComponent::Init()
{
    for (ValueReference& setting : mSettings) {
        setting = ValueReference(0.0);
    }
    mElapsed = -1.0f;
}

const StructDescription* ScreenShakeComponent::Describe() const
{
    return &kDescription;
}

// Neither the clock nor the play state is touched: a shake that is already playing goes on with
// the new settings, and a stopped one still needs Play.
void ScreenShakeComponent::SetCameraShake(const ValueReference& duration, const ValueReference& horizontalAmplitude,
                                          const ValueReference& horizontalFrequency,
                                          const ValueReference& horizontalDelay,
                                          const ValueReference& verticalAmplitude,
                                          const ValueReference& verticalFrequency,
                                          const ValueReference& verticalDelay)
{
    mSettings[kDuration].Set(duration.Get(GetPool()), GetPool());
    mSettings[kHorizontalAmplitude] = horizontalAmplitude;
    mSettings[kHorizontalFrequency] = horizontalFrequency;
    mSettings[kHorizontalDelay] = horizontalDelay;
    mSettings[kVerticalAmplitude] = verticalAmplitude;
    mSettings[kVerticalFrequency] = verticalFrequency;
    mSettings[kVerticalDelay] = verticalDelay;
}

void ScreenShakeComponent::Play()
{
    // Without this test, repeated calls would hold the shake at its start. To restart one that is
    // playing, call Rewind first.
    if (mElapsed < 0.0f) {
        mElapsed = 0.0f;
    }
}

void ScreenShakeComponent::Rewind()
{
    mElapsed = -1.0f;
}

bool ScreenShakeComponent::Complete() const
{
    // The comparison is strict: at exactly the duration the shake is not complete yet, though
    // GetPercentComplete already gives 1. With a duration of 0 it completes on the first advance
    // above 0.
    return mElapsed > Evaluate(kDuration);
}

float ScreenShakeComponent::GetPercentComplete() const
{
    const float duration = Evaluate(kDuration);
    // Written as a negation so that a NaN duration also returns 0 instead of reaching the
    // division.
    if (!(duration > 0.0f)) {
        return 0.0f;
    }
    if (mElapsed >= duration || std::fabs(mElapsed - duration) < kCompletionTolerance) {
        return 1.0f;
    }
    return mElapsed / duration;
}

Vector2 ScreenShakeComponent::GetShakeOffset() const
{
    // The duration plays no part here and the amplitude does not die away toward the end, so the
    // caller decides when the offset stops counting.
    return {Wave(mElapsed, Evaluate(kHorizontalDelay), Evaluate(kHorizontalFrequency), Evaluate(kHorizontalAmplitude)),
            Wave(mElapsed, Evaluate(kVerticalDelay), Evaluate(kVerticalFrequency), Evaluate(kVerticalAmplitude))};
}

int32_t ScreenShakeComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    for (Setting setting : kStoredOrder) {
        ValueReferenceEntry::Add(*archive, TagOf(setting), entry, mSettings[setting]);
    }
    return entry;
}

void ScreenShakeComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    ValueReferenceEntry::Read(*archive, entry, TagOf(kDuration), mSettings[kDuration], GetPool());
    // The presence of the horizontal amplitude child tells the two forms apart, so Serialize must
    // go on writing it.
    if (archive->FindChildIDByType(TagOf(kHorizontalAmplitude), entry) >= 0) {
        for (Setting setting : kStoredOrder) {
            if (setting != kDuration) {
                ValueReferenceEntry::Read(*archive, entry, TagOf(setting), mSettings[setting], GetPool());
            }
        }
    } else {
        // The one-direction form has no delays, so both delay settings keep the values they had
        // before loading.
        const AxisWaves waves = ReadOneDirection(*archive, entry, GetPool());
        mSettings[kHorizontalAmplitude] = ValueReference(waves.horizontalAmplitude);
        mSettings[kHorizontalFrequency] = ValueReference(waves.horizontalFrequency);
        mSettings[kVerticalAmplitude] = ValueReference(waves.verticalAmplitude);
        mSettings[kVerticalFrequency] = ValueReference(waves.verticalFrequency);
    }
    // A shake saved in a scene plays as soon as a running game loads it; the editor leaves it stopped.
    if (RootServices(GetPool()).IsPlayer() && !Playing()) {
        mElapsed = 0.0f;
    }
}

ScreenShakeComponent::AxisWaves ScreenShakeComponent::ReadOneDirection(const Archive& archive, int32_t entry,
                                                                       int32_t pool)
{
    ValueReference stored;
    auto read = [&](int32_t tag) {
        ValueReferenceEntry::Read(archive, entry, tag, stored, pool);
        return float(stored.Get(pool));
    };
    const float amount = read(kAmountTag);
    float frequency = read(kFrequencyTag);
    float degrees = read(kAngleTag);
    // A random shake ignores the stored frequency and angle but keeps the stored amount. The draw
    // happens once per load, and its results stay fixed as constants afterwards.
    if (read(kRandomTag) > 0.0f) {
        frequency = RandomFraction::Draw();
        degrees = RandomFraction::Draw() * 360.0f;
    }
    const float radians = degrees * kDegreesToRadians;
    // Amplitude and frequency are both split by the angle. Amount 4 and frequency 10 at 30 degrees
    // give 2 and 5 horizontally, about 3.46 and 8.66 vertically. Turning the angle by 180 degrees
    // negates both factors of each wave, which leaves the motion the same.
    const float s = std::sin(radians);
    const float c = std::cos(radians);
    return {double(amount * s), double(frequency * s), double(amount * c), double(frequency * c)};
}

void ScreenShakeComponent::FillFields(FieldInstance* cells)
{
    for (int32_t i = 0; i < kSettingCount; ++i) {
        mSettings[i].InitFieldInstance(cells[i], kFields[i]);
    }
}

void ScreenShakeComponent::ApplyFields(const FieldInstance* cells)
{
    for (int32_t i = 0; i < kSettingCount; ++i) {
        mSettings[i].UpdateByFieldInstance(cells[i], kFields[i], GetPool());
    }
}

} // namespace KS
