/*
 * Each frame this drains the session's events into mEvents, then walks the receivers twice: first
 * for Start, then for object state and session events. So every pending Start is handled before
 * the first Idle, Enabled or session run of the frame. Sequences are handed to the ActionMonitor,
 * and CanStart is asked right before each run. An event that finds its sequence busy is not kept
 * for later.
 */
#include "actions/EventProcessor.h"

#include <utility>

#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "components/ObjectClock.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The receiver type and tag of a session event, and its first parameter.
struct SessionEventMapping {
    int32_t receiverType = -1;  // -1: starts nothing
    DebugTag tag = kDebugTagNone;
    double parameter = 0.0;
};

// A rejected join reaches the same receivers as an ended session; only the parameter differs, 0
// for a plain end and the reject reason otherwise. For joins and leaves the parameter is the
// peer's slot, looked up now and not when the event arrived, or -1 without a session.
SessionEventMapping MapSessionEvent(const SessionManager::Event& event, const SessionManager* session)
{
    const auto slotOf = [session](uint32_t peer) { return session != nullptr ? session->GetSlotForPeer(peer) : -1; };
    switch (event.kind) {
    case SessionManager::kEventSessionStarted:
        return {EventComponent::kSessionStarted, kDebugTagNetworkSessionStarted, 0.0};
    case SessionManager::kEventSessionEnded:
        return {EventComponent::kSessionEnded, kDebugTagNetworkSessionEnded, 0.0};
    case SessionManager::kEventRejected:
        return {EventComponent::kSessionEnded, kDebugTagNetworkSessionEnded, double(event.rejectReason)};
    case SessionManager::kEventPeerJoined:
        return {EventComponent::kPlayerJoined, kDebugTagNetworkPlayerJoined, double(slotOf(event.peerID))};
    case SessionManager::kEventPeerLeft:
        return {EventComponent::kPlayerLeft, kDebugTagNetworkPlayerLeft, double(slotOf(event.peerID))};
    case SessionManager::kEventInviteReceived:
        return {EventComponent::kInviteReceived, kDebugTagNetworkInviteReceived, 0.0};
    default:
        return {};
    }
}

// A sequence that is still running is not restarted, so one receiver has at most one run of its
// sequence from here.
bool CanStart(const EventComponent& component)
{
    return component.GetSequence().Valid() && component.GetSequence()->IsIdle();
}

// Disabled runs share the Enabled tag: the designer log has no Disabled tag.
DebugTag TagOfObjectEvent(int32_t type)
{
    switch (type) {
    case EventComponent::kIdle:
        return kDebugTagIdle;
    case EventComponent::kEnabled:
    case EventComponent::kDisabled:
        return kDebugTagEnabled;
    default:
        return kDebugTagNone;
    }
}

} // namespace

const char* EventProcessor::GetName() const
{
    return "EventProcessor";
}

void EventProcessor::Process()
{
    RootServices root(GetPool());
    const Handle<SessionManager> session = root.Get<SessionManager>();
    // Drained every frame, receivers or not, so session events never pile up.
    mEvents.clear();
    if (session.Valid()) {
        for (SessionManager::Event event = session->PollEvent(); event.kind != SessionManager::kEventNone;
             event = session->PollEvent()) {
            mEvents.push_back(std::move(event));
        }
    }
    const Handle<ActionMonitor> monitor = root.Get<ActionMonitor>();
    // Without a monitor nothing can run. The drained session events are lost, but the started
    // flags and last enabled states are untouched, so a Start receiver still gets its event once a
    // monitor exists.
    if (!monitor.Valid()) {
        mEvents.clear();
        return;
    }
    TimeManager* time = root.Get<TimeManager>().Get();

    // By index with copied handles: a started sequence may add or remove components.
    for (size_t i = 0; i < GetEntries().size(); ++i) {
        const Entry entry = GetEntries()[i];
        EventComponent* component = static_cast<EventComponent*>(entry.component.Get());
        if (component != nullptr && component->GetEventType() == EventComponent::kStart && !component->GetStarted()) {
            // Marked before the check, so Start is spent even when the sequence is missing or
            // busy; it is not tried again next frame.
            component->SetStarted(true);
            if (CanStart(*component)) {
                monitor->RunAction(component->GetSequence(), "", entry.object, kDebugTagStart);
            }
        }
    }
    for (size_t i = 0; i < GetEntries().size(); ++i) {
        const Entry entry = GetEntries()[i];
        EventComponent* component = static_cast<EventComponent*>(entry.component.Get());
        if (component == nullptr || !entry.object.Valid()) {
            continue;
        }
        RunObjectEvents(*component, entry.object, *monitor, time);
        RunSessionEvents(*component, entry.object, *monitor, session.Get());
    }
    mEvents.clear();
}

void EventProcessor::RunObjectEvents(EventComponent& component, const Handle<GameObject>& object,
                                     ActionMonitor& monitor, TimeManager* time) const
{
    const bool enabled = object->GetEnabled();
    bool chosen = false;
    switch (component.GetEventType()) {
    case EventComponent::kIdle:
        // A paused clock, with a scale of 0, holds Idle back, and so does a missing time manager.
        chosen = enabled && time != nullptr && time->GetClock(FindObjectClockID(*object)).scale > 0.0f;
        break;
    case EventComponent::kEnabled:
        chosen = enabled && !component.GetLastEnabled();
        break;
    case EventComponent::kDisabled:
        chosen = !enabled && component.GetLastEnabled();
        break;
    default:
        break;
    }
    // Stored for every type and after the comparison above, which needs the old value. It is
    // stored even when the sequence is busy, so a change seen then is dropped and not raised again
    // next frame. Storing it before the run also keeps the run from having its own change to this
    // state overwritten.
    component.SetLastEnabled(enabled);
    if (chosen && CanStart(component)) {
        monitor.RunAction(component.GetSequence(), "", object, TagOfObjectEvent(component.GetEventType()));
    }
}

void EventProcessor::RunSessionEvents(EventComponent& component, const Handle<GameObject>& object,
                                      ActionMonitor& monitor, const SessionManager* session) const
{
    // Besides skipping the object events, this keeps out a receiver whose file held -1, which
    // would otherwise equal the receiverType of events that start nothing.
    if (component.GetEventType() < EventComponent::kSessionStarted) {
        return;
    }
    for (const SessionManager::Event& event : mEvents) {
        const SessionEventMapping mapping = MapSessionEvent(event, session);
        // Asked again for each event: when two players join in one frame and the first run leaves
        // the sequence busy, the second join is dropped.
        if (mapping.receiverType != component.GetEventType() || !CanStart(component)) {
            continue;
        }
        // Built anew for each event, so no parameter of an earlier one carries over.
        ActionContext context = ActionContext::MakeDefault();
        context.ownerObjectID = object->GetIdentifier();
        context.debugTag = mapping.tag;
        context.parameters[0] = mapping.parameter;
        monitor.RunActionWithCustomContext(component.GetSequence(), "", context);
    }
}

} // namespace KS
