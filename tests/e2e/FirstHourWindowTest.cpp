#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "assets/ImageDecoder.h"
#include "support/GoldenImage.h"

namespace {

// A newcomer's first minutes, as they try it: a new project, a text box whose
// text they type, a button, a save and a quit; then the game they made, played.
class FirstHourWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout puts what is used here, at 1280 by 720.
    static constexpr int kFileMenuX = 24, kNewProjectX = 60, kNewProjectY = 34;
    static constexpr int kMenuItemX = 128, kButtonItemY = 55, kTextBoxItemY = 76;
    static constexpr int kInspectorX = 1150, kInspectorY = 300;
    // With the Inspector scrolled to its end: the text box's Text field, and a blank beside it.
    static constexpr int kTextFieldX = 1188, kTextFieldY = 200, kBesideX = 1060;
    static constexpr int kStageLeft = 258, kStageTop = 52, kStageRight = 1023, kStageBottom = 718;

    // The stage pane's pixels once the window holds still.
    std::vector<uint8_t> Stage(Window window)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> whole = CaptureSettled(window, width, height);
        std::vector<uint8_t> stage;
        for (int y = kStageTop; y < kStageBottom && y < height; ++y) {
            const auto row = whole.begin() + (ptrdiff_t(y) * width + kStageLeft) * 4;
            stage.insert(stage.end(), row, row + ptrdiff_t(kStageRight - kStageLeft) * 4);
        }
        return stage;
    }

    // kestrine-run headless on the saved scene; its exit status, its output in output.
    int Play(const std::filesystem::path& project, const std::string& scene, const std::string& shot,
             std::string& output) const
    {
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" +
                                    (mHome / "data").string() + "' XDG_STATE_HOME='" + (mHome / "state").string() +
                                    "' " KS_RUN_PROGRAM " --seconds 2 --scene " + scene + " --screenshot '" + shot +
                                    "' '" + project.string() + "' 2>&1";
        return RunCommand(command, output);
    }
};

TEST_F(FirstHourWindowTest, ANewProjectsTextAndButtonAreSavedAndPlay)
{
    EditorProcess editor(mDisplay.Name(), mHome, {"--light"});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // File > New Project, a folder typed that is not there yet: the project is made in it, named after it.
    const std::filesystem::path project = mHome / "MyGame";
    InFileDialog(window, [&](const std::function<bool()>& shown) {
        ChooseFromMenu(window, kFileMenuX, kNewProjectX, kNewProjectY);
        return shown();
    }, project.string());
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Untitled Scene")) << Title(window) << editor.Log();
    ASSERT_TRUE(std::filesystem::is_regular_file(project / "MyGame.ksp")) << editor.Log();
    for (const auto& entry : std::filesystem::directory_iterator(mHome)) {
        EXPECT_NE(entry.path().extension(), ".ksp") << "nothing is written into the parent: " << entry.path();
    }

    // Create > Text Box, its Text typed anew in the Inspector and left.
    ChooseFromMenu(window, kCreateMenuX, kMenuItemX, kTextBoxItemY);
    const std::vector<uint8_t> untyped = Stage(window);
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kInspectorX) + " " +
            std::to_string(kInspectorY));
    Xdotool("click --repeat 10 5");
    ClickSlowly(window, kTextFieldX, kTextFieldY);
    PressSlowly("ctrl", "a");
    Xdotool("type --delay 50 'Hello, player'");
    ClickSlowly(window, kBesideX, kTextFieldY);
    const std::vector<uint8_t> typed = Stage(window);
    ASSERT_NE(typed, untyped) << "the typed text shows on the stage";

    // One Ctrl+Z takes back the typing, all of it and only it; redone, it is back.
    PressSlowly("ctrl", "z");
    EXPECT_EQ(Stage(window), untyped) << "one step undid exactly the typing";
    PressSlowly("ctrl+shift", "z");
    ASSERT_EQ(Stage(window), typed);

    // Create > Button, then Ctrl+S names the new scene, and Ctrl+Q quits with nothing unsaved.
    ChooseFromMenu(window, kCreateMenuX, kMenuItemX, kButtonItemY);
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+s", shown); }, "Start");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Start.sne")) << Title(window);
    ASSERT_TRUE(Key("ctrl+q", [&] { return editor.HasExited(); })) << editor.Log();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    // The game, played two seconds, its text typed out whole: the typed text and the button's idle look.
    const std::string shot = (mHome / "game.png").string();
    std::string output;
    EXPECT_EQ(Play(project, "Start.sne", shot, output), 0) << output;
    const std::string png = ReadAll(shot);
    KS::ImageDecoder::Result image =
        KS::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_NE(image.pixels, nullptr) << output;
    const std::vector<uint8_t> pixels(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
    std::free(image.pixels);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/first_hour_game.png", pixels, image.width,
                                     image.height));
}

// A file another program writes while the editor rests behind another
// window shows in the Project pane without a mouse move.
TEST_F(FirstHourWindowTest, AFileWrittenWhileTheEditorRestsShowsInThePane)
{
    const std::filesystem::path project = CopySample("Resting");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    // Another client takes the focus, over the stage, away from the Project pane.
    const Window other = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 600, 600, 40, 40, 0, 0, 0);
    XMapWindow(mX, other);
    XSync(mX, False);
    ASSERT_TRUE(WaitUntil([&] {
        XSetInputFocus(mX, other, RevertToParent, CurrentTime);
        XSync(mX, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(mX, &focused, &revert);
        return focused == other;
    }));
    constexpr int kProjectRowsX = 60, kFirstRowY = 60;
    const std::vector<uint8_t> listed = Patch(window, kProjectRowsX, kFirstRowY);
    std::ofstream(project / "AAA Notes.txt") << "written elsewhere\n";
    EXPECT_TRUE(WaitUntil([&] { return Patch(window, kProjectRowsX, kFirstRowY) != listed; }))
        << "the new file's row did not show";
    XDestroyWindow(mX, other);
    XSync(mX, False);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

// Shortcuts typed at once, as xdotool's key sends them, after clicks in the
// panes beside the stage and in the file dialog: each reaches its menu item.
// Escape closes the open menu and the About window, and Ctrl+W closes it too.
TEST_F(FirstHourWindowTest, ShortcutsWorkAfterClicksInThePanesAndEscapeAndCtrlWClose)
{
    const std::filesystem::path project = CopySample("Keys");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    // The Objects pane's "Title" row, a blank of the file dialog's listing, the Help menu and its About item.
    constexpr int kObjectsX = 1140, kObjectsY = 560, kDialogListX = 400, kDialogListY = 300;
    constexpr int kHelpMenuX = 446, kAboutX = 490, kAboutY = 34, kCentreX = 640, kCentreY = 360;
    int width = 0, height = 0;
    for (const auto& [x, y] : {std::pair{kInspectorX, kInspectorY}, std::pair{kObjectsX, kObjectsY}}) {
        // The pointer comes to rest before the press: a press in the same frame as a jump from the stage is the stage's.
        ClickSlowly(window, x, y);
        CaptureSettled(window, width, height);
        const std::vector<uint8_t> before = Patch(window, kDialogProbeX, kDialogProbeY);
        Xdotool("key ctrl+shift+o");
        ASSERT_TRUE(WaitForSteadyChange(window, kDialogProbeX, kDialogProbeY, before))
            << "Ctrl+Shift+O after a click at " << x << ", " << y << editor.Log();
        // A click in the dialog's listing, then Escape: the dialog goes, nothing opened.
        Click(window, kDialogListX, kDialogListY);
        const std::vector<uint8_t> open = Patch(window, kDialogProbeX, kDialogProbeY);
        Xdotool("key Escape");
        ASSERT_TRUE(WaitForSteadyChange(window, kDialogProbeX, kDialogProbeY, open)) << "Escape left the dialog";
    }

    // The File menu, opened and let go with Escape.
    const std::vector<uint8_t> closed = Patch(window, kNewProjectX, kNewProjectY);
    Click(window, kFileMenuX, kMenuBarY);
    ASSERT_TRUE(WaitForSteadyChange(window, kNewProjectX, kNewProjectY, closed)) << "the File menu did not open";
    Xdotool("key Escape");
    EXPECT_TRUE(WaitUntil([&] { return Patch(window, kNewProjectX, kNewProjectY) == closed; }))
        << "Escape left the File menu open";

    // Help > About, closed by Escape and then by Ctrl+W.
    for (const char* keys : {"Escape", "ctrl+w"}) {
        const std::vector<uint8_t> stage = Patch(window, kCentreX, kCentreY);
        ChooseFromMenu(window, kHelpMenuX, kAboutX, kAboutY);
        ASSERT_TRUE(WaitForSteadyChange(window, kCentreX, kCentreY, stage)) << "no About window";
        Xdotool(std::string("key ") + keys);
        EXPECT_TRUE(WaitUntil([&] { return Patch(window, kCentreX, kCentreY) == stage; }))
            << keys << " left the About window open";
    }

    Click(window, kObjectsX, kObjectsY);
    CaptureSettled(window, width, height);
    Xdotool("key ctrl+q");
    EXPECT_TRUE(WaitUntil([&] { return editor.HasExited(); })) << "Ctrl+Q after a click in the Objects pane";
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

} // namespace
