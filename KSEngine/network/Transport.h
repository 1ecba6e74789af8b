#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"

namespace KS {

// Carries session packets between peers. The session manager drives it the
// same way whichever implementation it is given. Connection ids are non-zero
// and chosen by the transport; 0 means no connection. Main thread only: the
// network work happens inside Poll, which never blocks.
class Transport : public Object {
public:
    enum class DeliveryMethod : int32_t {
        kReliable = 0,    // exactly once, in order per connection
        kUnreliable = 1,  // may be lost or reordered
    };

    struct Event {
        enum Type : int32_t { kNone = 0, kConnected = 1, kDisconnected = 2, kData = 3, kError = 4 };

        Type type = kNone;
        uint64_t connection = 0;  // 0 for kNone and kError
        std::vector<uint8_t> data;  // kData only: a copy of the packet
        DeliveryMethod method = DeliveryMethod::kReliable;  // kData only
    };

    // Prepares the transport; false when it already is, and then nothing changes.
    virtual bool Initialize() = 0;
    // Other transports may connect on the port from now on; each arrival is a
    // kConnected event.
    virtual bool StartListening(uint16_t port) = 0;
    // Existing connections stay open.
    virtual void StopListening() = 0;
    // Starts a connection in the transport's own endpoint form and returns its
    // id at once, 0 when the endpoint does not parse or resolve. kConnected
    // reports success, kDisconnected failure.
    virtual uint64_t Connect(const char* endpoint) = 0;
    // An orderly close; a kDisconnected event follows. Unknown ids are ignored.
    virtual void Disconnect(uint64_t connection) = 0;
    // Queues one packet; true means accepted, not delivered.
    virtual bool Send(uint64_t connection, const uint8_t* data, uint64_t length, DeliveryMethod method) = 0;
    // Queues the packet for every connection but the one left out (0: none).
    virtual void Broadcast(const uint8_t* data, uint64_t length, DeliveryMethod method, uint64_t excluded) = 0;
    // The oldest pending event, removed; kNone when nothing is pending.
    virtual Event Poll() = 0;
};

} // namespace KS
