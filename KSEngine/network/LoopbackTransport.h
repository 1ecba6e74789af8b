#pragma once

#include "network/Transport.h"

namespace KS {

class LoopbackBus;

// Session transport over the in-process loopback bus, so play-mode roots of
// one editor talk to each other without sockets.
class LoopbackTransport : public Transport {
public:
    ~LoopbackTransport() override;

    // Leaves the bus; the transport may be initialised again.
    void Shutdown() override;
    // Registers with the shared bus.
    bool Initialize() override;
    Event Poll() override;

    bool IsRegistered() const { return mRegistered; }

private:
    LoopbackBus* mBus = nullptr;  // not owned; null until Initialize
    bool mRegistered = false;
};

} // namespace KS
