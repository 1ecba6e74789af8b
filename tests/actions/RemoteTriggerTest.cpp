/*
 * Encodes trigger records with one peer's manager and hands the bytes directly to another's, so no
 * connection is needed. HandleSystemMessage on the receiving side finds the object by identifier
 * and the command by name, then runs the command's actions, which the tests count through
 * CountingAction. The byte positions checked in the first test are the ones the last test damages,
 * so a change to the record layout affects both.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "actions/TriggerTestSupport.h"
#include "network/ActionRPCManager.h"
#include "network/SessionManager.h"

// Named triggers as they travel between two player roots: the records one
// root's manager writes, and what the other runs when it reads them.
namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionRPCManager;
using KS::GameObject;
using KS::Handle;
using KS::TriggerScope;
using TriggerTest::AddCommand;
using Bytes = std::vector<uint8_t>;

// A player root with a session manager and its remote-trigger manager.
struct Peer {
    // Leaves the root with a session manager but starts no session, so queuing is refused while
    // encoding and handling records still work. The trigger manager is given the session manager
    // directly, besides both being set on the root.
    Peer()
    {
        session = scene.Make<KS::SessionManager>();
        scene.Root().Set<KS::SessionManager>(session);
        rpc = scene.Make<ActionRPCManager>();
        rpc->SetSessionManager(session);
        scene.Root().Set<ActionRPCManager>(rpc);
    }

    // Declared first and so destroyed last, after the handles to the two managers made through it
    // have been released.
    ActionScene scene;
    Handle<KS::SessionManager> session;
    Handle<ActionRPCManager> rpc;
};

// Returns the bytes of a single record. The Update before encoding empties the batch of earlier
// records, and the one after it leaves nothing behind for the next caller; the bytes are copied
// out in between.
Bytes Encode(ActionRPCManager& rpc, uint64_t id, const char* name, const double* values, int32_t count,
             TriggerScope scope)
{
    rpc.Update();
    rpc.EncodeNamedTrigger(id, name, values, count, scope);
    Bytes bytes = rpc.GetBatch();
    rpc.Update();
    return bytes;
}

TEST(RemoteTriggerTest, RecordsCarryAtMostTenValuesAndTheName)
{
    Peer peer;
    // Byte 0 is the op, bytes 1 to 8 the identifier with its lowest byte first, byte 9 the scope
    // and byte 10 the value count. With no values the name follows at once: a two-byte length of
    // 2, which leaves out the closing zero, then the characters and that zero.
    EXPECT_EQ(Encode(*peer.rpc, 5, "Go", nullptr, 0, TriggerScope::kTargetOnly),
              (Bytes{1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 'G', 'o', 0}));
    const double twelve[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct Case {
        const double* values;
        int32_t count;
        size_t valueBytes;
    };
    // Twelve values are cut to ten, which take 10 x 8 = 80 bytes. A zero or negative count writes
    // none, while a missing array with a count of 3 still takes 3 x 8 = 24 bytes.
    const Case cases[] = {{twelve, 12, 80}, {twelve, 0, 0}, {twelve, -4, 0}, {nullptr, 3, 24}};
    for (const Case& c : cases) {
        const Bytes bytes = Encode(*peer.rpc, 5, "Go", c.values, c.count, TriggerScope::kChildren);
        // The 16 bytes are 11 up to and including the count, 2 for the name length and 3 for "Go"
        // with its closing zero.
        EXPECT_EQ(bytes.size(), 16 + c.valueBytes) << c.count;
        EXPECT_EQ(bytes[9], 2) << "scope";
        EXPECT_EQ(bytes[10], c.valueBytes / 8) << c.count;
    }
    // Values start at byte 11, so three of them fill bytes 11 to 34. Without an array they are
    // written as zeros.
    const Bytes zeros = Encode(*peer.rpc, 5, "Go", nullptr, 3, TriggerScope::kTargetOnly);
    EXPECT_TRUE(std::all_of(zeros.begin() + 11, zeros.begin() + 35, [](uint8_t b) { return b == 0; }));
}

// Outside a session nothing is queued: the send trigger action's broadcast
// still runs the command locally.
TEST(RemoteTriggerTest, QueuingOutsideASessionSendsNothing)
{
    Peer peer;
    EXPECT_FALSE(peer.rpc->QueueTriggerForNextUpdate(5, "Go", nullptr, 0, TriggerScope::kTargetOnly));
    EXPECT_TRUE(peer.rpc->GetBatch().empty());

    Handle<GameObject> target = peer.scene.AddObject("Target");
    Handle<CountingAction> local = peer.scene.AddCounting(AddCommand(*target, "Go"), "Go", 0, false, nullptr);
    Handle<KS::ActionSequence> sequence = peer.scene.MakeSequence();
    TriggerTest::AddSend(*sequence, *target, "Go", KS::SendTriggerAction::kNetworkBroadcast);
    peer.scene.Monitor().RunAction(sequence, "", target, KS::kDebugTagClick);
    EXPECT_EQ(local->mRuns, 1);
    EXPECT_TRUE(peer.rpc->GetBatch().empty());
}

// One root's record runs the command, with its values, on the other root's
// object of the same identifier and, by scope, its children.
TEST(RemoteTriggerTest, ATriggerFromOneRootRunsOnTheOther)
{
    Peer sender;
    Peer receiver;
    Handle<GameObject> target = receiver.scene.AddObject("Target");
    Handle<GameObject> child = receiver.scene.AddObject("Child");
    child->SetParent(target, 0);
    // The sender is given no object with this identifier and needs none: it only writes the
    // number, and the receiver looks it up among its own objects.
    target->SetIdentifier(0xABCDEF);
    double seen[2] = {};
    KS::ActionMonitor* monitor = &receiver.scene.Monitor();
    Handle<CountingAction> onTarget = receiver.scene.AddCounting(AddCommand(*target, "Open"), "T", 0, false, nullptr);
    // The parameters are read from inside the run, which shows that the command's actions can see
    // the sent values while they execute.
    onTarget->mOnRun = [monitor, &seen] {
        seen[0] = monitor->GetParameter(0);
        seen[1] = monitor->GetParameter(1);
    };
    Handle<CountingAction> onChild = receiver.scene.AddCounting(AddCommand(*child, "OPEN"), "C", 0, false, nullptr);

    const double values[] = {1.5, -3.0};
    // The name is sent as "open" while the commands are called "Open" and "OPEN", so both runs
    // depend on matching that ignores letter case.
    const Bytes bytes = Encode(*sender.rpc, 0xABCDEF, "open", values, 2, TriggerScope::kChildren);
    receiver.rpc->HandleSystemMessage(2, bytes.data(), bytes.size());
    EXPECT_EQ(onTarget->mRuns, 1);
    EXPECT_EQ(onChild->mRuns, 1);
    EXPECT_EQ(seen[0], 1.5);
    EXPECT_EQ(seen[1], -3.0);
    // The callback refers to seen, which is destroyed before the receiver and its scene, so it is
    // dropped while both still exist.
    onTarget->mOnRun = nullptr;
}

// What a peer sends is checked before anything runs: records naming a
// missing object or command run nothing, and a record that cannot be read
// whole ends the batch, so nothing after it runs either.
TEST(RemoteTriggerTest, APeersMessageRunsOnlyCommandsThatExist)
{
    Peer sender;
    Peer receiver;
    Handle<GameObject> target = receiver.scene.AddObject("Target");
    Handle<CountingAction> open = receiver.scene.AddCounting(AddCommand(*target, "Open"), "O", 0, false, nullptr);
    // Unlike Open, this command keeps running once started, so the second of its two records finds
    // it busy.
    Handle<CountingAction> slow = receiver.scene.AddCounting(AddCommand(*target, "Slow"), "S", 3, true, nullptr);
    const uint64_t id = target->GetIdentifier();
    auto record = [&](uint64_t object, const char* name) {
        return Encode(*sender.rpc, object, name, nullptr, 0, TriggerScope::kTargetOnly);
    };
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    };
    // Byte 10 is the value count, and eleven is one more than a record may carry.
    Bytes tooManyValues = record(id, "Open");
    tooManyValues[10] = 11;
    // Overwrites the closing zero of the name while the length stays right, so only the missing
    // terminator is at fault.
    Bytes unterminated = record(id, "Open");
    unterminated.back() = 'x';
    Bytes otherOp = record(id, "Open");
    otherOp[0] = 2;
    Bytes longName = record(id, "Open");
    longName[11] = 0xFF;  // a name length past the end
    const Bytes whole = record(id, "Open");
    struct Case {
        const char* what;
        Bytes message;
        int32_t openRuns;
    };
    // Where a good record follows a damaged one, a count of 0 shows that reading stopped at the
    // damage. In the last case the good record comes first and has already run when the bad one is
    // met. The six bytes of the short record end inside the identifier.
    const Case cases[] = {
        {"missing object", record(id + 1, "Open"), 0},
        {"missing command", record(id, "Close"), 0},
        {"empty name", record(id, ""), 0},
        {"eleven values end the batch", join({tooManyValues, record(id, "Open")}), 0},
        {"an unterminated name", unterminated, 0},
        {"another op", join({otherOp, record(id, "Open")}), 0},
        {"a name past the end", longName, 0},
        {"cut short", Bytes(whole.begin(), whole.begin() + 6), 0},
        {"records before a bad one fire", join({record(id, "Open"), tooManyValues}), 1},
    };
    for (const Case& c : cases) {
        // The cases share one receiver and one command, so the count has to start from zero for
        // each.
        open->mRuns = 0;
        receiver.rpc->HandleSystemMessage(2, c.message.data(), c.message.size());
        EXPECT_EQ(open->mRuns, c.openRuns) << c.what;
    }

    // A running command is not restarted.
    const Bytes slowRecord = record(id, "Slow");
    // No frame runs between the two messages, so the first run has not finished when the second
    // record arrives.
    receiver.rpc->HandleSystemMessage(2, slowRecord.data(), slowRecord.size());
    receiver.rpc->HandleSystemMessage(2, slowRecord.data(), slowRecord.size());
    EXPECT_EQ(slow->mRuns, 1);
}

} // namespace
