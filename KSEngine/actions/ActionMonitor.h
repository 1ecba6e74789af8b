#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Runs and watches the action sequences of one root.
class ActionMonitor : public Object {
public:
    void Init() override;

    // A debug break: no sequence advances until the root's frame counter has moved on.
    // The frame of the first break is kept when already paused.
    void PauseExecution();
    bool IsExecutionPaused() const { return mPaused; }
    // The time manager's frame number at the break; 0 without a time manager.
    int32_t GetPauseFrame() const { return mPauseFrame; }

private:
    bool mPaused = false;
    int32_t mPauseFrame = 0;
};

} // namespace KS
