#pragma once

#include "assets/ImageAsset.h"
#include "core/Color.h"
#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

// The one screen fade of a root: a colour over the whole stage that moves
// from a start colour to a target colour over a duration of game time,
// optionally revealed through a mask image. The fade-screen processor draws it.
// Main thread only.
class ScreenEffects : public Object {
public:
    // No fade; also subscribes the reset to every scene selection.
    void Init() override;
    // Both colours clear, no mask: nothing is drawn.
    void Reset();

    // Starts a fade from one colour to another now.
    void StartScreenFade(const Color& from, const Color& to, float duration, const Handle<ImageAsset>& mask,
                         bool reversed, bool animateTint);
    // Starts a fade from wherever the current one stands now, so an
    // interrupted fade goes on from the colour it reached. From a clear
    // screen only the target's alpha changes: the fade starts at the target
    // colour with alpha 0, or with alpha 1 when the target itself is clear.
    void StartScreenFade(const Color& to, float duration, const Handle<ImageAsset>& mask, bool reversed,
                         bool animateTint);

    // Progress at game time t: 0 at the start, 1 at the end and after it, and
    // at once for a duration that is not above the time passed (0 included).
    float GetPercentComplete(float t) const;
    // The start colour blended toward the target by the progress at t.
    Color GetCurrentFadeColor(float t) const;

    const Color& GetTargetFadeColor() const { return mTargetColor; }
    Handle<ImageAsset> GetCurrentFadeMask() const { return mMask; }
    bool GetReversed() const { return mReversed; }
    bool GetAnimateTint() const { return mAnimateTint; }

private:
    // Game seconds of the pool's time manager; 0 without one.
    float Now() const;

    Color mStartColor = Color::TRANSPARENT;
    Color mTargetColor = Color::TRANSPARENT;
    float mStartTime = 0.0f;  // game seconds when the fade started
    float mDuration = 0.0f;   // seconds
    Handle<ImageAsset> mMask;  // null: a plain colour over the stage
    bool mReversed = false;     // with a mask: the progress runs from 1 down to 0
    bool mAnimateTint = false;  // with a mask: the quad follows the fade colour, not the target's
};

} // namespace KS
