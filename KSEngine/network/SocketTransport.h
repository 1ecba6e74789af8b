#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "network/Transport.h"

// The UDP library's handles; only the implementation file sees their insides.
struct _ENetHost;
struct _ENetPeer;

namespace KS {

// Session transport over UDP, for a play-mode instance or a player that
// meets players on other machines: one host that listens on a port when
// hosting or only connects out when joining, reliable packets on its channel
// 0 and unreliable ones on channel 1. An endpoint is a host name or IPv4
// address, a colon and a port. A connection id is the peer handle's address.
// Main thread only; nothing blocks but the name lookup in Connect.
class SocketTransport : public Transport {
public:
    static constexpr size_t kMaxPeers = 16;
    // A peer's packets and reassembly buffers are bounded by these, so a
    // flood from one peer cannot grow memory without end.
    static constexpr size_t kMaxPacketBytes = 8u << 20;
    // One servicing of the socket takes at most this many events, so a flood
    // still lets the frame finish.
    static constexpr size_t kMaxEventsPerService = 4096;

    ~SocketTransport() override;

    // Drops every connection at once and lets the library go with the last transport.
    void Shutdown() override;
    bool Initialize() override;
    // True and unchanged while listening already, even on another port.
    // Bound to the bind address, every interface without one.
    bool StartListening(uint16_t port) override;
    // The local address (a host name or IPv4 address) the next StartListening
    // binds; null or "" for every interface, the default. A host that plays
    // only on this machine, or a test, binds "127.0.0.1".
    void SetBindAddress(const char* address) { mBindAddress = address != nullptr ? address : ""; }
    // Only the flag: the socket keeps its port and its connections.
    void StopListening() override;
    uint64_t Connect(const char* endpoint) override;
    void Disconnect(uint64_t connection) override;
    bool Send(uint64_t connection, const uint8_t* data, uint64_t length, DeliveryMethod method) override;
    void Broadcast(const uint8_t* data, uint64_t length, DeliveryMethod method, uint64_t excluded) override;
    // Services the socket only once everything taken before is handed out.
    Event Poll() override;

    bool IsInitialized() const { return mInitialized; }
    bool IsListening() const { return mListening; }
    // The port StartListening bound, 0 while not listening.
    uint16_t GetListeningPort() const;
    size_t GetConnectionCount() const { return mTrackedPeers.size(); }

    // Splits "host:port" at the last colon; false for an empty host, a host
    // over 255 bytes or a port outside 1..65535 (digits after it are ignored).
    static bool ParseEndpoint(const char* endpoint, char (&host)[256], uint16_t& port);

private:
    bool CreateHost(bool bound, uint16_t port);
    void DestroyHost();
    _ENetPeer* FindTracked(uint64_t connection) const;
    void Track(_ENetPeer* peer);
    void Untrack(_ENetPeer* peer);
    void ServiceHost();

    _ENetHost* mHost = nullptr;                // owned; created by StartListening or Connect
    std::vector<_ENetPeer*> mTrackedPeers;     // every open or opening connection
    std::deque<Event> mEvents;                 // taken from the socket, not yet polled
    bool mInitialized = false;
    bool mListening = false;                   // the host was bound to a port by StartListening
    std::string mBindAddress;                  // "" for every interface
};

} // namespace KS
