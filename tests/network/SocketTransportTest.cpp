/*
 * Checks the UDP socket transport alone and then under the session manager, over real sockets on
 * this machine. Endpoint parsing and refusals need no peer, while the packet test connects two
 * transports in one process. The last test forks, so host and client each run in a process of
 * their own, and the child reports through its exit code. Events are taken by polling, so
 * AwaitEvent and PumpUntil drive the ends round by round, with a short sleep between, until the
 * wanted state shows up or the time runs out.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/SessionManager.h"
#include "network/SocketTransport.h"

namespace {

using KS::SessionManager;
using KS::SocketTransport;
using Method = KS::Transport::DeliveryMethod;

// Bound to this machine alone: nothing from the network reaches a test.
KS::Handle<SocketTransport> MakeTransport()
{
    KS::Handle<SocketTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<SocketTransport>(0));
    // An ASSERT cannot stand here, as it returns without a value. A failed Initialize is recorded
    // and the transport is handed back all the same.
    EXPECT_TRUE(transport->Initialize());
    // Must come before StartListening, which binds to this address.
    transport->SetBindAddress("127.0.0.1");
    return transport;
}

// Listens on a free port of a range that depends on the process, so parallel runs do not meet.
uint16_t ListenOnFreePort(SocketTransport& transport)
{
    // Each process id picks a block of twenty ports: id 1234 gives 1234 % 400 = 34, so base 41680
    // and ports 41680 to 41699. The highest possible port is 48999. Ids that differ by a multiple
    // of 400 share a block, and then the loop moves on past the ports already taken.
    const uint16_t base = uint16_t(41000 + (getpid() % 400) * 20);
    for (uint16_t port = base; port < base + 20; ++port) {
        if (transport.StartListening(port)) {
            return port;
        }
    }
    // Zero means that all twenty ports were refused; callers compare against it before they go on.
    return 0;
}

TEST(SocketTransportTest, EndpointsSplitAtTheLastColonWithAPortInRange)
{
    struct Case {
        std::string endpoint;
        bool ok;
        std::string host;
        uint16_t port;
    };
    // Text after the digits of a port is ignored, so "5000abc" gives 5000, and a host may itself
    // contain colons. An empty host, a missing port and a port outside 1 to 65535 are refused.
    const Case cases[] = {
        {"127.0.0.1:5000", true, "127.0.0.1", 5000},
        {"localhost:5000abc", true, "localhost", 5000},
        {"a:b:65535", true, "a:b", 65535},
        {":5000", false, "", 0},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:70000", false, "", 0},
        {"127.0.0.1:-5", false, "", 0},
        {"", false, "", 0},
        {std::string(255, 'h') + ":5000", true, std::string(255, 'h'), 5000},
        {std::string(256, 'h') + ":5000", false, "", 0},
    };
    for (const Case& test : cases) {
        // The size is what the two long cases probe: 255 characters and the closing zero fill the
        // buffer exactly, 256 characters no longer fit.
        char host[256] = {};
        uint16_t port = 0;
        EXPECT_EQ(SocketTransport::ParseEndpoint(test.endpoint.c_str(), host, port), test.ok) << test.endpoint;
        // Host and port are compared only after a success, so the test does not fix what a refused
        // endpoint leaves in them.
        if (test.ok) {
            EXPECT_EQ(std::string(host), test.host);
            EXPECT_EQ(port, test.port);
        }
    }
    char host[256];
    uint16_t port = 0;
    EXPECT_FALSE(SocketTransport::ParseEndpoint(nullptr, host, port));
}

TEST(SocketTransportTest, NothingWorksBeforeInitializeAndConnectRefusesBadEndpoints)
{
    // Built by hand, because MakeTransport would already have called Initialize.
    KS::Handle<SocketTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<SocketTransport>(0));
    EXPECT_EQ(transport->Poll().type, KS::Transport::Event::kNone);
    EXPECT_FALSE(transport->StartListening(5000));
    EXPECT_EQ(transport->Connect("127.0.0.1:5000"), 0u);
    const uint8_t byte = 1;
    EXPECT_FALSE(transport->Send(1, &byte, 1, Method::kReliable));

    ASSERT_TRUE(transport->Initialize());
    // A second Initialize without a Shutdown between is refused.
    EXPECT_FALSE(transport->Initialize());
    for (const char* endpoint : {":5000", "127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000"}) {
        EXPECT_EQ(transport->Connect(endpoint), 0u) << endpoint;
    }
    EXPECT_EQ(transport->Poll().type, KS::Transport::Event::kNone);
    // A known id is needed to send.
    EXPECT_FALSE(transport->Send(12345, &byte, 1, Method::kReliable));
    // Connect hands out an id before any peer has answered, so no listener is needed on that port.
    // With a known id, the two sends below can only be refused for their arguments: a zero length,
    // then null data.
    const uint64_t connection = transport->Connect("127.0.0.1:9");
    EXPECT_NE(connection, 0u);
    EXPECT_FALSE(transport->Send(connection, &byte, 0, Method::kReliable));
    EXPECT_FALSE(transport->Send(connection, nullptr, 1, Method::kReliable));
    EXPECT_FALSE(transport->IsListening());
    transport->Shutdown();
    EXPECT_FALSE(transport->IsInitialized());
    EXPECT_TRUE(transport->Initialize());  // again after a shutdown
}

TEST(SocketTransportTest, ListeningTwiceKeepsTheFirstPort)
{
    KS::Handle<SocketTransport> transport = MakeTransport();
    const uint16_t port = ListenOnFreePort(*transport);
    ASSERT_NE(port, 0);
    // Both repeats report success, even the one that names another port, so a true result does not
    // prove that the requested port is in use. GetListeningPort tells which one is.
    EXPECT_TRUE(transport->StartListening(port));
    EXPECT_TRUE(transport->StartListening(uint16_t(port + 1)));
    EXPECT_EQ(transport->GetListeningPort(), port);
    // Another transport cannot bind the same port.
    KS::Handle<SocketTransport> other = MakeTransport();
    EXPECT_FALSE(other->StartListening(port));
}

// A host binds the address it is given: one this machine does not have is
// refused, the loopback address is taken.
TEST(SocketTransportTest, AHostListensOnTheAddressItIsGiven)
{
    KS::Handle<SocketTransport> elsewhere = MakeTransport();
    elsewhere->SetBindAddress("192.0.2.1");  // a documentation address, never this machine's
    // The last port of this process's block, which ListenOnFreePort reaches only after the
    // nineteen before it were refused.
    EXPECT_FALSE(elsewhere->StartListening(uint16_t(41000 + getpid() % 400 * 20 + 19)));
    EXPECT_EQ(elsewhere->GetListeningPort(), 0);
    KS::Handle<SocketTransport> local = MakeTransport();
    EXPECT_NE(ListenOnFreePort(*local), 0);
}

// Polls both transports until one of them reports the event, at most about five seconds.
KS::Transport::Event AwaitEvent(SocketTransport& waiting, SocketTransport& other, KS::Transport::Event::Type type)
{
    // Events of another type, and everything the other end reports meanwhile, are dropped. Waits
    // must therefore follow the order in which the events come, and an event needed later must not
    // be due at the other end during an earlier wait.
    for (int i = 0; i < 5000; ++i) {
        KS::Transport::Event event = waiting.Poll();
        if (event.type == type) {
            return event;
        }
        other.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A timeout gives a default event, so callers notice it through the field they compare.
    return KS::Transport::Event();
}

TEST(SocketTransportTest, PacketsKeepTheirMethodAndACloseReachesBothEnds)
{
    KS::Handle<SocketTransport> host = MakeTransport();
    KS::Handle<SocketTransport> client = MakeTransport();
    const uint16_t port = ListenOnFreePort(*host);
    ASSERT_NE(port, 0);
    const uint64_t connection = client->Connect(("127.0.0.1:" + std::to_string(port)).c_str());
    ASSERT_NE(connection, 0u);
    EXPECT_EQ(AwaitEvent(*client, *host, KS::Transport::Event::kConnected).connection, connection);
    // The two ends name the same link by ids of their own: connection belongs to the client,
    // incoming to the host.
    const uint64_t incoming = AwaitEvent(*host, *client, KS::Transport::Event::kConnected).connection;
    ASSERT_NE(incoming, 0u);

    // The zero in the middle shows that packets go by length and are not cut like C strings.
    const uint8_t reliable[] = {'r', 0, 'r'};
    const uint8_t unreliable[] = {'u'};
    ASSERT_TRUE(client->Send(connection, reliable, sizeof(reliable), Method::kReliable));
    ASSERT_TRUE(client->Send(connection, unreliable, sizeof(unreliable), Method::kUnreliable));
    std::vector<std::string> received;
    for (int i = 0; i < 2; ++i) {
        const KS::Transport::Event event = AwaitEvent(*host, *client, KS::Transport::Event::kData);
        EXPECT_EQ(event.connection, incoming);
        received.push_back(std::string(event.data.begin(), event.data.end()) +
                           (event.method == Method::kUnreliable ? ":u" : ":r"));
    }
    // Reliable and unreliable packets may overtake each other, so they are compared in sorted
    // order.
    std::sort(received.begin(), received.end());
    // The explicit length 5 keeps the embedded zero; without it the literal would end after the
    // first 'r'.
    EXPECT_EQ(received, (std::vector<std::string>{std::string("r\0r:r", 5), "u:u"}));

    // The host's broadcast leaves the excluded connection out.
    host->Broadcast(reliable, sizeof(reliable), Method::kReliable, incoming);
    // Excluding 0 leaves nobody out. This one is sent reliably too, so the client can count on
    // getting it, and receiving 'u' as its next data shows that the first broadcast passed it by.
    host->Broadcast(unreliable, sizeof(unreliable), Method::kReliable, 0);
    EXPECT_EQ(AwaitEvent(*client, *host, KS::Transport::Event::kData).data, (std::vector<uint8_t>{'u'}));

    host->Disconnect(incoming);
    EXPECT_EQ(AwaitEvent(*client, *host, KS::Transport::Event::kDisconnected).connection, connection);
    EXPECT_EQ(AwaitEvent(*host, *client, KS::Transport::Event::kDisconnected).connection, incoming);
    EXPECT_EQ(host->GetConnectionCount(), 0u);
    EXPECT_FALSE(client->Send(connection, reliable, sizeof(reliable), Method::kReliable));  // no longer known
}

// Runs sessions until the condition holds, at most about five seconds.
template <typename Condition>
bool PumpUntil(std::vector<SessionManager*> sessions, Condition condition)
{
    // The condition is tested after the updates, so the sessions run at least once even if it
    // already holds.
    for (int i = 0; i < 5000; ++i) {
        for (SessionManager* session : sessions) {
            session->Update();
        }
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Records messages and sends nothing back; the tests answer through SendOnChannel themselves.
class EchoChannel : public SessionManager::SystemChannelHandler {
public:
    void OnSystemMessage(uint32_t from, const uint8_t* data, uint64_t length, Method method) override
    {
        // Text of the form sender:payload:method, such as "2:hello:r" for a reliable hello from
        // peer 2.
        messages.push_back(std::to_string(from) + ":" + std::string(data, data + length) +
                           (method == Method::kUnreliable ? ":u" : ":r"));
    }
    std::vector<std::string> messages;
};

// The client's side of the two-process test; its exit code says how far it got.
int RunClient(uint16_t port)
{
    // Runs in the forked child, where a failed gtest check would not be counted by the parent.
    // Each step therefore returns a code of its own, from 10 to 14, and 0 stands for success.
    KS::Handle<SocketTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<SocketTransport>(0));
    if (!transport->Initialize()) {
        return 10;
    }
    KS::Handle<SessionManager> session(KS::ObjectTracker::GetInstance()->CreateObject<SessionManager>(0));
    session->SetTransport(transport.Get());
    EchoChannel channel;
    session->RegisterSystemChannel(7, &channel);
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    if (!session->Join(endpoint.c_str())) {
        return 11;
    }
    // Code 12 covers both a join that timed out and a wrong id. The host is peer 1, so the first
    // client has to be peer 2.
    if (!PumpUntil({session.Get()}, [&] { return session->IsInSession(); }) || session->GetLocalPeerID() != 2) {
        return 12;
    }
    // Hostile bytes first: the host must drop them and keep the session.
    const uint8_t truncated[] = {5, 1, 0};
    const uint8_t forged[] = {6, 1, 0, 0, 0, 9, 0, 0, 0, 7, 1, 0, 0, 0, 'f'};
    const uint8_t oversized[] = {6, 1, 0, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0, 0, 'o'};
    // These go through the transport, beneath the session, because SendOnChannel takes only a
    // payload and not a whole frame.
    transport->Broadcast(truncated, sizeof(truncated), Method::kReliable, 0);
    transport->Broadcast(forged, sizeof(forged), Method::kReliable, 0);
    transport->Broadcast(oversized, sizeof(oversized), Method::kUnreliable, 0);
    if (!session->SendOnChannel(1, 7, reinterpret_cast<const uint8_t*>("hello"), 5, Method::kReliable)) {
        return 13;
    }
    if (!PumpUntil({session.Get()}, [&] { return !channel.messages.empty(); }) ||
        channel.messages[0] != "1:welcome:r") {
        return 14;
    }
    // After this the session is no longer updated, so the transport is polled directly, for at
    // least 50 * 2 = 100 ms.
    session->Leave();
    // Let the close reach the host.
    for (int i = 0; i < 50; ++i) {
        transport->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    session->SetTransport(nullptr);
    transport->Shutdown();
    return 0;
}

TEST(SocketTransportTest, AHostAndAClientInTwoProcessesMeetOverUdp)
{
    KS::Handle<SocketTransport> transport = MakeTransport();
    KS::Handle<SessionManager> host(KS::ObjectTracker::GetInstance()->CreateObject<SessionManager>(0));
    host->SetTransport(transport.Get());
    // Listening starts before the fork, so the child inherits the port number and cannot try to
    // connect too early.
    const uint16_t port = ListenOnFreePort(*transport);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(host->Host(port));
    EchoChannel channel;
    host->RegisterSystemChannel(7, &channel);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit keeps the child from returning into gtest and running the remaining tests, and
        // skips the exit handlers it inherited from the parent.
        _exit(RunClient(port));
    }
    bool joined = PumpUntil({host.Get()}, [&] { return host->GetRemotePeers().size() == 1; });
    // From here to waitpid the checks are EXPECT: an ASSERT would return early and leave the child
    // unreaped.
    EXPECT_TRUE(joined);
    EXPECT_TRUE(PumpUntil({host.Get()}, [&] { return !channel.messages.empty(); }));
    // An exact match, so a bad frame handed to the channel ahead of the hello would show up here.
    EXPECT_EQ(channel.messages, (std::vector<std::string>{"2:hello:r"}));
    EXPECT_TRUE(host->IsInSession());
    // The client waits for this text before it leaves, which in turn empties the peer list awaited
    // next.
    EXPECT_TRUE(host->SendOnChannel(2, 7, reinterpret_cast<const uint8_t*>("welcome"), 7, Method::kReliable));
    EXPECT_TRUE(PumpUntil({host.Get()}, [&] { return host->GetRemotePeers().empty(); }));

    int status = 0;
    // Blocks without a limit of its own, but ends because each wait in RunClient is bounded.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only after a normal exit, not when a signal ended the child.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::vector<std::string> events;
    for (SessionManager::Event event = host->PollEvent(); event.kind != SessionManager::kEventNone;
         event = host->PollEvent()) {
        events.push_back(std::to_string(int(event.kind)) + ":" + std::to_string(event.peerID));
    }
    // The queue was not read until now, so it holds the host's whole session in order, as
    // kind:peer. Peer 1 is the host itself, peer 2 the client.
    EXPECT_EQ(events, (std::vector<std::string>{"1:1", "4:2", "5:2"}));
    host->Leave();
    host->SetTransport(nullptr);
}

} // namespace
