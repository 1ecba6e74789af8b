#pragma once

#include "network/Transport.h"

namespace KS {

// Session transport over UDP sockets, for a play-mode instance that joins
// players on the local network.
class SocketTransport : public Transport {
public:
    void Shutdown() override { mInitialized = false; }
    bool Initialize() override;
    Event Poll() override;

    bool IsInitialized() const { return mInitialized; }

private:
    bool mInitialized = false;
};

} // namespace KS
