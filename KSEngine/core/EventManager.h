#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/Event.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/ObjectMutex.h"

namespace KS {

// Connects producers of events with the receivers that subscribed to one
// identifier. Events go out at once on the caller's thread, or are queued
// and go out on the main thread at the next FireQueuedEvents.
//
// BroadcastEvent may be called from any thread; everything else belongs to
// the main thread, so the subscriptions have no lock.
class EventManager : public Object {
public:
    class EventReceiver : public Object {
    public:
        ~EventReceiver() override;

        // The one identifier this receiver listens to; 0 means none.
        virtual uint64_t GetEventIdentifier() const = 0;
        virtual void ReceiveEvent(const Handle<Event>& event) = 0;
    };

    void Shutdown() override;

    // Holds a counted reference until Unsubscribe; subscribing twice changes nothing.
    void Subscribe(const Handle<EventReceiver>& receiver);
    void Unsubscribe(const Handle<EventReceiver>& receiver);
    // The receivers filed under the identifier, in creation order.
    std::vector<Handle<EventReceiver>> GetReceivers(uint64_t identifier) const;

    // Queues the event for the next FireQueuedEvents.
    void BroadcastEvent(const Handle<Event>& event);
    void BroadcastImmediate(const Handle<Event>& event);
    // Delivers what was queued before the call; events queued during it wait for the next one.
    void FireQueuedEvents();

private:
    using ReceiverSet = std::set<Handle<EventReceiver>>;  // ordered by unique id, so by creation

    std::map<uint64_t, ReceiverSet> mSubscriptions;  // never holds an empty set
    std::vector<Handle<Event>> mQueue;               // arrival order; guarded by mQueueMutex
    ObjectMutex mQueueMutex;
};

} // namespace KS
