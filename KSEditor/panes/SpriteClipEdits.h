#pragma once

#include "panes/ImImageSpriteCell.h"

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// The sprite animation editor's edits of one object's clips, each one undo
// step under its own name. The frame-animation commands check no index, so
// every clip, frame and cell index is checked against the component here
// first; an edit with a bad one changes nothing and returns false.
class SpriteClipEdits {
public:
    static constexpr float kMinHoldTime = 0.001f; // seconds: a hold of 0 hangs ping-pong playback
    static constexpr float kMinFramesPerSecond = 0.01f;
    static constexpr float kMaxFramesPerSecond = 1000.0f;

    // ownSteps false: the caller holds the undo bracket and names the step,
    // so several edits of one user action stay one step.
    explicit SpriteClipEdits(uint64_t objectID, bool ownSteps = true) : mObjectID(objectID), mOwnSteps(ownSteps) {}

    // "Add Clip": a new clip in "Once", playing; its index, -1 for none.
    int AddClip(const std::string& name) const;
    // "Duplicate Clip": a copy under the next free name; its index, -1 for none.
    int DuplicateClip(int clip) const;
    // "Delete Clip".
    bool DeleteClip(int clip) const;
    // "Add Frames": the valid cells in order, each a new rectangle and frame
    // holding the clip's last hold (defaultHold in an empty clip), inserted
    // from slot on, or appended for a slot below 0.
    bool AddCells(int clip, const std::vector<ImImageSpriteCell>& cells, const std::vector<int>& cellIndexes, int slot,
                  float defaultHold) const;
    // "Change Loop Type": mode 0 once, 1 loop, 2 ping pong, 3 clamp.
    bool SetPlayMode(int clip, int mode) const;
    // "Change Frame Length": at least kMinHoldTime; a non-finite hold is refused.
    bool SetFrameHold(int clip, int frame, float seconds) const;
    // "Change Frame Lengths": every frame of the clip holds the frame's hold.
    bool ApplyHoldToAllFrames(int clip, int frame) const;
    // "Delete Frame".
    bool DeleteFrame(int clip, int frame) const;

    bool IsClip(int clip) const;
    bool IsFrame(int clip, int frame) const;

    // The name "Duplicate Clip" gives a copy of base: trailing digits count
    // up (Jump9 gives Jump10), otherwise " 2" on, skipping names in use. A
    // digit run too long for an int counts as 1 more than the largest int would.
    static std::string NextClipName(const std::string& base, const std::vector<std::string>& names);
    // The default frame time of a typed frames-per-second value, which stays
    // in [kMinFramesPerSecond, kMaxFramesPerSecond]; false for a non-finite one.
    static bool FrameTimeFromFramesPerSecond(float fps, float& seconds);
    // A typed hold of at least kMinHoldTime; false for a non-finite one.
    static bool ClampHold(float seconds, float& hold);
    // The playhead of a playing clip of that length at the component's time
    // t; a ping-pong's period leaves out its first and last holds. Always
    // finite: an empty clip or a one-frame ping-pong (period 0) reads 0, and
    // a "Clamp" clip's playhead stays in [0, length].
    static float PlayheadTime(float t, float length, int mode, float firstHold, float lastHold);

private:
    std::vector<std::string> ClipNames() const;

    uint64_t mObjectID;
    bool mOwnSteps;
};

} // namespace KS
