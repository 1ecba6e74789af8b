/*
 * Steps the sprite animations of a scene once per pass and carries the result into the image on
 * the same object. For an enabled object, Process reads the clock delta, lets ShowFrame advance
 * the component and write the new cell, has FireEvents test the time span just played, and last
 * starts a queued sequence. The order matters: the events compare the time before the advance with
 * the time after it, and the queue looks at the playing flag as the advance left it.
 */
#include "components/FrameAnimationProcessor.h"

#include <cmath>

#include "assets/ImageAsset.h"
#include "components/FrameAnimationComponent.h"
#include "components/FrameEventRunner.h"
#include "components/RenderImageComponent.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"
#include "scene/ResolveGameObjectReference.h"

namespace KS {

namespace {

// The object's clock, else the nearest ancestor's that has one, else clock 0.
uint64_t ClockOf(const GameObject& object)
{
    for (const GameObject* o = &object; o != nullptr; o = o->GetParent().Get()) {
        if (o->GetClockIdentifier() != 0) {
            return o->GetClockIdentifier();
        }
        if (!o->GetParent().Valid()) {
            break;
        }
    }
    // An identifier of 0 means no clock of its own, so a walk that finds none up to the root ends
    // with clock 0.
    return 0;
}

// Writes the current frame into the image: mapping, size and draw offset.
void ApplyFrame(const FrameAnimationComponent& animation, RenderImageComponent& image, const Vector2& reference)
{
    const FrameAnimationComponent::FrameRect frame = animation.GetFrame(animation.GetCurrentFrame(), reference);
    image.SetUVOffset({frame.left, frame.top});
    image.SetUVScale({frame.right - frame.left, std::fabs(frame.bottom - frame.top)});
    image.SetSize(animation.GetFrameRectSize(animation.GetCurrentSequence(), animation.GetCurrentFrame()));
    image.SetFrameOffset({frame.offsetX * reference.x, frame.offsetY * reference.y});
}

} // namespace

const char* FrameAnimationProcessor::GetName() const
{
    return "FrameAnimationProcessor";
}

bool FrameAnimationProcessor::EventFires(float eventTime, float previousTime, float length, float step)
{
    // A 2 second loop stepped by 0.25 from 4.5 gives m = 0.5: an event at 0.75 fires, one at 0.5
    // does not, as the window excludes its start. A length of 0 makes fmod return NaN, the
    // comparison fails and nothing fires.
    const float m = std::fmod(previousTime, length);
    return eventTime > m && m + step >= eventTime;
}

void FrameAnimationProcessor::FireEvents(const FrameAnimationComponent& animation, const Handle<GameObject>& object,
                                         float previousTime, FrameEventRunner* runner)
{
    const FrameAnimationComponent::Sequence* sequence = animation.GetCurrent();
    if (sequence == nullptr || !animation.IsPlaying()) {
        return;
    }
    // Taken from the component's own time, not the clock delta, so an advance that left the time
    // alone gives an empty window.
    const float step = animation.GetTime() - previousTime;
    for (const FrameAnimationComponent::FrameEvent& event : sequence->events) {
        if (!EventFires(event.time, previousTime, sequence->length, step)) {
            continue;
        }
        const Handle<GameObject> target =
            event.target.Valid() ? ResolveGameObjectReference(object, event.target) : Handle<GameObject>();
        if (!target.Valid() || runner == nullptr) {
            continue;
        }
        if (event.type == FrameAnimationComponent::kTrigger) {
            runner->RunTriggers(target);
        } else if (event.type == FrameAnimationComponent::kActionLibrary) {
            runner->RunLibraryAction(target, event.text.Valid() ? event.text->CString() : "");
        }
    }
}

bool FrameAnimationProcessor::ShowFrame(FrameAnimationComponent& animation, const GameObject& object, float delta,
                                        bool editor)
{
    const Handle<RenderImageComponent> image = object.GetComponent<RenderImageComponent>();
    const Handle<ImageAsset> sheet = image.Valid() ? image->GetImage() : Handle<ImageAsset>();
    if (!sheet.Valid() || !sheet->Loaded()) {
        return false;
    }
    const Vector2 imageSize{float(sheet->GetWidth()), float(sheet->GetHeight())};
    Vector2 reference = imageSize;
    // In a player the rectangles are divided by the size they were authored against, so a sheet
    // loaded at another size keeps its cells: a left edge of 256 authored on 1024 pixels maps to
    // 0.25 even when 512 are loaded. The editor moves the authored size to the loaded one instead.
    if (animation.GetAuthoredImageSize() != Vector2::ZERO) {
        if (editor) {
            animation.SetAuthoredImageSize(imageSize);
        } else {
            reference = animation.GetAuthoredImageSize();
        }
    }
    if (reference != Vector2::ZERO && animation.AdvanceFrame(delta, false)) {
        ApplyFrame(animation, *image, reference);
    }
    // True even when the shown frame did not change, because events can fall due in the middle of
    // a hold.
    return true;
}

void FrameAnimationProcessor::Process()
{
    const RootServices::Found root(GetPool());
    TimeManager* time = root.Get<TimeManager>();
    const Handle<FrameEventRunner> runner = root.GetAs<ActionMonitor, FrameEventRunner>();
    const bool editor = root.IsEditor();

    for (const Entry& entry : GetEntries()) {
        auto& animation = static_cast<FrameAnimationComponent&>(*entry.component.Get());
        const GameObject& object = *entry.object.Get();
        if (!object.GetEnabled()) {
            // Reset leaves the playing flag set, so the object starts again from frame 0 once
            // enabled; without the rewind it continues where it stood.
            if (animation.IsPlaying() && animation.GetRewindWhenDisabled()) {
                animation.Reset();
            }
            continue;
        }
        const float delta = time != nullptr ? float(time->GetClock(ClockOf(object)).delta) : 0.0f;
        const float previousTime = animation.GetTime();
        if (ShowFrame(animation, object, delta, editor)) {
            FireEvents(animation, entry.object, previousTime, runner.Get());
        }

        if (!animation.IsPlaying() && animation.GetQueuedSequence() != -1) {
            animation.Play(animation.GetQueuedSequence());
            animation.SetQueuedSequence(-1);
        }
    }
}

} // namespace KS
