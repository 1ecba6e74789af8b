/*
 * Copies a sprite animation component into plain values and rebuilds it from them, so that one
 * edit can be undone and redone. A step holds two pairs, before and after, each made of a State
 * for the component's content and a Shown for the object's image and bounds. Apply writes the
 * State, shows the frame it leaves, and lays the Shown over the result. The object is looked up by
 * its id in each of these calls; when that fails, a capture leaves default values and an apply
 * changes nothing.
 */
#include "editor/UndoChangeFrameAnimation.h"

#include <utility>

#include "components/FrameAnimationProcessor.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Callers here copy the result into a std::string at once. A null handle and an empty string give
// the same text, so a capture does not tell them apart.
const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

// Strings and event targets are flattened to text and a plain identifier, so the copy holds no
// handle into the component. The frames and holdTimes lists run in parallel: entry i of one
// belongs to entry i of the other when the sequence is rebuilt.
UndoChangeFrameAnimation::SequenceState CaptureSequence(const FrameAnimationComponent::Sequence& sequence)
{
    UndoChangeFrameAnimation::SequenceState state;
    state.name = TextOf(sequence.name);
    state.frames = sequence.frames;
    state.holdTimes = sequence.holdTimes;
    state.mode = sequence.mode;
    state.transition = sequence.transition;
    state.length = sequence.length;
    for (const FrameAnimationComponent::FrameEvent& event : sequence.events) {
        // The braces follow the member order of EventState (type, target, text, time), so
        // reordering that struct means changing this line as well.
        state.events.push_back({event.type,
                                event.target.Valid() ? event.target->GetValue() : FrameAnimationComponent::kNoTarget,
                                TextOf(event.text), event.time});
    }
    return state;
}

bool EventsMatch(const UndoChangeFrameAnimation::EventState& a, const UndoChangeFrameAnimation::EventState& b)
{
    return a.type == b.type && a.target == b.target && a.time == b.time && a.text == b.text;
}

// Element by element, so a NaN hold never matches.
template <typename T, typename Match>
bool ListsMatch(const std::vector<T>& a, const std::vector<T>& b, Match match)
{
    // Checked first, since the loop below indexes b with positions of a.
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (!match(a[i], b[i])) {
            return false;
        }
    }
    return true;
}

bool SequencesMatch(const UndoChangeFrameAnimation::SequenceState& a, const UndoChangeFrameAnimation::SequenceState& b)
{
    // The stored length counts on its own: two sequences with equal holds but different lengths do
    // not match.
    return a.name == b.name && a.mode == b.mode && a.transition == b.transition && a.length == b.length &&
           a.frames == b.frames && ListsMatch(a.holdTimes, b.holdTimes, [](float x, float y) { return x == y; }) &&
           ListsMatch(a.events, b.events, EventsMatch);
}

// An unknown id and an object that is not a GameObject both give a null handle.
Handle<GameObject> ObjectOf(uint64_t objectID)
{
    Object* object = ObjectTracker::GetInstance()->AcquireObject(objectID);
    if (object == nullptr) {
        return Handle<GameObject>();
    }
    Handle<GameObject> found(dynamic_cast<GameObject*>(object));
    // Gives back the reference taken by AcquireObject. The handle is made first, so a found
    // GameObject is held throughout, and a failed cast still reaches this release.
    object->ReleaseReference();
    return found;
}

} // namespace

Handle<FrameAnimationComponent> UndoChangeFrameAnimation::State::GetAnimation(uint64_t objectID)
{
    const Handle<GameObject> object = ObjectOf(objectID);
    return object.Valid() ? object->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
}

// The reset comes first, so a state used before keeps nothing of its old content and the sequences
// are appended to an empty list.
void UndoChangeFrameAnimation::State::CaptureFromObject(uint64_t objectID)
{
    *this = State();
    Handle<FrameAnimationComponent> animation = GetAnimation(objectID);
    if (!animation.Valid()) {
        return;
    }
    rectangles = animation->GetRects();
    authoringRectangles = animation->GetAuthoringRects();
    playOnStart = animation->GetPlayOnStart();
    rewindWhenDisabled = animation->GetRewindWhenDisabled();
    currentSequence = animation->GetCurrentSequence();
    currentFrame = animation->GetCurrentFrame();
    for (int32_t i = 0; i < animation->GetSequenceCount(); ++i) {
        sequences.push_back(CaptureSequence(*animation->GetSequence(i)));
    }
}

// The component is cleared and filled again, not patched, so the same state gives the same content
// whatever edits were made since the capture.
void UndoChangeFrameAnimation::State::ApplyToObject(uint64_t objectID) const
{
    Handle<FrameAnimationComponent> animation = GetAnimation(objectID);
    if (!animation.Valid()) {
        return;
    }
    animation->ClearAll();
    for (const FrameRect& rect : rectangles) {
        animation->AddRect(rect);
    }
    animation->SetAuthoringRects(authoringRectangles.data(), int32_t(authoringRectangles.size()));
    for (const SequenceState& sequence : sequences) {
        // The calls below address the sequence by this returned index, not by a loop counter.
        const int32_t index = animation->CreateSequence(sequence.name.c_str());
        // Stops at the shorter list: with 5 frames and 4 hold times, 4 frames are added and
        // neither list is read past its end.
        for (size_t i = 0; i < sequence.frames.size() && i < sequence.holdTimes.size(); ++i) {
            animation->AddFrame(index, sequence.frames[i], sequence.holdTimes[i]);
        }
        for (const EventState& event : sequence.events) {
            animation->AddEvent(index, FrameAnimationComponent::ClipFrameEventType(event.type), event.time,
                                event.target, event.text.c_str());
        }
        animation->SetMode(index, sequence.mode);
        animation->SetTransition(index, sequence.transition);
        // Set after the frames and events, so the saved length stands whatever adding them did to
        // it: holds of 0.1 and 0.2 may go with a stored length of 0.5.
        animation->SetLength(index, sequence.length);
    }
    animation->SetPlayOnStart(playOnStart);
    animation->SetRewindWhenDisabled(rewindWhenDisabled);
    // At -1, the default, no sequence was current at capture, and the selection stays as the
    // rebuild left it.
    if (currentSequence >= 0) {
        animation->SetCurrentSequence(currentSequence);
        animation->SetCurrentFrameIndex(currentFrame);
    }
    animation->BumpEditRevision();
}

bool UndoChangeFrameAnimation::State::Equals(const State& other) const
{
    // The current sequence and frame are not compared: states that differ only in the frame shown
    // are equal, so moving to another frame does not count as an edit here.
    return playOnStart == other.playOnStart && rewindWhenDisabled == other.rewindWhenDisabled &&
           sequences.size() == other.sequences.size() && RectListsMatch(rectangles, other.rectangles) &&
           RectListsMatch(authoringRectangles, other.authoringRectangles) &&
           ListsMatch(sequences, other.sequences, SequencesMatch);
}

bool UndoChangeFrameAnimation::State::RectsMatch(const FrameRect& a, const FrameRect& b)
{
    return a.offsetX == b.offsetX && a.offsetY == b.offsetY && a.left == b.left && a.top == b.top &&
           a.right == b.right && a.bottom == b.bottom;
}

bool UndoChangeFrameAnimation::State::RectListsMatch(const std::vector<FrameRect>& a, const std::vector<FrameRect>& b)
{
    return ListsMatch(a, b, RectsMatch);
}

void UndoChangeFrameAnimation::Shown::ShowEditedFrame(uint64_t objectID)
{
    const Handle<GameObject> object = ObjectOf(objectID);
    // A disabled object's frame waits, as it does in a frame.
    if (!object.Valid() || !object->GetEnabled()) {
        return;
    }
    // Every sprite animation of the object writes into its one image, each
    // as the frame would: another's frame left to show is shown with this one.
    bool shown = false;
    for (const Handle<GameComponent>& component : object->GetComponentList()) {
        if (component.Valid() && component->GetTypeIdentifier() == FrameAnimationComponent::kTypeIdentifier) {
            // The type identifier compared above is what makes this static_cast valid.
            auto& animation = static_cast<FrameAnimationComponent&>(*component);
            if (FrameAnimationProcessor::ShowFrame(animation, *object, 0.0f, true)) {
                shown = true;
            }
        }
    }
    // Fitted once after the loop, as the animations share one image. If no call reported a frame,
    // the bounds stay as they were.
    if (shown) {
        RenderImageComponent::FitBoundsOf(*object);
    }
}

// Without an image component the image member stays empty, which ApplyToObject takes as leaving
// the image alone; the bounds are kept either way.
void UndoChangeFrameAnimation::Shown::CaptureFromObject(uint64_t objectID)
{
    *this = Shown();
    const Handle<GameObject> object = ObjectOf(objectID);
    if (!object.Valid()) {
        return;
    }
    bounds = object->GetBounds();
    if (const Handle<RenderImageComponent> shown = object->GetComponent<RenderImageComponent>(); shown.Valid()) {
        image = shown->GetShown();
    }
}

void UndoChangeFrameAnimation::Shown::ApplyToObject(uint64_t objectID) const
{
    const Handle<GameObject> object = ObjectOf(objectID);
    if (!object.Valid()) {
        return;
    }
    if (const Handle<RenderImageComponent> shown = object->GetComponent<RenderImageComponent>();
        shown.Valid() && image.has_value()) {
        shown->SetShown(*image);
        // Fitting comes before the comparison below, so where the fitted bounds differ from the
        // saved ones, the saved ones win.
        RenderImageComponent::FitBoundsOf(*object);
    }
    // Only a real change: setting stamps the bounds, which a text box follows.
    if (!(object->GetBounds() == bounds)) {
        object->SetBounds(bounds);
    }
}

void UndoChangeFrameAnimation::Apply(const State& state, const Shown& shown) const
{
    state.ApplyToObject(mObjectID);
    // The rebuilt component's frame is shown now, so no later frame writes
    // it over what is put back.
    Shown::ShowEditedFrame(mObjectID);
    shown.ApplyToObject(mObjectID);
}

void UndoChangeFrameAnimation::Undo()
{
    Apply(mBefore, mShownBefore);
}

void UndoChangeFrameAnimation::Redo()
{
    Apply(mAfter, mShownAfter);
}

// The states come in by value and are moved on, so a caller that passes temporaries or moved
// values does not copy the frame and event lists again.
void UndoChangeFrameAnimation::Set(uint64_t objectID, State before, State after, Shown shownBefore, Shown shownAfter)
{
    mObjectID = objectID;
    mBefore = std::move(before);
    mAfter = std::move(after);
    mShownBefore = std::move(shownBefore);
    mShownAfter = std::move(shownAfter);
}

} // namespace KS
