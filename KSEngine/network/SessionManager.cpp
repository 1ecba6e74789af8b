#include "network/SessionManager.h"

#include "core/Log.h"
#include "network/Transport.h"

namespace KS {

void SessionManager::Init()
{
    mTransport = nullptr;
    mRole = Role::kNone;
    mLocalID = 0;
}

void SessionManager::Shutdown()
{
    mRole = Role::kNone;
    mLocalID = 0;
    mEvents.clear();
}

void SessionManager::SetTransport(Transport* transport)
{
    if (mRole != Role::kNone) {
        KS_LOG("Session transport not changed: a session is running");
        return;
    }
    mTransport = transport;
}

void SessionManager::Update()
{
    if (mTransport == nullptr) {
        return;
    }
    // Without a session there is no peer to hear from: events are only drained.
    while (mTransport->Poll().type != Transport::Event::kNone) {
    }
}

SessionManager::Event SessionManager::PollEvent()
{
    if (mEvents.empty()) {
        return Event{};
    }
    const Event event = mEvents.front();
    mEvents.pop_front();
    return event;
}

} // namespace KS
