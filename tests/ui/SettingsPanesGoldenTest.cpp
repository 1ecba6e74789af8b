/*
 * Compares the Project Settings pages, the Network pane and the About modal with golden images,
 * once per theme. Each test first fixes whatever would differ between machines or runs, such as
 * the addresses or the clock, then hands a pane to mPane, opens it, draws four frames and
 * compares. The replaced clock and address source are global, so TearDown restores them after each
 * test.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "api/AchievementCommands.h"
#include "api/ClockCommands.h"
#include "api/ExportCommands.h"
#include "api/PlayerCommands.h"
#include "api/VirtualInputCommands.h"
#include "app/AppRoot.h"
#include "panes/AboutPane.h"
#include "panes/NetworkPane.h"
#include "panes/ProjectSettingsPane.h"
#include "platform/LocalAddresses.h"
#include "shell/StaticWindowPane.h"
#include "support/InterfaceEntry.h"
#include "ui/PaneGoldenFixture.h"

namespace {

using Entry = KS::LocalAddresses::Entry;

// Two LAN addresses and the loopback one the pane leaves out.
bool FixedInterfaces(std::vector<Entry>& entries)
{
    entries = {IPv4Entry(192, 168, 1, 20), IPv4Entry(127, 0, 0, 1), IPv4Entry(10, 0, 0, 5)};
    return true;
}

// 1 July 2030, midday UTC: 2030 in every time zone.
std::time_t In2030()
{
    return std::time_t(1909224000);
}

// The Project Settings window on each of its pages over the sample, the
// Network pane in both modes and the About modal, in either theme.
class SettingsPanesGoldenTest : public PaneGoldenFixture {
protected:
    SettingsPanesGoldenTest() : PaneGoldenFixture("Start.sne", 700, 500) {}

    void TearDown() override
    {
        // Runs after every test, also those that set none of this, so that no test depends on
        // which one ran before it.
        KS::AppRoot::DeleteInstance(0);
        KS::LocalAddresses::SetEnumerator(nullptr);
        KS::AboutPane::SetClock(nullptr);
        PaneGoldenFixture::TearDown();
    }
};

TEST_P(SettingsPanesGoldenTest, EachProjectSettingsPage)
{
    // Gives the clock, controller, achievement and target pages an entry each, so that their
    // pictures show more than an empty list.
    AddNewClock("Slow", 0.5f);
    const uint64_t button = AddVirtualButton();
    SetVirtualButtonInfo(button, "Jump", 0, false);
    SetVirtualButtonButtons(button, 0, 1u << 4, 0);
    SetAchievementType(AddAchievement("First Steps"), 0);
    SetExportTargetSteamAppID(AddExportTarget(), 480);
    struct Page {
        int page;
        const char* golden;
    };
    const Page pages[] = {
        {KS::ProjectSettingsPane::kGeneral, "settings-general"},
        {KS::ProjectSettingsPane::kClocks, "settings-clocks"},
        {KS::ProjectSettingsPane::kController, "settings-controller"},
        {KS::ProjectSettingsPane::kAchievements, "settings-achievements"},
        {KS::ProjectSettingsPane::kTargets, "settings-targets"},
        {KS::ProjectSettingsPane::kMCPServer, "settings-mcp-server"},
    };
    auto* settings = new KS::ProjectSettingsPane("Project Settings", KS::kProjectSettingsPane);
    // mPane owns the pane from here on. The typed pointer is kept because the page is chosen
    // through it.
    mPane.reset(settings);
    settings->SetOpen(true);
    for (const Page& page : pages) {
        // The same pane goes through all six pages, so each picture follows the one before it; the
        // four frames let the new page settle before it is read.
        settings->SelectPage(page.page);
        Draw(4);
        ExpectMatchesGolden(ReadTarget(), Golden(page.golden).c_str());
    }
}

TEST_P(SettingsPanesGoldenTest, TheNetworkPaneInBothModes)
{
    KS::LocalAddresses::SetEnumerator(&FixedInterfaces);
    ResizeTarget(420, 340);
    // A failed ASSERT inside ResizeTarget only leaves that function, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());
    auto* network = new KS::NetworkPane("Network", KS::kNetworkPane);
    mPane.reset(network);
    network->SetOpen(true);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("network-local").c_str());
    // The play settings are the engine's editor root's, which this fixture's root is not.
    ASSERT_TRUE(KS::GetEditorRoot(true).Valid());
    // The open pane is drawn again rather than made anew, so the second picture also shows that it
    // follows a change of mode.
    SetEditorPlayerTransportMode(1);
    SetEditorPlaytestPeerEndpoint("192.168.1.30:7777");
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("network-lan").c_str());
}

TEST_P(SettingsPanesGoldenTest, TheAboutModal)
{
    KS::AboutPane::SetClock(&In2030);
    // Has to come before the first Draw, or the modal would be drawn without its images.
    LoadResidentImages();
    auto* about = new KS::AboutPane("About Kestrine", KS::kAboutPane);
    mPane.reset(about);
    about->SetOpen(true);
    Draw(4);
    ExpectMatchesGolden(ReadTarget(), Golden("about").c_str());
}

// The parameter is the dark flag: false gives the test name Light and files such as
// about-light.png, true gives Dark and about-dark.png.
INSTANTIATE_TEST_SUITE_P(Themes, SettingsPanesGoldenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
