/*
 * Plays sprite animations made of sequences, where a frame is an index into one shared list of
 * rectangles plus a hold time. The editing methods keep a sequence's frames and hold times the
 * same size and sum its length from them, unless SetLength overrides it. Playback keeps one
 * running time: AdvanceFrame adds each step to it, asks FrameWalk which frame that time falls on
 * and reports when the picture has to change. GetFrame then gives the rectangle to draw.
 * Deserialize rebuilds the sequences through the same editing methods, so stored data meets the
 * same checks.
 */
#include "components/FrameAnimationComponent.h"

#include <bit>
#include <cmath>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"

namespace KS {

namespace {

const StructDescription kDescription{'FRAN', "Sprite Animation", nullptr, 0, nullptr};

constexpr size_t kRectSize = 24;
constexpr size_t kSequenceHeaderSize = 12;

// Floats are stored as their bit pattern in little-endian order, so an archive reads the same on a
// host of either byte order.
float ReadFloat(const uint8_t* bytes)
{
    return std::bit_cast<float>(LoadLittleEndian32(bytes));
}

void StoreFloat(uint8_t* bytes, float value)
{
    StoreLittleEndian32(bytes, std::bit_cast<uint32_t>(value));
}

int32_t AddInt(Archive& archive, int32_t tag, int32_t parent, int32_t value)
{
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, uint32_t(value));
    return archive.Add(tag, parent, bytes, sizeof(bytes), true);
}

void AddRects(Archive& archive, int32_t tag, int32_t parent, const std::vector<FrameAnimationComponent::FrameRect>& rects)
{
    std::vector<uint8_t> bytes(rects.size() * kRectSize);
    for (size_t i = 0; i < rects.size(); ++i) {
        const FrameAnimationComponent::FrameRect& r = rects[i];
        // This order is the stored layout, six floats or 24 bytes for a rectangle. ReadRects takes
        // them back in the same order, so the two must change together.
        const float values[6] = {r.offsetX, r.offsetY, r.left, r.top, r.right, r.bottom};
        for (size_t k = 0; k < 6; ++k) {
            StoreFloat(&bytes[i * kRectSize + 4 * k], values[k]);
        }
    }
    archive.Add(tag, parent, bytes.data(), bytes.size(), true);
}

// Up to count rectangles, as many as the entry holds.
void ReadRects(const Archive& archive, int32_t entry, uint64_t count, std::vector<FrameAnimationComponent::FrameRect>& out)
{
    if (entry < 0) {
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(archive.Get(entry));
    // The division drops a partial rectangle at the end: an entry of 60 bytes holds two, whatever
    // count is asked for.
    const uint64_t held = std::min<uint64_t>(count, archive.GetLength(entry) / kRectSize);
    for (uint64_t i = 0; i < held; ++i) {
        const uint8_t* r = bytes + i * kRectSize;
        out.push_back({ReadFloat(r), ReadFloat(r + 4), ReadFloat(r + 8), ReadFloat(r + 12), ReadFloat(r + 16),
                       ReadFloat(r + 20)});
    }
}

// Null when the child is missing, which lets the callers put a default in its place.
const uint8_t* ChildPayload(const Archive& archive, int32_t tag, int32_t entry, size_t size)
{
    const int32_t child = archive.FindChildIDByType(tag, entry);
    return child >= 0 ? GetArchivePayload(archive, child, size) : nullptr;
}

// A zero divisor returns the value undivided, so an image of unknown size leaves the rectangle in
// its own units instead of making infinities.
float Divided(float value, float divisor)
{
    return value == 0.0f || divisor == 0.0f ? value : value / divisor;
}

} // namespace

Object* FrameAnimationComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<FrameAnimationComponent>(pool);
}

void FrameAnimationComponent::Init()
{
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mTime = mFrameEndTime = 0.0f;
    mPlaying = mFrameDirty = mRewindWhenDisabled = false;
    mPlayOnStart = mQueuedSequence = -1;
    mAuthoredImageSize = Vector2::ZERO;
    mEditRevision = 0;
}

void FrameAnimationComponent::Shutdown()
{
    DescribableObject::Shutdown();
    // Dropping the sequences also releases the handles they hold to names and event targets.
    mSequences.clear();
}

const StructDescription* FrameAnimationComponent::Describe() const
{
    return &kDescription;
}

// The pointer leads into the sequence list, so it must not be kept across a call that creates or
// destroys a sequence.
const FrameAnimationComponent::Sequence* FrameAnimationComponent::GetSequence(int32_t index) const
{
    return IsSequence(index) ? &mSequences[size_t(index)] : nullptr;
}

// ---- Editing ----

int32_t FrameAnimationComponent::AddRect(const FrameRect& rect)
{
    mRects.push_back(rect);
    return int32_t(mRects.size() - 1);
}

int32_t FrameAnimationComponent::AddAuthoringRect(const FrameRect& rect)
{
    mAuthoringRects.push_back(rect);
    return int32_t(mAuthoringRects.size() - 1);
}

// New sequences go to the end, so the indexes of the existing ones, including the current and
// queued ones, stay right.
int32_t FrameAnimationComponent::CreateSequence(const char* name)
{
    Sequence sequence;
    sequence.name = StringObject::CreateFromCString(name, GetPool());
    mSequences.push_back(std::move(sequence));
    return GetSequenceCount() - 1;
}

void FrameAnimationComponent::DestroySequence(int32_t index)
{
    if (!IsSequence(index)) {
        return;
    }
    mSequences.erase(mSequences.begin() + index);
    // Erasing moves the later sequences down by one, so the indexes held here have to follow: with
    // sequence 3 current, destroying 1 makes it 2. Destroying the current sequence itself ends
    // playback and leaves none current.
    if (mCurrentSequence == index) {
        mCurrentSequence = -1;
        mCurrentFrame = 0;
        mTime = mFrameEndTime = 0.0f;
        mPlaying = false;
    } else if (mCurrentSequence > index) {
        --mCurrentSequence;
    }
    // The queued index is corrected in the same way, or it would name the neighbour of the
    // sequence meant.
    if (mQueuedSequence == index) {
        mQueuedSequence = -1;
    } else if (mQueuedSequence > index) {
        --mQueuedSequence;
    }
}

// With equal names the first sequence wins; a null or unknown name gives -1, which the methods
// taking an index ignore.
int32_t FrameAnimationComponent::GetSequenceIndex(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (int32_t i = 0; i < GetSequenceCount(); ++i) {
        const Handle<StringObject>& own = mSequences[size_t(i)].name;
        if (own.Valid() && own->Equals(name)) {
            return i;
        }
    }
    return -1;
}

void FrameAnimationComponent::SetMode(int32_t sequence, ClipPlayMode mode)
{
    if (IsSequence(sequence)) {
        mSequences[size_t(sequence)].mode = mode;
    }
}

void FrameAnimationComponent::SetTransition(int32_t sequence, Transition transition)
{
    if (IsSequence(sequence)) {
        mSequences[size_t(sequence)].transition = transition;
    }
}

// Adds to both parallel lists and to the length together, since playback indexes the hold times
// with a frame number. The rectangle index is not checked here; GetFrame and GetFrameRectSize
// check it when they look it up.
void FrameAnimationComponent::AddFrame(int32_t sequence, int32_t rectIndex, float holdTime)
{
    if (!IsSequence(sequence)) {
        return;
    }
    const float hold = ValidHold(holdTime);
    Sequence& s = mSequences[size_t(sequence)];
    s.frames.push_back(rectIndex);
    s.holdTimes.push_back(hold);
    s.length += hold;
}

void FrameAnimationComponent::MoveFrame(int32_t sequence, int32_t from, int32_t to)
{
    if (!IsSequence(sequence) || from == to) {
        return;
    }
    Sequence& s = mSequences[size_t(sequence)];
    const int32_t count = int32_t(s.frames.size());
    if (from < 0 || from >= count || to < 0 || to >= count) {
        return;
    }
    const int32_t rect = s.frames[size_t(from)];
    const float hold = s.holdTimes[size_t(from)];
    s.frames.erase(s.frames.begin() + from);
    s.holdTimes.erase(s.holdTimes.begin() + from);
    // The target position counts in the list after the removal, so it is where the frame ends up:
    // moving 0 to 2 in A B C D gives B C A D. The hold time makes the same move, and the length
    // stays as it is because the holds are the same.
    s.frames.insert(s.frames.begin() + to, rect);
    s.holdTimes.insert(s.holdTimes.begin() + to, hold);
}

// Sums the holds afresh instead of subtracting the one that went, so rounding errors do not build
// up over many edits. A length given through SetLength is replaced.
void FrameAnimationComponent::RecomputeLength(Sequence& sequence)
{
    sequence.length = 0.0f;
    for (float hold : sequence.holdTimes) {
        sequence.length += hold;
    }
}

// Called after a frame is taken out, when the current frame number may lie past the end or mean
// another picture. Playback goes back to frame 0 with its full hold ahead, and the dirty flag
// makes the next AdvanceFrame report the change. Whether it is playing does not change.
void FrameAnimationComponent::RewindIfCurrent(int32_t sequence)
{
    if (sequence != mCurrentSequence) {
        return;
    }
    mCurrentFrame = 0;
    mFrameDirty = true;
    const Sequence& s = mSequences[size_t(sequence)];
    if (!s.holdTimes.empty()) {
        mTime = 0.0f;
        mFrameEndTime = s.holdTimes[0];
    }
}

void FrameAnimationComponent::MoveFrameToSequence(int32_t fromSequence, int32_t frame, int32_t toSequence,
                                                  int32_t toIndex)
{
    if (toSequence < 0 || fromSequence == toSequence || !IsSequence(fromSequence) || !IsSequence(toSequence) ||
        frame < 0 || frame >= int32_t(mSequences[size_t(fromSequence)].frames.size())) {
        return;
    }
    Sequence& from = mSequences[size_t(fromSequence)];
    // Both values are copied before the erase, which would otherwise shift other frames into their
    // place.
    const int32_t rect = from.frames[size_t(frame)];
    const float hold = from.holdTimes[size_t(frame)];
    from.frames.erase(from.frames.begin() + frame);
    from.holdTimes.erase(from.holdTimes.begin() + frame);
    RecomputeLength(from);
    RewindIfCurrent(fromSequence);
    // The frame is first appended, which updates the target's length, and then moved into place. A
    // negative index, or one at or past the end, leaves it last.
    AddFrame(toSequence, rect, hold);
    const int32_t last = int32_t(mSequences[size_t(toSequence)].frames.size()) - 1;
    if (toIndex >= 0 && toIndex < last) {
        MoveFrame(toSequence, last, toIndex);
    }
}

void FrameAnimationComponent::RemoveFrame(int32_t sequence, int32_t frame)
{
    if (!IsSequence(sequence)) {
        return;
    }
    Sequence& s = mSequences[size_t(sequence)];
    if (frame < 0 || frame >= int32_t(s.frames.size())) {
        return;
    }
    s.frames.erase(s.frames.begin() + frame);
    s.holdTimes.erase(s.holdTimes.begin() + frame);
    RecomputeLength(s);
    RewindIfCurrent(sequence);
}

void FrameAnimationComponent::AddEvent(int32_t sequence, ClipFrameEventType type, float time, uint64_t targetId,
                                       const char* text)
{
    if (!IsSequence(sequence)) {
        return;
    }
    FrameEvent event;
    event.type = type;
    event.time = time;
    event.targetId = targetId;
    event.text = StringObject::CreateFromCString(text, GetPool());
    // An event without a target keeps a null reference, so users of the reference have to test it
    // first. Events stay in the order they were added and are not sorted by time.
    if (targetId != kNoTarget) {
        event.target = GameObjectReference::CreateMonitoredReference(targetId, GetPool());
    }
    mSequences[size_t(sequence)].events.push_back(std::move(event));
}

// Hold times come from files and tools: one below zero (or not a number)
// holds no time, so a bounce's period is never shorter than one pass and every walk ends.
float FrameAnimationComponent::ValidHold(float holdTime)
{
    return holdTime > 0.0f ? holdTime : 0.0f;
}

// The pointer is good only until an event is added to or removed from this sequence, or the
// sequence list itself changes.
FrameAnimationComponent::FrameEvent* FrameAnimationComponent::FindEvent(int32_t sequence, int32_t event)
{
    if (!IsSequence(sequence)) {
        return nullptr;
    }
    std::vector<FrameEvent>& events = mSequences[size_t(sequence)].events;
    return event >= 0 && event < int32_t(events.size()) ? &events[size_t(event)] : nullptr;
}

const FrameAnimationComponent::FrameEvent* FrameAnimationComponent::GetEvent(int32_t sequence, int32_t event) const
{
    // FindEvent only looks the event up, so casting const away here changes nothing in the
    // component.
    return const_cast<FrameAnimationComponent*>(this)->FindEvent(sequence, event);
}

void FrameAnimationComponent::SetEvent(int32_t sequence, int32_t event, int32_t type, float time,
                                       int64_t targetObjectID, const char* text)
{
    FrameEvent* found = FindEvent(sequence, event);
    if (found == nullptr) {
        return;
    }
    if (found->text.Valid()) {
        found->text->Set(text != nullptr ? text : "");
    } else {
        found->text = StringObject::CreateFromCString(text != nullptr ? text : "", GetPool());
    }
    // An event added without a target has no reference yet, so one is made for the object ID to be
    // written into.
    if (!found->target.Valid()) {
        found->target = GameObjectReference::CreateMonitoredReference(0, GetPool());
    }
    SetGameObjectReferenceFromObjectID(found->target, targetObjectID);
    // The identifier is copied back from the reference because Serialize writes targetId and not
    // the reference; without this the old target would be saved.
    found->targetId = found->target.Valid() ? found->target->GetValue() : kNoTarget;
    found->time = time;
    found->type = type;
}

void FrameAnimationComponent::SetEventTime(int32_t sequence, int32_t event, float time)
{
    if (FrameEvent* found = FindEvent(sequence, event); found != nullptr) {
        found->time = time;
    }
}

void FrameAnimationComponent::RemoveEvent(int32_t sequence, int32_t event)
{
    // FindEvent serves as the range check for both indexes.
    if (FindEvent(sequence, event) != nullptr) {
        std::vector<FrameEvent>& events = mSequences[size_t(sequence)].events;
        events.erase(events.begin() + event);
    }
}

void FrameAnimationComponent::RenameSequence(int32_t sequence, const char* name)
{
    if (!IsSequence(sequence)) {
        return;
    }
    // An existing name object is refilled and not replaced, so a handle to it held elsewhere shows
    // the new name.
    Handle<StringObject>& own = mSequences[size_t(sequence)].name;
    if (own.Valid()) {
        own->Set(name != nullptr ? name : "");
    } else {
        own = StringObject::CreateFromCString(name != nullptr ? name : "", GetPool());
    }
}

void FrameAnimationComponent::SetRect(int32_t index, const FrameRect& rect)
{
    if (index >= 0 && index < int32_t(mRects.size())) {
        mRects[size_t(index)] = rect;
    }
}

void FrameAnimationComponent::SetAuthoringRects(const FrameRect* rects, int32_t count)
{
    // A null pointer or a count of zero or less gives an empty range, which clears the list.
    mAuthoringRects.assign(rects, rects + (rects != nullptr && count > 0 ? count : 0));
}

void FrameAnimationComponent::SetHoldTime(int32_t sequence, int32_t frame, float holdTime)
{
    if (!IsSequence(sequence)) {
        return;
    }
    Sequence& s = mSequences[size_t(sequence)];
    if (frame >= 0 && frame < int32_t(s.holdTimes.size())) {
        // Only the hold and the length change. A frame already showing keeps the end time it was
        // given, and the new hold counts from the next time the frame is reached.
        s.holdTimes[size_t(frame)] = ValidHold(holdTime);
        RecomputeLength(s);
    }
}

// Overrides the sum of the holds, and FrameWalk takes its loop period from it. It lasts until an
// edit that sums the holds again, and it is not stored in the archive.
void FrameAnimationComponent::SetLength(int32_t sequence, float length)
{
    if (IsSequence(sequence)) {
        mSequences[size_t(sequence)].length = length;
    }
}

void FrameAnimationComponent::CopySequence(int32_t destination, int32_t source)
{
    if (!IsSequence(destination) || !IsSequence(source)) {
        return;
    }
    // A copy, not a reference: source and destination may be the same sequence, and its lists
    // would then grow while they are being walked.
    const Sequence from = mSequences[size_t(source)];
    for (size_t i = 0; i < from.frames.size(); ++i) {
        AddFrame(destination, from.frames[i], from.holdTimes[i]);
    }
    for (const FrameEvent& event : from.events) {
        // The target comes from the reference's present value, not from the identifier noted when
        // the event was made. AddEvent then gives the copy a reference of its own.
        const uint64_t target = event.target.Valid() ? event.target->GetValue() : kNoTarget;
        AddEvent(destination, ClipFrameEventType(event.type), event.time, target,
                 event.text.Valid() ? event.text->CString() : "");
    }
    Sequence& to = mSequences[size_t(destination)];
    to.mode = from.mode;
    to.transition = from.transition;
    // Taking the length over as well keeps a value set through SetLength, which summing the holds
    // would lose.
    to.length = from.length;
}

void FrameAnimationComponent::ClearAll()
{
    mPlaying = false;
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mSequences.clear();
    mRects.clear();
    mAuthoringRects.clear();
}

// ---- Playback ----

void FrameAnimationComponent::Play()
{
    // Goes on from the present frame and time, as after Pause. Without a current sequence the flag
    // alone has no effect, since AdvanceFrame returns before it adds any time.
    mPlaying = true;
}

void FrameAnimationComponent::Play(int32_t sequence)
{
    if (!IsSequence(sequence)) {
        return;
    }
    mCurrentSequence = sequence;
    mCurrentFrame = 0;
    // The zero end time makes the next AdvanceFrame with a positive step go past it at once. For
    // two or more frames that step finds the frame through FrameWalk, sets its real end time and
    // reports a change.
    mTime = mFrameEndTime = 0.0f;
    mPlaying = true;
}

void FrameAnimationComponent::SetCurrentSequence(int32_t sequence)
{
    // Choosing the sequence that is already current does not restart it. A different one starts at
    // frame 0 but leaves the playing flag alone, so a playing component carries straight on with
    // it.
    if (!IsSequence(sequence) || sequence == mCurrentSequence) {
        return;
    }
    mCurrentSequence = sequence;
    mCurrentFrame = 0;
    mTime = mFrameEndTime = 0.0f;
    mFrameDirty = true;
}

void FrameAnimationComponent::Stop()
{
    mPlaying = false;
    Reset();
}

void FrameAnimationComponent::Reset()
{
    mCurrentFrame = 0;
    mFrameDirty = true;
    const Sequence* current = GetCurrent();
    // Unlike Play with an index, this sets the end time to the first hold, so frame 0 stays for
    // its whole time. A sequence without frames has no such hold and keeps its old times.
    if (current != nullptr && !current->holdTimes.empty()) {
        mTime = 0.0f;
        mFrameEndTime = current->holdTimes[0];
    }
}

void FrameAnimationComponent::Pause()
{
    mPlaying = false;
}

void FrameAnimationComponent::SetCurrentSequenceTime(float time)
{
    mTime = time;
    if (mRects.empty()) {
        return;
    }
    mFrameDirty = true;
    const Sequence* current = GetCurrent();
    // No current sequence, a time of zero or less, or one that is not a number all give frame 0.
    mCurrentFrame = current != nullptr && time > 0.0f ? FrameWalk(*current, time) : 0;
}

void FrameAnimationComponent::SetCurrentFrameIndex(int32_t frame)
{
    // With nothing current, sequence 0 is taken so that the frame number has something to refer
    // to. The number itself is stored unchecked; GetFrame answers one out of range with the first
    // frame of sequence 0.
    if (GetCurrent() == nullptr && IsSequence(0)) {
        mCurrentSequence = 0;
    }
    mCurrentFrame = frame;
    mFrameDirty = true;
    mTime = mFrameEndTime = 0.0f;
}

// Finds the frame showing at a time by adding up holds until the sum passes it. With holds 1, 2
// and 3, time 2 gives frame 1, since 1 is not past 2 but 3 is. A time exactly on a boundary
// belongs to the next frame, so time 1 also gives frame 1. Sequences that do not loop stay on
// their last frame for later times.
int32_t FrameAnimationComponent::FrameWalk(const Sequence& sequence, float time) const
{
    const int32_t count = int32_t(sequence.holdTimes.size());
    if (count == 0 || !(time > 0.0f)) {
        return 0;
    }
    const bool loops = sequence.mode == kLoop || (sequence.mode == kPingPong && count > 1);
    // A looping sequence whose frames hold no time would never pass the time:
    // one pass through its frames ends the walk.
    const bool bounded = !loops || !(sequence.length > 0.0f);
    if (loops && !bounded) {
        // Whole loops (a bounce there and back for ping pong) lead back to
        // frame 0 going forwards, so they are skipped at once.
        float period = sequence.length;
        if (sequence.mode == kPingPong) {
            // A bounce shows the two end frames once and those between twice. Holds 1, 2 and 3
            // have length 6 and period 6 + 6 - 1 - 3 = 8, for frames 0, 1, 2, 1. Time 10 becomes 2
            // and falls on frame 1.
            period += sequence.length - sequence.holdTimes.front() - sequence.holdTimes.back();
        }
        if (period > 0.0f && time > period) {
            time = std::fmod(time, period);
            if (time == 0.0f) {
                return 0;
            }
        }
    }
    int32_t i = 0;
    int32_t step = 1;
    float sum = 0.0f;
    int32_t visited = 0;
    do {
        sum += sequence.holdTimes[size_t(i)];
        if (sum > time) {
            return i;
        }
        if (bounded && ++visited >= count) {
            return i;
        }
        const int32_t next = i + step;
        if (next >= 0 && next < count) {
            i = next;
        } else if (sequence.mode == kLoop) {
            i = 0;
        } else if (sequence.mode == kPingPong && count > 1) {
            // At either end the direction turns and the walk steps inward, so the end frame is not
            // counted twice. With holds 1, 2 and 3, time 7 passes frame 2 at 6 and lands on frame
            // 1 on the way back.
            step = -step;
            i += step;
        } else {
            return i;
        }
    } while (time > sum);
    return i;
}

// Returns whether the shown frame has to be refreshed, either because an earlier call marked it
// dirty or because this step moved on. The mark is used up even while paused, so a frame chosen by
// hand is still reported once. With force set, time advances although the component is not
// playing.
bool FrameAnimationComponent::AdvanceFrame(float deltaSeconds, bool force)
{
    const bool result = mFrameDirty;
    mFrameDirty = false;
    if (!force && !mPlaying) {
        return result;
    }
    const Sequence* current = GetCurrent();
    if (current == nullptr) {
        return result;
    }
    // The time runs on over frames and loops and is not wrapped here; FrameWalk reduces it to one
    // period.
    mTime += deltaSeconds;
    if (mTime <= mFrameEndTime) {
        return result;
    }
    const int32_t count = int32_t(current->frames.size());
    // Reached only once the present frame's hold is over, so the last frame of a sequence that
    // runs once gets its time even when a long step jumped straight to it. The frame number stays,
    // leaving that last picture in place.
    if (mCurrentFrame + 1 >= count && current->mode == kOnce) {
        mPlaying = false;
        mTime = 0.0f;
        return result;
    }
    // Guards the hold time lookup below, which an empty sequence has no element for.
    if (count == 0) {
        mPlaying = false;
        return result;
    }
    mCurrentFrame = FrameWalk(*current, mTime);
    // The end counts from the present time, not from the frame's exact start, so a frame stays for
    // at least its hold. With holds of 0.1 and steps of 0.06 after Play, frame 0 is set at 0.06
    // with end 0.16, and frame 1 follows at 0.18.
    mFrameEndTime = mTime + current->holdTimes[size_t(mCurrentFrame)];
    return true;
}

// Answers for any sequence without moving playback. An unknown sequence gives 0.
int32_t FrameAnimationComponent::SeekToFrame(int32_t sequence, float time) const
{
    const Sequence* s = GetSequence(sequence);
    return s != nullptr && time > 0.0f ? FrameWalk(*s, time) : 0;
}

int32_t FrameAnimationComponent::GetNextFrameIndex() const
{
    const Sequence* current = GetCurrent();
    if (current == nullptr) {
        return 0;
    }
    const int32_t count = int32_t(current->frames.size());
    const int32_t f = mCurrentFrame;
    switch (current->mode) {
    case kLoop:
        return f + 1 < count ? f + 1 : 0;
    case kPingPong: {
        // The number of whole lengths played decides the direction, even meaning forwards. A zero
        // length counts as forwards, which avoids dividing by it.
        const bool even = current->length > 0.0f ? int64_t(std::floor(mTime / current->length)) % 2 == 0 : true;
        const int32_t candidate = even ? f + 1 : f - 1;
        if (candidate >= 0 && candidate < count) {
            return candidate;
        }
        // A step past an end turns round instead: going forwards from frame 2 of 3 gives frame 1.
        return even ? f - 1 : f + 1;
    }
    default:
        return f + 1 < count ? f + 1 : f;
    }
}

// Gives the rectangle as fractions of the image: a left edge of 32 on an image 128 wide becomes
// 0.25. A frame number outside the current sequence falls back on the first frame of sequence 0. A
// frame whose rectangle index is out of range gets the whole image, with both offsets at one half.
FrameAnimationComponent::FrameRect FrameAnimationComponent::GetFrame(int32_t frame, const Vector2& imageSize) const
{
    const FrameRect* found = nullptr;
    auto rectOf = [this](const Sequence& s, int32_t index) -> const FrameRect* {
        if (index < 0 || index >= int32_t(s.frames.size())) {
            return nullptr;
        }
        const int32_t rect = s.frames[size_t(index)];
        return rect >= 0 && rect < int32_t(mRects.size()) ? &mRects[size_t(rect)] : nullptr;
    };
    if (const Sequence* current = GetCurrent(); current != nullptr && frame >= 0 &&
                                                frame < int32_t(current->frames.size())) {
        found = rectOf(*current, frame);
    } else if (const Sequence* first = GetSequence(0); first != nullptr) {
        found = rectOf(*first, 0);
    }
    if (found == nullptr) {
        return FrameRect{0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f};
    }
    return FrameRect{Divided(found->offsetX, imageSize.x), Divided(found->offsetY, imageSize.y),
                     Divided(found->left, imageSize.x),    Divided(found->top, imageSize.y),
                     Divided(found->right, imageSize.x),   Divided(found->bottom, imageSize.y)};
}

Vector2 FrameAnimationComponent::GetFrameRectSize(int32_t sequence, int32_t frame) const
{
    const Sequence* s = GetSequence(sequence);
    if (s == nullptr || frame < 0 || frame >= int32_t(s->frames.size())) {
        return Vector2::ZERO;
    }
    const int32_t rect = s->frames[size_t(frame)];
    if (rect < 0 || rect >= int32_t(mRects.size())) {
        return Vector2::ZERO;
    }
    const FrameRect& r = mRects[size_t(rect)];
    // In the rectangle's own units, not as the fractions GetFrame returns.
    return {r.right - r.left, r.bottom - r.top};
}

// ---- Archive ----

int32_t FrameAnimationComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    if (!archive.Valid()) {
        return GameComponent::Serialize(archive, parent, exportFlag);
    }
    Archive& out = *archive;
    const int32_t entry = out.AddMarker('FRAN', parent);
    if (entry < 0) {
        return entry;
    }
    uint8_t count[8];
    StoreLittleEndian64(count, mRects.size());
    // Deserialize tells the present layout from the older one by this child, so it is written even
    // when there are no rectangles.
    out.Add('RECT', entry, count, sizeof(count), true);
    // An export states zero authoring rectangles and leaves out their data below, so the reader
    // does not look for any.
    AddInt(out, 'ARCT', entry, exportFlag ? 0 : int32_t(mAuthoringRects.size()));
    AddInt(out, 'PLAY', entry, mPlayOnStart);
    const uint8_t rewind = mRewindWhenDisabled ? 1 : 0;
    out.Add('RWND', entry, &rewind, 1, true);
    uint8_t authored[8];
    StoreFloat(authored, mAuthoredImageSize.x);
    StoreFloat(authored + 4, mAuthoredImageSize.y);
    out.Add('AISZ', entry, authored, sizeof(authored), true);
    if (!mRects.empty()) {
        AddRects(out, 'FRRI', entry, mRects);
    }
    if (!mAuthoringRects.empty() && !exportFlag) {
        AddRects(out, 'FRAR', entry, mAuthoringRects);
    }
    for (const Sequence& s : mSequences) {
        if (s.frames.empty()) {
            continue;
        }
        uint8_t header[kSequenceHeaderSize];
        // The header holds the frame count at byte 0, the mode at 4 and the transition at 8;
        // ReadSequence depends on these places.
        StoreLittleEndian32(header, uint32_t(s.frames.size()));
        StoreLittleEndian32(header + 4, uint32_t(s.mode));
        StoreLittleEndian32(header + 8, uint32_t(s.transition));
        const int32_t sequence = out.Add('FRSQ', entry, header, sizeof(header), true);
        CopyStringToArchive(archive, 'FRSN', s.name, sequence);
        std::vector<uint8_t> frames(s.frames.size() * 4);
        std::vector<uint8_t> holds(s.frames.size() * 4);
        for (size_t i = 0; i < s.frames.size(); ++i) {
            StoreLittleEndian32(&frames[i * 4], uint32_t(s.frames[i]));
            StoreFloat(&holds[i * 4], s.holdTimes[i]);
        }
        out.Add('FRSI', sequence, frames.data(), frames.size(), true);
        out.Add('FRST', sequence, holds.data(), holds.size(), true);
        // The event count's own entry is the parent of the events, so its ID is kept for the loop.
        const int32_t events = AddInt(out, 'FREN', sequence, int32_t(s.events.size()));
        for (const FrameEvent& e : s.events) {
            const int32_t event = out.AddMarker('FRAN', events);
            AddInt(out, 'TYPE', event, e.type);
            uint8_t target[8];
            StoreLittleEndian64(target, e.targetId);
            out.Add('IDNT', event, target, sizeof(target), true);
            uint8_t time[4];
            StoreFloat(time, e.time);
            out.Add('TIME', event, time, sizeof(time), true);
            const char* text = e.text.Valid() ? e.text->CString() : "";
            // The length includes the closing zero, so the stored text is a complete C string.
            out.Add('NAME', event, text, std::char_traits<char>::length(text) + 1, true);
        }
    }
    return entry;
}

void FrameAnimationComponent::ReadSequence(const Archive& archive, int32_t entry)
{
    const uint8_t* header = GetArchivePayload(archive, entry, kSequenceHeaderSize);
    if (header == nullptr) {
        return;
    }
    const int32_t nameEntry = archive.FindChildIDByType('FRSN', entry);
    // The temporary text lives until the end of the whole call, so the pointer taken from it is
    // still good inside CreateSequence. The same holds for the event text below.
    const int32_t sequence = CreateSequence(nameEntry >= 0 ? GetArchiveText(archive, nameEntry).c_str() : "");
    SetMode(sequence, int32_t(LoadLittleEndian32(header + 4)));
    SetTransition(sequence, int32_t(LoadLittleEndian32(header + 8)));
    // A frame count beyond what the frame and hold entries hold reads only the frames they have.
    const uint32_t stated = LoadLittleEndian32(header);
    const int32_t framesEntry = archive.FindChildIDByType('FRSI', entry);
    const int32_t holdsEntry = archive.FindChildIDByType('FRST', entry);
    const size_t held = std::min(archive.GetLength(framesEntry), archive.GetLength(holdsEntry)) / 4;
    const size_t count = std::min<size_t>(stated, held);
    const auto* frames = static_cast<const uint8_t*>(archive.Get(framesEntry));
    const auto* holds = static_cast<const uint8_t*>(archive.Get(holdsEntry));
    for (size_t i = 0; i < count; ++i) {
        // Going through AddFrame turns bad hold times into 0 and builds up the length, which has
        // no entry of its own.
        AddFrame(sequence, int32_t(LoadLittleEndian32(frames + 4 * i)), ReadFloat(holds + 4 * i));
    }
    const int32_t events = archive.FindChildIDByType('FREN', entry);
    // The number of children decides how many events are read, not the count stored in their
    // parent. Missing parts of an event become type 0, time 0, no target or empty text.
    for (int32_t n = 0; n < archive.GetChildCount(events); ++n) {
        const int32_t event = archive.GetChildID(events, n);
        const uint8_t* type = ChildPayload(archive, 'TYPE', event, 4);
        const uint8_t* time = ChildPayload(archive, 'TIME', event, 4);
        const uint8_t* target = ChildPayload(archive, 'IDNT', event, 8);
        const int32_t name = archive.FindChildIDByType('NAME', event);
        AddEvent(sequence, ClipFrameEventType(type != nullptr ? int32_t(LoadLittleEndian32(type)) : 0),
                 time != nullptr ? ReadFloat(time) : 0.0f, target != nullptr ? LoadLittleEndian64(target) : kNoTarget,
                 name >= 0 ? GetArchiveText(archive, name).c_str() : "");
    }
}

void FrameAnimationComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // The old contents go before the archive is checked, so a null archive leaves no sequences or
    // rectangles.
    mPlaying = false;
    mCurrentSequence = -1;
    mCurrentFrame = 0;
    mSequences.clear();
    mRects.clear();
    mAuthoringRects.clear();
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    uint64_t rectCount = 0;
    if (in.FindChildIDByType('RECT', entry) < 0) {
        if (const uint8_t* legacy = GetArchivePayload(in, entry, 8)) {
            // In the older layout the count and the start sequence lie in the entry's own data. A
            // negative count becomes 0; cast straight to unsigned it would turn into a huge one.
            rectCount = uint64_t(std::max(0, int32_t(LoadLittleEndian32(legacy))));
            mPlayOnStart = int32_t(LoadLittleEndian32(legacy + 4));
        }
        mRewindWhenDisabled = false;
        mAuthoredImageSize = Vector2::ZERO;
    } else {
        // Serialize writes eight bytes for the count, but the low four come first in little-endian
        // order and are the ones used here.
        const uint8_t* count = ChildPayload(in, 'RECT', entry, 4);
        rectCount = count != nullptr ? LoadLittleEndian32(count) : 0;
        const uint8_t* play = ChildPayload(in, 'PLAY', entry, 4);
        mPlayOnStart = play != nullptr ? int32_t(LoadLittleEndian32(play)) : -1;
        const uint8_t* rewind = ChildPayload(in, 'RWND', entry, 1);
        mRewindWhenDisabled = rewind != nullptr && rewind[0] != 0;
        const uint8_t* authored = ChildPayload(in, 'AISZ', entry, 8);
        mAuthoredImageSize = authored != nullptr ? Vector2{ReadFloat(authored), ReadFloat(authored + 4)} : Vector2::ZERO;
    }
    const uint8_t* authoring = ChildPayload(in, 'ARCT', entry, 4);
    const int32_t authoringCount = authoring != nullptr ? int32_t(LoadLittleEndian32(authoring)) : 0;
    if (authoringCount > 0) {
        ReadRects(in, in.FindChildIDByType('FRAR', entry), uint64_t(authoringCount), mAuthoringRects);
    }
    // The authoring rectangles are read before this return and so are kept, while the sequences
    // stay unread.
    if (rectCount == 0) {
        return;
    }
    // The rectangles are appended in stored order, which keeps the indexes in the frames pointing
    // at the right ones.
    ReadRects(in, in.FindChildIDByType('FRRI', entry), rectCount, mRects);
    for (int32_t n = 0; n < in.GetChildCount(entry); ++n) {
        if (in.GetChildType(entry, n) == int32_t('FRSQ')) {
            ReadSequence(in, in.GetChildID(entry, n));
        }
    }
    if (RootServices(GetPool()).IsPlayer() && mPlayOnStart != -1) {
        Play(mPlayOnStart);
        return;
    }
    // When nothing starts by itself, sequence 0 is shown standing still at frame 0; the dirty flag
    // makes the first AdvanceFrame report it although nothing plays.
    if (!mSequences.empty()) {
        mCurrentSequence = 0;
        mCurrentFrame = 0;
        mFrameDirty = true;
        mTime = mFrameEndTime = 0.0f;
    }
}

} // namespace KS
