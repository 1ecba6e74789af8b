#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/AchievementCommands.h"
#include "api/ClockCommands.h"
#include "api/HostInterface.h"
#include "api/VirtualInputCommands.h"
#include "platform/LocalAddresses.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

class SettingsPanesWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout puts what is used here, at 1280 by 720.
    static constexpr int kFileMenuX = 24, kProjectSettingsX = 76, kProjectSettingsY = 167;
    static constexpr int kEditMenuX = 66, kRedoX = 118, kRedoY = 55;
    static constexpr int kWindowMenuX = 385, kNetworkX = 387, kNetworkY = 286;
    // The Project Settings window, under the menu bar.
    static constexpr int kGeneralX = 69, kGeneralY = 75, kClocksX = 64, kClocksY = 110;
    static constexpr int kControllerX = 80, kControllerY = 145, kAchievementsX = 93, kAchievementsY = 180;
    static constexpr int kTitleX = 460, kTitleY = 100, kWidthX = 360, kWidthY = 230;
    static constexpr int kClockNameX = 466, kClockScaleX = 618, kNewClockY = 133;
    static constexpr int kAddButtonX = 320, kAddButtonY = 402;
    static constexpr int kKeysX = 485, kKeysY = 408, kKeyJY = 599;
    static constexpr int kAddAchievementX = 317, kAddAchievementY = 100;
    static constexpr int kCloseX = 682, kCloseY = 37, kRestX = 300, kRestY = 225;
    // The Network pane, docked beside the Stage.
    static constexpr int kRadioX = 277, kLocalY = 92, kLanY = 121;
    static constexpr int kPeerX = 500, kPeerFirstY = 249, kAddressPitch = 21;

    // Clicks a text field, replaces its text and presses Enter.
    void TypeAt(Window window, int x, int y, const std::string& text)
    {
        ClickSlowly(window, x, y);
        PressSlowly("ctrl", "a");
        Xdotool("type --delay 50 '" + text + "'");
        PressSlowly("", "Return");
    }
    std::vector<uint8_t> Settled(Window window)
    {
        int width = 0, height = 0;
        return CaptureSettled(window, width, height);
    }
};

// A game maker sets a project up: title, stage width, a clock, a virtual
// button with a key and an achievement in Project Settings, the title taken
// back with Ctrl+Z and restored from Edit > Redo; the Network pane set to
// the LAN with a peer, to local instances and back with the peer still
// shown. Saved and quit with SIGTERM, the project file holds every setting.
TEST_F(SettingsPanesWindowTest, AProjectIsSetUpAndItsNetworkTestChosen)
{
    const std::filesystem::path project = CopySample("Settings");
    {
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        ChooseFromMenu(window, kFileMenuX, kProjectSettingsX, kProjectSettingsY);
        TypeAt(window, kTitleX, kTitleY, "My Game");
        TypeAt(window, kWidthX, kWidthY, "800");
        ClickSlowly(window, kClocksX, kClocksY);
        TypeAt(window, kClockNameX, kNewClockY, "Slow");
        TypeAt(window, kClockScaleX, kNewClockY, "0.5");
        ClickSlowly(window, kControllerX, kControllerY);
        // The new button's name field takes the keys at once, its text selected.
        ClickSlowly(window, kAddButtonX, kAddButtonY);
        Xdotool("type --delay 50 'Jump'");
        PressSlowly("", "Return");
        ClickSlowly(window, kKeysX, kKeysY);
        ClickSlowly(window, kKeysX - 40, kKeyJY);
        ClickSlowly(window, kRestX, kRestY);
        ClickSlowly(window, kAchievementsX, kAchievementsY);
        ClickSlowly(window, kAddAchievementX, kAddAchievementY);

        // Only the title records a step: one Ctrl+Z shows "Sample" again, Redo "My Game".
        ClickSlowly(window, kGeneralX, kGeneralY);
        const std::vector<uint8_t> titled = Patch(window, kTitleX - 130, kTitleY - 8);
        PressSlowly("ctrl", "z");
        EXPECT_TRUE(WaitForSteadyChange(window, kTitleX - 130, kTitleY - 8, titled)) << "the title was not taken back";
        ChooseFromMenu(window, kEditMenuX, kRedoX, kRedoY);
        EXPECT_TRUE(WaitForPatch(window, kTitleX - 130, kTitleY - 8, titled)) << "the title was not restored";
        EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/settings_general.png", Settled(window), 1280,
                                         720));
        ClickSlowly(window, kCloseX, kCloseY);

        ChooseFromMenu(window, kWindowMenuX, kNetworkX, kNetworkY);
        ClickSlowly(window, kRadioX, kLanY);
        const int addresses = int(KS::LocalAddresses::List().size());
        TypeAt(window, kPeerX, kPeerFirstY + kAddressPitch * (addresses > 0 ? addresses - 1 : 0),
               "192.168.1.30:7777");
        // The pointer where the later click leaves it, so the pictures differ only in the pane.
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kRadioX) + " " +
                std::to_string(kLanY));
        const std::vector<uint8_t> joining = Settled(window);
        ClickSlowly(window, kRadioX, kLocalY);
        EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/settings_network_local.png", Settled(window),
                                         1280, 720));
        ClickSlowly(window, kRadioX, kLanY);
        EXPECT_TRUE(Settled(window) == joining) << "the peer is shown again as typed";
        // The title's step marks the scene edited: saved, so the quit asks nothing.
        ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }

    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ::ProjectInfo info{};
    GetProjectInfo(&info);
    EXPECT_STREQ(info.title, "My Game");
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    EXPECT_EQ(width, 800);
    ASSERT_EQ(GetClockCount(), 2);
    EXPECT_STREQ(GetClockName(1), "Slow");
    EXPECT_FLOAT_EQ(GetClockTimeScale(1), 0.5f);
    ASSERT_EQ(GetVirtualButtonCount(), 1);
    const char* name = nullptr;
    int controller = 0;
    bool requireAll = false;
    GetVirtualButtonInfo(GetVirtualButtonID(0), &name, &controller, &requireAll);
    EXPECT_STREQ(name, "Jump");
    uint64_t buttons = 0, keys = 0, mouse = 0;
    GetVirtualButtonButtons(GetVirtualButtonID(0), &buttons, &keys, &mouse);
    EXPECT_NE(keys, 0u);
    EXPECT_EQ(GetAchievementCount(), 1);
}

} // namespace
