#pragma once

#include <cstdint>

#include "components/TweenCurve.h"
#include "core/Color.h"
#include "core/Object.h"
#include "data/ValueReference.h"
#include "data/ValueReferenceCopies.h"
#include "scene/TypedComponent.h"

namespace KS {

// One tween: a channel of its object (or a variable) moves from a start to an
// end value over a duration along an easing curve, once, looping or
// ping-ponging. The animation processor advances it by the object's clock and
// writes the result; actions start, pause, stop and poll it.
class AnimationComponent : public TypedComponent<'ANIM'> {
public:
    // The channel written in object mode.
    enum Target : int32_t {
        kPositionX = 0,  // world
        kPositionY = 1,
        kRotation = 2,  // world, degrees
        kScaleX = 3,    // world
        kScaleY = 4,
        kTintColor = 5,  // the start and end colours instead of the values
        kOpacity = 6,
        kLocalPositionX = 7,
        kLocalPositionY = 8,
        kLocalRotation = 9,
        kLocalScaleX = 10,
        kLocalScaleY = 11,
        kTargetCount
    };
    enum LoopType : int32_t { kOnce = 0, kLoop = 1, kPingPong = 2, kLoopTypeCount };
    enum Mode : uint8_t { kObjectMode = 0, kVariableMode = 1 };
    // The numbers, each a constant or a variable read whenever it is needed.
    enum Setting : int32_t {
        kDuration,     // seconds of one cycle
        kDelay,        // seconds before the tween starts moving
        kStartValue,
        kEndValue,
        kCycleOffset,  // fraction of a cycle already run at the start
        kSettingCount
    };

    // The option texts of the target, curve and loop type.
    static const char* const sTargetNames[kTargetCount];
    static const char* const sCurveNames[TweenCurve::kCurveCount];
    static const char* const sLoopNames[kLoopTypeCount];

    static Object* Factory(int32_t pool);

    // Object mode, X position, linear, once; every number 0, white colours; stopped.
    void Init() override;
    const StructDescription* Describe() const override;
    // A one-byte entry with one child per setting.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Also reads the older packed record; a running game plays the tween as it loads.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Settings.
    int32_t GetTarget() const { return mTarget; }
    void SetTarget(int32_t target) { mTarget = target; }
    int32_t GetCurve() const { return mCurve; }
    void SetCurve(int32_t curve) { mCurve = curve; }
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    Mode GetMode() const { return mMode; }
    void SetMode(Mode mode) { mMode = mode; }
    const ValueReference& GetSetting(Setting setting) const { return mSettings[setting]; }
    void SetSetting(Setting setting, const ValueReference& value)
    {
        mSettings[setting] = value;
        KeepConstants();
    }
    const Color& GetStartColor() const { return mStartColor; }
    const Color& GetEndColor() const { return mEndColor; }
    void SetColors(const Color& start, const Color& end);
    // The variable written in variable mode.
    const ValueReference& GetTargetVariable() const { return mTargetVariable; }
    void SetTargetVariable(const ValueReference& variable) { mTargetVariable = variable; }
    bool GetRewindWhenDisabled() const { return mRewindWhenDisabled; }
    void SetRewindWhenDisabled(bool rewind) { mRewindWhenDisabled = rewind; }
    bool GetAnimateWhenDisabled() const { return mAnimateWhenDisabled; }
    void SetAnimateWhenDisabled(bool animate) { mAnimateWhenDisabled = animate; }
    // The processor takes the component off its object once it has stopped.
    bool GetRemoveWhenStopped() const { return mRemoveWhenStopped; }
    void SetRemoveWhenStopped(bool remove) { mRemoveWhenStopped = remove; }

    // Playback.
    void Play();
    void Pause() { mPaused = true; }
    void Stop();
    void Reset() { Stop(); }
    // Back to time 0 unless stopped; the paused flag stays.
    void Rewind();
    void Advance(float seconds)
    {
        if (!mPaused) {
            mTime += seconds;
        }
    }
    void SetTime(float seconds) { mTime = seconds; }
    float GetTime() const { return mTime; }
    // True also while paused.
    bool Playing() const { return mTime >= 0.0f; }
    bool Paused() const { return mPaused; }
    // Stopped, or a once tween past its end; never for loops. Inline for the
    // loops: the processor asks every tween every frame.
    bool Complete() const
    {
        if (mTime < 0.0f) {
            return true;
        }
        return mLoopType != kLoop && mLoopType != kPingPong && PastEnd();
    }
    // 0 to 1 within the current cycle; 1 for a duration that is not above 0.
    float GetPercentComplete() const;
    // The eased value between the start and the end value; 0 for an unknown curve.
    float GetValue() const;
    // The eased colour between the start and the end colour.
    Color GetColor() const;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The numbers that place the tween in its cycles, read once per question.
    struct Timing {
        float duration;
        float delay;
        float offset;
    };

    // A constant setting is read from the copy beside the frame's other fields.
    float Evaluate(Setting setting) const
    {
        return mConstants.Read(setting, mSettings[setting], GetPool());
    }
    // Copies the constant settings after every change of them.
    void KeepConstants();
    Timing ReadTiming() const { return {Evaluate(kDuration), Evaluate(kDelay), Evaluate(kCycleOffset)}; }
    // Seconds into the tween's cycles: the offset's share of a cycle plus the time past the delay.
    float RunTime(const Timing& timing) const;
    float PercentComplete(const Timing& timing) const;
    // Complete for a playing tween that does not loop.
    bool PastEnd() const;
    // The packed record of older files.
    void ReadPackedRecord(const Archive& archive, int32_t entry);

    // What every frame reads comes first, so a tween touches few cache lines.
    float mTime = -1.0f;  // seconds since Play; below 0 while stopped
    bool mPaused = false;
    bool mAnimateWhenDisabled = false;
    bool mRewindWhenDisabled = false;
    bool mRemoveWhenStopped = false;
    Mode mMode = kObjectMode;
    int32_t mTarget = kPositionX;
    int32_t mCurve = 0;
    int32_t mLoopType = kOnce;
    ValueReferenceCopies<kSettingCount, float> mConstants;
    ValueReference mSettings[kSettingCount];
    Color mStartColor = Color::WHITE;
    Color mEndColor = Color::WHITE;
    ValueReference mTargetVariable;
};

} // namespace KS
