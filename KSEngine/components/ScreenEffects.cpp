/*
 * Keeps the state of one timed colour fade and works out its colour for a given moment. Starting a
 * fade stores both end colours and stamps the current time; nothing advances from frame to frame,
 * so progress and colour are derived on demand. The time a caller passes in must therefore come
 * from the same clock as Now().
 */
#include "components/ScreenEffects.h"

#include <cmath>

#include "core/RootServices.h"
#include "core/SceneSwitchSubscribers.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

constexpr float kEndTolerance = 1e-5f;  // seconds from the end that count as the end

} // namespace

void ScreenEffects::Init()
{
    Reset();
    SceneSwitchSubscribers::Instance().SubscribeRootManager<ScreenEffects, &ScreenEffects::Reset>(
        SceneSwitchSubscribers::kScreenEffects);
}

void ScreenEffects::Reset()
{
    mStartColor = Color::TRANSPARENT;
    mTargetColor = Color::TRANSPARENT;
    mStartTime = 0.0f;
    mDuration = 0.0f;
    mMask.Clear();
    mReversed = false;
    mAnimateTint = false;
}

float ScreenEffects::Now() const
{
    Handle<TimeManager> time = RootServices::Of<TimeManager>(GetPool());
    return time.Valid() ? time->SecondsSinceStart() : 0.0f;
}

void ScreenEffects::StartScreenFade(const Color& from, const Color& to, float duration,
                                    const Handle<ImageAsset>& mask, bool reversed, bool animateTint)
{
    mStartColor = from;
    mTargetColor = to;
    mStartTime = Now();
    mDuration = duration;
    mMask = mask;
    mReversed = reversed;
    mAnimateTint = animateTint;
}

void ScreenEffects::StartScreenFade(const Color& to, float duration, const Handle<ImageAsset>& mask, bool reversed,
                                    bool animateTint)
{
    Color from = GetCurrentFadeColor(Now());
    // Fading a clear screen to opaque red starts at red with alpha 0, so only the opacity moves
    // and no other hue is blended in.
    if (from.a == 0.0f) {
        from = to;
        from.a = to.a == 0.0f ? 1.0f : 0.0f;
    }
    StartScreenFade(from, to, duration, mask, reversed, animateTint);
}

float ScreenEffects::GetPercentComplete(float t) const
{
    const float elapsed = t - mStartTime;
    // The zero test matters for a t before the start: elapsed is negative, the first test fails,
    // and the division below would be by zero.
    if (mDuration <= elapsed || mDuration == 0.0f || std::fabs(elapsed - mDuration) < kEndTolerance) {
        return 1.0f;
    }
    return elapsed / mDuration;
}

Color ScreenEffects::GetCurrentFadeColor(float t) const
{
    return Color::Lerp(mStartColor, mTargetColor, GetPercentComplete(t));
}

} // namespace KS
