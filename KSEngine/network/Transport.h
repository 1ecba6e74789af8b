#pragma once

#include <cstdint>
#include <vector>

#include "core/Object.h"

namespace KS {

// Carries session packets between peers. The session manager drives it the
// same way whichever implementation it is given.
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
        DeliveryMethod method = DeliveryMethod::kReliable;
    };

    // Prepares the transport; false when it already is, and then nothing changes.
    virtual bool Initialize() = 0;
    // The oldest pending event, removed; kNone when nothing is pending.
    virtual Event Poll() = 0;
};

} // namespace KS
