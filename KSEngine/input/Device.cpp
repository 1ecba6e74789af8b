/*
 * Works out how a root's stage is placed in its window and passes service requests on to host
 * callbacks. The viewport settings choose the origin and the resize behaviour; the window size
 * comes in through SetWindowSize, which also stamps the frame of the change. Scale and offset are
 * computed afresh on each request from these values and from whether the root is a player. The
 * service methods read the current callbacks at the moment of the call, so a callback set later
 * takes effect on the next call.
 */
#include "input/Device.h"

#include "core/HostCallbacks.h"

#include "core/DebugManager.h"

#include <cstdio>

#include "core/RootServices.h"
#include "core/EngineUtilities.h"
#include "core/TimeManager.h"

namespace KS {

namespace {

constexpr float kWindowSizeEpsilon = 0.00001f;  // squared pixels
constexpr ViewportSettings kNewProjectViewport{ViewportSettings::kOriginBottomLeft, ViewportSettings::kDontResize,
                                             1024, 768};

// Window pixels per stage unit on one axis; a zero on either side leaves the window's value as it is
// instead of dividing by zero.
float AxisRatio(float window, float stage)
{
    if (window == 0.0f || stage == 0.0f) {
        return window;
    }
    return window / stage;
}

// The spare pixels of one axis split evenly, so the scaled stage sits in the middle.
float CenteringOffset(float window, float scaledStage)
{
    // A stage scaled to 1024 in a window of 1280 leaves 128 on either side; a stage as large as
    // the window or larger gets no margin.
    return scaledStage < window ? (window - scaledStage) / 2.0f : 0.0f;
}

} // namespace


void Device::Init()
{
    mWindowSizeFrame = 0;
    mViewportSettings = kNewProjectViewport;
}

void Device::SetWindowSize(const Vector2& size)
{
    Vector2 difference = mWindowSize - size;
    // The new size is compared with the last stored one, not the last one passed in, so a slow
    // drift still gets through once it adds up.
    if (difference.x * difference.x + difference.y * difference.y < kWindowSizeEpsilon) {
        return;
    }
    mWindowSize = size;
    RootServices root(GetPool());
    bool timed = root.Valid() && root.Get<TimeManager>().Valid();
    // Without a time manager the stamp is 0, the same value Init gives.
    mWindowSizeFrame = timed ? root.Get<TimeManager>()->GetFrameNumber() : 0;
}

Vector2 Device::GetStageSize() const
{
    return {float(mViewportSettings.width), float(mViewportSettings.height)};
}

Vector2 Device::GetRealViewportSize() const
{
    return mViewportSettings.resizeBehaviour == ViewportSettings::kMatchWindow ? mWindowSize : GetStageSize();
}

Vector2 Device::CenterOf(const Vector2& size) const
{
    // For a size of 1024 by 768, a centred origin puts the middle at (0, 0) and the corners at
    // (-512, -384) and (512, 384); otherwise the middle is (512, 384) and the bottom-left corner
    // is (0, 0).
    return IsCentered() ? Vector2::ZERO : size / 2.0f;
}

Vector2 Device::BottomLeftOf(const Vector2& size) const
{
    return IsCentered() ? -size / 2.0f : Vector2::ZERO;
}

Vector2 Device::TopRightOf(const Vector2& size) const
{
    return IsCentered() ? size / 2.0f : size;
}

Vector2 Device::GetViewportCenter() const
{
    return CenterOf(GetRealViewportSize());
}

Vector2 Device::GetViewportBottomLeft() const
{
    return BottomLeftOf(GetRealViewportSize());
}

Vector2 Device::GetViewportTopRight() const
{
    return TopRightOf(GetRealViewportSize());
}

Vector2 Device::GetWindowCenter() const
{
    return CenterOf(mWindowSize);
}

Vector2 Device::GetWindowBottomLeft() const
{
    return BottomLeftOf(mWindowSize);
}

Vector2 Device::GetWindowTopRight() const
{
    return TopRightOf(mWindowSize);
}

bool Device::IsPlayerRoot() const
{
    RootServices root(GetPool());
    return root.Valid() && root.IsPlayer();
}

Vector2 Device::GetScale() const
{
    // The editor shows the stage unscaled; only a running game fits it to the window.
    if (!IsPlayerRoot()) {
        return Vector2::ONE;
    }
    Vector2 stage = GetStageSize();
    float horizontal = AxisRatio(mWindowSize.x, stage.x);
    float vertical = AxisRatio(mWindowSize.y, stage.y);
    switch (mViewportSettings.resizeBehaviour) {
    case ViewportSettings::kStretchToFill:
        return {horizontal, vertical};
    case ViewportSettings::kGrowToFit: {
        // The larger ratio covers the whole window. A 1024 by 768 stage in a 2048 by 768 window
        // has ratios 2 and 1, so it is scaled to 2048 by 1536 and runs over vertically.
        float larger = vertical > horizontal ? vertical : horizontal;
        return {larger, larger};
    }
    case ViewportSettings::kPreserveAspect: {
        // The smaller ratio keeps the whole stage visible. The same window gives scale 1 and
        // leaves 1024 spare pixels across, 512 on each side.
        float smaller = vertical < horizontal ? vertical : horizontal;
        return {smaller, smaller};
    }
    default:
        return Vector2::ONE;
    }
}

void Device::GetViewportScaleAndOffset(Vector2& scale, Vector2& offset) const
{
    scale = GetScale();
    if (IsCentered()) {
        // A centred origin sits in the middle of the window at any scale, so no margin has to be
        // worked out.
        offset = mWindowSize / 2.0f;
    } else if (IsPlayerRoot()) {
        // The real size, not the project's: under "Match Window" the stage is the window and needs no margin.
        Vector2 stage = GetRealViewportSize();
        offset = {CenteringOffset(mWindowSize.x, stage.x * scale.x), CenteringOffset(mWindowSize.y, stage.y * scale.y)};
    } else {
        offset = Vector2::ZERO;
    }
}

void Device::SetWindowMode(WindowMode mode)
{
    HostCallbacks::SetWindowMode setWindowMode = HostCallbacks::Current()->setWindowMode;
    if (setWindowMode != nullptr) {
        setWindowMode(mode);
    }
}

Device::WindowMode Device::GetWindowMode() const
{
    HostCallbacks::GetWindowMode getWindowMode = HostCallbacks::Current()->getWindowMode;
    if (getWindowMode == nullptr) {
        return kWindowed;
    }
    // Any answer other than kFullScreen counts as windowed, so callers get one of the two modes.
    return getWindowMode() == kFullScreen ? kFullScreen : kWindowed;
}

void Device::OpenURL(const char* address)
{
    // Anything but a web address could make the host open a local file or program.
    if (!IsWebURL(address)) {
        ReportRefusedURL(address);
        return;
    }
    HostCallbacks::OpenURL openURL = HostCallbacks::Current()->openURL;
    if (openURL != nullptr) {
        openURL(address);
    }
}

void Device::ReportRefusedURL(const char* address) const
{
    char line[1024];
    // An address too long for the buffer is cut off, and snprintf still ends the line with a null.
    std::snprintf(line, sizeof(line), "** Open URL refused: \"%s\" is not an http or https address.",
                  address != nullptr ? address : "");
    // The line is passed as an argument, not as the format, because a percent sign in the address
    // would otherwise be read as a conversion.
    DebugManager::ReportDesignerError(GetPool(), "%s", line);
}

void Device::Quit()
{
    HostCallbacks::Quit quit = HostCallbacks::Current()->quit;
    if (quit != nullptr) {
        quit();
    }
}

void Device::ShowAd(const char* text, uint64_t requestID, HostCallbacks::AdCompletion completion)
{
    HostCallbacks::ShowAd showAd = HostCallbacks::Current()->showAd;
    if (showAd != nullptr) {
        showAd(text, requestID, completion);
    } else if (completion != nullptr) {
        // The completion runs before ShowAd returns, with the caller's own request ID, so the
        // caller must be ready for it before making the call.
        completion(requestID, false);
    }
}

} // namespace KS
