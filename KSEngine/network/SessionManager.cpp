/*
 * Runs one multiplayer session over a Transport, as the listening host or as a client connected
 * only to that host. Update polls the transport and routes each packet by its type byte. The Hello
 * and Welcome exchange gives a client its peer id, and data goes to the host itself, to a channel
 * handler or on to other clients. The host's mPeers ties connections to ids, while mRemotePeers is
 * the plain id list both roles keep. What the game should know waits in mEvents until PollEvent
 * takes it. Outgoing messages share mSendBuffer and incoming ones mReceiveBuffer, so one message
 * must be finished before the next is begun.
 */
#include "network/SessionManager.h"

#include <algorithm>
#include <utility>

#include "core/Log.h"

namespace KS {

namespace {

constexpr Transport::DeliveryMethod kReliable = Transport::DeliveryMethod::kReliable;
// A data message's to field follows its type byte.
constexpr uint64_t kToOffset = 1;

} // namespace

// Starts without a transport, so Host and Join fail until SetTransport has been called. Peer ids
// for clients count from 2.
void SessionManager::Init()
{
    mTransport = nullptr;
    mRole = Role::kNone;
    mLocalID = 0;
    mNextPeerID = 2;
}

// Leaving still calls into the transport, so the transport has to outlive this call when a session
// is running.
void SessionManager::Shutdown()
{
    if (mRole != Role::kNone) {
        Leave();
    }
}

void SessionManager::SetTransport(Transport* transport)
{
    // The connection numbers in mHostConnection and mPeers mean something only to the transport
    // that issued them, so it cannot be swapped while a role is held.
    if (mRole != Role::kNone) {
        KS_LOG("Session transport not changed: a session is running");
        return;
    }
    mTransport = transport;
}

// ---------------------------------------------------------------------------
// Starting and ending

bool SessionManager::Host(uint16_t port)
{
    // The checks run left to right: the port is opened only when a transport is set and no session
    // runs, so a refused call leaves nothing listening.
    if (mTransport == nullptr || mRole != Role::kNone || !mTransport->StartListening(port)) {
        return false;
    }
    mRole = Role::kHost;
    mLocalID = kHostPeerID;
    mNextPeerID = 2;
    // The host knows its own id at once, so its session starts here. A client's start is queued
    // only when the Welcome arrives.
    QueueSimpleEvent(kEventSessionStarted, kHostPeerID);
    return true;
}

bool SessionManager::Join(const char* endpoint)
{
    if (mTransport == nullptr || mRole != Role::kNone) {
        return false;
    }
    // Connection 0 means that the attempt failed, and the role is then left at none so that Join
    // can be tried again.
    const uint64_t connection = mTransport->Connect(endpoint);
    if (connection == 0) {
        return false;
    }
    mRole = Role::kClient;
    // True from Join means only that connecting has begun. The local id stays 0 until
    // HandleWelcome, and while it is 0 SendData and BroadcastData refuse to send and the slot
    // lookups find nothing.
    mLocalID = 0;
    mHostConnection = connection;
    return true;
}

void SessionManager::Leave()
{
    if (mTransport != nullptr) {
        if (mRole == Role::kClient && mHostConnection != 0) {
            mTransport->Disconnect(mHostConnection);
        } else if (mRole == Role::kHost) {
            // A copy: a transport may report closes while being told of them.
            const std::vector<PeerRecord> peers = mPeers;
            for (const PeerRecord& record : peers) {
                mTransport->Disconnect(record.connection);
            }
            mTransport->StopListening();
        }
    }
    // Runs without a transport too. With no role held it only resets fields and queues no event,
    // so a second Leave is harmless to the game's queue.
    EndSession();
}

void SessionManager::EndSession()
{
    // Read before ResetSession, which sets the role to none. The test gives one ended event for
    // each role held, including that of a client whose connection closed before any Welcome.
    const bool inRole = mRole != Role::kNone;
    ResetSession();
    if (inRole) {
        QueueSimpleEvent(kEventSessionEnded, 0);
    }
}

// Clears the peers and ids but leaves mEvents and its data counters alone: events queued before
// the end can still be polled, and the counters must go on matching them.
void SessionManager::ResetSession()
{
    mPeers.clear();
    mRemotePeers.clear();
    mHostConnection = 0;
    mRole = Role::kNone;
    mLocalID = 0;
    mNextPeerID = 2;
}

// ---------------------------------------------------------------------------
// Peers and slots

int32_t SessionManager::GetLocalSlot() const
{
    // Slots are peer ids less one, so the first client, id 2, has slot 1. The result is -1 while
    // no id is assigned, as for a client still waiting for its Welcome.
    return mLocalID == 0 || mRole == Role::kNone ? -1 : int32_t(mLocalID - 1);
}

int32_t SessionManager::GetSlotForPeer(uint32_t peerID) const
{
    // Pure arithmetic, with no check that the peer is present: id 5 gives slot 4 even when no such
    // peer is listed. GetPeerForSlot, the other direction, does look the peer up.
    return peerID == 0 || mRole == Role::kNone || mLocalID == 0 ? -1 : int32_t(peerID - 1);
}

uint32_t SessionManager::GetPeerForSlot(int32_t slot) const
{
    if (slot < 0 || mRole == Role::kNone || mLocalID == 0) {
        return 0;
    }
    // Slot 2 becomes id 3, which is returned only if it is the local peer or is listed in
    // mRemotePeers. Otherwise the result is 0, the id that stands for no peer.
    const uint32_t peerID = uint32_t(slot) + 1;
    if (peerID == mLocalID) {
        return peerID;
    }
    return std::find(mRemotePeers.begin(), mRemotePeers.end(), peerID) != mRemotePeers.end() ? peerID : 0;
}

// Finds joined and not yet joined connections alike, so callers that need a member must test
// joined themselves. The pointer leads into mPeers and is void once a record is added or erased.
SessionManager::PeerRecord* SessionManager::FindRecordByConnection(uint64_t connection)
{
    for (PeerRecord& record : mPeers) {
        if (record.connection == connection) {
            return &record;
        }
    }
    return nullptr;
}

// Used to address data on the host: a connection that has not completed its Hello has an id
// already but is not found here, so nothing is sent to it.
SessionManager::PeerRecord* SessionManager::FindJoinedRecord(uint32_t peerID)
{
    for (PeerRecord& record : mPeers) {
        if (record.peerID == peerID && record.joined) {
            return &record;
        }
    }
    return nullptr;
}

void SessionManager::AddRemotePeer(uint32_t peerID)
{
    // On a client this list grows at the host's word, in HandleWelcome and HandlePeerJoined, so it
    // is capped here.
    if (mRemotePeers.size() >= kMaxRemotePeers) {
        KS_LOG("Session: peer %u not kept, the session already lists %zu peers", peerID, mRemotePeers.size());
        return;
    }
    mRemotePeers.push_back(peerID);
}

// Derives the host's id list afresh from mPeers, in record order, leaving out connections that
// have not joined. The erased record must be gone before this runs.
void SessionManager::RebuildRemotePeers()
{
    mRemotePeers.clear();
    for (const PeerRecord& record : mPeers) {
        if (record.joined) {
            mRemotePeers.push_back(record.peerID);
        }
    }
}

// ---------------------------------------------------------------------------
// Sending

void SessionManager::WriteData(MessageType type, uint32_t to, uint32_t from, uint8_t channel, const uint8_t* payload,
                               uint64_t length)
{
    // The field order is what HandleData reads back, with the channel byte present only in system
    // messages. The to field has to stay right behind the type, since AddressData overwrites it in
    // place at kToOffset.
    mSendBuffer.Reset();
    mSendBuffer.WriteU8(type);
    mSendBuffer.WriteU32(to);
    mSendBuffer.WriteU32(from);
    if (type == kMessageSystemData) {
        mSendBuffer.WriteU8(channel);
    }
    // The narrowing loses nothing: SendData and BroadcastData refuse lengths above UINT32_MAX, and
    // relayed lengths were read from a u32.
    mSendBuffer.WriteU32(uint32_t(length));
    mSendBuffer.WriteBytes(payload, length);
}

// Encodes the messages that carry a single number: Hello with the protocol version, PeerJoined and
// PeerLeft with a peer id.
void SessionManager::WriteU32Message(MessageType type, uint32_t value)
{
    mSendBuffer.Reset();
    mSendBuffer.WriteU8(type);
    mSendBuffer.WriteU32(value);
}

// Leaves the buffer as it is, so a message encoded once can go to several connections, as
// SendToJoined does.
void SessionManager::SendBuffer(uint64_t connection, Transport::DeliveryMethod method)
{
    if (mTransport != nullptr) {
        mTransport->Send(connection, mSendBuffer.Data(), mSendBuffer.Size(), method);
    }
}

// Sends the message already in mSendBuffer. Passing 0 leaves nobody out, as HandleDisconnected
// does; HandleHello passes the newcomer's connection so that it is not told of its own arrival.
void SessionManager::SendToJoined(uint64_t exceptConnection)
{
    for (const PeerRecord& record : mPeers) {
        if (record.joined && record.connection != exceptConnection) {
            SendBuffer(record.connection, kReliable);
        }
    }
}

// Sends to one peer. To is never 0 here, because on the wire 0 addresses everyone.
bool SessionManager::SendData(MessageType type, uint32_t to, uint8_t channel, const uint8_t* data, uint64_t length,
                              Transport::DeliveryMethod method)
{
    // The length travels as a u32.
    if (mRole == Role::kNone || length == 0 || length > UINT32_MAX || data == nullptr || to == 0 || mLocalID == 0 ||
        to == mLocalID) {
        return false;
    }
    // A client has one connection, so even data for another client goes to the host, which relays
    // it. True means only that the message was handed over, not that the receiver exists; the host
    // drops data for a peer it does not find.
    if (mRole == Role::kClient) {
        WriteData(type, to, mLocalID, channel, data, length);
        SendBuffer(mHostConnection, method);
        return true;
    }
    const PeerRecord* record = FindJoinedRecord(to);
    if (record == nullptr) {
        return false;
    }
    const uint64_t connection = record->connection;
    WriteData(type, to, kHostPeerID, channel, data, length);
    SendBuffer(connection, method);
    return true;
}

// Sends to all joined clients when called on the host. The excluded peer is applied in the host's
// loop only.
void SessionManager::BroadcastData(MessageType type, uint8_t channel, const uint8_t* data, uint64_t length,
                                   Transport::DeliveryMethod method, uint32_t excluded)
{
    if (mRole == Role::kNone || length == 0 || length > UINT32_MAX || data == nullptr || mLocalID == 0) {
        return;
    }
    if (mRole == Role::kClient) {
        // To 0 asks the host to take the data itself and pass it to the other clients, which
        // HandleData does.
        WriteData(type, 0, mLocalID, channel, data, length);
        SendBuffer(mHostConnection, method);
        return;
    }
    // Each client's copy names it as the receiver: encoded once, its to field rewritten.
    bool encoded = false;
    for (size_t i = 0; i < mPeers.size(); ++i) {
        const PeerRecord record = mPeers[i];
        if (record.joined && record.peerID != excluded) {
            AddressData(encoded, type, record.peerID, kHostPeerID, channel, data, length);
            SendBuffer(record.connection, method);
        }
    }
}

// Encodes the message for the first receiver and only patches the to field for later ones, so the
// payload is copied once however many clients there are. Type, sender and payload must stay the
// same, and nothing else may write to mSendBuffer, for as long as encoded is true.
void SessionManager::AddressData(bool& encoded, MessageType type, uint32_t to, uint32_t from, uint8_t channel,
                                 const uint8_t* payload, uint64_t length)
{
    if (!encoded) {
        WriteData(type, to, from, channel, payload, length);
        encoded = true;
    } else {
        mSendBuffer.PatchU32(kToOffset, to);
    }
}

bool SessionManager::Send(uint32_t to, const uint8_t* data, uint64_t length, Transport::DeliveryMethod method)
{
    return SendData(kMessageUserData, to, 0, data, length, method);
}

void SessionManager::Broadcast(const uint8_t* data, uint64_t length, Transport::DeliveryMethod method,
                               uint32_t excluded)
{
    BroadcastData(kMessageUserData, 0, data, length, method, excluded);
}

bool SessionManager::SendOnChannel(uint32_t to, uint8_t channel, const uint8_t* data, uint64_t length,
                                   Transport::DeliveryMethod method)
{
    // Channel 0 is not a valid system channel; HandleData drops system messages that carry it.
    return channel != 0 && SendData(kMessageSystemData, to, channel, data, length, method);
}

void SessionManager::BroadcastOnChannel(uint8_t channel, const uint8_t* data, uint64_t length,
                                        Transport::DeliveryMethod method, uint32_t excluded)
{
    if (channel != 0) {
        BroadcastData(kMessageSystemData, channel, data, length, method, excluded);
    }
}

void SessionManager::DispatchSystemBatch(uint8_t channel, NetworkBuffer& batch, Transport::DeliveryMethod method)
{
    DispatchSystemBatch(channel, batch.Data(), batch.Size(), method);
    // The batch is emptied even when nothing was sent, so changes gathered outside a session are
    // not carried into the next one.
    batch.Reset();
}

void SessionManager::DispatchSystemBatch(uint8_t channel, const uint8_t* data, uint64_t length,
                                         Transport::DeliveryMethod method)
{
    if (mRole != Role::kNone && mLocalID != 0 && length != 0) {
        if (mRole == Role::kHost) {
            BroadcastOnChannel(channel, data, length, method, 0);
        } else {
            // A client's batch is addressed to the host alone, not to 0, so HandleData delivers it
            // without passing it on. Whatever other clients should receive of it is up to the
            // channel's handler on the host.
            SendOnChannel(kHostPeerID, channel, data, length, method);
        }
    }
}

// ---------------------------------------------------------------------------
// Channels

void SessionManager::RegisterSystemChannel(uint8_t channel, SystemChannelHandler* handler)
{
    if (channel == 0 || handler == nullptr) {
        return;
    }
    // One handler per channel: registering again replaces the earlier one. The pointer is stored
    // as given and called from DeliverData, so a handler must be unregistered before it is
    // destroyed.
    for (SystemChannelRegistration& registration : mChannels) {
        if (registration.channel == channel) {
            registration.handler = handler;
            return;
        }
    }
    mChannels.push_back({channel, handler});
}

// Goes by channel alone, so it removes whichever handler is registered there at the moment. An
// unknown channel changes nothing.
void SessionManager::UnregisterSystemChannel(uint8_t channel)
{
    mChannels.erase(std::remove_if(mChannels.begin(), mChannels.end(),
                                   [channel](const SystemChannelRegistration& registration) {
                                       return registration.channel == channel;
                                   }),
                    mChannels.end());
}

SessionManager::SystemChannelHandler* SessionManager::FindHandler(uint8_t channel) const
{
    for (const SystemChannelRegistration& registration : mChannels) {
        if (registration.channel == channel) {
            return registration.handler;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Events

void SessionManager::QueueEvent(Event event)
{
    // Only game data is limited, by event count and by total bytes. Session and peer events always
    // enter the queue, so a flood of data cannot hide a peer's leaving.
    if (event.kind == kEventData) {
        // The game drains the queue every frame; a peer that outruns it loses its newest data.
        if (mQueuedDataEvents >= kMaxQueuedDataEvents || mQueuedDataBytes + event.data.size() > kMaxQueuedDataBytes) {
            DropPacket(0, "the game has not taken the data already queued");
            return;
        }
        ++mQueuedDataEvents;
        mQueuedDataBytes += event.data.size();
    }
    mEvents.push_back(std::move(event));
}

void SessionManager::QueueSimpleEvent(EventType kind, uint32_t peerID)
{
    Event event;
    event.kind = kind;
    event.peerID = peerID;
    QueueEvent(std::move(event));
}

SessionManager::Event SessionManager::PollEvent()
{
    if (mEvents.empty()) {
        return Event{};
    }
    // Moved out before the pop. The size subtracted below is that of the moved event, the same
    // amount QueueEvent added; the two places must change together or the limits drift.
    Event event = std::move(mEvents.front());
    mEvents.pop_front();
    if (event.kind == kEventData) {
        --mQueuedDataEvents;
        mQueuedDataBytes -= event.data.size();
    }
    return event;
}

void SessionManager::PostInviteEvent(const char* endpoint)
{
    // The event carries no endpoint. mPendingInvite holds only the last one posted, and null is
    // kept as an empty string.
    mPendingInvite = endpoint != nullptr ? endpoint : "";
    QueueSimpleEvent(kEventInviteReceived, 0);
}

// ---------------------------------------------------------------------------
// Update

void SessionManager::Update()
{
    if (mTransport == nullptr) {
        return;
    }
    // Bounds the work of one frame: what the transport still holds after this many events waits
    // for the next Update.
    for (size_t handled = 0; handled < kMaxTransportEventsPerUpdate; ++handled) {
        const Transport::Event event = mTransport->Poll();
        if (event.type == Transport::Event::kNone) {
            break;
        }
        // Tested for each event, since an earlier one in this same loop may have ended the
        // session. Data still arriving from that session is then discarded here.
        if (mRole == Role::kNone) {
            // Nobody here will ever welcome it: closed, so the far end does not wait for good.
            if (event.type == Transport::Event::kConnected) {
                mTransport->Disconnect(event.connection);
            }
            continue;
        }
        switch (event.type) {
        case Transport::Event::kConnected:
            HandleConnected(event.connection);
            break;
        case Transport::Event::kDisconnected:
            HandleDisconnected(event.connection);
            break;
        case Transport::Event::kData:
            HandlePacket(event.connection, event.data, event.method);
            break;
        case Transport::Event::kError:
            KS_LOG("Session ended: the transport failed");
            EndSession();
            break;
        default:
            break;
        }
    }
    ReportDrops();
}

void SessionManager::HandleConnected(uint64_t connection)
{
    if (mRole == Role::kHost) {
        // The id is given on connecting, before any Hello, and is not reused within the session.
        // If ids 2 and 3 are connected and 2 drops, the next connection gets 4, so slots can have
        // gaps.
        mPeers.push_back({mNextPeerID, connection, false});
        ++mNextPeerID;
    } else if (connection == mHostConnection) {
        // The client speaks first, and the host answers with Welcome or Reject.
        WriteU32Message(kMessageHello, kProtocolVersion);
        SendBuffer(connection, kReliable);
    }
}

void SessionManager::HandleDisconnected(uint64_t connection)
{
    if (mRole == Role::kClient) {
        if (connection == mHostConnection) {
            EndSession();
        }
        return;
    }
    auto it = std::find_if(mPeers.begin(), mPeers.end(),
                           [connection](const PeerRecord& record) { return record.connection == connection; });
    if (it == mPeers.end()) {
        return;
    }
    // Copied because the erase ends the iterator. Erasing first also keeps the closed connection
    // out of the PeerLeft broadcast and the rebuilt list.
    const PeerRecord left = *it;
    mPeers.erase(it);
    // Nobody was told of a connection that never joined, so its close is not announced either.
    if (!left.joined) {
        return;
    }
    WriteU32Message(kMessagePeerLeft, left.peerID);
    SendToJoined(0);
    RebuildRemotePeers();
    QueueSimpleEvent(kEventPeerLeft, left.peerID);
}

// ---------------------------------------------------------------------------
// Packets

void SessionManager::HandlePacket(uint64_t connection, const std::vector<uint8_t>& packet,
                                  Transport::DeliveryMethod method)
{
    if (packet.empty()) {
        DropPacket(connection, "an empty packet");
        return;
    }
    if (mRole == Role::kClient && connection != mHostConnection) {
        DropPacket(connection, "not from the host");
        return;
    }
    // The buffer borrows the packet's bytes without owning them, so payload pointers taken from it
    // hold only while this packet is handled. The type read below cannot run short, as the packet
    // is not empty.
    mReceiveBuffer.AdoptReadOnly(packet.data(), packet.size());
    uint8_t type = 0;
    mReceiveBuffer.ReadU8(type);
    const bool host = mRole == Role::kHost;
    switch (type) {
    case kMessageHello:
        host ? HandleHello(connection) : DropPacket(connection, "a Hello sent to a client");
        break;
    case kMessageWelcome:
        !host ? HandleWelcome() : DropPacket(connection, "a Welcome sent to the host");
        break;
    case kMessageReject:
        !host ? HandleReject() : DropPacket(connection, "a Reject sent to the host");
        break;
    case kMessagePeerJoined:
        !host ? HandlePeerJoined() : DropPacket(connection, "a peer list sent to the host");
        break;
    case kMessagePeerLeft:
        !host ? HandlePeerLeft() : DropPacket(connection, "a peer list sent to the host");
        break;
    case kMessageUserData:
    case kMessageSystemData:
        HandleData(MessageType(type), connection, method);
        break;
    default:
        DropPacket(connection, "an unknown message type");
        break;
    }
    // The packet goes with the transport's event.
    mReceiveBuffer.AdoptReadOnly(nullptr, 0);
}

void SessionManager::HandleHello(uint64_t connection)
{
    PeerRecord* record = FindRecordByConnection(connection);
    if (record == nullptr) {
        DropPacket(connection, "a Hello from an unknown connection");
        return;
    }
    uint32_t version = 0;
    const bool complete = mReceiveBuffer.ReadU32(version);
    // A second Hello from a joined peer is refused as well, and gets the wrong-version reason
    // because its message was complete.
    if (!complete || record->joined || version != kProtocolVersion) {
        mSendBuffer.Reset();
        mSendBuffer.WriteU8(kMessageReject);
        mSendBuffer.WriteU8(!complete ? kRejectMalformedHello : kRejectWrongVersion);
        SendBuffer(connection, kReliable);
        // The record stays until the transport reports the close.
        mTransport->Disconnect(connection);
        return;
    }
    const uint32_t peerID = record->peerID;
    mSendBuffer.Reset();
    mSendBuffer.WriteU8(kMessageWelcome);
    mSendBuffer.WriteU32(peerID);
    // The count covers the host and the joined clients. The newcomer is not marked joined yet, so
    // it is left out of both count and list. With clients 2 and 3 joined, newcomer 4 is sent its
    // id 4, count 3, then the host's id, 2 and 3.
    mSendBuffer.WriteU32(uint32_t(1 + std::count_if(mPeers.begin(), mPeers.end(),
                                                    [](const PeerRecord& other) { return other.joined; })));
    mSendBuffer.WriteU32(kHostPeerID);
    for (const PeerRecord& other : mPeers) {
        if (other.joined) {
            mSendBuffer.WriteU32(other.peerID);
        }
    }
    SendBuffer(connection, kReliable);
    WriteU32Message(kMessagePeerJoined, peerID);
    SendToJoined(connection);
    // Set only after the Welcome is written and the others are told; earlier, the newcomer would
    // appear in its own peer list.
    record->joined = true;
    mRemotePeers.push_back(peerID);
    QueueSimpleEvent(kEventPeerJoined, peerID);
}

void SessionManager::HandleWelcome()
{
    uint32_t assigned = 0;
    uint32_t count = 0;
    if (!mReceiveBuffer.ReadU32(assigned) || !mReceiveBuffer.ReadU32(count)) {
        DropPacket(mHostConnection, "a Welcome cut short");
        return;
    }
    // A non-zero local id means that a Welcome was already taken. Accepting another would change
    // this peer's id and slot in mid-session.
    if (mLocalID != 0) {
        DropPacket(mHostConnection, "a second Welcome");
        return;
    }
    mLocalID = assigned;
    mRemotePeers.clear();
    // The count is the host's word; the packet's end bounds the loop.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t peerID = 0;
        if (!mReceiveBuffer.ReadU32(peerID)) {
            DropPacket(mHostConnection, "a Welcome whose peer list is cut short");
            return;
        }
        if (peerID != mLocalID) {
            AddRemotePeer(peerID);
        }
    }
    // The start is queued before the peers, so the game sees its session begin and then one join
    // for each peer already there, the host among them.
    QueueSimpleEvent(kEventSessionStarted, mLocalID);
    for (uint32_t peerID : mRemotePeers) {
        QueueSimpleEvent(kEventPeerJoined, peerID);
    }
}

void SessionManager::HandleReject()
{
    uint8_t reason = 0;
    if (!mReceiveBuffer.ReadU8(reason)) {
        DropPacket(mHostConnection, "a Reject without its reason");
        return;
    }
    // The role is kept: the host closes the connection after a Reject, and HandleDisconnected then
    // ends the session with its own event.
    Event event;
    event.kind = kEventRejected;
    event.rejectReason = reason;
    QueueEvent(std::move(event));
}

void SessionManager::HandlePeerJoined()
{
    uint32_t peerID = 0;
    if (!mReceiveBuffer.ReadU32(peerID) || peerID == mLocalID) {
        DropPacket(mHostConnection, "a PeerJoined without a new peer");
        return;
    }
    AddRemotePeer(peerID);
    QueueSimpleEvent(kEventPeerJoined, peerID);
}

void SessionManager::HandlePeerLeft()
{
    uint32_t peerID = 0;
    if (!mReceiveBuffer.ReadU32(peerID)) {
        DropPacket(mHostConnection, "a PeerLeft without its peer");
        return;
    }
    auto it = std::find(mRemotePeers.begin(), mRemotePeers.end(), peerID);
    if (it != mRemotePeers.end()) {
        mRemotePeers.erase(it);
    }
    // Queued even if the id was not listed: AddRemotePeer may have refused a peer whose join was
    // still reported to the game.
    QueueSimpleEvent(kEventPeerLeft, peerID);
}

void SessionManager::HandleData(MessageType type, uint64_t connection, Transport::DeliveryMethod method)
{
    const bool system = type == kMessageSystemData;
    uint32_t to = 0;
    uint32_t from = 0;
    uint8_t channel = 0;
    uint32_t length = 0;
    // The claimed length is checked against what is left before PeekBytes, so a payload never
    // reaches past its packet. Bytes after the payload are ignored.
    if (!mReceiveBuffer.ReadU32(to) || !mReceiveBuffer.ReadU32(from) || (system && !mReceiveBuffer.ReadU8(channel)) ||
        !mReceiveBuffer.ReadU32(length) || length > mReceiveBuffer.BytesRemaining()) {
        DropPacket(connection, "a data message cut short or longer than its packet");
        return;
    }
    if (system && channel == 0) {
        DropPacket(connection, "system data on channel 0");
        return;
    }
    const uint8_t* payload = mReceiveBuffer.PeekBytes(length);
    if (mRole == Role::kClient) {
        // A client accepts the from field as written, since its packets come only from the host,
        // which checks the sender's id before it relays.
        DeliverData(type, from, channel, payload, length, method);
        return;
    }
    // A client speaks only for itself, and only once it has joined.
    const PeerRecord* sender = FindRecordByConnection(connection);
    if (sender == nullptr || !sender->joined || sender->peerID != from) {
        DropPacket(connection, sender != nullptr && sender->joined ? "data claiming another peer's id"
                                                                   : "data from a peer that has not joined");
        return;
    }
    if (to == kHostPeerID) {
        DeliverData(type, from, channel, payload, length, method);
        return;
    }
    if (to != 0) {
        Relay(type, to, from, channel, payload, length, method);
        return;
    }
    // Reached only for to 0: the host takes its own copy first and then sends one to each other
    // joined client, keeping the original sender's id and delivery method.
    DeliverData(type, from, channel, payload, length, method);
    // By index and by copy: a handler may have changed the records, and may
    // have sent through the send buffer.
    bool encoded = false;
    // An empty message reaches the host but is not passed on. The size is read again each round,
    // so the loop simply ends if a handler left the session.
    for (size_t i = 0; i < mPeers.size() && length != 0; ++i) {
        const PeerRecord record = mPeers[i];
        if (record.joined && record.connection != connection) {
            AddressData(encoded, type, record.peerID, from, channel, payload, length);
            SendBuffer(record.connection, method);
        }
    }
}

void SessionManager::DeliverData(MessageType type, uint32_t from, uint8_t channel, const uint8_t* payload,
                                 uint64_t length, Transport::DeliveryMethod method)
{
    if (type == kMessageSystemData) {
        // System data is handled at once, inside Update, and skips the event queue. With no
        // handler on the channel it is ignored without a log line. The payload is valid only
        // during the call, so a handler must copy what it keeps.
        SystemChannelHandler* handler = FindHandler(channel);
        if (handler != nullptr) {
            handler->OnSystemMessage(from, payload, length, method);
        }
        return;
    }
    Event event;
    event.kind = kEventData;
    event.peerID = from;
    event.method = method;
    if (length != 0) {
        // Copied, because the event outlives the packet it came from.
        event.data.assign(payload, payload + length);
    }
    QueueEvent(std::move(event));
}

void SessionManager::Relay(MessageType type, uint32_t to, uint32_t from, uint8_t channel, const uint8_t* payload,
                           uint64_t length, Transport::DeliveryMethod method)
{
    const PeerRecord* record = FindJoinedRecord(to);
    // Data for a peer that has left or not yet joined is discarded without counting as a dropped
    // packet, and the sender is not told.
    if (record == nullptr || length == 0) {
        return;
    }
    const uint64_t connection = record->connection;
    WriteData(type, to, from, channel, payload, length);
    SendBuffer(connection, method);
}

// ---------------------------------------------------------------------------
// Dropped packets

void SessionManager::DropPacket(uint64_t connection, const char* reason)
{
    // Only the first drop between two reports is logged with its reason; the rest are just
    // counted, so a flood of bad packets cannot flood the log. With five drops there is one line
    // here, and ReportDrops then tells of 4 more.
    if (mDropsThisUpdate++ == 0) {
        const PeerRecord* record = mRole == Role::kHost ? FindRecordByConnection(connection) : nullptr;
        // On a client the packet is put down to the host whatever its connection. On the host, an
        // unknown connection, or the 0 that QueueEvent passes, is logged as peer 0.
        const uint32_t peerID = record != nullptr ? record->peerID : (mRole == Role::kClient ? kHostPeerID : 0);
        KS_LOG("Session: dropped a packet from peer %u: %s", peerID, reason);
    }
}

void SessionManager::ReportDrops()
{
    if (mDropsThisUpdate > 1) {
        KS_LOG("Session: dropped %u more packets this frame", mDropsThisUpdate - 1);
    }
    mDropsThisUpdate = 0;
}

} // namespace KS
