/*
 * Changes one object's clips and frames through the frame-animation commands, holding no copy of
 * the component between calls. An edit method checks its indexes and values first, then opens an
 * EditStep and issues its commands inside it, so input refused by those checks leaves no undo step
 * behind. Counts and names are read from the component when needed, which keeps the checks right
 * after clips are added or removed. The static helpers work on plain values and never touch the
 * component.
 */
#include "panes/SpriteClipEdits.h"

#include "panes/SpriteCellRects.h"

#include "api/FrameAnimationCommands.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>

namespace KS {

namespace {

// Valid modes are 0 to 3, so SetPlayMode refuses 4 and up.
constexpr int kClipModeCount = 4;
constexpr int kClampMode = 3;
constexpr int kPingPongMode = 2;
constexpr size_t kMaxNameDigits = 9; // fits an int with room for the count up

// One undo step around an edit: committed when it leaves, named for the
// edit; nothing when the caller holds the bracket.
class EditStep {
public:
    // The step lasts as long as the object does, so a return in the middle of an edit still
    // commits what was begun.
    EditStep(uint64_t objectID, const char* name, bool own) : mOwn(own) {
        if (mOwn)
            BeginFrameAnimationUndo(objectID, name);
    }
    ~EditStep() {
        if (mOwn)
            CommitFrameAnimationUndo();
    }
    // A copy would commit the same step a second time when it left scope.
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

private:
    bool mOwn;
};

} // namespace

bool SpriteClipEdits::IsClip(int clip) const {
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, mObjectID);
    return clip >= 0 && clip < info.sequenceCount;
}

// IsClip has to come first: the frame count is asked for by clip index, which must already be
// known to exist.
bool SpriteClipEdits::IsFrame(int clip, int frame) const {
    return IsClip(clip) && frame >= 0 && frame < GetNumFramesInSequence(mObjectID, clip);
}

// Position in the result equals the clip index, which DuplicateClip relies on; a null name becomes
// an empty string so that later clips don't shift down.
std::vector<std::string> SpriteClipEdits::ClipNames() const {
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, mObjectID);
    std::vector<std::string> names;
    for (int clip = 0; clip < info.sequenceCount; ++clip) {
        AnimationSequenceInfo sequence{};
        GetAnimationSequenceInfo(&sequence, mObjectID, clip);
        names.emplace_back(sequence.name ? sequence.name : "");
    }
    return names;
}

int SpriteClipEdits::AddClip(const std::string& name) const {
    if (!ObjectHasFrameAnimation(mObjectID))
        return -1;
    EditStep step(mObjectID, "Add Clip", mOwnSteps);
    const int clip = CreateSequence(mObjectID, name.c_str());
    if (clip < 0)
        return -1;
    SetSequencePlayMode(mObjectID, clip, 0);
    PlaySequence(mObjectID, clip);
    return clip;
}

// The names are collected before the new clip exists, so its own name can't count as taken. In the
// copy command the new clip comes before the source clip.
int SpriteClipEdits::DuplicateClip(int clip) const {
    if (!IsClip(clip))
        return -1;
    const std::vector<std::string> names = ClipNames();
    const std::string name = NextClipName(names[size_t(clip)], names);
    EditStep step(mObjectID, "Duplicate Clip", mOwnSteps);
    const int copy = CreateSequence(mObjectID, name.c_str());
    if (copy < 0)
        return -1;
    CopyFrameAnimationSequence(mObjectID, copy, clip);
    PlaySequence(mObjectID, copy);
    return copy;
}

bool SpriteClipEdits::DeleteClip(int clip) const {
    if (!IsClip(clip))
        return false;
    EditStep step(mObjectID, "Delete Clip", mOwnSteps);
    DestroySequence(mObjectID, clip);
    // The count is read again after the removal: of 3 clips 2 remain and index 1 is selected,
    // while 0 remaining clears the animation altogether.
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, mObjectID);
    if (info.sequenceCount > 0)
        SelectSequence(mObjectID, info.sequenceCount - 1);
    else
        ClearFrameAnimation(mObjectID);
    return true;
}

bool SpriteClipEdits::AddCells(int clip, const std::vector<ImImageSpriteCell>& cells,
                               const std::vector<int>& cellIndexes, int slot, float defaultHold) const {
    if (!IsClip(clip))
        return false;
    const int existing = GetNumFramesInSequence(mObjectID, clip);
    // ClampHold takes its input by value, so passing hold as both input and output is fine.
    float hold = existing > 0 ? GetSequenceHoldTime(mObjectID, clip, existing - 1) : defaultHold;
    if (!ClampHold(hold, hold))
        return false;
    EditStep step(mObjectID, "Add Frames", mOwnSteps);
    int added = 0;
    for (int index : cellIndexes) {
        if (index < 0 || size_t(index) >= cells.size())
            continue;
        const FrameRectInfo rect = FrameRectFromCell(cells[size_t(index)]);
        const int rectIndex = AddFrameAnimationRect(mObjectID, &rect);
        // A cell that gets no rectangle is skipped without raising added, so the frames that
        // follow leave no gap.
        if (rectIndex < 0)
            continue;
        AddFrameAnimationFrame(mObjectID, clip, rectIndex, hold);
        const int last = GetNumFramesInSequence(mObjectID, clip) - 1;
        // A new frame arrives at the end and is then moved into place. With 3 frames and slot 1,
        // the first cell goes from 3 to 1 and the second from 4 to 2. A slot at or past the end
        // needs no move.
        if (slot >= 0 && slot + added < last)
            MoveSequenceFrame(mObjectID, clip, last, slot + added);
        ++added;
    }
    return added > 0;
}

bool SpriteClipEdits::SetPlayMode(int clip, int mode) const {
    if (!IsClip(clip) || mode < 0 || mode >= kClipModeCount)
        return false;
    EditStep step(mObjectID, "Change Loop Type", mOwnSteps);
    SetSequencePlayMode(mObjectID, clip, mode);
    return true;
}

bool SpriteClipEdits::SetFrameHold(int clip, int frame, float seconds) const {
    float hold;
    if (!IsFrame(clip, frame) || !ClampHold(seconds, hold))
        return false;
    EditStep step(mObjectID, "Change Frame Length", mOwnSteps);
    SetSequenceHoldTime(mObjectID, clip, frame, hold);
    return true;
}

// The hold is read and clamped once before the loop, so a stored hold below kMinHoldTime is raised
// on the source frame too.
bool SpriteClipEdits::ApplyHoldToAllFrames(int clip, int frame) const {
    float hold;
    if (!IsFrame(clip, frame) || !ClampHold(GetSequenceHoldTime(mObjectID, clip, frame), hold))
        return false;
    EditStep step(mObjectID, "Change Frame Lengths", mOwnSteps);
    const int count = GetNumFramesInSequence(mObjectID, clip);
    for (int f = 0; f < count; ++f)
        SetSequenceHoldTime(mObjectID, clip, f, hold);
    return true;
}

bool SpriteClipEdits::DeleteFrame(int clip, int frame) const {
    if (!IsFrame(clip, frame))
        return false;
    EditStep step(mObjectID, "Delete Frame", mOwnSteps);
    RemoveSequenceFrame(mObjectID, clip, frame);
    return true;
}

// Splits off trailing digits and counts on from them: "Run" gives "Run 2", while "Jump007" gives
// "Jump8", since the digits are read as a number and lose their zeros.
std::string SpriteClipEdits::NextClipName(const std::string& name, const std::vector<std::string>& names) {
    size_t digitsFrom = name.size();
    while (digitsFrom > 0 && name[digitsFrom - 1] >= '0' && name[digitsFrom - 1] <= '9')
        --digitsFrom;
    std::string base = name.substr(0, digitsFrom);
    // 64 bits wide, so counting up from INT_MAX gives 2147483648 instead of overflowing.
    int64_t n = 1;
    if (digitsFrom < name.size()) {
        const std::string digits = name.substr(digitsFrom);
        // A long run would overflow atoi: it counts as the largest int.
        n = digits.size() > kMaxNameDigits ? int64_t(INT_MAX) : std::stoll(digits);
    } else {
        base += ' ';
    }
    std::string candidate;
    // Names in use can block at most names.size() candidates, so one more attempt than that must
    // find a free one.
    for (size_t attempt = 0; attempt <= names.size(); ++attempt) {
        ++n;
        candidate = base + std::to_string(n);
        if (std::find(names.begin(), names.end(), candidate) == names.end())
            break;
    }
    return candidate;
}

// The finite check precedes the clamp because a NaN would pass through it. A typed 0 is raised to
// 0.01 and gives 100 seconds; 1000 gives 0.001, the shortest hold.
bool SpriteClipEdits::FrameTimeFromFramesPerSecond(float fps, float& seconds) {
    if (!std::isfinite(fps))
        return false;
    seconds = 1.0f / std::clamp(fps, kMinFramesPerSecond, kMaxFramesPerSecond);
    return true;
}

// On false, hold is left as it was, so callers must not read it then.
bool SpriteClipEdits::ClampHold(float seconds, float& hold) {
    if (!std::isfinite(seconds))
        return false;
    hold = std::max(seconds, kMinHoldTime);
    return true;
}

float SpriteClipEdits::PlayheadTime(float t, float length, int mode, float firstHold, float lastHold) {
    if (!std::isfinite(t) || !std::isfinite(length) || length <= 0.0f)
        return 0.0f;
    if (mode == kClampMode)
        return std::clamp(t, 0.0f, length);
    if (mode != kPingPongMode)
        return std::fmod(t, length);
    // Four frames of 1 second have length 4 and period 8 - 1 - 1 = 6. At t = 5 the playhead is on
    // its way back, at 6 - 5 + 1 = 2.
    const float period = 2.0f * length - lastHold - firstHold;
    if (!std::isfinite(period) || period <= 0.0f)
        return 0.0f;
    const float h = std::fmod(t, period);
    return h <= length ? h : period - h + firstHold;
}

} // namespace KS
