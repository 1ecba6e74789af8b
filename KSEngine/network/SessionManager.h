#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/Object.h"
#include "network/NetworkBuffer.h"
#include "network/Transport.h"

namespace KS {

// The multiplayer session of a player root, driven once per root frame over
// whichever transport it was given. One peer hosts and is the star centre:
// clients talk only to the host, which gives each a peer id (host 1, then 2,
// 3, ... in connection order, never reused while it hosts) and relays what
// one client sends to another. Engine services exchange their own payloads
// on system channels 1 to 255. Every packet from a peer is read as hostile:
// each field is checked against the packet, a peer without an id or that
// claims another's is refused, and a malformed packet is dropped, with one
// log line a frame, while the session goes on. Main thread only.
class SessionManager : public Object {
public:
    static constexpr uint32_t kProtocolVersion = 1;
    static constexpr uint32_t kHostPeerID = 1;
    // Transport events handled in one update; the rest wait for the next
    // frame, so a flood of packets cannot hold a frame.
    static constexpr size_t kMaxTransportEventsPerUpdate = 16384;
    // Data events waiting for the game: past these the newest are dropped.
    static constexpr size_t kMaxQueuedDataEvents = 4096;
    static constexpr uint64_t kMaxQueuedDataBytes = 16u << 20;
    // The peers a client keeps from its host's lists.
    static constexpr size_t kMaxRemotePeers = 1024;

    enum class Role : int32_t { kNone = 0, kHost = 1, kClient = 2 };

    enum EventType : int32_t {
        kEventNone = 0,
        kEventSessionStarted = 1,
        kEventSessionEnded = 2,
        kEventRejected = 3,
        kEventPeerJoined = 4,
        kEventPeerLeft = 5,
        kEventData = 6,
        kEventInviteReceived = 7,
    };

    enum MessageType : uint8_t {
        kMessageHello = 0,
        kMessageWelcome = 1,
        kMessageReject = 2,
        kMessagePeerJoined = 3,
        kMessagePeerLeft = 4,
        kMessageUserData = 5,
        kMessageSystemData = 6,
    };

    enum RejectReason : uint8_t {
        kRejectMalformedHello = 0,  // the version field is missing
        kRejectWrongVersion = 1,    // or a second Hello from a peer that joined
    };

    // What happened to the session, for the game's event receivers.
    struct Event {
        Event() = default;
        Event(EventType eventKind, uint32_t peer, uint32_t reason) : kind(eventKind), peerID(peer), rejectReason(reason)
        {
        }

        EventType kind = kEventNone;
        uint32_t peerID = 0;        // the peer concerned; the local id for a start; 0 otherwise
        uint32_t rejectReason = 0;  // kEventRejected only
        std::vector<uint8_t> data;  // kEventData only: the payload
        Transport::DeliveryMethod method = Transport::DeliveryMethod::kReliable;  // kEventData only
    };

    // A service's receiver of one system channel. The payload points into the
    // received packet and is valid only during the call.
    class SystemChannelHandler {
    public:
        virtual ~SystemChannelHandler() = default;
        virtual void OnSystemMessage(uint32_t from, const uint8_t* data, uint64_t length,
                                     Transport::DeliveryMethod method) = 0;
    };

    struct SystemChannelRegistration {
        uint8_t channel = 0;
        SystemChannelHandler* handler = nullptr;  // not owned
    };

    // The host's record of one transport connection, from its arrival to its close.
    struct PeerRecord {
        uint32_t peerID = 0;
        uint64_t connection = 0;
        bool joined = false;  // a valid Hello arrived
    };

    void Init() override;
    // Leaves the session when there is one.
    void Shutdown() override;

    // Not owned: the root keeps the transport and detaches it before releasing it.
    // Ignored while in a role; null detaches.
    void SetTransport(Transport* transport);
    Transport* GetTransport() const { return mTransport; }

    // Listens on the port and starts a session as peer 1.
    bool Host(uint16_t port);
    // Connects to a host; the session starts with its Welcome.
    bool Join(const char* endpoint);
    // Closes the connections, then ends the session.
    void Leave();
    // Ends the session without a word to the transport.
    void EndSession();

    Role GetRole() const { return mRole; }
    uint32_t GetLocalPeerID() const { return mLocalID; }
    // A role is set and the host has given this peer its id.
    bool IsInSession() const { return mRole != Role::kNone && mLocalID != 0; }
    // The other peers: a host's joined clients; a client's host and fellow clients.
    const std::vector<uint32_t>& GetRemotePeers() const { return mRemotePeers; }
    const std::vector<PeerRecord>& GetPeerRecords() const { return mPeers; }
    int32_t GetLocalSlot() const;
    // The peer id minus 1 while this peer has an id; the id is not looked up.
    int32_t GetSlotForPeer(uint32_t peerID) const;
    uint32_t GetPeerForSlot(int32_t slot) const;

    // User data for one peer, or for every peer.
    bool Send(uint32_t to, const uint8_t* data, uint64_t length, Transport::DeliveryMethod method);
    void Broadcast(const uint8_t* data, uint64_t length, Transport::DeliveryMethod method, uint32_t excluded);

    // At most one handler a channel; channel 0 and null are ignored.
    void RegisterSystemChannel(uint8_t channel, SystemChannelHandler* handler);
    void UnregisterSystemChannel(uint8_t channel);
    // Null when the channel has none.
    SystemChannelHandler* GetSystemChannelHandler(uint8_t channel) const { return FindHandler(channel); }
    bool SendOnChannel(uint32_t to, uint8_t channel, const uint8_t* data, uint64_t length,
                       Transport::DeliveryMethod method);
    void BroadcastOnChannel(uint8_t channel, const uint8_t* data, uint64_t length, Transport::DeliveryMethod method,
                            uint32_t excluded);
    // A service's batch of a frame: a host's to every client, a client's to
    // the host. The buffer is emptied in every case, in a session or not.
    void DispatchSystemBatch(uint8_t channel, NetworkBuffer& batch, Transport::DeliveryMethod method);
    // The same for a batch the service wrote in place; nothing for a length of 0.
    void DispatchSystemBatch(uint8_t channel, const uint8_t* data, uint64_t length, Transport::DeliveryMethod method);

    // Handles the transport's pending events.
    void Update();

    // The oldest queued event, removed; kind kEventNone when none is queued.
    Event PollEvent();
    // Appends an event for PollEvent; the session's own steps queue theirs here.
    void QueueEvent(Event event);

    // From a platform service that receives invitations; in any role.
    void PostInviteEvent(const char* endpoint);
    // Empty, never null, without an invitation.
    const char* GetPendingInviteEndpoint() const { return mPendingInvite.c_str(); }
    void ClearPendingInvite() { mPendingInvite.clear(); }

private:
    // The reset shared by Leave, EndSession and a lost host.
    void ResetSession();
    void QueueSimpleEvent(EventType kind, uint32_t peerID);

    void HandleConnected(uint64_t connection);
    void HandleDisconnected(uint64_t connection);
    void HandlePacket(uint64_t connection, const std::vector<uint8_t>& packet, Transport::DeliveryMethod method);
    void HandleHello(uint64_t connection);
    void HandleWelcome();
    void HandleReject();
    void HandlePeerJoined();
    void HandlePeerLeft();
    void HandleData(MessageType type, uint64_t connection, Transport::DeliveryMethod method);
    void DeliverData(MessageType type, uint32_t from, uint8_t channel, const uint8_t* payload, uint64_t length,
                     Transport::DeliveryMethod method);
    void Relay(MessageType type, uint32_t to, uint32_t from, uint8_t channel, const uint8_t* payload,
               uint64_t length, Transport::DeliveryMethod method);

    PeerRecord* FindRecordByConnection(uint64_t connection);
    PeerRecord* FindJoinedRecord(uint32_t peerID);
    SystemChannelHandler* FindHandler(uint8_t channel) const;
    void AddRemotePeer(uint32_t peerID);
    void RebuildRemotePeers();

    // Each message is encoded into the one send buffer and handed to the transport.
    void WriteData(MessageType type, uint32_t to, uint32_t from, uint8_t channel, const uint8_t* payload,
                   uint64_t length);
    // The first call encodes the message; later ones only readdress it.
    void AddressData(bool& encoded, MessageType type, uint32_t to, uint32_t from, uint8_t channel,
                     const uint8_t* payload, uint64_t length);
    void WriteU32Message(MessageType type, uint32_t value);
    bool SendData(MessageType type, uint32_t to, uint8_t channel, const uint8_t* data, uint64_t length,
                  Transport::DeliveryMethod method);
    void BroadcastData(MessageType type, uint8_t channel, const uint8_t* data, uint64_t length,
                       Transport::DeliveryMethod method, uint32_t excluded);
    void SendBuffer(uint64_t connection, Transport::DeliveryMethod method);
    void SendToJoined(uint64_t exceptConnection);

    // One log line for the first dropped packet of an update, one for the rest.
    void DropPacket(uint64_t connection, const char* reason);
    void ReportDrops();

    Transport* mTransport = nullptr;  // not owned
    Role mRole = Role::kNone;
    uint32_t mLocalID = 0;     // 1 for a host, the Welcome's id for a client, 0 before and outside a session
    uint32_t mNextPeerID = 2;  // the host's id for the next connection
    std::vector<PeerRecord> mPeers;  // host only, in arrival order
    uint64_t mHostConnection = 0;    // client only
    std::vector<uint32_t> mRemotePeers;
    std::deque<Event> mEvents;
    size_t mQueuedDataEvents = 0;
    uint64_t mQueuedDataBytes = 0;
    std::vector<SystemChannelRegistration> mChannels;
    NetworkBuffer mSendBuffer;     // reused for every message sent
    NetworkBuffer mReceiveBuffer;  // a read-only view of the packet being handled
    std::string mPendingInvite;
    uint32_t mDropsThisUpdate = 0;
};

} // namespace KS
