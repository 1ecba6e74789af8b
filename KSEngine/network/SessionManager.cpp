#include "network/SessionManager.h"

#include "core/Log.h"
#include "network/Transport.h"

namespace KS {

void SessionManager::Init()
{
    mTransport = nullptr;
    mRole = Role::kNone;
}

void SessionManager::Shutdown()
{
    mRole = Role::kNone;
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

} // namespace KS
