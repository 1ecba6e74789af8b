/*
 * Tests in-process networking: transports join a bus, one listens on a port, others connect to it
 * by the port's text, and packets pass between them through the bus. Connected and disconnected
 * events can be polled at once, while sent data waits until SetCurrentTimeMs finds it due. The
 * tests move that clock by hand, so latency, jitter and loss from the bus's simulator can be
 * checked without real waiting. Each connection has two ids, the client's and the host's one
 * higher, and each end must use its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "network/LoopbackBus.h"
#include "network/LoopbackTransport.h"

namespace {

using KS::LoopbackBus;
using KS::LoopbackTransport;
using KS::Transport;
using Method = KS::Transport::DeliveryMethod;
using Event = KS::Transport::Event;

// A bus of the test's own with transports on it; the transports leave it before it goes.
class LoopbackBusTest : public testing::Test {
protected:
    // Takes every transport off the bus while the bus still exists. Some tests have already shut
    // one down themselves, so Shutdown must bear being called twice.
    ~LoopbackBusTest() override
    {
        for (KS::Handle<LoopbackTransport>& transport : mTransports) {
            transport->Shutdown();
        }
    }

    // The returned reference stays valid when more transports are added: the vector may move its
    // handles, but not the objects they refer to.
    LoopbackTransport& AddTransport()
    {
        KS::Handle<LoopbackTransport> transport(KS::ObjectTracker::GetInstance()->CreateObject<LoopbackTransport>(0));
        // Must come before Initialize, which registers the transport on whatever bus it has; with
        // none set, it would join the shared one.
        transport->SetBus(&bus);
        EXPECT_TRUE(transport->Initialize());
        mTransports.push_back(transport);
        return *transport;
    }

    // Host listening on port 9 and a client linked to it, their connected events taken.
    static uint64_t Link(LoopbackTransport& host, LoopbackTransport& client)
    {
        EXPECT_TRUE(host.StartListening(9));
        const uint64_t connection = client.Connect("9");
        EXPECT_EQ(client.Poll().type, Event::kConnected);
        EXPECT_EQ(host.Poll().type, Event::kConnected);
        // This is the client's id. The host knows the same link as this value plus one.
        return connection;
    }

    // Sends the characters without a closing zero. The text must not be empty, as Send refuses a
    // size of 0.
    static void SendText(LoopbackTransport& from, uint64_t connection, const std::string& text, Method method)
    {
        EXPECT_TRUE(from.Send(connection, reinterpret_cast<const uint8_t*>(text.data()), text.size(), method));
    }

    // Every data event the transport has, as text.
    static std::vector<std::string> Received(LoopbackTransport& transport)
    {
        std::vector<std::string> texts;
        // Empties the queue up to the first kNone. Connected events must have been taken before,
        // since any event that is not data fails the check.
        for (Event event = transport.Poll(); event.type != Event::kNone; event = transport.Poll()) {
            EXPECT_EQ(event.type, Event::kData);
            texts.emplace_back(event.data.begin(), event.data.end());
        }
        return texts;
    }

    // Takes exactly one event. Passing kNone with connection 0 asserts that the queue is empty.
    static void ExpectEvent(LoopbackTransport& transport, Event::Type type, uint64_t connection)
    {
        const Event event = transport.Poll();
        EXPECT_EQ(event.type, type);
        EXPECT_EQ(event.connection, connection);
    }

    // Declared before mTransports, so it is destroyed after the handles.
    LoopbackBus bus;

private:
    std::vector<KS::Handle<LoopbackTransport>> mTransports;
};

// Ids are dealt in pairs: the first link is 1 for the client and 2 for the host, the second 3 and
// 4. The clock is never moved here, so connected events do not wait for it.
TEST_F(LoopbackBusTest, ConnectionsTakeTwoIdsEachAndBothEndsHearAtOnce)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& first = AddTransport();
    LoopbackTransport& second = AddTransport();
    ASSERT_TRUE(host.StartListening(5000));
    EXPECT_EQ(first.Connect("5000"), 1u);
    ExpectEvent(first, Event::kConnected, 1);
    ExpectEvent(host, Event::kConnected, 2);
    // A leading zero does not change the port: "05000" reaches the listener on 5000.
    EXPECT_EQ(second.Connect("05000"), 3u);
    ExpectEvent(second, Event::kConnected, 3);
    ExpectEvent(host, Event::kConnected, 4);
    ExpectEvent(host, Event::kNone, 0);
}

TEST_F(LoopbackBusTest, ListeningAndEndpointsRefuseWhatTheyCannotTake)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& other = AddTransport();
    EXPECT_FALSE(host.StartListening(0));
    ASSERT_TRUE(host.StartListening(5000));
    EXPECT_FALSE(host.StartListening(5001));   // already listens elsewhere
    EXPECT_FALSE(other.StartListening(5000));  // the port has a listener
    // The refused attempts change nothing: port 5000 keeps its first listener and 5001 gains none.
    EXPECT_EQ(bus.FindListener(5000), &host);
    EXPECT_EQ(bus.FindListener(5001), nullptr);

    // An endpoint is digits only, from 1 to 65535. 65536 would wrap to 0 in 16 bits and
    // 99999999999 does not fit in 32, so the range has to be checked before narrowing. Spaces,
    // signs, letters and host names are refused, not skipped.
    const char* refused[] = {"0", "65536", "99999999999", "", " 5000", "5000a", "localhost:5000", "-5000", "+5000"};
    for (const char* endpoint : refused) {
        EXPECT_EQ(other.Connect(endpoint), 0u) << endpoint;
    }
    EXPECT_EQ(other.Connect(nullptr), 0u);
    // A refused Connect reports itself through the 0 it returns; neither end gets an event for it.
    ExpectEvent(other, Event::kNone, 0);
    ExpectEvent(host, Event::kNone, 0);
    EXPECT_EQ(LoopbackTransport::ParsePort("65535"), 65535);
    EXPECT_EQ(LoopbackTransport::ParsePort("00080"), 80);
    EXPECT_EQ(other.Connect("5001"), 0u);  // nobody listens there
}

TEST_F(LoopbackBusTest, PacketsWaitForTheNextClockUpdateAndKeepSendOrder)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& client = AddTransport();
    ASSERT_TRUE(host.StartListening(7));
    const uint64_t connection = client.Connect("7");
    ExpectEvent(client, Event::kConnected, connection);
    ExpectEvent(host, Event::kConnected, connection + 1);

    bus.SetCurrentTimeMs(100);
    SendText(client, connection, "one", Method::kReliable);
    SendText(client, connection, "two", Method::kUnreliable);
    SendText(client, connection, "three", Method::kReliable);
    // Even with no latency set, a packet is not handed over until the clock is next set.
    EXPECT_TRUE(Received(host).empty());
    bus.SetCurrentTimeMs(100);  // the same time still delivers
    // Reliable and unreliable packets share one order here, because nothing in the simulator was
    // told to reorder them.
    EXPECT_EQ(Received(host), (std::vector<std::string>{"one", "two", "three"}));

    // An earlier time leaves the clock but delivers what is due.
    SendText(host, connection + 1, "back", Method::kReliable);
    bus.SetCurrentTimeMs(50);
    EXPECT_EQ(bus.GetCurrentTimeMs(), 100u);
    EXPECT_EQ(Received(client), (std::vector<std::string>{"back"}));
}

TEST_F(LoopbackBusTest, DataEventsCarryTheConnectionAndMethod)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& client = AddTransport();
    const uint64_t connection = Link(host, client);
    SendText(client, connection, "u", Method::kUnreliable);
    bus.SetCurrentTimeMs(1);
    const Event event = host.Poll();
    EXPECT_EQ(event.type, Event::kData);
    // The event carries the receiver's id for the link, not the one the sender used, so the host
    // can answer with it directly.
    EXPECT_EQ(event.connection, connection + 1);
    EXPECT_EQ(event.method, Method::kUnreliable);
    EXPECT_EQ(event.data, (std::vector<uint8_t>{'u'}));
}

TEST_F(LoopbackBusTest, ReliablePacketsKeepTheirOrderUnderLatencyAndJitter)
{
    KS::NetworkSimulator::Config config;
    // Each packet is delayed by 100 ms give or take 50, that is between 50 and 150 ms. With
    // separate delays, later packets could fall due before earlier ones.
    config.reliable.latencyMs = 100;
    config.reliable.jitterMs = 50;
    config.seed = 42;
    bus.GetSimulator().SetConfig(config);
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& client = AddTransport();
    const uint64_t connection = Link(host, client);

    std::vector<std::string> sent;
    for (int i = 0; i < 40; ++i) {
        sent.push_back(std::to_string(i));
        SendText(client, connection, sent.back(), Method::kReliable);
    }
    bus.SetCurrentTimeMs(49);
    EXPECT_TRUE(Received(host).empty());  // at least 100 - 50 ms away
    std::vector<std::string> arrived;
    // Runs to 150, the longest possible delay, so every packet is due by the last step.
    for (uint64_t t = 50; t <= 150; t += 10) {
        bus.SetCurrentTimeMs(t);
        for (const std::string& text : Received(host)) {
            arrived.push_back(text);
        }
    }
    // Equality with the full list shows both that the order held and that nothing was lost or
    // doubled.
    EXPECT_EQ(arrived, sent);
}

// Which of 200 unreliable packets arrive, and in what order, under a seed.
std::vector<int> UnreliableRun(LoopbackBus& bus, LoopbackTransport& from, uint64_t connection, LoopbackTransport& to)
{
    // Each packet is a single byte holding its index. 200 values fit in a byte without repeating,
    // so the arrivals show which packets were lost and which overtook others.
    for (int i = 0; i < 200; ++i) {
        const uint8_t byte = uint8_t(i);
        EXPECT_TRUE(from.Send(connection, &byte, 1, Method::kUnreliable));
    }
    std::vector<int> arrived;
    // Steps of 5 ms over 400 ms, far beyond the longest delay the callers set. It counts from the
    // bus's present time, so the function can run several times on one bus whose clock has already
    // moved.
    for (uint64_t t = bus.GetCurrentTimeMs() + 1, end = t + 400; t < end; t += 5) {
        bus.SetCurrentTimeMs(t);
        // Reads data[0] from every event, so the connected events must have been taken before the
        // run.
        for (Event event = to.Poll(); event.type != Event::kNone; event = to.Poll()) {
            arrived.push_back(event.data[0]);
        }
    }
    return arrived;
}

TEST_F(LoopbackBusTest, TheSimulatorsLossAndReorderingRepeatUnderASeed)
{
    KS::NetworkSimulator::Config config;
    // Delays range from 10 to 50 ms. With unordered set, a packet that draws a short delay may
    // pass an earlier one.
    config.unreliable.latencyMs = 30;
    config.unreliable.jitterMs = 20;
    config.unreliable.lossRate = 0.25f;
    config.unreliable.unordered = true;
    config.seed = 2024;

    std::vector<int> runs[2];
    for (std::vector<int>& run : runs) {
        // A fresh bus for each run, so both start from the same seed, clock and ids.
        LoopbackBus own(config);
        KS::Handle<LoopbackTransport> host(KS::ObjectTracker::GetInstance()->CreateObject<LoopbackTransport>(0));
        KS::Handle<LoopbackTransport> client(KS::ObjectTracker::GetInstance()->CreateObject<LoopbackTransport>(0));
        host->SetBus(&own);
        client->SetBus(&own);
        ASSERT_TRUE(host->Initialize());
        ASSERT_TRUE(client->Initialize());
        const uint64_t connection = Link(*host, *client);
        run = UnreliableRun(own, *client, connection, *host);
        // The fixture shuts down only transports made by AddTransport, so these two must leave the
        // bus here, before it goes out of scope.
        host->Shutdown();
        client->Shutdown();
    }
    EXPECT_EQ(runs[0], runs[1]);
    // About a quarter lost, and some overtaken.
    EXPECT_GT(runs[0].size(), 120u);
    // A quarter of 200 lost leaves about 150, and the bounds allow 30 either way. The seed is
    // fixed, so the outcome does not vary between test runs.
    EXPECT_LT(runs[0].size(), 180u);
    // Indexes were sent in rising order, so an unsorted result means at least one packet was
    // overtaken.
    EXPECT_FALSE(std::is_sorted(runs[0].begin(), runs[0].end()));
}

TEST_F(LoopbackBusTest, LossTakesNoDrawAtRateZeroAndDropsAllAtOne)
{
    KS::NetworkSimulator::Config config;
    config.unreliable.jitterMs = 30;
    config.unreliable.unordered = true;
    config.seed = 3;
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& client = AddTransport();
    const uint64_t connection = Link(host, client);

    bus.GetSimulator().SetConfig(config);
    const std::vector<int> withoutLoss = UnreliableRun(bus, client, connection, host);
    // Going through seed 4 makes the return to 3 a change of seed, so the second run starts from
    // the same draws as the first.
    config.seed = 4;
    bus.GetSimulator().SetConfig(config);  // reseed, then back to 3
    config.seed = 3;
    config.unreliable.lossRate = 0.0f;
    bus.GetSimulator().SetConfig(config);
    // The clock is later in this run than in the first, yet the same packets arrive in the same
    // order: delays count from the time of sending.
    EXPECT_EQ(UnreliableRun(bus, client, connection, host), withoutLoss);

    config.unreliable.lossRate = 1.0f;
    bus.GetSimulator().SetConfig(config);
    EXPECT_TRUE(UnreliableRun(bus, client, connection, host).empty());
    // Reliable packets are never dropped.
    SendText(client, connection, "kept", Method::kReliable);
    // One millisecond is enough, because only the unreliable settings were changed.
    bus.SetCurrentTimeMs(bus.GetCurrentTimeMs() + 1);
    EXPECT_EQ(Received(host), (std::vector<std::string>{"kept"}));
}

TEST_F(LoopbackBusTest, DisconnectDeliversReliableDataFirstAndTellsBothEnds)
{
    KS::NetworkSimulator::Config config;
    // The clock never moves in this test, so with 500 ms of latency nothing falls due by itself;
    // what arrives was pushed out by the disconnect.
    config.reliable.latencyMs = 500;
    config.unreliable.latencyMs = 500;
    bus.GetSimulator().SetConfig(config);
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& client = AddTransport();
    const uint64_t connection = Link(host, client);
    SendText(client, connection, "lost", Method::kUnreliable);
    SendText(client, connection, "sure", Method::kReliable);
    // The host closes the link with its own id, while both packets are still on their way to it.
    host.Disconnect(connection + 1);

    Event event = host.Poll();
    EXPECT_EQ(event.type, Event::kData);
    EXPECT_EQ(std::string(event.data.begin(), event.data.end()), "sure");
    ExpectEvent(host, Event::kDisconnected, connection + 1);
    ExpectEvent(client, Event::kDisconnected, connection);
    // The unreliable packet was dropped with the link, not left waiting for its due time.
    EXPECT_EQ(bus.GetPendingCount(), 0u);

    // Ids the transport does not hold do nothing; Send still accepts a non-zero id.
    const uint8_t byte = 1;
    // A true result does not mean delivery: the link is closed, and the pending count at the end
    // shows that nothing was queued. Only a zero id, null data or a zero size is refused.
    EXPECT_TRUE(client.Send(connection, &byte, 1, Method::kReliable));
    EXPECT_FALSE(client.Send(0, &byte, 1, Method::kReliable));
    EXPECT_FALSE(client.Send(connection, nullptr, 1, Method::kReliable));
    EXPECT_FALSE(client.Send(connection, &byte, 0, Method::kReliable));
    client.Disconnect(connection);
    // Closing a link that is already closed raises no second disconnected event.
    ExpectEvent(client, Event::kNone, 0);
    EXPECT_EQ(bus.GetPendingCount(), 0u);
}

TEST_F(LoopbackBusTest, UnregisteringAHostClosesItsClientsAndDropsItsQueue)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& first = AddTransport();
    LoopbackTransport& second = AddTransport();
    ASSERT_TRUE(host.StartListening(9));
    const uint64_t a = first.Connect("9");
    const uint64_t b = second.Connect("9");
    // Only the clients' connected events are taken. The host's own stay queued, so its shutdown
    // has events to discard as well as the packet under way.
    first.Poll();
    second.Poll();
    SendText(first, a, "to host", Method::kReliable);
    host.Shutdown();
    EXPECT_FALSE(bus.IsRegistered(&host));
    ExpectEvent(first, Event::kDisconnected, a);
    ExpectEvent(second, Event::kDisconnected, b);
    ExpectEvent(host, Event::kNone, 0);
    // The bus can be asked about a transport that has left it and answers with an empty event.
    EXPECT_EQ(bus.PollFor(&host).type, Event::kNone);
    EXPECT_EQ(bus.GetLinkCount(), 0u);
    EXPECT_EQ(bus.FindListener(9), nullptr);
}

TEST_F(LoopbackBusTest, BroadcastLeavesOutTheExcludedConnection)
{
    LoopbackTransport& host = AddTransport();
    LoopbackTransport& first = AddTransport();
    LoopbackTransport& second = AddTransport();
    LoopbackTransport& third = AddTransport();
    ASSERT_TRUE(host.StartListening(9));
    first.Connect("9");
    // This is the client's id; the host's end of the same link is one higher, and that is the one
    // Broadcast has to be given.
    const uint64_t secondID = second.Connect("9");
    third.Connect("9");
    // Takes the connected events first, so that Received finds only data.
    for (LoopbackTransport* transport : {&host, &first, &second, &third}) {
        while (transport->Poll().type != Event::kNone) {
        }
    }
    const uint8_t bytes[] = {'h', 'i'};
    host.Broadcast(bytes, sizeof(bytes), Method::kReliable, secondID + 1);
    // A broadcast of zero bytes sends nothing, which is why the receivers below hold a single "hi"
    // and no empty text.
    host.Broadcast(bytes, 0, Method::kReliable, 0);
    bus.SetCurrentTimeMs(1);
    EXPECT_EQ(Received(first), (std::vector<std::string>{"hi"}));
    EXPECT_TRUE(Received(second).empty());
    EXPECT_EQ(Received(third), (std::vector<std::string>{"hi"}));
}

} // namespace
