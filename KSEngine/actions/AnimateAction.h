#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "components/AnimationComponent.h"
#include "core/Color.h"
#include "data/ValueReference.h"

namespace KS {

class GameObject;
class GameObjectReference;

// Starts a tween: a temporary animation component on the target object (or,
// writing a variable, on the sequence's owner) filled with the action's
// settings as they are at the run. It can wait for the tween, and stop a
// looping one after a number of game seconds.
class AnimateAction : public TypedAction<AnimateAction, 'ANAC'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    // True once no tween is tracked or the tracked one is gone.
    bool Complete() const override { return !mTween.Valid(); }

    // Children 'WAIT', 'ANMO', 'ANTO', 'TVAR', 'ANTG', 'ANCV', 'ANLP', the
    // numbers and colours, 'ANRD', 'ANET', 'ANSD' and 'ANCO'.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Without 'ANMO' the entry holds the older 113-byte record.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "Animate %s's %s from %g to %g in %g seconds (%s, %s)" and its forms
    // for a colour and a variable.
    Handle<StringObject> GetSummary() override;

    const Handle<GameObjectReference>& GetTargetObject() const { return mTargetObject; }
    AnimationComponent::Mode GetMode() const { return mMode; }
    void SetMode(AnimationComponent::Mode mode) { mMode = mode; }
    int32_t GetTarget() const { return mTarget; }
    void SetTarget(int32_t target) { mTarget = target; }
    int32_t GetCurve() const { return mCurve; }
    void SetCurve(int32_t curve) { mCurve = curve; }
    int32_t GetLoopType() const { return mLoopType; }
    void SetLoopType(int32_t loopType) { mLoopType = loopType; }
    // The tween's numbers, handed to it as constants.
    const ValueReference& GetSetting(AnimationComponent::Setting setting) const { return mSettings[setting]; }
    void SetSetting(AnimationComponent::Setting setting, const ValueReference& value) { mSettings[setting] = value; }
    const Color& GetStartColor() const { return mStartColor; }
    const Color& GetEndColor() const { return mEndColor; }
    void SetColors(const Color& start, const Color& end);
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }
    const ValueReference& GetTargetVariable() const { return mTargetVariable; }
    void SetTargetVariable(const ValueReference& variable) { mTargetVariable = variable; }
    bool GetAnimateWhenDisabled() const { return mAnimateWhenDisabled; }
    void SetAnimateWhenDisabled(bool animate) { mAnimateWhenDisabled = animate; }
    // Game seconds after which a looping tween is stopped; not above 0 for never.
    const ValueReference& GetEndAfterTime() const { return mEndAfterTime; }
    void SetEndAfterTime(const ValueReference& seconds) { mEndAfterTime = seconds; }
    const Handle<AnimationComponent>& GetTween() const { return mTween; }

protected:
    // Also shows the colours instead of the values for a tint tween.
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // The object that carries the tween: the target, or in variable mode the
    // owner of the running sequence in the current scene.
    Handle<GameObject> FindCarrier() const;
    void Configure(AnimationComponent& tween) const;
    void ReadRecord(const uint8_t* record);
    float SecondsSinceStart() const;

    int32_t mTarget = AnimationComponent::kPositionX;
    int32_t mCurve = 0;
    int32_t mLoopType = AnimationComponent::kOnce;
    ValueReference mSettings[AnimationComponent::kSettingCount];
    Color mStartColor = Color::WHITE;
    Color mEndColor = Color::WHITE;
    bool mWait = false;
    Handle<GameObjectReference> mTargetObject;  // monitored
    Handle<AnimationComponent> mTween;          // null while no tween is tracked
    ValueReference mTargetVariable;
    AnimationComponent::Mode mMode = AnimationComponent::kObjectMode;
    bool mAnimateWhenDisabled = false;
    ValueReference mEndAfterTime;
    float mStartTime = 0.0f;
};

} // namespace KS
