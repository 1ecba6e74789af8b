#pragma once

#include "scene/FixedPhaseProcessor.h"

namespace KS {

class FrameAnimationComponent;
class FrameEventRunner;
class GameObject;

// Plays the sprite animations of a scene before anything is drawn: advances
// each by its object's clock, writes the shown frame into the object's image
// component, fires the frame events whose time has come and starts a queued
// sequence once playback has stopped.
class FrameAnimationProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseSimulation, 'FRAN'> {
public:
    FrameAnimationProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Process() override;
    const char* GetName() const override;

    // Whether an event at eventTime fires in the step that took a sequence of
    // the given length from previousTime by step seconds: it must lie in the
    // window (m, m + step], m being previousTime within the current loop.
    static bool EventFires(float eventTime, float previousTime, float length, float step);
    // Advances the animation by delta seconds and writes the frame into the
    // object's image when it moved on or an edit left it to show; false, and
    // nothing done, while the image has no loaded sheet.
    static bool ShowFrame(FrameAnimationComponent& animation, const GameObject& object, float delta, bool editor);

private:
    static void FireEvents(const FrameAnimationComponent& animation, const Handle<GameObject>& object,
                           float previousTime, FrameEventRunner* runner);
};

} // namespace KS
