#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>
#include <vector>

#include "network/NetworkSimulator.h"
#include "network/Transport.h"

namespace KS {

class LoopbackTransport;

// The in-process packet switch that the loopback transports of every
// play-mode root share. Endpoints are port numbers. Its clock follows the
// game time of the frame driver, not wall-clock time: every packet gets a due
// time on it from the simulator and becomes its receiver's data event when a
// clock update reaches that time. Reliable packets keep their order on each
// direction of a link under any latency and jitter. Main thread only; the bus
// holds plain pointers to transports, which unregister before they go.
class LoopbackBus {
public:
    struct ListenerEntry {
        uint16_t port = 0;
        LoopbackTransport* transport = nullptr;
    };

    // One connection: the side that connected (A) and the listener (B), each
    // naming it by its own id.
    struct Link {
        LoopbackTransport* transportA = nullptr;
        uint64_t connectionA = 0;
        LoopbackTransport* transportB = nullptr;
        uint64_t connectionB = 0;
    };

    struct PendingPacket {
        LoopbackTransport* destination = nullptr;
        uint64_t connection = 0;  // the receiving side's id
        Transport::DeliveryMethod method = Transport::DeliveryMethod::kReliable;
        std::vector<uint8_t> data;
        uint64_t deliverAtMs = 0;
        uint64_t sequence = 0;
    };

    LoopbackBus() = default;
    explicit LoopbackBus(const NetworkSimulator::Config& config) : mSimulator(config) {}
    LoopbackBus(const LoopbackBus&) = delete;
    LoopbackBus& operator=(const LoopbackBus&) = delete;

    // Moves the clock forward (an earlier time is ignored), then delivers
    // what is due either way.
    void SetCurrentTimeMs(uint64_t milliseconds);
    uint64_t GetCurrentTimeMs() const { return mCurrentTimeMs; }
    NetworkSimulator& GetSimulator() { return mSimulator; }

    void RegisterTransport(LoopbackTransport* transport);
    // Drops its listener and links (the far ends see them close, after the
    // reliable data in flight to them), its packets and its events.
    void UnregisterTransport(LoopbackTransport* transport);
    bool IsRegistered(const LoopbackTransport* transport) const;

    // False for port 0 or when the port or the transport already listens.
    bool StartListening(LoopbackTransport* transport, uint16_t port);
    // Its links stay.
    void StopListening(LoopbackTransport* transport);
    // The connecting side's id, 0 without a listener on the port. Both sides
    // get their connected events at once.
    uint64_t Connect(LoopbackTransport* transport, uint16_t port);
    void Disconnect(LoopbackTransport* transport, uint64_t connection);
    void Send(LoopbackTransport* transport, uint64_t connection, const uint8_t* data, uint64_t length,
              Transport::DeliveryMethod method);
    void Broadcast(LoopbackTransport* transport, const uint8_t* data, uint64_t length,
                   Transport::DeliveryMethod method, uint64_t excluded);
    // The transport's oldest event, removed; kNone when it has none.
    Transport::Event PollFor(LoopbackTransport* transport);

    LoopbackTransport* FindListener(uint16_t port) const;
    // The link count when the transport holds no such connection.
    size_t FindLinkIndex(const LoopbackTransport* transport, uint64_t connection) const;
    size_t GetLinkCount() const { return mLinks.size(); }
    size_t GetPendingCount() const { return mPending.size(); }

private:
    // Due time first, then send order: the order packets are delivered in.
    using PendingKey = std::pair<uint64_t, uint64_t>;

    uint64_t AllocateConnectionID() { return mNextConnectionId++; }
    void EnqueueEvent(LoopbackTransport* transport, Transport::Event event);
    void RemoveLinkAt(size_t index, bool notify);
    void RemoveLinksForTransport(LoopbackTransport* transport);
    bool ShouldDropPacket(Transport::DeliveryMethod method);
    uint64_t ComputeDeliveryTime(uint64_t connection, Transport::DeliveryMethod method);
    void SchedulePacket(LoopbackTransport* destination, uint64_t connection, const uint8_t* data, uint64_t length,
                        Transport::DeliveryMethod method);
    void DrainReadyPackets();
    void DeliverNow(PendingPacket& packet);

    uint64_t mCurrentTimeMs = 0;  // never goes backwards
    NetworkSimulator mSimulator;
    uint64_t mNextConnectionId = 1;  // ids are never reused
    uint64_t mNextSequence = 0;
    std::vector<LoopbackTransport*> mTransports;  // registration order, no duplicates
    std::vector<ListenerEntry> mListeners;
    std::vector<Link> mLinks;  // creation order
    std::map<PendingKey, PendingPacket> mPending;
    std::map<LoopbackTransport*, std::deque<Transport::Event>> mEventQueues;
    std::map<uint64_t, uint64_t> mReliableOrder;    // receiving id -> last reliable due time
    std::map<uint64_t, uint64_t> mUnreliableOrder;  // the same for ordered unreliable packets
};

// Created on first use with the default simulator and kept for the rest of the process.
LoopbackBus* GetSharedLoopbackBus();
// Null until GetSharedLoopbackBus has created the bus.
LoopbackBus* GetExistingLoopbackBus();

} // namespace KS
