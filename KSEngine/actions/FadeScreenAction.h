#pragma once

#include <cstdint>

#include "actions/TypedAction.h"
#include "assets/ImageAsset.h"
#include "core/Color.h"
#include "data/ValueReference.h"

namespace KS {

class ScreenEffects;

// Fades the root's screen overlay out to a colour, in from whatever it shows,
// or out, holding, and in again, optionally through a mask image. The screen
// effect draws the fade on game seconds; the action times itself on the
// invocation's clock.
class FadeScreenAction : public TypedAction<FadeScreenAction, 'FDSC'> {
public:
    enum FadeType : int32_t { kFadeOut = 0, kFadeIn = 1, kFadeToColor = 2, kFadeOutFadeIn = 3, kFadeTypeCount };

    static const ActionDescription sDescription;
    static const char* const sFadeTypeNames[kFadeTypeCount];

    void Init() override;
    void Shutdown() override;
    void Run() override;
    // Starts the fade back in of "Fade Out, Fade In" once the hold is over.
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override;

    // Children 'FDTP', 'FDWS', 'FDTC', 'FDHT', 'FDM0', 'FDRV', 'FDAT', 'WAIT' and 'FDAI' (the mask's path or "none").
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Without 'FDTP' the entry holds the older 42-byte record.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // "%s in %g seconds": the fade type and the duration of one fade.
    Handle<StringObject> GetSummary() override;

    int32_t GetFadeType() const { return mFadeType; }
    void SetFadeType(int32_t type) { mFadeType = type; }
    const ValueReference& GetDuration() const { return mDuration; }
    void SetDuration(const ValueReference& duration) { mDuration = duration; }
    const ValueReference& GetHoldTime() const { return mHoldTime; }
    void SetHoldTime(const ValueReference& hold) { mHoldTime = hold; }
    const Color& GetTargetColor() const { return mTargetColor; }
    void SetTargetColor(const Color& color) { mTargetColor = color; }
    const Handle<ImageAsset>& GetMask() const { return mMask; }
    void SetMask(const Handle<ImageAsset>& mask) { mMask = mask; }
    bool GetUseMask() const { return mUseMask; }
    bool GetReverse() const { return mReverse; }
    void SetReverse(bool reverse) { mReverse = reverse; }
    bool GetAnimateTint() const { return mAnimateTint; }
    bool GetWait() const { return mWait; }
    void SetWait(bool wait) { mWait = wait; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ScreenEffects> Effects() const;
    void StartFade(ScreenEffects& effects, const Color& color, bool reverse) const;
    void ReadRecord(const uint8_t* record);

    float mStartTime = -1.0f;  // clock seconds at the last Run
    ValueReference mDuration;  // seconds of each fade
    Color mTargetColor = Color::WHITE;
    bool mWait = true;
    Handle<ImageAsset> mMask;  // null: a plain colour
    bool mReverse = false;
    bool mAnimateTint = true;
    int32_t mFadeType = kFadeOutFadeIn;
    ValueReference mHoldTime;  // seconds between the two fades of kFadeOutFadeIn
    bool mUseMask = false;
    bool mSecondFadeStarted = false;
};

} // namespace KS
