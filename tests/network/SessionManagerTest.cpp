/*
 * Runs sessions against each other over an in-memory bus and checks what they put on the wire,
 * what they report and what they refuse. Where exact bytes matter, a bare transport plays the host
 * or a client and the test writes or reads the packets itself. Nothing moves until the network's
 * frames run, so tests send, run a few frames, then look. Session events are compared as
 * "kind:peer" strings, such as "4:2" when peer 2 joined, and reading them empties the queue, which
 * is why many tests read once and discard before the part they check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/SessionManager.h"
#include "network/SessionTestNetwork.h"

namespace {

using KS::Handle;
using KS::SessionManager;
using Bytes = SessionTestNetwork::Bytes;
using Method = SessionTestNetwork::Method;
using TransportEvent = KS::Transport::Event;
using Strings = std::vector<std::string>;

// Records what arrives on one system channel.
class ChannelLog : public SessionManager::SystemChannelHandler {
public:
    void OnSystemMessage(uint32_t from, const uint8_t* data, uint64_t length, KS::Transport::DeliveryMethod) override
    {
        // Sender and text are joined as "from:text", so one comparison covers both. The payload
        // has no terminator, so its end comes from the length.
        messages.push_back(std::to_string(from) + ":" + std::string(data, data + length));
    }
    Strings messages;
};

// Callers pass the length themselves, so the literal's terminating zero stays off the wire.
const uint8_t* Text(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

// A raw peer joined to a session host, so the test writes the client's bytes itself.
struct RawClient {
    KS::LoopbackTransport* transport = nullptr;
    uint64_t connection = 0;
};

// Opens a connection to the host on port 5000. With hello set, the peer is also joined and its
// Welcome already taken, so the next event belongs to the test; without it, the host knows a
// connection that has not introduced itself.
RawClient ConnectRaw(SessionTestNetwork& network, bool hello)
{
    RawClient raw{&network.AddTransport(), 0};
    raw.connection = raw.transport->Connect("5000");
    network.Frame();
    if (hello) {
        // A Hello is the type byte 0 followed by the protocol version, here 1, as four bytes with
        // the lowest first. The frames after it let the Hello reach the host and the answer come
        // back.
        SessionTestNetwork::SendRaw(*raw.transport, raw.connection, {0, 1, 0, 0, 0});
        network.Frames(2);
        // The Welcome.
        EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).type, TransportEvent::kData);
    }
    return raw;
}

// ---------------------------------------------------------------------------
// Message bytes

TEST(SessionManagerTest, AClientSaysHelloAndSendsUserAndSystemDataThroughItsHost)
{
    SessionTestNetwork network;
    // A bare transport stands in the host's place, so the client's bytes can be compared exactly
    // and the Welcome can be chosen freely.
    KS::LoopbackTransport& rawHost = network.AddTransport();
    ASSERT_TRUE(rawHost.StartListening(5000));
    SessionManager& client = network.AddSession();
    ASSERT_TRUE(client.Join("5000"));
    EXPECT_FALSE(client.IsInSession());
    EXPECT_EQ(client.GetSlotForPeer(7), -1);  // joining: no slot yet
    network.Frames(2);
    const TransportEvent connected = rawHost.Poll();
    ASSERT_EQ(connected.type, TransportEvent::kConnected);
    const TransportEvent hello = SessionTestNetwork::NextEvent(rawHost);
    EXPECT_EQ(hello.data, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00}));

    // Welcome as peer 3 of a session with the host and peer 2.
    SessionTestNetwork::SendRaw(rawHost, connected.connection, {1, 3, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    network.Frames(2);
    EXPECT_EQ(SessionTestNetwork::Events(client), (Strings{"1:3", "4:1", "4:2"}));
    EXPECT_EQ(client.GetLocalPeerID(), 3u);
    EXPECT_EQ(client.GetRemotePeers(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(client.GetLocalSlot(), 2);
    // The slot is the id minus one, worked out without asking whether the peer exists: 7 gives 6.
    // The opposite direction does look the peer up, so slot 5 gives 0 here, the value for no peer.
    EXPECT_EQ(client.GetSlotForPeer(7), 6);  // not looked up
    EXPECT_EQ(client.GetPeerForSlot(1), 2u);
    EXPECT_EQ(client.GetPeerForSlot(2), 3u);
    EXPECT_EQ(client.GetPeerForSlot(5), 0u);
    EXPECT_EQ(client.GetPeerForSlot(-1), 0u);

    ASSERT_TRUE(client.Send(2, Text("ab"), 2, Method::kUnreliable));
    ASSERT_TRUE(client.SendOnChannel(1, 9, Text("c"), 1, Method::kReliable));
    // A peer cannot address itself, and 0 is no valid receiver for a direct send. Channel 0 is
    // refused in the same way.
    EXPECT_FALSE(client.Send(3, Text("ab"), 2, Method::kReliable));  // to itself
    EXPECT_FALSE(client.Send(0, Text("ab"), 2, Method::kReliable));
    EXPECT_FALSE(client.SendOnChannel(1, 0, Text("c"), 1, Method::kReliable));
    network.Frame();
    const TransportEvent user = rawHost.Poll();
    // User data is type 5, receiver 2, sender 3 and length 2, the last three as four bytes each,
    // then the text: 1 + 12 + 2 = 15 bytes. It is meant for peer 2 but arrives at the host, the
    // client's one connection.
    EXPECT_EQ(user.data, (Bytes{5, 2, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 'a', 'b'}));
    EXPECT_EQ(user.method, Method::kUnreliable);
    // System data is type 6 and has one channel byte, here 9, between the sender and the length.
    EXPECT_EQ(rawHost.Poll().data, (Bytes{6, 1, 0, 0, 0, 3, 0, 0, 0, 9, 1, 0, 0, 0, 'c'}));
}

TEST(SessionManagerTest, TheHostWelcomesInConnectionOrderAndTellsTheOthers)
{
    SessionTestNetwork network;
    network.StartSession(1);
    SessionManager& host = network.Session(0);
    SessionManager& first = network.Session(1);
    SessionTestNetwork::Events(first);
    // Connected without a Hello because the helper would take the Welcome off the queue, and that
    // packet is what this test reads.
    RawClient raw = ConnectRaw(network, false);
    SessionTestNetwork::SendRaw(*raw.transport, raw.connection, {0, 1, 0, 0, 0});
    network.Frames(2);
    // The newcomer is peer 3, and the count of 2 covers the peers already there, the host first.
    // Its own id is not in the list, though a client copes with one that is.
    EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).data,
              (Bytes{0x01, 0x03, 0, 0, 0, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x02, 0, 0, 0}));
    EXPECT_EQ(SessionTestNetwork::Events(first), (Strings{"4:3"}));
    EXPECT_EQ(host.GetRemotePeers(), (std::vector<uint32_t>{2, 3}));
}

// A broadcast goes out as separate packets that differ in the receiver field. The raw peers show
// this, since a session would hand over the payload without its header.
TEST(SessionManagerTest, EachCopyOfABroadcastOrRelayNamesItsReceiver)
{
    SessionTestNetwork network;
    network.StartSession(0);
    RawClient second = ConnectRaw(network, true);  // peer 2
    RawClient third = ConnectRaw(network, true);   // peer 3
    SessionTestNetwork::NextEvent(*second.transport);  // PeerJoined 3
    // The last argument is the peer to leave out; 0 leaves out nobody.
    network.Session(0).BroadcastOnChannel(8, Text("hi"), 2, Method::kUnreliable, 0);
    network.Frame();
    EXPECT_EQ(SessionTestNetwork::NextEvent(*second.transport).data,
              (Bytes{6, 2, 0, 0, 0, 1, 0, 0, 0, 8, 2, 0, 0, 0, 'h', 'i'}));
    const TransportEvent toThird = SessionTestNetwork::NextEvent(*third.transport);
    EXPECT_EQ(toThird.data, (Bytes{6, 3, 0, 0, 0, 1, 0, 0, 0, 8, 2, 0, 0, 0, 'h', 'i'}));
    EXPECT_EQ(toThird.method, Method::kUnreliable);

    // Peer 2's user data for everyone reaches peer 3 addressed to it, from peer 2.
    SessionTestNetwork::SendRaw(*second.transport, second.connection, {5, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'x'});
    // Receiver 0 means everyone. The host takes its own copy and writes the receiver's id into the
    // one it passes on, so peer 3 reads 3 where peer 2 wrote 0. The sender field stays 2, and
    // nothing goes back to peer 2.
    network.Frames(2);
    EXPECT_EQ(SessionTestNetwork::NextEvent(*third.transport).data, (Bytes{5, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'x'}));
    EXPECT_EQ(SessionTestNetwork::NextEvent(*second.transport).type, TransportEvent::kNone);
}

TEST(SessionManagerTest, AWrongHelloIsRejectedAndItsConnectionClosed)
{
    struct Case {
        const char* name;
        Bytes hello;
        Bytes reject;
    };
    // The second byte of a Reject is the reason: 0 for a Hello too short to hold a version, 1 for
    // a version other than 1.
    const Case cases[] = {
        {"cut short", {0x00, 0x01, 0x00}, {0x02, 0x00}},
        {"version 2", {0x00, 0x02, 0x00, 0x00, 0x00}, {0x02, 0x01}},
    };
    for (const Case& test : cases) {
        SessionTestNetwork network;
        network.StartSession(0);
        RawClient raw = ConnectRaw(network, false);
        SessionTestNetwork::SendRaw(*raw.transport, raw.connection, test.hello);
        network.Frames(2);
        EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).data, test.reject) << test.name;
        // The Reject has to arrive before the connection closes, or the peer would not learn the
        // reason.
        EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).type, TransportEvent::kDisconnected) << test.name;
        // The host reports just the start of its own session. The refused peer was not announced,
        // so there is no leaving event for it either.
        EXPECT_EQ(SessionTestNetwork::Events(network.Session(0)), (Strings{"1:1"})) << test.name;
        EXPECT_TRUE(network.Session(0).GetPeerRecords().empty()) << test.name;
    }
}

// The second Hello is well formed, but its sender already has a place. It gets a Reject with
// reason 1 and is disconnected, and the other client hears an ordinary peer-left event for id 3.
TEST(SessionManagerTest, ASecondHelloFromAJoinedPeerEndsItsPlace)
{
    SessionTestNetwork network;
    network.StartSession(1);
    RawClient raw = ConnectRaw(network, true);
    SessionTestNetwork::Events(network.Session(1));
    SessionTestNetwork::SendRaw(*raw.transport, raw.connection, {0, 1, 0, 0, 0});
    network.Frames(3);
    EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).data, (Bytes{0x02, 0x01}));
    EXPECT_EQ(SessionTestNetwork::NextEvent(*raw.transport).type, TransportEvent::kDisconnected);
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(1)), (Strings{"5:3"}));
    EXPECT_EQ(network.Session(0).GetRemotePeers(), (std::vector<uint32_t>{2}));
}

// ---------------------------------------------------------------------------
// Sessions of several peers

TEST(SessionManagerTest, FourPeersGetIdsOneToFourWithTheirSlots)
{
    SessionTestNetwork network;
    network.StartSession(3);
    for (size_t i = 0; i < network.SessionCount(); ++i) {
        SessionManager& session = network.Session(i);
        EXPECT_TRUE(session.IsInSession()) << i;
        EXPECT_EQ(session.GetLocalPeerID(), uint32_t(i + 1)) << i;
        EXPECT_EQ(session.GetLocalSlot(), int32_t(i)) << i;
        EXPECT_EQ(session.GetRole(), i == 0 ? SessionManager::Role::kHost : SessionManager::Role::kClient);
        for (int32_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(session.GetPeerForSlot(slot), uint32_t(slot + 1)) << i << " " << slot;
        }
        EXPECT_EQ(session.GetPeerForSlot(4), 0u);
    }
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(0)), (Strings{"1:1", "4:2", "4:3", "4:4"}));
    // Session 1 joined when the host was alone, so peer 1 comes from its Welcome and peers 3 and 4
    // from later announcements.
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(1)), (Strings{"1:2", "4:1", "4:3", "4:4"}));
    // A later client hears of the host first, then of the clients already there.
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(3)), (Strings{"1:4", "4:1", "4:2", "4:3"}));
    EXPECT_EQ(network.Session(3).GetRemotePeers(), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(SessionManagerTest, APeerThatLeavesIsAnnouncedAndItsIdNeverComesBack)
{
    SessionTestNetwork network;
    network.StartSession(3);
    for (size_t i = 0; i < network.SessionCount(); ++i) {
        SessionTestNetwork::Events(network.Session(i));
    }
    network.Session(2).Leave();
    // Leaving reports the end of the session at once, without waiting for a frame; the others hear
    // of it after the frames below.
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(2)), (Strings{"2:0"}));
    EXPECT_EQ(network.Session(2).GetRole(), SessionManager::Role::kNone);
    network.Frames(2);
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(0)), (Strings{"5:3"}));
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(1)), (Strings{"5:3"}));
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(3)), (Strings{"5:3"}));
    EXPECT_EQ(network.Session(3).GetRemotePeers(), (std::vector<uint32_t>{1, 2}));

    // It joins again as a new peer.
    ASSERT_TRUE(network.Session(2).Join("5000"));
    network.Frames(3);
    // Ids 1 to 4 have been given out, so the next is 5, although 3 is free again. A late message
    // about the old peer 3 can then not be taken for the new one.
    EXPECT_EQ(network.Session(2).GetLocalPeerID(), 5u);
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(2)), (Strings{"1:5", "4:1", "4:2", "4:4"}));
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(3)), (Strings{"4:5"}));

    // A connection that closes before its Hello uses up an id silently.
    RawClient raw = ConnectRaw(network, false);
    // The connection took id 6 when it was opened. As it was not welcomed, its closing is not
    // announced to the game.
    raw.transport->Disconnect(raw.connection);
    network.Frames(2);
    EXPECT_TRUE(SessionTestNetwork::Events(network.Session(0)).size() == 1);  // the rejoin's peer-joined only
    network.Session(2).Leave();
    ASSERT_TRUE(network.Session(2).Join("5000"));
    network.Frames(3);
    // Id 5 was this session's previous place and 6 went to the connection that closed early, which
    // leaves 7.
    EXPECT_EQ(network.Session(2).GetLocalPeerID(), 7u);
}

// No client takes over as host: each one reports the end of its session and falls back to no role
// and slot -1.
TEST(SessionManagerTest, WhenTheHostLeavesEveryClientsSessionEnds)
{
    SessionTestNetwork network;
    network.StartSession(2);
    for (size_t i = 0; i < network.SessionCount(); ++i) {
        SessionTestNetwork::Events(network.Session(i));
    }
    network.Session(0).Leave();
    network.Frames(2);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(SessionTestNetwork::Events(network.Session(i)), (Strings{"2:0"})) << i;
        EXPECT_EQ(network.Session(i).GetRole(), SessionManager::Role::kNone) << i;
        EXPECT_EQ(network.Session(i).GetLocalSlot(), -1) << i;
    }
}

TEST(SessionManagerTest, AConnectionNobodyWillWelcomeIsClosedNotLeftWaiting)
{
    SessionTestNetwork network;
    SessionManager& host = network.AddSession();
    SessionManager& client = network.AddSession();
    ASSERT_TRUE(host.Host(5000));
    ASSERT_TRUE(client.Join("5000"));
    // The bus accepted the connection while the port was still open, so the join succeeded, but
    // the host leaves before any frame tells it about the new peer. Without a close the client
    // would wait for a Welcome that nobody sends.
    host.Leave();  // before it heard of the connection
    network.Frames(3);
    EXPECT_EQ(client.GetRole(), SessionManager::Role::kNone);
    EXPECT_EQ(SessionTestNetwork::Events(client), (Strings{"2:0"}));
    // The link itself must be gone from the bus, not just forgotten by both sessions.
    EXPECT_EQ(network.bus.GetLinkCount(), 0u);
}

// A transport whose socket fails while hosting.
class FailingTransport : public KS::Transport {
public:
    bool Initialize() override { return true; }
    bool StartListening(uint16_t) override { return true; }
    void StopListening() override { ++stops; }
    uint64_t Connect(const char*) override { return 0; }
    void Disconnect(uint64_t) override { ++disconnects; }
    bool Send(uint64_t, const uint8_t*, uint64_t, Method) override { return true; }
    void Broadcast(const uint8_t*, uint64_t, Method, uint64_t) override {}
    Event Poll() override
    {
        Event event;
        // The flag is still false on the first poll, which gives the error; later polls give
        // nothing, so a loop that polls until the queue is empty comes to an end.
        event.type = failed ? Event::kNone : Event::kError;
        failed = true;
        return event;
    }
    bool failed = false;
    int stops = 0;
    int disconnects = 0;
};

TEST(SessionManagerTest, ATransportErrorEndsTheSessionWithoutClosingAnything)
{
    Handle<FailingTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<FailingTransport>(0));
    Handle<SessionManager> session(KS::ObjectTracker::GetInstance()->CreateObject<SessionManager>(0));
    session->SetTransport(transport.Get());
    ASSERT_TRUE(session->Host(5000));
    // This one update polls the error and ends the session, so the game reads the start of its
    // session followed by its end.
    session->Update();
    EXPECT_EQ(session->GetRole(), SessionManager::Role::kNone);
    EXPECT_EQ(SessionTestNetwork::Events(*session), (Strings{"1:1", "2:0"}));
    // After an error the session just drops its state: it neither stops listening nor disconnects
    // anyone on the failed transport.
    EXPECT_EQ(transport->stops, 0);
    EXPECT_EQ(transport->disconnects, 0);
    session->SetTransport(nullptr);
}

TEST(SessionManagerTest, HostingTwiceAndJoiningNowhereFail)
{
    SessionTestNetwork network;
    SessionManager& host = network.AddSession();
    ASSERT_TRUE(host.Host(5000));
    // A session already hosting refuses both calls and carries on: the single 1:1 event shows that
    // it neither restarted nor ended.
    EXPECT_FALSE(host.Host(5000));
    EXPECT_FALSE(host.Join("5000"));
    EXPECT_EQ(SessionTestNetwork::Events(host), (Strings{"1:1"}));

    SessionManager& client = network.AddSession();
    EXPECT_FALSE(client.Join("5001"));  // nobody listens there
    // The endpoint is a port number as text, so text that is not a number fails like a port
    // without a listener, and the role stays at none.
    EXPECT_FALSE(client.Join("not a port"));
    EXPECT_EQ(client.GetRole(), SessionManager::Role::kNone);
    SessionManager& other = network.AddSession();
    EXPECT_FALSE(other.Host(5000));  // the port is taken

    SessionManager& bare = network.AddSession();
    // With no transport set, both calls must return false instead of using the missing one.
    bare.SetTransport(nullptr);
    EXPECT_FALSE(bare.Host(6000));
    EXPECT_FALSE(bare.Join("5000"));
}

// Session index i is peer i + 1 here. A client's data for another client passes through the host,
// while the host reaches each client directly; both must arrive with the original sender's id.
TEST(SessionManagerTest, UserDataReachesItsPeerDirectlyOrRelayedByTheHost)
{
    SessionTestNetwork network;
    network.StartSession(3);
    for (size_t i = 0; i < network.SessionCount(); ++i) {
        SessionTestNetwork::Events(network.Session(i));
    }
    ASSERT_TRUE(network.Session(1).Send(3, Text("to three"), 8, Method::kReliable));
    network.Session(1).Broadcast(Text("all"), 3, Method::kUnreliable, 0);
    ASSERT_TRUE(network.Session(0).Send(4, Text("host"), 4, Method::kReliable));
    EXPECT_FALSE(network.Session(0).Send(9, Text("host"), 4, Method::kReliable));  // no such peer
    // Peer 2 is left out, so this reaches peers 3 and 4.
    network.Session(0).Broadcast(Text("but two"), 7, Method::kReliable, 2);
    network.Frames(3);

    struct Expected {
        size_t session;
        Strings data;  // "from:text"
    };
    // Peer 2 gets nothing: its own broadcast does not return to it, and the host's broadcast left
    // it out. "to three" passes through the host without showing up among the host's own data.
    const Expected expected[] = {
        {0, {"2:all"}},
        {1, {}},
        {2, {"2:to three", "2:all", "1:but two"}},
        {3, {"1:host", "1:but two", "2:all"}},
    };
    for (const Expected& test : expected) {
        Strings data;
        // Read event by event because the payload text is needed as well. Any other kind of event
        // fails the test, which works because the join events were taken out at the start.
        for (SessionManager::Event event = network.Session(test.session).PollEvent();
             event.kind != SessionManager::kEventNone; event = network.Session(test.session).PollEvent()) {
            ASSERT_EQ(event.kind, SessionManager::kEventData);
            data.push_back(std::to_string(event.peerID) + ":" + std::string(event.data.begin(), event.data.end()));
        }
        // Both sides are sorted: the test fixes what arrives, not the order between relayed and
        // direct packets or between delivery methods.
        std::sort(data.begin(), data.end());
        Strings sorted = test.data;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(data, sorted) << test.session;
    }
}

TEST(SessionManagerTest, SystemBatchesGoFromTheHostToAllAndFromAClientToTheHost)
{
    SessionTestNetwork network;
    ChannelLog logs[3];
    network.StartSession(2);
    for (size_t i = 0; i < 3; ++i) {
        network.Session(i).RegisterSystemChannel(4, &logs[i]);
    }
    KS::NetworkBuffer batch;
    batch.WriteBytes("host", 4);
    network.Session(0).DispatchSystemBatch(4, batch, Method::kReliable);
    // Dispatching empties the buffer, so the same batch can be filled again for the next send
    // without repeating old bytes.
    EXPECT_EQ(batch.Size(), 0u);
    batch.WriteBytes("two", 3);
    // From a client a batch goes to the host alone and is not relayed, which is why "2:two"
    // appears in the host's log and nowhere else.
    network.Session(1).DispatchSystemBatch(4, batch, Method::kReliable);
    // A peer can still address everyone; the host delivers and passes it on.
    network.Session(2).BroadcastOnChannel(4, Text("three"), 5, Method::kReliable, 0);
    // Channel 0 is not valid for system data, so "zero" reaches no log.
    network.Session(2).BroadcastOnChannel(0, Text("zero"), 4, Method::kReliable, 0);
    network.Frames(3);
    EXPECT_EQ(logs[0].messages, (Strings{"2:two", "3:three"}));
    EXPECT_EQ(logs[1].messages, (Strings{"1:host", "3:three"}));
    EXPECT_EQ(logs[2].messages, (Strings{"1:host"}));

    // Out of a session a batch is emptied and goes nowhere; an unregistered channel hears nothing.
    network.Session(1).UnregisterSystemChannel(4);
    network.Session(0).BroadcastOnChannel(4, Text("x"), 1, Method::kReliable, 0);
    // Session 2 leaves before a frame has run, so it does not read the "x" sent to it just above,
    // and its log stays at one message.
    network.Session(2).Leave();
    batch.WriteBytes("lost", 4);
    network.Session(2).DispatchSystemBatch(4, batch, Method::kReliable);
    EXPECT_EQ(batch.Size(), 0u);
    network.Frames(3);
    EXPECT_EQ(logs[0].messages.size(), 2u);
    EXPECT_EQ(logs[1].messages.size(), 2u);
    EXPECT_EQ(logs[2].messages.size(), 1u);
}

TEST(SessionManagerTest, InvitationsWaitUntilCleared)
{
    SessionTestNetwork network;
    SessionManager& session = network.AddSession();
    EXPECT_STREQ(session.GetPendingInviteEndpoint(), "");
    session.PostInviteEvent("5000");
    EXPECT_STREQ(session.GetPendingInviteEndpoint(), "5000");
    EXPECT_EQ(SessionTestNetwork::Events(session), (Strings{"7:0"}));
    // A null endpoint is stored as an empty one and replaces the text of the earlier invitation.
    session.PostInviteEvent(nullptr);
    EXPECT_STREQ(session.GetPendingInviteEndpoint(), "");
    session.PostInviteEvent("6000");
    session.ClearPendingInvite();
    EXPECT_STREQ(session.GetPendingInviteEndpoint(), "");
}

// ---------------------------------------------------------------------------
// Hostile packets

TEST(SessionManagerTest, TheHostDropsTruncatedOversizedAndForgedPacketsAndKeepsTheSession)
{
    SessionTestNetwork network;
    ChannelLog hostChannel;
    ChannelLog clientChannel;
    network.StartSession(1);
    network.Session(0).RegisterSystemChannel(2, &hostChannel);
    network.Session(1).RegisterSystemChannel(2, &clientChannel);
    // The two raw peers cover both sides of the Hello: one holds a place as peer 3, the other has
    // the id 4 but was not welcomed, so even its well-formed data must be dropped.
    RawClient joined = ConnectRaw(network, true);   // peer 3
    RawClient stranger = ConnectRaw(network, false);  // peer 4, no Hello
    for (size_t i = 0; i < 2; ++i) {
        SessionTestNetwork::Events(network.Session(i));
    }

    struct Case {
        const char* name;
        bool fromStranger;
        Bytes packet;
    };
    // Each packet breaks one rule. A header of user data is 13 bytes, so the cut-short one with 7
    // must not be read past its end. The huge length is 0xFFFFFFFF; adding 13 to it in 32 bits
    // would wrap to 12 and pass for a packet of 14 bytes. A sender field has to match the
    // connection it came on: peer 3 may not write 2 or 1 there. Welcome and PeerLeft are messages
    // a host sends, so it ignores them when they come in.
    const Case cases[] = {
        {"unknown type", false, {9, 1, 2, 3}},
        {"user data header cut short", false, {5, 0, 0, 0, 0, 3, 0}},
        {"user data longer than its packet", false, {5, 0, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0, 'x'}},
        {"user data with a huge length", false, {5, 0, 0, 0, 0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}},
        {"system data on channel 0", false, {6, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 'x'}},
        {"system data longer than its packet", false, {6, 0, 0, 0, 0, 3, 0, 0, 0, 2, 5, 0, 0, 0, 'x'}},
        {"user data as another peer", false, {5, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'x'}},
        {"system data as the host", false, {6, 2, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 0, 'x'}},
        {"a Welcome to the host", false, {1, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"a PeerLeft to the host", false, {4, 2, 0, 0, 0}},
        {"user data before a Hello", true, {5, 0, 0, 0, 0, 4, 0, 0, 0, 1, 0, 0, 0, 'x'}},
        {"system data before a Hello", true, {6, 0, 0, 0, 0, 4, 0, 0, 0, 2, 1, 0, 0, 0, 'x'}},
    };
    for (const Case& test : cases) {
        const RawClient& from = test.fromStranger ? stranger : joined;
        SessionTestNetwork::SendRaw(*from.transport, from.connection, test.packet);
        network.Frames(2);
        EXPECT_TRUE(SessionTestNetwork::Events(network.Session(0)).empty()) << test.name;
        // The client is checked as well, since a bad packet that the host relayed would show up
        // there even if the host itself kept quiet.
        EXPECT_TRUE(SessionTestNetwork::Events(network.Session(1)).empty()) << test.name;
        EXPECT_TRUE(hostChannel.messages.empty()) << test.name;
        EXPECT_TRUE(clientChannel.messages.empty()) << test.name;
        EXPECT_TRUE(network.Session(0).IsInSession()) << test.name;
    }
    // An empty packet cannot be sent on the bus; the session still hears good ones.
    SessionTestNetwork::SendRaw(*joined.transport, joined.connection, {6, 0, 0, 0, 0, 3, 0, 0, 0, 2, 2, 0, 0, 0, 'o', 'k'});
    network.Frames(3);
    // The bad packets came over this same connection, so they were dropped without disconnecting
    // the peer. Receiver 0 makes the good one reach the host and, relayed, the client.
    EXPECT_EQ(hostChannel.messages, (Strings{"3:ok"}));
    EXPECT_EQ(clientChannel.messages, (Strings{"3:ok"}));
}

TEST(SessionManagerTest, AClientReadsOnlyWhatItsHostSendsAndOnlyWhatFits)
{
    struct Case {
        const char* name;
        Bytes welcome;
        Strings events;
        uint32_t localID;
    };
    // A count of 0xFFFFFFFF with one id behind it must not be trusted for reading or reserving
    // space. That client starts no session and raises no event, yet its id is already 2, because
    // the id is read before the list is checked. With the id itself cut short, it stays 0.
    const Case cases[] = {
        {"whole", {1, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {"1:2", "4:1"}, 2},
        {"count without its ids", {1, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0}, {}, 2},
        {"id cut short", {1, 2, 0, 0}, {}, 0},
        {"the client's own id is skipped", {1, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, {"1:2", "4:1"}, 2},
    };
    for (const Case& test : cases) {
        SessionTestNetwork network;
        KS::LoopbackTransport& rawHost = network.AddTransport();
        ASSERT_TRUE(rawHost.StartListening(5000));
        SessionManager& client = network.AddSession();
        ASSERT_TRUE(client.Join("5000"));
        network.Frames(2);
        const uint64_t connection = rawHost.Poll().connection;
        SessionTestNetwork::SendRaw(rawHost, connection, test.welcome);
        network.Frames(2);
        EXPECT_EQ(SessionTestNetwork::Events(client), test.events) << test.name;
        EXPECT_EQ(client.GetLocalPeerID(), test.localID) << test.name;
    }

    // In a session: further lists, rejects and data; a second Welcome changes nothing.
    SessionTestNetwork network;
    KS::LoopbackTransport& rawHost = network.AddTransport();
    ASSERT_TRUE(rawHost.StartListening(5000));
    SessionManager& client = network.AddSession();
    ChannelLog channel;
    client.RegisterSystemChannel(3, &channel);
    ASSERT_TRUE(client.Join("5000"));
    network.Frames(2);
    const uint64_t connection = rawHost.Poll().connection;
    // Sent in one go over the host's connection; the first packet puts the client in a session,
    // and the others must be judged in that state.
    const Bytes packets[] = {
        {1, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
        {1, 5, 0, 0, 0, 0, 0, 0, 0},         // second Welcome
        {3, 4, 0, 0, 0},                     // PeerJoined 4
        {3, 2, 0, 0, 0},                     // PeerJoined of itself
        {3, 4, 0},                           // cut short
        {4, 9, 0, 0, 0},                     // PeerLeft of a stranger still tells
        {2},                                 // Reject without a reason
        {2, 1},                              // Reject 1
        {0, 1, 0, 0, 0},                     // a Hello to a client
        {6, 2, 0, 0, 0, 4, 0, 0, 0, 3, 2, 0, 0, 0, 'h', 'i'},
        {6, 2, 0, 0, 0, 4, 0, 0, 0, 3, 3, 0, 0, 0, 'h', 'i'},  // longer than its packet
    };
    for (const Bytes& packet : packets) {
        SessionTestNetwork::SendRaw(rawHost, connection, packet);
    }
    network.Frames(2);
    // The second Welcome, the client's own id, the short packets and the Hello raise nothing. The
    // Reject with a reason is reported as 3:0 but does not end the session, as the peer list below
    // shows.
    EXPECT_EQ(SessionTestNetwork::Events(client), (Strings{"1:2", "4:1", "4:4", "5:9", "3:0"}));
    EXPECT_EQ(client.GetLocalPeerID(), 2u);
    EXPECT_EQ(client.GetRemotePeers(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(channel.messages, (Strings{"4:hi"}));

    // Packets on a connection other than the host's are not read.
    ASSERT_TRUE(client.GetTransport()->StartListening(6000));
    KS::LoopbackTransport& stranger = network.AddTransport();
    const uint64_t strangerConnection = stranger.Connect("6000");
    network.Frame();
    // Both packets would be valid from the host: the first would remove peer 1, the second would
    // deliver "x" on the registered channel.
    SessionTestNetwork::SendRaw(stranger, strangerConnection, {4, 1, 0, 0, 0});
    SessionTestNetwork::SendRaw(stranger, strangerConnection, {6, 2, 0, 0, 0, 1, 0, 0, 0, 3, 1, 0, 0, 0, 'x'});
    network.Frames(2);
    EXPECT_TRUE(SessionTestNetwork::Events(client).empty());
    EXPECT_EQ(channel.messages.size(), 1u);
    EXPECT_EQ(client.GetRemotePeers(), (std::vector<uint32_t>{1, 4}));
}

TEST(SessionManagerTest, AFloodFromOnePeerIsBoundedEachFrame)
{
    SessionTestNetwork network;
    network.StartSession(0);
    RawClient raw = ConnectRaw(network, true);
    SessionTestNetwork::Events(network.Session(0));
    // Addressed to peer 1, the host, so each packet becomes a data event there and none is
    // relayed.
    const Bytes packet = {5, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'x'};
    // One hundred more than a single update reads from the transport, so one frame cannot take
    // them all.
    const size_t flood = SessionManager::kMaxTransportEventsPerUpdate + 100;
    for (size_t i = 0; i < flood; ++i) {
        SessionTestNetwork::SendRaw(*raw.transport, raw.connection, packet);
    }
    network.Frame();
    // The game took nothing: the queue stops at its bound and the rest wait for later frames.
    size_t queued = 0;
    // Emptying the queue here also makes room, so the bound on queued data does not cut into what
    // the next frame brings.
    for (SessionManager::Event event = network.Session(0).PollEvent(); event.kind != SessionManager::kEventNone;
         event = network.Session(0).PollEvent()) {
        ++queued;
    }
    EXPECT_EQ(queued, SessionManager::kMaxQueuedDataEvents);
    network.Frame();
    // Exactly the 100 beyond the limit are left, so the first update stopped reading at its limit
    // and the remaining packets stayed in the transport instead of being lost.
    EXPECT_EQ(SessionTestNetwork::Events(network.Session(0)).size(), 100u);
    EXPECT_TRUE(network.Session(0).IsInSession());
}

} // namespace
