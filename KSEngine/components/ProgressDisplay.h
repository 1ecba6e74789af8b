#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

// What background work asks of an editor root's progress bar, implemented
// by the editor above it. A player root has none.
class ProgressDisplay {
public:
    // Main thread.
    virtual void ShowProgressBar(const char* title) = 0;
    // Any thread; the host sees the latest once a frame.
    virtual void SetProgressBarStatus(const char* text, float fraction) = 0;
    // Any thread.
    virtual void HideProgressBar() = 0;

protected:
    ~ProgressDisplay() = default;
};

// The pool's progress bar with a hold on its owner, so a worker may use it
// while the hold lives; empty outside an editor root.
class ProgressDisplayHold {
public:
    ProgressDisplayHold() = default;
    // Main thread: looks the pool's editor up once.
    static ProgressDisplayHold Of(int32_t pool);

    ProgressDisplay* operator->() const { return mDisplay; }
    explicit operator bool() const { return mDisplay != nullptr; }

private:
    Handle<Object> mOwner;
    ProgressDisplay* mDisplay = nullptr;
};

} // namespace KS
