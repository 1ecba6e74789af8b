#include "editor/UndoChangeFrameAnimation.h"

#include <utility>

#include "scene/GameObject.h"

namespace KS {

namespace {

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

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
    return a.name == b.name && a.mode == b.mode && a.transition == b.transition && a.length == b.length &&
           a.frames == b.frames && ListsMatch(a.holdTimes, b.holdTimes, [](float x, float y) { return x == y; }) &&
           ListsMatch(a.events, b.events, EventsMatch);
}

} // namespace

Handle<FrameAnimationComponent> UndoChangeFrameAnimation::State::GetAnimation(uint64_t objectID)
{
    Object* object = ObjectTracker::GetInstance()->AcquireObject(objectID);
    if (object == nullptr) {
        return Handle<FrameAnimationComponent>();
    }
    auto* gameObject = dynamic_cast<GameObject*>(object);
    Handle<FrameAnimationComponent> animation =
        gameObject != nullptr ? gameObject->GetComponent<FrameAnimationComponent>() : Handle<FrameAnimationComponent>();
    object->ReleaseReference();
    return animation;
}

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
        const int32_t index = animation->CreateSequence(sequence.name.c_str());
        for (size_t i = 0; i < sequence.frames.size() && i < sequence.holdTimes.size(); ++i) {
            animation->AddFrame(index, sequence.frames[i], sequence.holdTimes[i]);
        }
        for (const EventState& event : sequence.events) {
            animation->AddEvent(index, FrameAnimationComponent::ClipFrameEventType(event.type), event.time,
                                event.target, event.text.c_str());
        }
        animation->SetMode(index, sequence.mode);
        animation->SetTransition(index, sequence.transition);
        animation->SetLength(index, sequence.length);
    }
    animation->SetPlayOnStart(playOnStart);
    animation->SetRewindWhenDisabled(rewindWhenDisabled);
    if (currentSequence >= 0) {
        animation->SetCurrentSequence(currentSequence);
        animation->SetCurrentFrameIndex(currentFrame);
    }
    animation->BumpEditRevision();
}

bool UndoChangeFrameAnimation::State::Equals(const State& other) const
{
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

void UndoChangeFrameAnimation::Undo()
{
    mBefore.ApplyToObject(mObjectID);
}

void UndoChangeFrameAnimation::Redo()
{
    mAfter.ApplyToObject(mObjectID);
}

void UndoChangeFrameAnimation::Set(uint64_t objectID, State before, State after)
{
    mObjectID = objectID;
    mBefore = std::move(before);
    mAfter = std::move(after);
}

} // namespace KS
