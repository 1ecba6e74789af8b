#pragma once

#include <cstdint>

#include "core/Object.h"

namespace KS {

// Per-frame scene editing of the editor root, and the play-mode pause state
// that the frame driver reads.
class Editor : public Object {
public:
    void Init() override;

    // The editing work of one frame, run before any root's frame.
    void RunFrame();

    // While paused, running games are drawn but not advanced.
    bool IsPlayerPaused() const { return mPaused; }
    void SetPlayerPaused(bool paused) { mPaused = paused; }
    // Frames still to advance while paused; a new request replaces, it does not add.
    void SetAdvanceCount(int32_t count) { mAdvanceCount = count; }
    int32_t GetAdvanceCount() const { return mAdvanceCount; }
    // True, using up one pending single step, when one is pending.
    bool ConsumeAdvance();

private:
    bool mPaused = false;
    int32_t mAdvanceCount = 0;  // -1 after Init: no step ever requested
};

} // namespace KS
