#pragma once

#include <atomic>
#include <string>

#include "core/ObjectMutex.h"

namespace KS {

// Carries progress from any thread to the host's progress bar. Workers post a
// status or a hide request; the main thread hands the latest of each to the
// host once a frame, so a status posted many times a frame is shown once.
class ProgressBarRelay {
public:
    using ShowCallback = void (*)(const char* title);
    using StatusCallback = void (*)(const char* text, float fraction);
    using HideCallback = void (*)();

    // Process-wide, installed by the host before any export; null clears one.
    static void SetCallbacks(ShowCallback show, StatusCallback status, HideCallback hide);

    // Main thread: drops a pending hide and shows the bar at once.
    void Show(const char* title);
    // Any thread. A fraction of -1 asks for a bar without a known end. A
    // status posted while the bar is hidden is dropped.
    void SetStatus(const char* text, float fraction);
    // Any thread.
    void Hide();
    // Main thread, once a frame: the pending status first, then a pending hide.
    void Flush();

private:
    ObjectMutex mMutex;     // guards the four fields below
    std::string mText;
    float mFraction = 0.0f;
    bool mPending = false;  // a status waits for the next flush
    bool mOpen = false;     // shown and not hidden since
    std::atomic<bool> mHideRequested{false};
};

} // namespace KS
