/*
 * Drives the network action through real sequences on player roots that share an in-memory
 * loopback bus. Each test adds peers, runs a short script on one of them and then advances frames,
 * since joins and departures cross the bus only as frames run. Two observations carry most of the
 * checks: whether the action reports itself complete, and whether the counting action behind it
 * has run, which shows if the sequence was held. The last two tests need no session and cover the
 * summary text, the archive entry and the inspector cells.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/NetworkAction.h"
#include "actions/NetworkPeers.h"
#include "core/Archive.h"
#include "core/Platform.h"

namespace {

using KS::Handle;
using KS::NetworkAction;
using KS::SessionManager;
using NetworkTest::Peer;
using NetworkTest::Peers;

// Stands in for the root's platform service and counts requests for the invite screen, so the test
// needs no real overlay.
class InvitePlatform : public KS::Platform {
public:
    void ShowInviteUI() override { ++shown; }
    int shown = 0;
};

// Creates the action through the sequence by its four-character type code, the same code the entry
// test archives under, then sets mode and wait. The port keeps its default unless the caller
// changes it.
Handle<NetworkAction> AddNetworkAction(KS::ActionSequence& sequence, int32_t mode, bool wait)
{
    Handle<NetworkAction> action = KS::HandleCast<NetworkAction>(sequence.AddAction('NETA'));
    action->SetMode(mode);
    action->SetWait(wait);
    return action;
}

// A sequence of the network action and a counting action after it.
struct Script {
    Script(Peer& peer, int32_t mode, bool wait) : sequence(peer.scene.MakeSequence())
    {
        // Must be added before the counting action: mRuns stays 0 only while this one holds the
        // sequence.
        action = AddNetworkAction(*sequence, mode, wait);
        after = peer.scene.AddCounting(sequence, "after", 0, false, nullptr);
        owner = peer.scene.AddObject("Owner");
    }
    void Run(Peer& peer) const { peer.scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick); }

    Handle<KS::ActionSequence> sequence;
    Handle<NetworkAction> action;
    Handle<ActionTest::CountingAction> after;
    Handle<KS::GameObject> owner;
};

TEST(NetworkActionTest, HostAndAWaitingJoinFormASessionThroughRunFrame)
{
    Peers peers;
    Peer& host = peers.Add();
    Peer& client = peers.Add();
    Script hosting(host, NetworkAction::kHost, false);
    // 5000 + 65536 is 70536, which wraps back to 5000, the port the client joins below.
    hosting.action->SetPort(5000 + 65536);  // taken modulo 65536
    hosting.Run(host);
    EXPECT_TRUE(hosting.action->Complete());
    EXPECT_EQ(host.session->GetRole(), SessionManager::Role::kHost);

    // The project's join endpoint of a root without sockets is the local port 5000.
    Script joining(client, NetworkAction::kJoin, true);
    joining.Run(client);
    EXPECT_FALSE(joining.action->Complete());
    EXPECT_EQ(joining.after->mRuns, 0);  // held while the join settles
    // The join request and the host's Welcome each have to cross the bus, so it takes several
    // frames to settle.
    peers.RunFrames(4);
    EXPECT_TRUE(client.session->IsInSession());
    EXPECT_EQ(client.session->GetLocalPeerID(), 2u);
    EXPECT_EQ(joining.after->mRuns, 1);

    // A second join refuses at once; leaving ends the session.
    Script again(client, NetworkAction::kJoin, true);
    again.Run(client);
    EXPECT_TRUE(again.action->Complete());
    // Wait is set here too, but a refused join has nothing to wait for, so the next action runs
    // within the same Run call.
    EXPECT_EQ(again.after->mRuns, 1);
    Script leaving(client, NetworkAction::kLeave, true);
    leaving.Run(client);
    EXPECT_EQ(client.session->GetRole(), SessionManager::Role::kNone);
    // The host learns of the departure from the bus, so its peer list empties only after further
    // frames.
    peers.RunFrames(2);
    EXPECT_TRUE(host.session->GetRemotePeers().empty());
}

TEST(NetworkActionTest, AJoinWithoutWaitingLetsTheSequenceGoOnAndSettlesOnFailure)
{
    Peers peers;
    Peer& client = peers.Add();
    // Nobody listens on 5000: the join does not start and completes at once.
    Script refused(client, NetworkAction::kJoin, false);
    refused.Run(client);
    EXPECT_TRUE(refused.action->Complete());

    Peer& host = peers.Add();
    ASSERT_TRUE(host.session->Host(5000));
    Script joining(client, NetworkAction::kJoin, false);
    joining.Run(client);
    EXPECT_EQ(joining.after->mRuns, 1);  // the sequence went on
    EXPECT_FALSE(joining.action->Complete());
    // No frame has run since the join started, so the client is still waiting for its answer when
    // the host leaves.
    host.session->Leave();  // the host goes before the Welcome
    peers.RunFrames(3);
    EXPECT_TRUE(joining.action->Complete());
    EXPECT_EQ(client.session->GetRole(), SessionManager::Role::kNone);
}

TEST(NetworkActionTest, AcceptingAnInviteJoinsItsEndpointAndClearsIt)
{
    Peers peers;
    Peer& host = peers.Add();
    Peer& client = peers.Add();
    // Port 7000 differs from the project's join endpoint of 5000, so the join below can succeed
    // only by using the invite's own endpoint.
    ASSERT_TRUE(host.session->Host(7000));

    // With no invite pending the action completes at once, even with wait set, and starts no
    // session.
    Script none(client, NetworkAction::kAcceptInvite, true);
    none.Run(client);
    EXPECT_TRUE(none.action->Complete());
    EXPECT_EQ(client.session->GetRole(), SessionManager::Role::kNone);

    client.session->PostInviteEvent("7000");
    Script accept(client, NetworkAction::kAcceptInvite, true);
    accept.Run(client);
    // The endpoint is consumed when the join starts, not when it settles: the action is still
    // incomplete here.
    EXPECT_STREQ(client.session->GetPendingInviteEndpoint(), "");
    EXPECT_FALSE(accept.action->Complete());
    peers.RunFrames(4);
    EXPECT_TRUE(client.session->IsInSession());
    EXPECT_EQ(accept.after->mRuns, 1);
}

TEST(NetworkActionTest, TheInviteScreenAndUnknownModes)
{
    Peers peers;
    Peer& peer = peers.Add();
    Handle<InvitePlatform> platform = peer.scene.Make<InvitePlatform>();
    // Installed before the script runs, so that the action finds this platform on its root.
    peer.scene.Root().Set<KS::Platform>(platform);
    Script show(peer, NetworkAction::kShowInviteUI, true);
    show.Run(peer);
    EXPECT_EQ(platform->shown, 1);
    EXPECT_TRUE(show.action->Complete());

    // An unknown mode does nothing and completes at its first update.
    Script unknown(peer, 9, true);
    unknown.Run(peer);
    EXPECT_FALSE(unknown.action->Complete());
    EXPECT_EQ(unknown.after->mRuns, 0);
    peers.RunFrame();
    EXPECT_TRUE(unknown.action->Complete());
    EXPECT_EQ(peer.session->GetRole(), SessionManager::Role::kNone);
}

TEST(NetworkActionTest, SummariesFollowTheModeAndUnknownModesKeepTheLast)
{
    Peers peers;
    Peer& peer = peers.Add();
    Handle<NetworkAction> action = peer.scene.Make<NetworkAction>();
    struct Case {
        int32_t mode;
        const char* summary;
    };
    // The order matters: one action goes through all rows, so the -1 row expects the text left by
    // the row before it.
    const Case cases[] = {
        {NetworkAction::kHost, "Network: Host on port 70000"},
        {NetworkAction::kJoin, "Network: Join"},
        {NetworkAction::kLeave, "Network: Leave"},
        {NetworkAction::kAcceptInvite, "Network: Accept Invite"},
        {NetworkAction::kShowInviteUI, "Network: Show Invite UI"},
        {-1, "Network: Show Invite UI"},
    };
    // The summary shows the port as it was set, 70000, without the modulo reduction that hosting
    // applies.
    action->SetPort(70000);
    for (const Case& test : cases) {
        action->SetMode(test.mode);
        EXPECT_STREQ(action->GetSummary()->CString(), test.summary) << test.mode;
    }
}

TEST(NetworkActionTest, TheEntryKeepsModePortAndWaitWithDefaultsForMissingChildren)
{
    Peers peers;
    Peer& peer = peers.Add();
    Handle<NetworkAction> action = peer.scene.Make<NetworkAction>();
    action->SetMode(NetworkAction::kJoin);
    action->SetPort(6123);
    action->SetWait(true);
    Handle<KS::Archive> archive = peer.scene.Make<KS::Archive>();
    const int32_t entry = action->Serialize(archive, -1, false);
    ASSERT_EQ(archive->GetChildCount(entry), 3);
    EXPECT_EQ(archive->GetChildType(entry, 0), 'MODE');
    EXPECT_EQ(archive->GetChildType(entry, 1), 'PORT');
    EXPECT_EQ(archive->GetChildType(entry, 2), 'WAIT');
    Handle<NetworkAction> copy = peer.scene.Make<NetworkAction>();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetMode(), NetworkAction::kJoin);
    EXPECT_EQ(copy->GetPort(), 6123);
    EXPECT_TRUE(copy->Blocking());

    const uint8_t zero = 0;
    // An entry with a single zero byte and no children. The copy still holds join, 6123 and wait
    // from the first read, so the checks below prove that missing children reset the fields rather
    // than leave them alone.
    const int32_t bare = archive->Add('NETA', -1, &zero, 1, true);
    copy->Deserialize(archive, bare);
    EXPECT_EQ(copy->GetMode(), NetworkAction::kHost);
    EXPECT_EQ(copy->GetPort(), NetworkAction::kDefaultPort);
    EXPECT_FALSE(copy->Blocking());

    // The inspector's cells carry the same three values back.
    action->SetMode(NetworkAction::kHost);
    KS::FieldInstance* cells = action->GetInfo(false);
    ASSERT_NE(cells, nullptr);
    // Cells are addressed by position: 0 is wait, 1 is mode and 2 is port, unlike the archive's
    // order of mode, port, wait.
    cells[1].value.intValue = NetworkAction::kLeave;
    cells[2].value.intValue = 4242;
    cells[0].value.boolValue = 0;
    action->UpdateInfo(cells);
    EXPECT_EQ(action->GetMode(), NetworkAction::kLeave);
    EXPECT_EQ(action->GetPort(), 4242);
    EXPECT_FALSE(action->GetWait());
}

} // namespace
