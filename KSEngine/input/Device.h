#pragma once

#include <cstdint>

#include "core/HostCallbacks.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "input/ViewportSettings.h"

namespace KS {

// Where the stage of one root lies in the window it is shown in, and the door to
// the host services a game may ask for (web addresses, quit, window mode, ads).
// Each service is a process-wide host callback; without one, a fixed fallback.
class Device : public Object {
public:
    enum WindowMode : int32_t { kFullScreen = 0, kWindowed = 1 };

    // Init gives a new project's.
    using ViewportSettings = KS::ViewportSettings;

    void Init() override;

    void SetViewportSettings(const ViewportSettings& settings) { mViewportSettings = settings; }
    const ViewportSettings& GetViewportSettings() const { return mViewportSettings; }

    // Sizes below a squared difference of 0.00001 count as unchanged, so the frame stamp stays.
    void SetWindowSize(const Vector2& size);
    Vector2 GetWindowSize() const { return mWindowSize; }
    int32_t GetWindowSizeFrame() const { return mWindowSizeFrame; }

    // The stage size in stage units; the window size under "Match Window".
    Vector2 GetRealViewportSize() const;
    Vector2 GetViewportCenter() const;
    Vector2 GetViewportBottomLeft() const;
    Vector2 GetViewportTopRight() const;
    Vector2 GetWindowCenter() const;
    Vector2 GetWindowBottomLeft() const;
    Vector2 GetWindowTopRight() const;
    // scale maps stage units to window pixels, offset is the window pixel of the stage origin.
    void GetViewportScaleAndOffset(Vector2& scale, Vector2& offset) const;

    void SetWindowMode(WindowMode mode);
    WindowMode GetWindowMode() const;
    // Only http and https addresses reach the host; anything else is refused
    // with a line in the designer debug log, and the host hears nothing of it.
    void OpenURL(const char* address);
    void Quit();
    // Without a host callback the completion runs at once, not shown.
    void ShowAd(const char* text, uint64_t requestID, HostCallbacks::AdCompletion completion);

private:
    bool IsPlayerRoot() const;
    bool IsCentered() const { return mViewportSettings.originLocation == ViewportSettings::kOriginCenter; }
    Vector2 GetStageSize() const;
    Vector2 GetScale() const;
    // The centre, bottom-left and top-right corners of a size under the origin location.
    Vector2 CenterOf(const Vector2& size) const;
    Vector2 BottomLeftOf(const Vector2& size) const;
    Vector2 TopRightOf(const Vector2& size) const;
    void ReportRefusedURL(const char* address) const;

    Vector2 mWindowSize;  // pixels
    int32_t mWindowSizeFrame = 0;  // the time manager's frame number of the last change
    ViewportSettings mViewportSettings;
};

} // namespace KS
