#include "core/EventManager.h"

#include <utility>

#include "core/Log.h"

namespace KS {

EventManager::EventReceiver::~EventReceiver() = default;

void EventManager::Shutdown()
{
    // Moved out first: a receiver's Shutdown may call Unsubscribe while the handles go.
    std::map<uint64_t, ReceiverSet> subscriptions = std::move(mSubscriptions);
    mSubscriptions.clear();
    std::vector<Handle<Event>> queue;
    {
        ScopedObjectMutex lock(mQueueMutex);
        queue.swap(mQueue);
    }
}

void EventManager::Subscribe(const Handle<EventReceiver>& receiver)
{
    if (!receiver.ValidOrLog("Subscribe", "receiver")) {
        return;
    }
    uint64_t identifier = receiver->GetEventIdentifier();
    // A receiver listening to nothing could never be unsubscribed, so it is not held.
    if (identifier == 0) {
        return;
    }
    mSubscriptions[identifier].insert(receiver);
}

void EventManager::Unsubscribe(const Handle<EventReceiver>& receiver)
{
    if (!receiver.Valid()) {
        return;
    }
    uint64_t identifier = receiver->GetEventIdentifier();
    if (identifier == 0) {
        return;
    }
    auto found = mSubscriptions.find(identifier);
    if (found == mSubscriptions.end()) {
        return;
    }
    found->second.erase(receiver);
    if (found->second.empty()) {
        mSubscriptions.erase(found);
    }
}

std::vector<Handle<EventManager::EventReceiver>> EventManager::GetReceivers(uint64_t identifier) const
{
    auto found = mSubscriptions.find(identifier);
    if (found == mSubscriptions.end()) {
        return {};
    }
    return std::vector<Handle<EventReceiver>>(found->second.begin(), found->second.end());
}

void EventManager::BroadcastEvent(const Handle<Event>& event)
{
    if (!event.ValidOrLog("BroadcastEvent", "event")) {
        return;
    }
    ScopedObjectMutex lock(mQueueMutex);
    mQueue.push_back(event);
}

void EventManager::BroadcastImmediate(const Handle<Event>& event)
{
    if (!event.ValidOrLog("BroadcastImmediate", "event")) {
        return;
    }
    auto found = mSubscriptions.find(event->GetEventIdentifier());
    if (found == mSubscriptions.end()) {
        return;
    }
    // Delivery walks a copy so receivers may subscribe and unsubscribe (themselves
    // included) from ReceiveEvent; changes apply from the next event on.
    ReceiverSet receivers = found->second;
    for (const Handle<EventReceiver>& receiver : receivers) {
        receiver->ReceiveEvent(event);
    }
}

void EventManager::FireQueuedEvents()
{
    std::vector<Handle<Event>> events;
    {
        ScopedObjectMutex lock(mQueueMutex);
        events.swap(mQueue);
    }
    for (const Handle<Event>& event : events) {
        BroadcastImmediate(event);
    }
}

} // namespace KS
