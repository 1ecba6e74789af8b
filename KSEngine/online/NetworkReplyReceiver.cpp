/*
 * Gives a web-service client the steps for handling its own requests, from start to release. A
 * client keeps a started id with KeepRequest; when an event arrives, RequestIDOf and FindRequest
 * tell whether it concerns one of those ids, ReadReply fetches the result, and SettleRequest
 * forgets the id and frees the request. The bytes of a reply have to be used before settling.
 * Services are looked up again on every use, so a manager that is gone yields an empty reply or no
 * action.
 */
#include "online/NetworkReplyReceiver.h"

#include "core/RootServices.h"
#include "online/NetworkManager.h"
#include "online/NetworkRequestCompletedEvent.h"

namespace KS {

uint64_t NetworkReplyReceiver::GetEventIdentifier() const
{
    return NetworkRequestCompletedEvent::kIdentifier;
}

void NetworkReplyReceiver::Init()
{
    Handle<EventManager> events = RootServices(GetPool()).Get<EventManager>();
    if (events.Valid()) {
        events->Subscribe(Handle<EventReceiver>(this));
    }
}

void NetworkReplyReceiver::Shutdown()
{
    RootServices root(GetPool());
    Handle<EventManager> events = root.Get<EventManager>();
    if (root.Valid() && events.Valid()) {
        events->Unsubscribe(Handle<EventReceiver>(this));
    }
}

Handle<NetworkManager> NetworkReplyReceiver::GetNetworkManager() const
{
    return RootServices(GetPool()).Get<NetworkManager>();
}

NetworkReplyReceiver::Reply NetworkReplyReceiver::ReadReply(int32_t id) const
{
    Reply reply;
    Handle<NetworkManager> network = GetNetworkManager();
    if (network.Valid()) {
        reply.status = network->GetRequestStatusCode(id);
        reply.data = network->GetRequestData(id);
        reply.size = network->GetRequestDataSize(id);
    }
    return reply;
}

int32_t NetworkReplyReceiver::RequestIDOf(const Handle<Event>& event)
{
    if (!event.Valid() || event->GetEventIdentifier() != NetworkRequestCompletedEvent::kIdentifier) {
        return -1;
    }
    return HandleCast<NetworkRequestCompletedEvent>(event)->mRequestID;
}

int32_t NetworkReplyReceiver::FindRequest(const std::vector<int32_t>& ids, int32_t id)
{
    for (size_t position = 0; position < ids.size(); ++position) {
        if (ids[position] == id) {
            return int32_t(position);
        }
    }
    return -1;
}

void NetworkReplyReceiver::SettleRequest(std::vector<int32_t>& ids, int32_t position) const
{
    // The id is copied out before the erase, which moves later entries down: with ids 4, 7, 9 and
    // position 1, the list becomes 4, 9 and request 7 is cleared.
    int32_t id = ids[size_t(position)];
    ids.erase(ids.begin() + position);
    ClearRequest(id);
}

void NetworkReplyReceiver::ClearRequest(int32_t id) const
{
    Handle<NetworkManager> network = GetNetworkManager();
    if (network.Valid()) {
        network->ClearRequest(id);
    }
}

int32_t NetworkReplyReceiver::KeepRequest(std::vector<int32_t>& ids, int32_t id)
{
    if (id >= 0) {
        ids.push_back(id);
    }
    return id;
}

} // namespace KS
