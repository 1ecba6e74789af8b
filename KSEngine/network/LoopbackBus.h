#pragma once

#include <cstdint>
#include <vector>

namespace KS {

class LoopbackTransport;

// The in-process packet switch that the loopback transports of every
// play-mode root share. Its clock follows the game time of the frame driver,
// not wall-clock time. Main thread only.
class LoopbackBus {
public:
    // Moves the clock forward; an earlier time is ignored.
    void SetCurrentTimeMs(uint64_t milliseconds);
    uint64_t GetCurrentTimeMs() const { return mCurrentTimeMs; }

    // The bus holds plain pointers: a transport unregisters before it goes.
    void RegisterTransport(LoopbackTransport* transport);
    void UnregisterTransport(LoopbackTransport* transport);
    bool IsRegistered(const LoopbackTransport* transport) const;

private:
    uint64_t mCurrentTimeMs = 0;
    std::vector<LoopbackTransport*> mTransports;  // registration order
};

// Created on first use and kept for the rest of the process.
LoopbackBus* GetSharedLoopbackBus();
// Null until GetSharedLoopbackBus has created the bus.
LoopbackBus* GetExistingLoopbackBus();

} // namespace KS
