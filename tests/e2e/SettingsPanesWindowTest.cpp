#include <gtest/gtest.h>

// Before X11, whose macros (None, Success) would rename its names.
#include "online/LocalHttpServer.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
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
#include "support/KeyringSession.h"

namespace {

constexpr const char* kToken = "kr-e2e-5f03a1-token";

// The account service on 127.0.0.1: a device code at once, its token only once approved.
class AccountService {
public:
    AccountService()
    {
        mServer.Route("POST", "/auth/device", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content("{\"device_code\":\"dev-e2e\",\"user_code\":\"KSTR-2024\","
                                 "\"verification_uri_complete\":\"" +
                                     mServer.BaseAddress() + "/approve\",\"interval\":1}",
                                 "application/json");
        });
        mServer.Route("POST", "/auth/device/token", [this](const httplib::Request&, httplib::Response& response) {
            std::lock_guard<std::mutex> lock(mMutex);
            // 428 while the game maker has not approved yet.
            response.status = mApproved ? 200 : 428;
            response.set_content(mApproved ? std::string("{\"token\":\"") + kToken +
                                                 "\",\"email\":\"maker@example.org\"}"
                                           : "{}",
                                 "application/json");
        });
        mStarted = mServer.Start();
    }
    bool Started() const { return mStarted; }
    std::string BaseAddress() const { return mServer.BaseAddress(); }
    size_t Polls() const
    {
        size_t polls = 0;
        for (const LocalHttpServer::Received& request : mServer.Requests()) {
            polls += request.path == "/auth/device/token" ? 1 : 0;
        }
        return polls;
    }
    void Approve()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mApproved = true;
    }

private:
    LocalHttpServer mServer;
    std::mutex mMutex;
    bool mApproved = false;
    bool mStarted = false;
};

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
    // Help > Sign in to Kestrine, and its modal.
    static constexpr int kHelpMenuX = 446, kSignInX = 490, kSignInY = 55;
    // "Waiting for approval..." is where the status line is drawn while the editor polls.
    static constexpr int kConnectX = 617, kConnectY = 482, kCancelSignedInX = 529, kCancelSignedInY = 427;
    static constexpr int kWaitingX = 560, kWaitingY = 414;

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
    // The sign-in modal below its title bar, centred in the window: the same before the quit and after the
    // start again, whichever pane is in front behind it.
    static constexpr int kModalX = 484, kModalY = 188, kModalWidth = 312, kModalHeight = 340;
    std::vector<uint8_t> SettledModal(Window window)
    {
        const std::vector<uint8_t> whole = Settled(window);
        std::vector<uint8_t> modal;
        for (int y = kModalY; y < kModalY + kModalHeight; ++y) {
            const auto row = whole.begin() + (ptrdiff_t(y) * 1280 + kModalX) * 4;
            modal.insert(modal.end(), row, row + kModalWidth * 4);
        }
        return modal;
    }
    static bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && ReadAll(entry.path()).find(text) != std::string::npos) {
                ADD_FAILURE() << entry.path() << " holds the token";
                return true;
            }
        }
        return false;
    }
    // The editor's user-defaults naming the account service, before its first start.
    void UseAccountService(const AccountService& service)
    {
        const std::filesystem::path folder = mHome / "config" / "Kestrine";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "user-defaults") << "KestrineHub address=" << service.BaseAddress() << "\n";
    }
};

// A game maker sets a project up: title, stage width, a clock, a virtual
// button with a key and an achievement in Project Settings, the title taken
// back with Ctrl+Z and restored from Edit > Redo; the Network pane set to
// the LAN with a peer, to local instances and back with the peer still
// shown; signed in through the Help menu against a local account service.
// Saved and quit with SIGTERM, the project file holds every setting, and
// started again the account is signed in from the keyring, which alone holds
// the token.
TEST_F(SettingsPanesWindowTest, AProjectIsSetUpAndItsNetworkTestChosen)
{
    if (!KeyringSession::Inside()) {
        EXPECT_EQ(KeyringSession::RunInside("SettingsPanesWindowTest.AProjectIsSetUpAndItsNetworkTestChosen",
                                            mHome / "keyring"),
                  0);
        return;
    }
    ASSERT_TRUE(KeyringSession::Unlock());
    // The approval page goes to no browser on the test's display.
    setenv("BROWSER", "true", 1);
    AccountService service;
    ASSERT_TRUE(service.Started());
    UseAccountService(service);
    const std::filesystem::path project = CopySample("Settings");
    const std::string signedIn = KS_TEST_SOURCE_DIR "/e2e/golden/settings_signed_in.png";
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

        // Connect; approved in the browser while the editor polls, the modal says it is connected.
        ChooseFromMenu(window, kHelpMenuX, kSignInX, kSignInY);
        ClickSlowly(window, kConnectX, kConnectY);
        ASSERT_TRUE(WaitUntil([&] { return service.Polls() > 0; })) << editor.Log();
        const std::vector<uint8_t> waiting = Patch(window, kWaitingX, kWaitingY);
        service.Approve();
        EXPECT_TRUE(WaitForSteadyChange(window, kWaitingX, kWaitingY, waiting)) << "not signed in";
        EXPECT_TRUE(GoldenImage::Matches(signedIn, SettledModal(window), kModalWidth, kModalHeight));
        ClickSlowly(window, kCancelSignedInX, kCancelSignedInY);
        // The title's step marks the scene edited: saved, so the quit asks nothing.
        ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
        EXPECT_EQ(editor.Log().find(kToken), std::string::npos) << "the token was logged";
    }
    EXPECT_FALSE(AnyFileHolds(mHome, kToken));
    {
        // Started again, the account is read back from the keyring.
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        ChooseFromMenu(window, kHelpMenuX, kSignInX, kSignInY);
        EXPECT_TRUE(GoldenImage::Matches(signedIn, SettledModal(window), kModalWidth, kModalHeight));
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
