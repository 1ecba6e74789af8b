/*
 * Tests the Network pane and the address list it shows, with the machine's interfaces replaced by
 * a static list. TestInterfaces hands that list to LocalAddresses and counts its calls, which lets
 * the tests see when the pane reads the addresses again. The fixture installs it before the editor
 * starts and takes it out after the editor is gone. The pane tests then click its radio buttons,
 * type into the peer field and check the stored play settings, while the last test runs two player
 * instances to follow the session status.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineRootPanesFixture.h"
#include "api/PlayerCommands.h"
#include "app/AppRoot.h"
#include "network/SessionManager.h"
#include "panes/NetworkPane.h"
#include "platform/LocalAddresses.h"
#include "shell/MainMenu.h"
#include "shell/StaticWindowPane.h"
#include "support/InterfaceEntry.h"

namespace KS {
namespace {

using Entry = LocalAddresses::Entry;

// What the fake enumerator reports, whether it fails and how often it was called. The fixture
// resets these three before each pane test.
std::vector<Entry> sInterfaces;
bool sEnumerationFails = false;
int sEnumerations = 0;

bool TestInterfaces(std::vector<Entry>& entries)
{
    ++sEnumerations;
    // The entries are filled in even when the call reports failure. The failing case therefore
    // shows that List drops what it was given, not merely that there was nothing to list.
    entries = sInterfaces;
    return !sEnumerationFails;
}

Entry Of(Entry::Family family)
{
    Entry entry;
    entry.family = family;
    // A first byte of 10 makes the entry look like an ordinary private address, so only its family
    // can be the reason for skipping it.
    entry.bytes[0] = 10;
    return entry;
}

// The Network pane over the engine's own editor root, whose play settings they are.
class NetworkPaneTest : public EngineRootPanesFixture {
protected:
    void SetUp() override
    {
        sInterfaces.clear();
        sEnumerationFails = false;
        sEnumerations = 0;
        // Installed before the base SetUp builds the editor, so that nothing started there reads
        // the real interfaces.
        LocalAddresses::SetEnumerator(&TestInterfaces);
        EngineRootPanesFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the lines below would use an editor that may not be ready.
        if (HasFatalFailure()) {
            return;
        }
        mEditor.Window_Show(kNetworkPane);
        mDriver.Frames(2);
        // Docked behind another tab: its tab is clicked, as a user would.
        ImRect tab;
        if (!Network().IsVisible() && mDriver.FindTabRect("Network", &tab)) {
            mDriver.Click(UITestDriver::Centre(tab));
            mDriver.Frames(2);
        }
        ASSERT_TRUE(Network().IsVisible());
    }
    void TearDown() override
    {
        // The editor goes first and the enumerator after it, so the pane does not see the real
        // interfaces while it still exists.
        EngineRootPanesFixture::TearDown();
        LocalAddresses::SetEnumerator(nullptr);
    }
    bool FindItem(const char* label, ImRect* rect) { return mDriver.FindItemRect("Network", label, rect); }
    void TypeInto(const ImRect& field, const char* text)
    {
        mDriver.Click(field.GetCenter());
        // Ctrl+A selects the old content, so the typed text replaces it instead of being added to
        // it.
        mDriver.PressChord(MainMenu::KeyIndexOf('A'), true, false);
        mDriver.Text(text);
        mDriver.Frame();
        mDriver.KeyDown(ImGuiKey_Enter);
        mDriver.Frame();
        mDriver.KeyUp(ImGuiKey_Enter);
        mDriver.Frames(2);
    }
    NetworkPane& Network() { return *dynamic_cast<NetworkPane*>(mEditor.GetStaticPane(kNetworkPane)); }
    void Choose(const char* radio)
    {
        ImRect rect;
        ASSERT_TRUE(FindItem(radio, &rect)) << radio;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // Whether the pane currently has an item with this label; a hidden section has none.
    bool Shown(const char* label)
    {
        ImRect rect;
        return FindItem(label, &rect);
    }
};

TEST(LocalAddressesTest, ListsReachableIPv4AddressesInByteOrder)
{
    struct Case {
        const char* what;
        std::vector<Entry> interfaces;
        bool fails;
        std::vector<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"loopback only", {IPv4Entry(127, 0, 0, 1)}, false, {}},
        {"10. before 192.", {IPv4Entry(192, 168, 1, 20), IPv4Entry(10, 0, 0, 5)}, false, {"10.0.0.5", "192.168.1.20"}},
        {"link-local skipped", {IPv4Entry(169, 254, 3, 4), IPv4Entry(192, 168, 0, 2)}, false, {"192.168.0.2"}},
        {"IPv6, other and no address skipped",
         {Of(Entry::kIPv6), Of(Entry::kOther), Of(Entry::kNoAddress), IPv4Entry(10, 1, 2, 3)},
         false,
         {"10.1.2.3"}},
        {"duplicates kept", {IPv4Entry(10, 0, 0, 7), IPv4Entry(10, 0, 0, 7)}, false, {"10.0.0.7", "10.0.0.7"}},
        {"a failing enumeration", {IPv4Entry(10, 0, 0, 7)}, true, {}},
    };
    // This test has no fixture, so it installs the fake itself and takes it out at the end. The
    // two loop variables are set anew for each case, and nothing carries over from one to the
    // next.
    LocalAddresses::SetEnumerator(&TestInterfaces);
    for (const Case& c : cases) {
        sInterfaces = c.interfaces;
        sEnumerationFails = c.fails;
        EXPECT_EQ(LocalAddresses::List(), c.listed) << c.what;
    }
    LocalAddresses::SetEnumerator(nullptr);
}

// The LAN section lists addresses refreshed every 5 s of the UI clock, and hides when the mode goes back.
TEST_F(NetworkPaneTest, TheLanSectionRefreshesItsAddressesEveryFiveSeconds)
{
    // Given in descending order, so the sorted result below cannot be the input passed through.
    sInterfaces = {IPv4Entry(192, 168, 1, 20), IPv4Entry(10, 0, 0, 5)};
    EXPECT_FALSE(Shown("##peerEndpoint")) << "local instances by default";
    Choose("Connect over LAN");
    EXPECT_EQ(GetEditorPlayerTransportMode(), 1);
    // The count was zeroed in SetUp, so exactly one call also shows that the pane did not
    // enumerate while the section was hidden.
    EXPECT_EQ(sEnumerations, 1);
    EXPECT_EQ(Network().GetLocalAddresses(), (std::vector<std::string>{"10.0.0.5", "192.168.1.20"}));
    EXPECT_TRUE(Shown("##peerEndpoint"));

    sInterfaces = {IPv4Entry(10, 0, 0, 9)};
    // At 60 frames a second, 5 s are 300 frames. This stops 30 short of that, at 270, and the 60
    // frames further down pass the mark by about half a second, so neither check depends on the
    // exact frame of the refresh.
    mDriver.Frames(int(NetworkPane::kRefreshSeconds * 60.0) - 30);
    EXPECT_EQ(sEnumerations, 1) << "not before 5 s";
    mDriver.Frames(60);
    EXPECT_EQ(sEnumerations, 2);
    EXPECT_EQ(Network().GetLocalAddresses(), std::vector<std::string>{"10.0.0.9"});

    Choose("Test Local Game Instances");
    EXPECT_EQ(GetEditorPlayerTransportMode(), 0);
    EXPECT_FALSE(Shown("##peerEndpoint"));
}

// The field stores what is typed, unchecked, and mirrors the stored endpoint changed elsewhere.
TEST_F(NetworkPaneTest, ThePeerFieldStoresTheTextAsTypedAndMirrorsTheStoredOne)
{
    Choose("Connect over LAN");
    ImRect field;
    ASSERT_TRUE(FindItem("##peerEndpoint", &field));
    TypeInto(field, "192.168.1.30:7777");
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "192.168.1.30:7777");
    TypeInto(field, "not an address");
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "not an address");

    Choose("Test Local Game Instances");
    Choose("Connect over LAN");
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "not an address") << "switching modes keeps the peer";

    SetEditorPlaytestPeerEndpoint("10.0.0.2:9000");
    mDriver.Frames(2);
    // The rectangle was found before the mode was switched away and back, so this relies on the
    // section returning to the same place.
    mDriver.Click(field.GetCenter());
    mDriver.KeyDown(ImGuiKey_End);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_End);
    mDriver.Text("1");
    mDriver.Frame();
    EXPECT_STREQ(GetEditorPlaytestPeerEndpoint(), "10.0.0.2:90001") << "the field showed the endpoint stored elsewhere";
}

KS::SessionManager& Session(int instance)
{
    // Both results are dereferenced unchecked, so the instance must be running.
    return *GetEditorPlayerRoot(false, instance)->Get<SessionManager>();
}

// The status line follows the first instance's part in a session of two
// instances on the loopback bus, and reads "Not in session" without play.
TEST_F(NetworkPaneTest, TheStatusFollowsTheFirstInstancesSession)
{
    EXPECT_STREQ(NetworkPane::SessionStatusText(), "Not in session");
    struct Case {
        int host;
        int client;
        const char* shown;
    };
    // The two cases swap the roles. The pane reports on instance 0, so it reads "Hosting" when
    // that one hosts and "Joined" when it is the client.
    for (const Case& c : {Case{0, 1, "Hosting"}, Case{1, 0, "Joined"}}) {
        SCOPED_TRACE(c.shown);
        mEditor.Run_Play();
        mEditor.Run_AddPlayerInstance();
        ASSERT_TRUE(IsPlayerInstanceRunning(1));
        // Play alone is not a session: two instances run here, but neither has hosted or joined
        // yet.
        EXPECT_STREQ(NetworkPane::SessionStatusText(), "Not in session");
        ASSERT_TRUE(Session(c.host).Host(7000));
        ASSERT_TRUE(Session(c.client).Join("7000"));
        // Joining takes some frames to complete. The loop ends as soon as the client is in, or
        // after 60 frames, and the assertion below tells the two apart.
        for (int frame = 0; frame < 60 && !Session(c.client).IsInSession(); ++frame) {
            mDriver.Frame();
        }
        ASSERT_TRUE(Session(c.client).IsInSession());
        EXPECT_STREQ(NetworkPane::SessionStatusText(), c.shown);
        // Ending play here lets the next case start without a session and host on port 7000 again.
        mEditor.Run_Stop();
        mDriver.Frames(2);
        EXPECT_STREQ(NetworkPane::SessionStatusText(), "Not in session");
    }
}

} // namespace
} // namespace KS
