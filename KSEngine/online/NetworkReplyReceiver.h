#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/EventManager.h"
#include "core/Handle.h"

namespace KS {

class NetworkManager;

// Base of the web-service clients: listens to the root's 'NETE' events and
// keeps the ids of its own requests, since every client of the root gets
// every completion.
class NetworkReplyReceiver : public EventManager::EventReceiver {
public:
    // Subscribes to the root's event manager.
    void Init() override;
    // Unsubscribes, when the root and its event manager still exist.
    void Shutdown() override;

    uint64_t GetEventIdentifier() const override;

protected:
    // What a completed request brought; the data stays valid until SettleRequest.
    struct Reply {
        int32_t status = 0;  // 0: no HTTP reply
        const uint8_t* data = nullptr;
        size_t size = 0;
    };

    Handle<NetworkManager> GetNetworkManager() const;
    Reply ReadReply(int32_t id) const;
    // The request id a completion event carries; -1 for any other event.
    static int32_t RequestIDOf(const Handle<Event>& event);
    // The id's position in ids, -1 when absent.
    static int32_t FindRequest(const std::vector<int32_t>& ids, int32_t id);
    // Frees a completed request.
    void ClearRequest(int32_t id) const;
    // Drops the entry at position and frees its request.
    void SettleRequest(std::vector<int32_t>& ids, int32_t position) const;
    // Keeps a started request's id; -1 (nothing started) is not kept.
    static int32_t KeepRequest(std::vector<int32_t>& ids, int32_t id);
};

} // namespace KS
