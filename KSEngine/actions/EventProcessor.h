#pragma once

#include <vector>

#include "network/SessionManager.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class ActionMonitor;
class EventComponent;
class GameObject;
class TimeManager;

// Starts the sequences of event receivers when their events happen: Start
// once, Idle every frame the object is enabled and its clock runs, Enabled
// and Disabled on a change of the object's enabled state, and the session
// events drained this frame. Trigger receivers are run by their senders. A
// receiver whose sequence still runs drops the event. Sequences started here
// get their first update in the next frame.
class EventProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseLogic, 'EVNT'> {
public:
    void Process() override;
    const char* GetName() const override;

private:
    // Start, Idle, Enabled and Disabled of one receiver.
    void RunObjectEvents(EventComponent& component, const Handle<GameObject>& object, ActionMonitor& monitor,
                         TimeManager* time) const;
    // Every drained session event that maps to the receiver's type, in arrival order.
    void RunSessionEvents(EventComponent& component, const Handle<GameObject>& object, ActionMonitor& monitor,
                          const SessionManager* session) const;

    std::vector<SessionManager::Event> mEvents;  // drained this frame; empty between frames
};

} // namespace KS
