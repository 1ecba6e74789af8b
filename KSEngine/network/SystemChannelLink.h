#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Handle.h"
#include "network/SessionManager.h"

namespace KS {

// A service's hold on one system channel of a session manager: it hears the
// channel of the manager it is given and lets go of the previous one's.
class SystemChannelLink : public SessionManager::SystemChannelHandler {
public:
    explicit SystemChannelLink(uint8_t channel) : mChannel(channel) {}
    SystemChannelLink(const SystemChannelLink&) = delete;
    SystemChannelLink& operator=(const SystemChannelLink&) = delete;

    // Nothing for the same manager, and false; true when it changed.
    bool SetSessionManager(const Handle<SessionManager>& sessionManager);
    const Handle<SessionManager>& GetSessionManager() const { return mSessionManager; }
    uint8_t GetChannel() const { return mChannel; }

private:
    Handle<SessionManager> mSessionManager;
    uint8_t mChannel = 0;
    bool mRegistered = false;
};

// The link whose messages go to an owner's HandleSystemMessage (from, data, length).
template <typename Owner>
class SystemChannelReceiver : public SystemChannelLink {
public:
    SystemChannelReceiver(uint8_t channel, Owner* owner) : SystemChannelLink(channel), mOwner(owner) {}

    void OnSystemMessage(uint32_t from, const uint8_t* data, uint64_t length, Transport::DeliveryMethod) override
    {
        if (mOwner != nullptr) {
            mOwner->HandleSystemMessage(from, data, size_t(length));
        }
    }

private:
    Owner* mOwner = nullptr;
};

} // namespace KS
