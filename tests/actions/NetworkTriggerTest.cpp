#include <gtest/gtest.h>

#include "actions/NetworkPeers.h"
#include "actions/TriggerTestSupport.h"
#include "network/NetworkBuffer.h"

// Named triggers between player roots in one session on the loopback bus,
// every frame run as the host's RunFrame runs it.
namespace {

using ActionTest::CountingAction;
using KS::GameObject;
using KS::Handle;
using NetworkTest::Peer;
using NetworkTest::Peers;
using TriggerTest::AddCommand;

constexpr uint64_t kDoor = 0xD00D;

// Each root has loaded the same scene: a door of the same identifier with an "Open" command.
struct Room {
    explicit Room(Peer& peer) : door(peer.scene.AddObject("Door"))
    {
        door->SetIdentifier(kDoor);
        open = peer.scene.AddCounting(AddCommand(*door, "Open"), "open", 0, false, nullptr);
        KS::ActionMonitor* monitor = &peer.scene.Monitor();
        open->mOnRun = [this, monitor] { firstValue = monitor->GetParameter(0); };
    }
    ~Room() { open->mOnRun = nullptr; }

    Handle<GameObject> door;
    Handle<CountingAction> open;
    double firstValue = 0.0;
};

// A host and two clients, in their session.
struct Session {
    Session() : host(peers.Add()), first(peers.Add()), second(peers.Add())
    {
        EXPECT_TRUE(host.session->Host(5000));
        EXPECT_TRUE(first.session->Join("5000"));
        EXPECT_TRUE(second.session->Join("5000"));
        peers.RunFrames(3);
        EXPECT_EQ(second.session->GetLocalPeerID(), 3u);
    }

    Peers peers;
    Peer& host;
    Peer& first;
    Peer& second;
};

// Sends the trigger to the door from a sequence of the peer, as a designer's send trigger does.
void SendOpen(Peer& peer, const Room& room)
{
    Handle<KS::ActionSequence> sequence = peer.scene.MakeSequence();
    Handle<KS::SendTriggerAction> send =
        TriggerTest::AddSend(*sequence, *room.door, "open", KS::SendTriggerAction::kNetworkBroadcast);
    send->SetSendValues(true);
    send->SetParameters({KS::ValueReference(2.5)});
    peer.scene.Monitor().RunAction(sequence, "", room.door, KS::kDebugTagClick);
}

TEST(NetworkTriggerTest, ATriggerSentFromOneRootRunsOnEveryOther)
{
    Session session;
    Room hostRoom(session.host);
    Room firstRoom(session.first);
    Room secondRoom(session.second);

    // From a client: it reaches the host, which passes it on to the other client.
    SendOpen(session.first, firstRoom);
    EXPECT_EQ(firstRoom.open->mRuns, 1);  // the broadcast runs locally as well
    session.peers.RunFrames(4);
    EXPECT_EQ(firstRoom.open->mRuns, 1);  // not echoed back
    EXPECT_EQ(hostRoom.open->mRuns, 1);
    EXPECT_EQ(secondRoom.open->mRuns, 1);
    EXPECT_EQ(secondRoom.firstValue, 2.5);

    // From the host: every client.
    SendOpen(session.host, hostRoom);
    session.peers.RunFrames(3);
    EXPECT_EQ(hostRoom.open->mRuns, 2);
    EXPECT_EQ(firstRoom.open->mRuns, 2);
    EXPECT_EQ(secondRoom.open->mRuns, 2);
}

TEST(NetworkTriggerTest, APeersBatchNamingWhatIsMissingOrCountingWrongRunsNothing)
{
    Session session;
    Room room(session.second);
    struct Case {
        const char* name;
        uint64_t object;
        const char* command;
        uint8_t declared;  // values the record says it has
        int written;       // values it has
    };
    const Case cases[] = {
        {"a missing command", kDoor, "Close", 0, 0},
        {"a missing object", 0xBAD, "Open", 0, 0},
        {"more values than it holds", kDoor, "Open", 3, 2},
        {"more than ten values", kDoor, "Open", 11, 11},
        {"an empty name", kDoor, "", 0, 0},
    };
    for (const Case& test : cases) {
        KS::NetworkBuffer batch;
        batch.WriteU8(KS::ActionRPCManager::kNamedTriggerOp);
        batch.WriteU64(test.object);
        batch.WriteU8(0);
        batch.WriteU8(test.declared);
        for (int i = 0; i < test.written; ++i) {
            batch.WriteF64(1.0);
        }
        batch.WriteString(test.command);
        // The host's channel 2, straight to the second client.
        ASSERT_TRUE(session.host.session->SendOnChannel(3, KS::ActionRPCManager::kChannel, batch.Data(), batch.Size(),
                                                        KS::Transport::DeliveryMethod::kReliable));
        session.peers.RunFrames(2);
        EXPECT_EQ(room.open->mRuns, 0) << test.name;
    }
    // A well-formed record still runs.
    session.host.rpc->EncodeNamedTrigger(kDoor, "OPEN", nullptr, 0, KS::TriggerScope::kTargetOnly);
    session.peers.RunFrames(3);
    EXPECT_EQ(room.open->mRuns, 1);
}

} // namespace
