#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/NetworkPeers.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "network/ListPayloadCodec.h"
#include "network/NetworkBuffer.h"
#include "network/NetworkSync.h"
#include "project/Project.h"

// Shared variables and lists between player roots in one session on the
// loopback bus, every frame run as the host's RunFrame runs it.
namespace {

using KS::Handle;
using KS::ListDatabase;
using KS::NetworkSync;
using NetworkTest::Peer;
using NetworkTest::Peers;

constexpr uint64_t kScore = 7;
constexpr uint64_t kRound = 8;
constexpr uint64_t kInventory = 30;

// Every root has loaded the same project: two shared variables and a shared list.
void Declare(Peer& peer)
{
    peer.sync->GetVariables()->CreateExplicit(kScore, "Score", 0.0);
    peer.sync->GetVariables()->CreateExplicit(kRound, "Round", 1.0);
    peer.sync->GetLists()->CreateListWithID(kInventory);
    peer.sync->GetLists()->SetListName(kInventory, "Inventory");
}

double Score(const Peer& peer)
{
    return peer.sync->GetVariables()->Get(kScore);
}

std::vector<std::string> Cells(const Peer& peer)
{
    std::vector<std::string> cells;
    const std::vector<ListDatabase::Row>* rows = peer.sync->GetLists()->GetRows(kInventory);
    for (const ListDatabase::Row& row : rows != nullptr ? *rows : std::vector<ListDatabase::Row>()) {
        std::string line;
        for (const ListDatabase::ListItem& item : row) {
            const bool numeric = item.kind == ListDatabase::ListItem::kNumber;
            line += (line.empty() ? "" : ",") + std::string(item.GetAsString(peer.scene.Pool(), numeric)->CString());
        }
        cells.push_back(line);
    }
    return cells;
}

// A host and some clients, with the same declarations, in their session.
struct Session {
    explicit Session(int clientCount)
    {
        for (int i = 0; i <= clientCount; ++i) {
            Declare(peers.Add());
        }
        EXPECT_TRUE(Host().session->Host(5000));
        for (int i = 1; i <= clientCount; ++i) {
            EXPECT_TRUE(Client(i).session->Join("5000"));
        }
        peers.RunFrames(6);  // the Welcomes, then each client's snapshot
        EXPECT_EQ(Client(clientCount).session->GetLocalPeerID(), uint32_t(clientCount + 1));
    }
    Peer& Host() { return peers.At(0); }
    Peer& Client(int index) { return peers.At(index); }

    Peers peers;
};

TEST(NetworkVariableSyncTest, AChangeOnAnyOfFourRootsIsSeenOnEveryOther)
{
    Session session(3);

    // A client's change reaches the host, which passes it on to the other clients only.
    session.Client(2).sync->GetVariables()->UpdateValue(kScore, 2.5);
    session.peers.RunFrames(3);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(Score(session.peers.At(i)), 2.5) << "root " << i;
    }

    // A host's list rows, then a client's insert and change, reach everyone in order.
    ListDatabase& hostList = *session.Host().sync->GetLists();
    hostList.Push(kInventory, ListDatabase::ListItem::Text("key", session.Host().scene.Pool()));
    hostList.Push(kInventory, ListDatabase::ListItem::Number(3.0));
    session.peers.RunFrames(2);
    ListDatabase& clientList = *session.Client(1).sync->GetLists();
    clientList.InsertRow(kInventory, ListDatabase::ListItem::Text("map", session.Client(1).scene.Pool()), 0);
    clientList.AppendColumn(kInventory, ListDatabase::ListItem::Number(9.0), 2);
    clientList.SetColumnName(kInventory, 0, "Item");
    session.peers.RunFrames(3);
    const std::vector<std::string> expected = {"map", "key", "3.000000,9.000000"};
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(Cells(session.peers.At(i)), expected) << "root " << i;
        EXPECT_STREQ(session.peers.At(i).sync->GetLists()->GetColumnNameList(kInventory, nullptr)[0], "Item");
    }

    // Not echoed: the client that changed the score did not get it back as a new change.
    session.Client(2).sync->GetVariables()->UpdateValue(kScore, 4.0);
    session.Host().sync->GetVariables()->UpdateValue(kRound, 2.0);
    session.peers.RunFrames(3);
    for (int i = 0; i <= 3; ++i) {
        EXPECT_EQ(Score(session.peers.At(i)), 4.0) << "root " << i;
        EXPECT_EQ(session.peers.At(i).sync->GetVariables()->Get(kRound), 2.0) << "root " << i;
    }
}

TEST(NetworkVariableSyncTest, AHostChangeIsOneOpOnTheWireAndNothingLeavesOutsideASession)
{
    Peers peers;
    Peer& host = peers.Add();
    Declare(host);
    host.sync->GetVariables()->UpdateValue(kScore, 1.0);
    EXPECT_TRUE(host.sync->GetBatch().empty());

    ASSERT_TRUE(host.session->Host(5000));
    peers.RunFrame();
    host.sync->GetVariables()->UpdateValue(kScore, 2.5);
    const std::vector<uint8_t> op = {0x02, 0x07, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0x40};
    EXPECT_EQ(host.sync->GetBatch(), op);
    peers.RunFrame();
    EXPECT_TRUE(host.sync->GetBatch().empty());  // sent, to nobody
}

TEST(NetworkVariableSyncTest, AClientThatJoinsLateTakesTheHostsValuesAndItsPlayerSlot)
{
    Peers peers;
    Peer& host = peers.Add();
    Peer& client = peers.Add();
    for (Peer* peer : {&host, &client}) {
        // A new project empties the shared data, so it comes before the declarations.
        peer->scene.Root().Set<KS::Project>(peer->scene.Make<KS::Project>());
        Declare(*peer);
    }
    ASSERT_TRUE(host.session->Host(5000));
    peers.RunFrame();
    host.sync->GetVariables()->UpdateValue(kScore, 12.0);
    host.sync->GetLists()->Push(kInventory, ListDatabase::ListItem::Text("rope", host.scene.Pool()));
    const char* names[] = {"What"};
    host.sync->GetLists()->SetColumnNameList(kInventory, names, 1);
    // The host's own set is the session's: a variable only it has reaches the
    // client, and one only the client has goes.
    host.sync->GetVariables()->CreateExplicit(99, "HostOnly", 5.0);
    client.sync->GetVariables()->CreateExplicit(98, "ClientOnly", 1.0);
    peers.RunFrames(2);

    ASSERT_TRUE(client.session->Join("5000"));
    peers.RunFrames(6);
    EXPECT_EQ(Score(client), 12.0);
    EXPECT_EQ(Cells(client), std::vector<std::string>{"rope"});
    EXPECT_STREQ(client.sync->GetLists()->GetColumnNameList(kInventory, nullptr)[0], "What");
    EXPECT_EQ(client.sync->GetVariables()->Get(99), 5.0);
    EXPECT_STREQ(client.sync->GetVariables()->GetName(99), "HostOnly");
    EXPECT_FALSE(client.sync->GetVariables()->Exists(98));

    auto slot = [](const Peer& peer) {
        const KS::VariableDatabase& system = *peer.scene.Root().Get<KS::Project>()->mSystemVariables;
        return system.Get(system.GetIdentifier(KS::PROJ_NETWORK_PLAYER_SLOT_VAR_NAME));
    };
    EXPECT_EQ(slot(host), 0.0);
    EXPECT_EQ(slot(client), 1.0);
    client.session->Leave();
    peers.RunFrames(2);
    EXPECT_EQ(slot(client), -1.0);
}

// During a session the host's new, renamed and removed variables and lists
// reach every client; the same ops from a client are refused by the host.
TEST(NetworkVariableSyncTest, OnlyTheHostChangesTheSharedSet)
{
    Session session(2);
    KS::VariableDatabase& hostVariables = *session.Host().sync->GetVariables();
    ListDatabase& hostLists = *session.Host().sync->GetLists();
    hostVariables.CreateExplicit(60, "Fresh", 4.0);
    hostLists.CreateListWithID(61);
    hostLists.SetListName(61, "Deck");
    hostVariables.UpdateName(kRound, "Turn");
    hostLists.DeleteList(kInventory);
    session.peers.RunFrames(3);
    for (int i : {1, 2}) {
        const Peer& client = session.Client(i);
        EXPECT_EQ(client.sync->GetVariables()->Get(60), 4.0) << "client " << i;
        EXPECT_STREQ(client.sync->GetVariables()->GetName(kRound), "Turn") << "client " << i;
        EXPECT_STREQ(client.sync->GetLists()->GetListName(61), "Deck") << "client " << i;
        EXPECT_EQ(client.sync->GetLists()->GetList(kInventory), nullptr) << "client " << i;
    }

    session.Client(1).sync->GetVariables()->CreateExplicit(70, "Mine", 1.0);
    session.Client(1).sync->GetVariables()->Remove(60);
    session.Client(1).sync->GetLists()->SetListName(61, "Hand");
    session.peers.RunFrames(3);
    for (int i : {0, 2}) {
        const Peer& peer = session.peers.At(i);
        EXPECT_FALSE(peer.sync->GetVariables()->Exists(70)) << "root " << i;
        EXPECT_TRUE(peer.sync->GetVariables()->Exists(60)) << "root " << i;
        EXPECT_STREQ(peer.sync->GetLists()->GetListName(61), "Deck") << "root " << i;
    }
}

// A peer's own bytes on channel 1, as a forged or broken peer would send them.
std::vector<uint8_t> Message(const std::vector<std::vector<uint8_t>>& ops)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& op : ops) {
        bytes.insert(bytes.end(), op.begin(), op.end());
    }
    return bytes;
}

std::vector<uint8_t> Op(uint8_t op, uint64_t id, const std::vector<uint8_t>& rest = {})
{
    KS::NetworkBuffer buffer;
    buffer.WriteU8(op);
    buffer.WriteU64(id);
    std::vector<uint8_t> bytes(buffer.Data(), buffer.Data() + buffer.Size());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

std::vector<uint8_t> F64(double value)
{
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), &value, 8);
    return bytes;
}

// Each answer carries every shared variable and list: a client that repeats its
// request, in one payload or in many, must not have the host send one for each.
TEST(NetworkVariableSyncTest, AClientAskingManyTimesInAFrameGetsOneSnapshot)
{
    const std::vector<size_t> waiting =
        NetworkTest::WaitingAfterRepeatedRequests<Session>(NetworkSync::kChannel, NetworkSync::kSnapshotRequest);
    EXPECT_GE(waiting[0], 1u);  // one request: one answer, beside what else the frame sent
    EXPECT_EQ(waiting[1], waiting[0]);
    EXPECT_EQ(waiting[2], waiting[0]);
}

TEST(NetworkVariableSyncTest, AForgedMessageChangesNothingTheGameDidNotShare)
{
    const std::vector<uint8_t> setScore = Op(2, kScore, F64(6.0));
    const std::vector<uint8_t> oneRow = {0, 0, 0, 0, 1, 0, 1, 2, 0, 'h', 'i', 0};  // index 0, one text cell
    struct Case {
        const char* what;
        std::vector<uint8_t> forged;
        bool laterApplied;  // the valid op sent after the forged one: a field that cannot be read ends the message
    };
    const Case cases[] = {
        {"unknown variable", Op(2, 55, F64(1.0)), true},
        {"a variable created by a peer", Op(1, 56, {3, 0, 'N', 'e', 'w', 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), true},
        {"a variable removed by a peer", Op(4, kRound), true},
        {"every list removed by a peer", {9}, true},
        {"a row of an unknown list", Op(10, 31, oneRow), true},
        {"a row past the end", Op(10, kInventory, {5, 0, 0, 0, 0, 0}), true},
        {"a negative row", Op(12, kInventory, {0xFF, 0xFF, 0xFF, 0xFF}), true},
        {"a column name of an unknown list", Op(16, 31, {0, 0, 1, 0, 'x', 0}), true},
        // The list has one cell in its first row and no names: only column 0 is one of its columns.
        {"a column far past the list's columns", Op(16, kInventory, {0xFF, 0xFF, 1, 0, 'x', 0}), true},
        {"a snapshot from a client", {18, 1, 0, 0, 0}, false},
        {"an item of a kind that does not exist", Op(11, kInventory, {0, 0, 0, 0, 1, 0, 7}), false},
        {"a row count larger than the packet", Op(14, kInventory, {0xFF, 0xFF, 0xFF, 0x7F}), false},
        {"an item count larger than the packet", Op(10, kInventory, {0, 0, 0, 0, 5, 0}), false},
        {"an unknown op", {40}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session session(2);
        session.Host().sync->GetLists()->Push(kInventory, ListDatabase::ListItem::Number(1.0));
        session.peers.RunFrames(2);

        const std::vector<uint8_t> bytes = Message({setScore, c.forged, Op(2, kRound, F64(3.0))});
        ASSERT_TRUE(session.Client(1).session->SendOnChannel(1, NetworkSync::kChannel, bytes.data(), bytes.size(),
                                                             KS::Transport::DeliveryMethod::kReliable));
        session.peers.RunFrames(3);
        for (int i : {0, 2}) {
            const Peer& peer = session.peers.At(i);
            EXPECT_EQ(Score(peer), 6.0) << "root " << i;
            EXPECT_EQ(peer.sync->GetVariables()->Get(kRound), c.laterApplied ? 3.0 : 1.0) << "root " << i;
            EXPECT_FALSE(peer.sync->GetVariables()->Exists(56)) << "root " << i;
            EXPECT_EQ(Cells(peer), std::vector<std::string>{"1.000000"}) << "root " << i;
            EXPECT_EQ(peer.sync->GetLists()->GetHeaderColumnCount(kInventory), 0) << "root " << i;
            EXPECT_TRUE(peer.sync->GetLists()->GetList(kInventory)->columnNames.empty()) << "root " << i;
        }
    }
}

// 8 MiB of empty rows would decode into a hundred times their size: such a
// list is refused from its counts, before its rows are made; one of the same
// shape within the budget reads.
TEST(NetworkVariableSyncTest, AListDecodingPastItsBudgetIsRefusedBeforeItsRowsAreMade)
{
    Peers peers;
    Peer& peer = peers.Add();
    struct Case {
        uint32_t rows;
        bool reads;
    };
    const uint32_t fitting = uint32_t(KS::ListPayloadCodec::kMaxDecodedBytes / sizeof(ListDatabase::Row)) / 2;
    for (const Case& c : {Case{4u << 20, false}, Case{fitting, true}}) {
        std::vector<uint8_t> bytes(4 + size_t(c.rows) * 2 + 2, 0);  // the count, empty rows, no names
        for (int i = 0; i < 4; ++i) {
            bytes[size_t(i)] = uint8_t(c.rows >> (8 * i));
        }
        KS::NetworkBuffer buffer;
        buffer.AdoptReadOnly(bytes.data(), bytes.size());
        std::vector<ListDatabase::Row> rows;
        std::vector<const char*> names;
        EXPECT_EQ(KS::ListPayloadCodec::ReadList(buffer, peer.scene.Pool(), rows, names), c.reads) << c.rows;
        EXPECT_EQ(rows.size(), c.reads ? size_t(c.rows) : 0u) << c.rows;
    }
}

} // namespace
