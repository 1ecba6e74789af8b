/*
 * Simulates a network between transports inside one process. Connect joins a transport to a
 * listener by a link whose two ends have separate connection IDs. Send and Broadcast copy data
 * into mPending, ordered by delivery time and sequence number; SetCurrentTimeMs moves due packets
 * into per-transport event queues, which PollFor empties one event at a time. Latency, jitter and
 * loss come from mSimulator's settings. Even a packet without delay waits for the next
 * SetCurrentTimeMs, unless its link is removed first.
 */
#include "network/LoopbackBus.h"

#include <algorithm>

namespace KS {

namespace {

LoopbackBus* sSharedBus = nullptr;

Transport::Event MakeEvent(Transport::Event::Type type, uint64_t connection)
{
    Transport::Event event;
    event.type = type;
    event.connection = connection;
    return event;
}

} // namespace

void LoopbackBus::SetCurrentTimeMs(uint64_t milliseconds)
{
    // An earlier time is ignored, so the clock never runs backwards. The drain runs regardless,
    // because packets sent without delay are due at the current time.
    if (milliseconds > mCurrentTimeMs) {
        mCurrentTimeMs = milliseconds;
    }
    DrainReadyPackets();
}

// ---------------------------------------------------------------------------
// Transports and listeners

void LoopbackBus::RegisterTransport(LoopbackTransport* transport)
{
    if (transport != nullptr && !IsRegistered(transport)) {
        mTransports.push_back(transport);
    }
}

void LoopbackBus::UnregisterTransport(LoopbackTransport* transport)
{
    if (transport == nullptr) {
        return;
    }
    // The order matters. Removing links hands reliable packets still under way to their receivers
    // and queues disconnect events, some for this transport itself, so its event queue has to be
    // erased last, or the map would keep an entry for a transport that is gone.
    StopListening(transport);
    RemoveLinksForTransport(transport);
    for (auto it = mPending.begin(); it != mPending.end();) {
        it = it->second.destination == transport ? mPending.erase(it) : std::next(it);
    }
    mTransports.erase(std::remove(mTransports.begin(), mTransports.end(), transport), mTransports.end());
    mEventQueues.erase(transport);
}

bool LoopbackBus::IsRegistered(const LoopbackTransport* transport) const
{
    return std::find(mTransports.begin(), mTransports.end(), transport) != mTransports.end();
}

bool LoopbackBus::StartListening(LoopbackTransport* transport, uint16_t port)
{
    if (transport == nullptr || port == 0) {
        return false;
    }
    for (const ListenerEntry& entry : mListeners) {
        // One listener per port and one port per transport; a second call for a listening
        // transport fails even with the same port.
        if (entry.port == port || entry.transport == transport) {
            return false;
        }
    }
    mListeners.push_back({port, transport});
    return true;
}

void LoopbackBus::StopListening(LoopbackTransport* transport)
{
    auto it = std::find_if(mListeners.begin(), mListeners.end(),
                           [transport](const ListenerEntry& entry) { return entry.transport == transport; });
    if (it != mListeners.end()) {
        mListeners.erase(it);
    }
}

LoopbackTransport* LoopbackBus::FindListener(uint16_t port) const
{
    for (const ListenerEntry& entry : mListeners) {
        if (entry.port == port) {
            return entry.transport;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Links

uint64_t LoopbackBus::Connect(LoopbackTransport* transport, uint16_t port)
{
    LoopbackTransport* listener = FindListener(port);
    if (listener == nullptr || transport == nullptr) {
        return 0;
    }
    const uint64_t connection = AllocateConnectionID();
    // Each end gets its own ID, so the ends stay distinct even when a transport connects to its
    // own listener. End A is the caller, end B the listener.
    const uint64_t listenerConnection = AllocateConnectionID();
    mLinks.push_back({transport, connection, listener, listenerConnection});
    // Connect events bypass mPending and its latency, so both sides can poll them at once.
    EnqueueEvent(transport, MakeEvent(Transport::Event::kConnected, connection));
    EnqueueEvent(listener, MakeEvent(Transport::Event::kConnected, listenerConnection));
    return connection;
}

void LoopbackBus::Disconnect(LoopbackTransport* transport, uint64_t connection)
{
    const size_t index = FindLinkIndex(transport, connection);
    if (index < mLinks.size()) {
        RemoveLinkAt(index, true);
    }
}

size_t LoopbackBus::FindLinkIndex(const LoopbackTransport* transport, uint64_t connection) const
{
    for (size_t i = 0; i < mLinks.size(); ++i) {
        const Link& link = mLinks[i];
        if ((link.transportA == transport && link.connectionA == connection) ||
            (link.transportB == transport && link.connectionB == connection)) {
            return i;
        }
    }
    return mLinks.size();
}

void LoopbackBus::RemoveLinkAt(size_t index, bool notify)
{
    if (index >= mLinks.size()) {
        return;
    }
    // A copy, since after the erase below a reference would point at another link or past the end.
    const Link link = mLinks[index];
    mLinks.erase(mLinks.begin() + std::ptrdiff_t(index));
    mReliableOrder.erase(link.connectionA);
    mReliableOrder.erase(link.connectionB);
    mUnreliableOrder.erase(link.connectionA);
    mUnreliableOrder.erase(link.connectionB);
    // Reliable data already on its way still arrives, before the close.
    for (auto it = mPending.begin(); it != mPending.end();) {
        PendingPacket& packet = it->second;
        const bool onLink = (packet.destination == link.transportA && packet.connection == link.connectionA) ||
                            (packet.destination == link.transportB && packet.connection == link.connectionB);
        if (!onLink) {
            ++it;
            continue;
        }
        // The walk follows delivery order, so these packets keep it although their time has not
        // come; unreliable ones on the link are dropped.
        if (packet.method == Transport::DeliveryMethod::kReliable && packet.destination != nullptr) {
            DeliverNow(packet);
        }
        it = mPending.erase(it);
    }
    if (notify) {
        if (link.transportA != nullptr) {
            EnqueueEvent(link.transportA, MakeEvent(Transport::Event::kDisconnected, link.connectionA));
        }
        if (link.transportB != nullptr) {
            EnqueueEvent(link.transportB, MakeEvent(Transport::Event::kDisconnected, link.connectionB));
        }
    }
}

void LoopbackBus::RemoveLinksForTransport(LoopbackTransport* transport)
{
    for (size_t i = 0; i < mLinks.size();) {
        if (mLinks[i].transportA == transport || mLinks[i].transportB == transport) {
            // The removal shifts the next link into slot i, so the index advances only when
            // nothing was removed.
            RemoveLinkAt(i, true);
        } else {
            ++i;
        }
    }
}

// ---------------------------------------------------------------------------
// Packets

bool LoopbackBus::ShouldDropPacket(Transport::DeliveryMethod method)
{
    if (method != Transport::DeliveryMethod::kUnreliable) {
        return false;
    }
    // The packet is lost when the draw falls below the rate: at 0.25, a draw of 0.1 drops it and
    // 0.6 lets it through.
    const float rate = mSimulator.GetConfig().unreliable.lossRate;
    // No draw at a rate of 0, so loss settings leave the jitter draws alone.
    return rate > 0.0f && rate > mSimulator.NextFloat01();
}

uint64_t LoopbackBus::ComputeDeliveryTime(uint64_t connection, Transport::DeliveryMethod method)
{
    const NetworkSimulator::Config config = mSimulator.GetConfig();
    const bool reliable = method == Transport::DeliveryMethod::kReliable;
    const NetworkSimulator::Settings& settings = reliable ? config.reliable : config.unreliable;
    int64_t delay = int64_t(settings.latencyMs);
    if (settings.jitterMs != 0) {
        // With draws from 0 to 2 * jitterMs, a latency of 100 and a jitter of 20 give 80 to 120
        // ms. With a latency of 5, a draw of 0 gives -15, which is raised to 0 so nothing falls
        // due in the past.
        const uint32_t r = mSimulator.NextU32InRange(2 * settings.jitterMs + 1);
        delay += int64_t(r) - int64_t(settings.jitterMs);
        delay = std::max<int64_t>(delay, 0);
    }
    uint64_t due = mCurrentTimeMs + uint64_t(delay);
    if (!reliable && config.unreliable.unordered) {
        return due;
    }
    std::map<uint64_t, uint64_t>& order = reliable ? mReliableOrder : mUnreliableOrder;
    // The map holds the latest due time per receiving connection. If an earlier packet is due at
    // 1120 and this one works out at 1080, it is moved to 1120 too, and its higher sequence number
    // keeps it behind.
    auto [it, inserted] = order.emplace(connection, due);
    if (!inserted) {
        due = std::max(due, it->second);
        it->second = due;
    }
    return due;
}

void LoopbackBus::SchedulePacket(LoopbackTransport* destination, uint64_t connection, const uint8_t* data,
                                 uint64_t length, Transport::DeliveryMethod method)
{
    if (destination == nullptr || data == nullptr || length == 0) {
        return;
    }
    PendingPacket packet;
    packet.destination = destination;
    packet.connection = connection;
    packet.method = method;
    packet.data.assign(data, data + length);
    packet.deliverAtMs = ComputeDeliveryTime(connection, method);
    packet.sequence = mNextSequence++;
    // The key is built from the packet's fields before the map takes the packet over; std::move by
    // itself moves nothing.
    mPending.emplace(PendingKey(packet.deliverAtMs, packet.sequence), std::move(packet));
}

void LoopbackBus::Send(LoopbackTransport* transport, uint64_t connection, const uint8_t* data, uint64_t length,
                       Transport::DeliveryMethod method)
{
    const size_t index = FindLinkIndex(transport, connection);
    if (index >= mLinks.size() || data == nullptr || length == 0) {
        return;
    }
    const Link& link = mLinks[index];
    const bool fromA = link.transportA == transport && link.connectionA == connection;
    if (ShouldDropPacket(method)) {
        return;
    }
    // The packet is addressed to the far end by that end's own connection ID, not the sender's.
    SchedulePacket(fromA ? link.transportB : link.transportA, fromA ? link.connectionB : link.connectionA, data,
                   length, method);
}

void LoopbackBus::Broadcast(LoopbackTransport* transport, const uint8_t* data, uint64_t length,
                            Transport::DeliveryMethod method, uint64_t excluded)
{
    if (transport == nullptr || data == nullptr || length == 0) {
        return;
    }
    // By index: scheduling never changes the links.
    for (size_t i = 0; i < mLinks.size(); ++i) {
        const Link& link = mLinks[i];
        // A link to itself has the transport at both ends: each end hears the packet once.
        for (int end = 0; end < 2; ++end) {
            const bool fromA = end == 0;
            LoopbackTransport* self = fromA ? link.transportA : link.transportB;
            if (self != transport) {
                continue;
            }
            LoopbackTransport* other = fromA ? link.transportB : link.transportA;
            const uint64_t own = fromA ? link.connectionA : link.connectionB;
            // The loss draw comes last, so it is made only for an end that would receive the
            // packet, and one peer may miss what another gets.
            if (other == nullptr || (excluded != 0 && own == excluded) || ShouldDropPacket(method)) {
                continue;
            }
            SchedulePacket(other, fromA ? link.connectionB : link.connectionA, data, length, method);
        }
    }
}

void LoopbackBus::DrainReadyPackets()
{
    // An entry due exactly now is delivered. Entries are sorted by time and then sequence, so the
    // loop can stop at the first one still in the future.
    while (!mPending.empty() && mPending.begin()->first.first <= mCurrentTimeMs) {
        auto it = mPending.begin();
        DeliverNow(it->second);
        mPending.erase(it);
    }
}

void LoopbackBus::DeliverNow(PendingPacket& packet)
{
    Transport::Event event = MakeEvent(Transport::Event::kData, packet.connection);
    // Takes the bytes out of the packet, so callers must erase it from mPending afterwards, as
    // both do.
    event.data = std::move(packet.data);
    event.method = packet.method;
    EnqueueEvent(packet.destination, std::move(event));
}

// ---------------------------------------------------------------------------
// Events

void LoopbackBus::EnqueueEvent(LoopbackTransport* transport, Transport::Event event)
{
    if (transport != nullptr) {
        mEventQueues[transport].push_back(std::move(event));
    }
}

Transport::Event LoopbackBus::PollFor(LoopbackTransport* transport)
{
    auto it = mEventQueues.find(transport);
    if (it == mEventQueues.end() || it->second.empty()) {
        return Transport::Event();
    }
    Transport::Event event = std::move(it->second.front());
    it->second.pop_front();
    return event;
}

LoopbackBus* GetSharedLoopbackBus()
{
    // Never destroyed: transports of roots released during exit still unregister.
    if (sSharedBus == nullptr) {
        sSharedBus = new LoopbackBus();
    }
    return sSharedBus;
}

LoopbackBus* GetExistingLoopbackBus()
{
    // Null until GetSharedLoopbackBus has been called; lets a caller look for the bus without
    // creating one.
    return sSharedBus;
}

} // namespace KS
