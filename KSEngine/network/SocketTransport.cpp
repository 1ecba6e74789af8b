/*
 * Wraps one ENet host behind the polled transport interface. Connections live as ENet peer
 * pointers in a tracked list, and the ids given to callers are those pointers as numbers, so every
 * lookup goes through that list. Sends are handed to ENet, and Poll drives the socket: it services
 * the host, turns ENet events into queued ones and hands them out one at a time. Initialize must
 * succeed before anything else works, and Shutdown tears the host down before the library's shared
 * count drops.
 */
#include "network/SocketTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/Log.h"

namespace KS {

namespace {

// Socket transports initialised; the library starts with the first and stops with the last.
int sInitCount = 0;

constexpr size_t kChannelCount = 2;
constexpr enet_uint8 kReliableChannel = 0;
constexpr enet_uint8 kUnreliableChannel = 1;

// ENet keeps its peers in an array owned by the host, so a slot freed by one connection can serve
// a later one under the same id. An id therefore means something only while its peer is tracked.
uint64_t IdOf(const ENetPeer* peer)
{
    return uint64_t(reinterpret_cast<uintptr_t>(peer));
}

ENetPacket* MakePacket(const uint8_t* data, uint64_t length, Transport::DeliveryMethod method)
{
    const enet_uint32 flags = method == Transport::DeliveryMethod::kReliable ? ENET_PACKET_FLAG_RELIABLE : 0;
    return enet_packet_create(data, size_t(length), flags);
}

// The receiver derives the delivery method from the channel, so this mapping and the one in
// ServiceHost must stay in step.
enet_uint8 ChannelFor(Transport::DeliveryMethod method)
{
    return method == Transport::DeliveryMethod::kReliable ? kReliableChannel : kUnreliableChannel;
}

} // namespace

SocketTransport::~SocketTransport()
{
    if (mInitialized) {
        Shutdown();
    }
}

void SocketTransport::Shutdown()
{
    if (!mInitialized) {
        return;
    }
    // The host has to go before the count drops, since the last transport's decrement stops the
    // library that the socket and peers depend on.
    StopListening();
    DestroyHost();
    mEvents.clear();
    --sInitCount;
    if (sInitCount == 0) {
        enet_deinitialize();
    }
    mInitialized = false;
}

bool SocketTransport::Initialize()
{
    if (mInitialized) {
        return false;
    }
    // A failed start leaves the count untouched, so a later call tries again.
    if (sInitCount <= 0) {
        if (enet_initialize() != 0) {
            KS_ERROR("Socket transport: the UDP library did not start");
            return false;
        }
        sInitCount = 0;
    }
    ++sInitCount;
    mInitialized = true;
    return true;
}

bool SocketTransport::CreateHost(bool bound, uint16_t port)
{
    ENetAddress address;
    address.host = ENET_HOST_ANY;
    address.port = port;
    // The lookup fills in only the host part of the address, so the port set above survives it.
    if (bound && !mBindAddress.empty() && enet_address_set_host(&address, mBindAddress.c_str()) != 0) {
        KS_LOG("Socket transport: cannot bind %s, not a local address", mBindAddress.c_str());
        return false;
    }
    // A null address leaves the socket without a chosen port, which is enough for connecting out.
    // The two zeros set no bandwidth limit.
    mHost = enet_host_create(bound ? &address : nullptr, kMaxPeers, kChannelCount, 0, 0);
    if (mHost == nullptr) {
        KS_LOG("Socket transport: no UDP socket%s%u", bound ? " on port " : "", bound ? unsigned(port) : 0u);
        return false;
    }
    // The packet limit works both ways: ENet also refuses to send a longer packet, and Send then
    // returns false.
    mHost->maximumPacketSize = kMaxPacketBytes;
    mHost->maximumWaitingData = kMaxPacketBytes;
    return true;
}

void SocketTransport::DestroyHost()
{
    if (mHost == nullptr) {
        return;
    }
    // Tells each remote side at once, while the socket still exists. ENet raises no event for this
    // kind of disconnect, so none is queued for these peers.
    for (ENetPeer* peer : mTrackedPeers) {
        enet_peer_disconnect_now(peer, 0);
    }
    mTrackedPeers.clear();
    enet_host_destroy(mHost);
    mHost = nullptr;
}

bool SocketTransport::StartListening(uint16_t port)
{
    if (!mInitialized) {
        return false;
    }
    if (mHost != nullptr && mListening) {
        return true;
    }
    // A host made by Connect, or one whose listening was stopped, is replaced here, and its
    // connections end with it.
    DestroyHost();
    mListening = CreateHost(true, port);
    return mListening;
}

void SocketTransport::StopListening()
{
    mListening = false;
}

uint16_t SocketTransport::GetListeningPort() const
{
    return mHost != nullptr && mListening ? uint16_t(mHost->address.port) : 0;
}

bool SocketTransport::ParseEndpoint(const char* endpoint, char (&host)[256], uint16_t& port)
{
    if (endpoint == nullptr || endpoint[0] == '\0') {
        return false;
    }
    const char* colon = std::strrchr(endpoint, ':');
    if (colon == nullptr || colon == endpoint || colon[1] == '\0') {
        return false;
    }
    const size_t hostLength = size_t(colon - endpoint);
    // 255 bytes at most leave room for the terminator in the 256-byte buffer.
    if (hostLength > 255) {
        return false;
    }
    std::memcpy(host, endpoint, hostLength);
    host[hostLength] = '\0';
    // strtol reports overflow only through errno, so a stale value must be cleared first. For
    // "localhost:7777" the host is 9 bytes and the port 7777; "localhost:70000" fails the range
    // check, and "localhost:abc" parses as 0 and fails it too.
    errno = 0;
    const long value = std::strtol(colon + 1, nullptr, 10);
    if (errno != 0 || value < 1 || value > 65535) {
        return false;
    }
    port = uint16_t(value);
    return true;
}

uint64_t SocketTransport::Connect(const char* endpoint)
{
    char hostName[256];
    uint16_t port = 0;
    if (!mInitialized || !ParseEndpoint(endpoint, hostName, port)) {
        return 0;
    }
    ENetAddress address;
    if (enet_address_set_host(&address, hostName) != 0) {
        KS_LOG("Socket transport: cannot resolve the host of %s", endpoint);
        return 0;
    }
    address.port = port;
    // An existing host is reused, so a listening transport can also connect out from its bound
    // port.
    if (mHost == nullptr) {
        if (!CreateHost(false, 0)) {
            return 0;
        }
        mListening = false;
    }
    ENetPeer* peer = enet_host_connect(mHost, &address, kChannelCount, 0);
    if (peer == nullptr) {
        KS_LOG("Socket transport: no free connection for %s", endpoint);
        return 0;
    }
    // Tracked before the handshake finishes, so the returned id can already be looked up. The
    // kConnected event comes later through Poll, and an attempt that times out ends as
    // kDisconnected.
    Track(peer);
    return IdOf(peer);
}

ENetPeer* SocketTransport::FindTracked(uint64_t connection) const
{
    if (connection == 0) {
        return nullptr;
    }
    // An id is only ever compared, never turned back into a pointer unchecked.
    for (ENetPeer* peer : mTrackedPeers) {
        if (IdOf(peer) == connection) {
            return peer;
        }
    }
    return nullptr;
}

void SocketTransport::Track(ENetPeer* peer)
{
    // An outgoing peer arrives here twice, from Connect and again when its handshake completes,
    // and must be listed once.
    if (std::find(mTrackedPeers.begin(), mTrackedPeers.end(), peer) == mTrackedPeers.end()) {
        mTrackedPeers.push_back(peer);
    }
}

void SocketTransport::Untrack(ENetPeer* peer)
{
    mTrackedPeers.erase(std::remove(mTrackedPeers.begin(), mTrackedPeers.end(), peer), mTrackedPeers.end());
}

void SocketTransport::Disconnect(uint64_t connection)
{
    if (!mInitialized) {
        return;
    }
    ENetPeer* peer = FindTracked(connection);
    if (peer != nullptr) {
        // An open connection stays tracked until ENet reports the disconnect, which ServiceHost
        // then queues as kDisconnected.
        enet_peer_disconnect(peer, 0);
    }
}

bool SocketTransport::Send(uint64_t connection, const uint8_t* data, uint64_t length, DeliveryMethod method)
{
    if (length == 0 || data == nullptr || connection == 0 || !mInitialized) {
        return false;
    }
    ENetPeer* peer = FindTracked(connection);
    if (peer == nullptr) {
        return false;
    }
    ENetPacket* packet = MakePacket(data, length, method);
    if (packet == nullptr) {
        return false;
    }
    // On success ENet owns the packet and frees it after delivery; on refusal, as for a peer still
    // connecting, it remains ours to destroy. The data normally leaves when Poll next services the
    // socket.
    if (enet_peer_send(peer, ChannelFor(method), packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void SocketTransport::Broadcast(const uint8_t* data, uint64_t length, DeliveryMethod method, uint64_t excluded)
{
    if (length == 0 || data == nullptr || !mInitialized) {
        return;
    }
    ENetPacket* packet = MakePacket(data, length, method);
    if (packet == nullptr) {
        return;
    }
    // All peers share one packet, with ENet counting a reference for each that accepts it. An
    // excluded id of 0 matches no peer, so everyone is tried.
    for (ENetPeer* peer : mTrackedPeers) {
        if (IdOf(peer) != excluded) {
            enet_peer_send(peer, ChannelFor(method), packet);
        }
    }
    // No peer took it: nobody else will free it.
    if (packet->referenceCount == 0) {
        enet_packet_destroy(packet);
    }
}

void SocketTransport::ServiceHost()
{
    ENetEvent enetEvent;
    for (size_t taken = 0; taken < kMaxEventsPerService; ++taken) {
        // A timeout of 0 makes this return at once. The call also sends queued packets and
        // advances resends and timeouts, so connections depend on regular polling.
        const int result = enet_host_service(mHost, &enetEvent, 0);
        if (result < 0) {
            Event error;
            error.type = Event::kError;
            mEvents.push_back(std::move(error));
            return;
        }
        if (result == 0) {
            return;
        }
        Event event;
        event.connection = IdOf(enetEvent.peer);
        switch (enetEvent.type) {
        case ENET_EVENT_TYPE_CONNECT:
            Track(enetEvent.peer);
            event.type = Event::kConnected;
            mEvents.push_back(std::move(event));
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            // A peer no longer tracked has no id known to callers, so its disconnect is swallowed.
            if (FindTracked(event.connection) != nullptr) {
                Untrack(enetEvent.peer);
                event.type = Event::kDisconnected;
                mEvents.push_back(std::move(event));
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            event.type = Event::kData;
            // The bytes are copied because the ENet packet is destroyed just below, while the
            // event may wait in the queue.
            event.data.assign(enetEvent.packet->data, enetEvent.packet->data + enetEvent.packet->dataLength);
            event.method = enetEvent.channelID != kReliableChannel ? DeliveryMethod::kUnreliable
                                                                   : DeliveryMethod::kReliable;
            enet_packet_destroy(enetEvent.packet);
            mEvents.push_back(std::move(event));
            break;
        default:
            break;
        }
    }
}

Transport::Event SocketTransport::Poll()
{
    if (!mInitialized || mHost == nullptr) {
        return Event();
    }
    // Refilling only an empty queue keeps events in arrival order and bounds it to one servicing
    // pass.
    if (mEvents.empty()) {
        ServiceHost();
    }
    if (mEvents.empty()) {
        return Event();
    }
    Event event = std::move(mEvents.front());
    mEvents.pop_front();
    return event;
}

} // namespace KS
