#pragma once

#include <cstdint>

#include "core/Event.h"

namespace KS {

// Queued on a worker when a request ends; receivers learn of it on the main thread.
class NetworkRequestCompletedEvent : public Event {
public:
    static constexpr uint64_t kIdentifier = 'NETE';

    uint64_t GetEventIdentifier() const override { return kIdentifier; }

    int32_t mRequestID = -1;
};

} // namespace KS
