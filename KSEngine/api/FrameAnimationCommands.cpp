/*
 * Reads, edits and previews the sprite animation of an object given by its id. Each command finds
 * the component anew through Animation, so one that is missing or out of any scene gives a neutral
 * answer and takes no change. Edits of stored data go mostly through Store, which raises the edit
 * revision when the data really changed; playback goes through Edit, which leaves the revision
 * alone. Neither records undo: the caller puts BeginFrameAnimationUndo before a group of edits and
 * commits or cancels after it. Only the two settings commands bring a bracket of their own.
 */
#include "api/FrameAnimationCommands.h"

#include <vector>

#include "api/CommandContext.h"
#include "app/AppRoot.h"
#include "components/FrameAnimationComponent.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"
#include "editor/Editor.h"
#include "editor/UndoChangeFrameAnimation.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace {

using KS::FrameAnimationComponent;
using KS::Handle;
using FrameRect = FrameAnimationComponent::FrameRect;
using Sequence = FrameAnimationComponent::Sequence;

// A deleted object lives on in its undo step, out of any scene: it has no
// animation to edit until the step brings it back.
Handle<FrameAnimationComponent> Animation(uint64_t objectID)
{
    // The scene test is what shuts out deleted objects: their id can still resolve, so a valid
    // handle alone is not enough.
    Handle<KS::GameObject> object = KS::Command::Resolve<KS::GameObject>(objectID);
    return object.Valid() && object->GetScene().Valid() ? object->GetComponent<FrameAnimationComponent>()
                                                        : Handle<FrameAnimationComponent>();
}

// Both records are filled by position, so reordering the fields of either struct would swap values
// without a compile error. The offset of the stored rectangle is the pivot of the C record.
FrameRectInfo ToInfo(const FrameRect& rect)
{
    return {rect.offsetX, rect.offsetY, rect.left, rect.top, rect.right, rect.bottom};
}

// The exact reverse of ToInfo; the two must be changed together, or a rectangle read and written
// back would come out different.
FrameRect FromInfo(const FrameRectInfo& info)
{
    return {info.pivotX, info.pivotY, info.topLeftX, info.topLeftY, info.bottomRightX, info.bottomRightY};
}

// Null outside the list.
const FrameRect* RectAt(const std::vector<FrameRect>& rects, int32_t index)
{
    // The pointer leads into the vector, so it may be used only until the list changes. Callers
    // here copy the rectangle out at once.
    return index >= 0 && index < int32_t(rects.size()) ? &rects[size_t(index)] : nullptr;
}

// The rectangle index a frame uses; -1 outside the lists.
int32_t FrameRectIndex(const FrameAnimationComponent& animation, int32_t sequence, int32_t frame)
{
    // Frames store indices into the animation's rectangle list, not rectangles. With frames 4, 4
    // and 7, frame 2 gives 7, and frames 0 and 1 share rectangle 4.
    const Sequence* s = animation.GetSequence(sequence);
    return s != nullptr && frame >= 0 && frame < int32_t(s->frames.size()) ? s->frames[size_t(frame)] : -1;
}

// A zeroed record when there is no such rectangle; nothing for a null record.
void WriteRect(FrameRectInfo* out, const FrameRect* rect)
{
    if (out != nullptr) {
        *out = rect != nullptr ? ToInfo(*rect) : FrameRectInfo{};
    }
}

// Failures pass through the chain without extra tests: a bad sequence or frame gives -1, RectAt
// turns that into null, and WriteRect turns null into a zeroed record.
const FrameRect* SequenceFrameRect(const FrameAnimationComponent& animation, int32_t sequence, int32_t frame)
{
    return RectAt(animation.GetRects(), FrameRectIndex(animation, sequence, frame));
}

// The current frame when both indices name one; else -1.
int32_t CurrentFrame(const FrameAnimationComponent& animation)
{
    // The component's frame number is checked against the current sequence's own list, so the
    // caller can use a result of 0 or more as an index right away.
    const Sequence* current = animation.GetCurrent();
    const int32_t frame = animation.GetCurrentFrame();
    return current != nullptr && frame >= 0 && frame < int32_t(current->frames.size()) ? frame : -1;
}

// Runs change on the object's sprite animation; nothing without one.
template <typename Change>
void Edit(uint64_t objectID, Change change)
{
    // Leaves the edit revision alone, so it suits playback and selection only. A change of stored
    // data made through here would not reach an open editor.
    if (Handle<FrameAnimationComponent> animation = Animation(objectID); animation.Valid()) {
        change(*animation);
    }
}

// The same for a change of what is stored (rectangles, clips, frames,
// events), which raises the edit revision so an open editor reloads and the
// image shows its frame again. Only a real change does: a frame shown again
// from a call that changed nothing (an index out of range) rewrote the
// image, a change of the scene no step held.
template <typename Change>
void Store(uint64_t objectID, Change change)
{
    if (Handle<FrameAnimationComponent> animation = Animation(objectID); animation.Valid()) {
        // The state is captured on both sides of the change, because the component's setters give
        // no sign here of whether they did anything. The first capture has to come before the
        // change, or the two would always be equal.
        KS::UndoChangeFrameAnimation::State before;
        before.CaptureFromObject(objectID);
        change(*animation);
        KS::UndoChangeFrameAnimation::State after;
        after.CaptureFromObject(objectID);
        // Example: if removing frame 9 of a clip with four frames leaves the data as it was, both
        // states are equal and the revision stays. Setting a hold time to the value it already has
        // is treated the same way.
        if (!after.Equals(before)) {
            animation->BumpEditRevision();
        }
    }
}

// A settings change as a bracket of its own.
template <typename Change>
void Bracketed(uint64_t objectID, const char* name, Change change)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    // Tested before the bracket is opened, so an object without an animation never leaves an empty
    // one behind.
    if (!animation.Valid()) {
        return;
    }
    // The change must lie between the two calls for the step to hold it. While a game runs no
    // bracket is opened, but the change is still made.
    BeginFrameAnimationUndo(objectID, name);
    change(*animation);
    CommitFrameAnimationUndo();
}

} // namespace

extern "C" {

// ---- Presence, summary and brackets ----

bool ObjectHasFrameAnimation(uint64_t objectID)
{
    return Animation(objectID).Valid();
}

FrameAnimationInfo* GetFrameAnimationInfo(FrameAnimationInfo* info, uint64_t objectID)
{
    // The return value is the caller's own record, so null comes back only when null was passed
    // in. An object without an animation is told by its sequence count of 0 and the indices of -1.
    if (info == nullptr) {
        return nullptr;
    }
    *info = FrameAnimationInfo{0, 0.0f, 0, -1, 0, -1};
    if (Handle<FrameAnimationComponent> animation = Animation(objectID); animation.Valid()) {
        info->sequenceCount = animation->GetSequenceCount();
        info->currentTime = animation->GetTime();
        info->playing = animation->IsPlaying() ? 1 : 0;
        info->playOnStartSequence = animation->GetPlayOnStart();
        info->rewindWhenDisabled = animation->GetRewindWhenDisabled() ? 1 : 0;
        // The stored index is reported only when it names an existing sequence, so a caller never
        // gets one that leads nowhere.
        info->currentSequence = animation->GetCurrent() != nullptr ? animation->GetCurrentSequence() : -1;
    }
    return info;
}

// Meant to be compared with the value seen last: a difference says the stored data changed and
// must be read again. It answers 0 without an animation.
int32_t GetFrameAnimationEditRevision(uint64_t objectID)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    return animation.Valid() ? animation->GetEditRevision() : 0;
}

void BeginFrameAnimationUndo(uint64_t objectID, const char* undoName)
{
    // While a game runs the current root is the game's, which keeps no undo.
    if (!KS::RootServices::Current().IsEditor()) {
        return;
    }
    // The bracket is kept by the editor, not by this code, which is why committing and cancelling
    // need no object id.
    if (Handle<KS::Editor> editor = KS::Command::EditorRootEditor(); editor.Valid()) {
        editor->BeginFrameAnimationUndo(objectID, undoName);
    }
}

void CommitFrameAnimationUndo(void)
{
    // Goes to the editor root's editor whichever root is current, as does cancelling.
    if (Handle<KS::Editor> editor = KS::Command::EditorRootEditor(); editor.Valid()) {
        editor->CommitFrameAnimationUndo();
    }
}

void CancelFrameAnimationUndo(void)
{
    if (Handle<KS::Editor> editor = KS::Command::EditorRootEditor(); editor.Valid()) {
        editor->CancelFrameAnimationUndo();
    }
}

void SetPlayOnStartSequenceIndex(uint64_t objectID, int index)
{
    // Opens and commits its own step, so the caller adds no bracket. The index is handed on as
    // given.
    Bracketed(objectID, "Set Play On Start", [index](FrameAnimationComponent& a) { a.SetPlayOnStart(index); });
}

void SetRewindWhenDisabled(uint64_t objectID, bool rewind)
{
    Bracketed(objectID, "Set Rewind When Disabled",
              [rewind](FrameAnimationComponent& a) { a.SetRewindWhenDisabled(rewind); });
}

// ---- Rectangles ----

int GetFrameRectCount(uint64_t objectID)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    return animation.Valid() ? int(animation->GetRects().size()) : 0;
}

void GetFrameRect(FrameRectInfo* rect, uint64_t objectID, int index)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    // A missing animation and an index outside the list both end as a zeroed record, so a caller
    // that must tell them apart asks GetFrameRectCount first.
    WriteRect(rect, animation.Valid() ? RectAt(animation->GetRects(), index) : nullptr);
}

int AddFrameAnimationRect(uint64_t objectID, const FrameRectInfo* rect)
{
    KS::Command::Event("FrameAnimation_addRect");
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    if (!animation.Valid() || rect == nullptr) {
        return -1;
    }
    // Raised here directly, because Store returns nothing and this command has to answer with
    // AddRect's result. The null test comes earlier, so a refused call leaves the revision as it
    // was.
    animation->BumpEditRevision();
    return animation->AddRect(FromInfo(*rect));
}

int GetAuthoringRectCount(uint64_t objectID)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    return animation.Valid() ? int(animation->GetAuthoringRects().size()) : 0;
}

void GetAuthoringRect(FrameRectInfo* rect, uint64_t objectID, int index)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    // The authoring rectangles are a list apart from the one frames point into, so an index from
    // one must not be used in the other.
    WriteRect(rect, animation.Valid() ? RectAt(animation->GetAuthoringRects(), index) : nullptr);
}

void SetAuthoringRects(uint64_t objectID, const FrameRectInfo* rects, int count)
{
    KS::Command::Event("FrameAnimation_addRect");
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    // A null array is accepted with a count of 0, which hands over an empty list. A negative count
    // is refused here, since the cast in reserve below would make it enormous.
    if (!animation.Valid() || count < 0 || (rects == nullptr && count > 0)) {
        return;
    }
    std::vector<FrameRect> copy;
    copy.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        copy.push_back(FromInfo(rects[i]));
    }
    // The lambda holds a reference to the local vector, which is sound because Store runs the
    // change before it returns. A Store that put changes off would need a copy.
    Store(objectID, [&copy](FrameAnimationComponent& a) { a.SetAuthoringRects(copy.data(), int32_t(copy.size())); });
}

// ---- Sequences ----

int CreateSequence(uint64_t objectID, const char* name)
{
    KS::Command::Event("FrameAnimation_create");
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    if (!animation.Valid()) {
        return -1;
    }
    // Raised directly for the same reason as in AddFrameAnimationRect: the new sequence's index
    // has to be returned. A null name becomes an empty one.
    animation->BumpEditRevision();
    return animation->CreateSequence(name != nullptr ? name : "");
}

void RenameSequence(uint64_t objectID, int sequence, const char* name)
{
    KS::Command::Event("FrameAnimation_sequence_rename");
    // Sequence and name are captured by reference, as in the commands below; they live until Store
    // has returned.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.RenameSequence(sequence, name); });
}

void DestroySequence(uint64_t objectID, int sequence)
{
    KS::Command::Event("FrameAnimation_sequence_destroy");
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.DestroySequence(sequence); });
}

void ClearFrameAnimation(uint64_t objectID)
{
    KS::Command::Event("FrameAnimation_clear");
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.ClearAll(); });
}

void GetAnimationSequenceInfo(AnimationSequenceInfo* info, uint64_t objectID, int sequence)
{
    if (info == nullptr) {
        return;
    }
    *info = AnimationSequenceInfo{};
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const Sequence* s = animation.Valid() ? animation->GetSequence(sequence) : nullptr;
    // The record was zeroed first, so a missing sequence has no name, while an existing one
    // without a name gives an empty text.
    if (s != nullptr) {
        *info = {s->name.Valid() ? s->name->CString() : "", s->length, s->mode, int32_t(s->frames.size())};
    }
}

int GetNumFramesInSequence(uint64_t objectID, int sequence)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const Sequence* s = animation.Valid() ? animation->GetSequence(sequence) : nullptr;
    // The answer 0 means either an empty sequence or none at all.
    return s != nullptr ? int(s->frames.size()) : 0;
}

int GetNumEventsInSequence(uint64_t objectID, int sequence)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const Sequence* s = animation.Valid() ? animation->GetSequence(sequence) : nullptr;
    return s != nullptr ? int(s->events.size()) : 0;
}

void SetSequencePlayMode(uint64_t objectID, int sequence, int mode)
{
    KS::Command::Event("FrameAnimation_sequence_setPlayMode");
    // The mode is passed on as a plain number, without a range check at this level.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.SetMode(sequence, mode); });
}

void CopyFrameAnimationSequence(uint64_t objectID, int destination, int source)
{
    KS::Command::Event("FrameAnimation_sequence_copy");
    // The destination comes before the source, in this command and in the component's call alike.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.CopySequence(destination, source); });
}

// ---- Frames ----

void AddFrameAnimationFrame(uint64_t objectID, int sequence, int rectIndex, float holdTime)
{
    KS::Command::Event("FrameAnimation_sequence_addFrame");
    // The frame refers to a rectangle by its index, so the rectangle has to be added first, for
    // example with the index AddFrameAnimationRect returned.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.AddFrame(sequence, rectIndex, holdTime); });
}

void RemoveSequenceFrame(uint64_t objectID, int sequence, int frame)
{
    KS::Command::Event("FrameAnimation_sequence_removeFrame");
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.RemoveFrame(sequence, frame); });
}

void MoveSequenceFrame(uint64_t objectID, int sequence, int from, int to)
{
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.MoveFrame(sequence, from, to); });
}

void MoveSequenceFrameToSequence(uint64_t objectID, int sequence, int frame, int destination, int position)
{
    // The position counts within the destination sequence, while the frame counts within the one
    // it is taken from.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.MoveFrameToSequence(sequence, frame, destination, position); });
}

void GetSequenceFrameRect(FrameRectInfo* rect, uint64_t objectID, int sequence, int frame)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    WriteRect(rect, animation.Valid() ? SequenceFrameRect(*animation, sequence, frame) : nullptr);
}

void SetSequenceFrameRect(uint64_t objectID, int sequence, int frame, const FrameRectInfo* rect)
{
    if (rect != nullptr) {
        // Writes the rectangle the frame points to, not a copy for that frame. With frames 2, 5
        // and 2, setting frame 0 changes frame 2 as well, as does any frame of another sequence
        // that uses rectangle 2.
        Store(objectID, [&](FrameAnimationComponent& a) {
            a.SetRect(FrameRectIndex(a, sequence, frame), FromInfo(*rect));
        });
    }
}

void GetSequenceFrameRectUVs(FrameRectInfo* rect, uint64_t objectID, int sequence, int frame, int width, int height)
{
    // The pixel rectangle is written into the caller's record and then scaled in place. This call
    // does nothing with a null record, so the test may follow it, but it must come before the
    // divisions.
    GetSequenceFrameRect(rect, objectID, sequence, frame);
    if (rect == nullptr) {
        return;
    }
    // A size of zero or less is replaced by 1, which avoids a division by zero and leaves the
    // pixel values on that axis. With a width of 256, an x of 64 becomes 0.25.
    const float w = width > 0 ? float(width) : 1.0f;
    const float h = height > 0 ? float(height) : 1.0f;
    rect->pivotX /= w;
    rect->topLeftX /= w;
    rect->bottomRightX /= w;
    rect->pivotY /= h;
    rect->topLeftY /= h;
    rect->bottomRightY /= h;
}

float GetSequenceHoldTime(uint64_t objectID, int sequence, int frame)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const Sequence* s = animation.Valid() ? animation->GetSequence(sequence) : nullptr;
    // Hold times are a list of their own beside the frames, so the index is checked against that
    // list's size. The answer 0 can also be a stored time.
    return s != nullptr && frame >= 0 && frame < int(s->holdTimes.size()) ? s->holdTimes[size_t(frame)] : 0.0f;
}

void SetSequenceHoldTime(uint64_t objectID, int sequence, int frame, float seconds)
{
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.SetHoldTime(sequence, frame, seconds); });
}

// ---- Frame events ----

void AddSequenceFrameEvent(uint64_t objectID, int sequence, int type, float time)
{
    KS::Command::Event("FrameAnimation_sequence_addEvent");
    // A new event has no target and an empty text; SetSequenceFrameEvent fills these in
    // afterwards.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.AddEvent(sequence, FrameAnimationComponent::ClipFrameEventType(type), time,
                            FrameAnimationComponent::kNoTarget, ""); });
}

void GetSequenceFrameEvent(SequenceFrameEventInfo* info, uint64_t objectID, int sequence, int event)
{
    if (info == nullptr) {
        return;
    }
    *info = SequenceFrameEventInfo{0.0f, KS::kNullObjectID, nullptr, 0};
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const FrameAnimationComponent::FrameEvent* found = animation.Valid() ? animation->GetEvent(sequence, event) : nullptr;
    // Returning here leaves the text null, which marks a missing event: one that exists but has no
    // text gives an empty string instead.
    if (found == nullptr) {
        return;
    }
    info->time = found->time;
    // The event holds a reference, which is turned into an object id by way of the animation's own
    // pool, so the caller gets the kind of id the other commands take.
    info->target = found->target.Valid() ? uint64_t(KS::GetObjectIDFromReference(found->target, animation->GetPool()))
                                         : KS::kNullObjectID;
    info->text = found->text.Valid() ? found->text->CString() : "";
    info->type = found->type;
}

void SetSequenceFrameEvent(uint64_t objectID, int sequence, int event, SequenceFrameEventInfo info)
{
    // Replaces type, time, target and text together. To change one of them, read the record with
    // GetSequenceFrameEvent, alter the field and pass the whole back; the cast reverses the one
    // made when the target was read.
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.SetEvent(sequence, event, info.type, info.time, int64_t(info.target), info.text); });
}

void SetSequenceFrameEventTime(uint64_t objectID, int sequence, int event, float time)
{
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.SetEventTime(sequence, event, time); });
}

void RemoveSequenceEvent(uint64_t objectID, int sequence, int event)
{
    KS::Command::Event("FrameAnimation_sequence_removeEvent");
    Store(objectID, [&](FrameAnimationComponent& animation) { animation.RemoveEvent(sequence, event); });
}

// ---- Preview playback ----

void PlaySequence(uint64_t objectID, int sequence)
{
    KS::Command::Event("FrameAnimation_sequence_play");
    // Playback goes through Edit, so a preview does not make an open editor reload the animation.
    Edit(objectID, [&](FrameAnimationComponent& animation) { animation.Play(sequence); });
}

void SelectSequence(uint64_t objectID, int sequence)
{
    // Changes which sequence is current without asking for playback, unlike PlaySequence.
    Edit(objectID, [&](FrameAnimationComponent& animation) { animation.SetCurrentSequence(sequence); });
}

void StopFrameAnimation(uint64_t objectID)
{
    KS::Command::Event("FrameAnimation_stop");
    // Asks only for a pause; going back is left to ResetFrameAnimation.
    Edit(objectID, [&](FrameAnimationComponent& animation) { animation.Pause(); });
}

void ResetFrameAnimation(uint64_t objectID)
{
    KS::Command::Event("FrameAnimation_reset");
    Edit(objectID, [&](FrameAnimationComponent& animation) { animation.Reset(); });
}

void SetCurrentSequenceTime(uint64_t objectID, float seconds)
{
    // The time applies to whichever sequence is current, so SelectSequence has to come first when
    // another one is meant.
    Edit(objectID, [&](FrameAnimationComponent& animation) { animation.SetCurrentSequenceTime(seconds); });
}

void GetCurrentFrameRect(FrameRectInfo* rect, uint64_t objectID)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    const int32_t frame = animation.Valid() ? CurrentFrame(*animation) : -1;
    // A frame of 0 or more proves that the animation is valid, as CurrentFrame is asked only then,
    // so it may be dereferenced here without another test.
    WriteRect(rect, frame >= 0 ? SequenceFrameRect(*animation, animation->GetCurrentSequence(), frame) : nullptr);
}

int GetCurrentFrameIndexInSequence(uint64_t objectID)
{
    Handle<FrameAnimationComponent> animation = Animation(objectID);
    // The index counts within the current sequence, so it has meaning only together with
    // currentSequence from GetFrameAnimationInfo.
    return animation.Valid() ? CurrentFrame(*animation) : -1;
}

} // extern "C"
