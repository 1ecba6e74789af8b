/*
 * Runs the real editor program and judges it from outside, by its window's pixels and title, its
 * log, its exit status and the files it leaves behind. A test starts EditorProcess with mHome as
 * the settings folder, waits for the window, and sends input step by step, waiting for a visible
 * effect before relying on it. Runs within one test share mHome, so what the first remembers is
 * there for the second. Tests that write to a project work on a copy, and saved files are compared
 * once the process has ended.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;

class EditorWindowTest : public EditorWindowFixture {};

TEST_F(EditorWindowTest, AFirstStartOnTheSampleLooksAsHeadless)
{
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", KS_SAMPLE_PROJECT});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    int width = 0, height = 0;
    // WaitForEditorWindow has already waited for a settled picture but throws it away; this second
    // capture yields the pixels and the size checked below.
    const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/editor_first_start.png", pixels, width, height));
    // Stop sends SIGTERM, so 0 means the program handled the signal and exited normally; one that
    // had to be killed gives -1.
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

TEST_F(EditorWindowTest, ATabDraggedToTheRightColumnIsThereAfterARestart)
{
    {
        // The inner scope ends the first run before layout.ini is read and before a second editor
        // starts on the same settings.
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", KS_SAMPLE_PROJECT});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        // The Variables tab, bottom left, onto the middle of the Inspector's node, top right (below the menu bar).
        Drag(window, 40, 397, 1152, 204);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }
    std::map<std::string, std::string> nodes = DockedNodes();
    // The comparison below uses operator[], which inserts an empty string for a missing title, so
    // two absent windows would count as docked together without this check.
    ASSERT_TRUE(nodes.count("Variables") == 1 && nodes.count("Inspector") == 1);
    EXPECT_EQ(nodes["Variables"], nodes["Inspector"]);
    // No project is passed this time: it has to come from the settings the first run left in
    // mHome, which the log line checked below confirms.
    EditorProcess again(mDisplay.Name(), mHome, {"--light"});
    ASSERT_NE(WaitForEditorWindow(), 0u) << again.Log();
    EXPECT_EQ(again.Stop(), 0) << again.Log();
    EXPECT_NE(again.Log().find("Opened project " KS_SAMPLE_PROJECT), std::string::npos) << again.Log();
    nodes = DockedNodes();
    EXPECT_EQ(nodes["Variables"], nodes["Inspector"]);
}

TEST_F(EditorWindowTest, BehindAnotherClientTheEditorRestsAndWithAltHeldItOpensNothing)
{
    {
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", KS_SAMPLE_PROJECT});
        ASSERT_NE(WaitForEditorWindow(), 0u) << editor.Log();
        // Another client takes the focus.
        const Window other = FocusAnotherClient();
        ASSERT_NE(other, 0u);
        // The helper lets 2 s pass before it measures; 0.3 s of processor time in 3 s is a tenth
        // of one core.
        EXPECT_LT(CpuOverThreeSeconds(editor), 0.3) << "seconds of processor time in 3 s";
        XDestroyWindow(mX, other);
        XSync(mX, False);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }
    // Alt goes down before the process starts and stays down until the window has settled, so it
    // is held throughout startup. The first run opened a project under the same mHome, so there is
    // one to be reopened if Alt were ignored.
    Xdotool("keydown Alt_L");
    EditorProcess held(mDisplay.Name(), mHome, {"--light"});
    const Window window = WaitForEditorWindow();
    Xdotool("keyup Alt_L");
    ASSERT_NE(window, 0u) << held.Log();
    EXPECT_EQ(held.Stop(), 0) << held.Log();
    EXPECT_NE(held.Log().find("Alt held: no project opened"), std::string::npos) << held.Log();
    EXPECT_EQ(held.Log().find("Opened project"), std::string::npos) << held.Log();
}

// The menu flows with the real program: File, Create and Run through the
// menu bar and its shortcuts, the save question and the file dialog.
TEST_F(EditorWindowTest, QuitAsksCancelKeepsItRunningAndSaveNamesTheNewSceneInTheDialog)
{
    const std::filesystem::path project = CopySample("Flow");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(Key("ctrl+n", [&] { return Title(window) == "Kestrine - Untitled Scene"; })) << Title(window);
    ChooseFromMenu(window, kCreateMenuX, kEmptyObjectX, kEmptyObjectY);
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Untitled Scene *")) << Title(window);

    // Keeps the pixels from before the Alert; their exact return after Cancel is the sign that it
    // has closed.
    const std::vector<uint8_t> calm = AskWithKeys(window, "ctrl+q");
    Click(window, kCancelX, kAlertButtonY);
    ASSERT_TRUE(WaitForPatch(window, kAlertProbeX, kAlertProbeY, calm)) << "the Alert stayed";
    EXPECT_FALSE(editor.HasExited());
    EXPECT_EQ(Title(window), "Kestrine - Untitled Scene *");

    AskWithKeys(window, "ctrl+q");
    // A click has no modifiers to hold, so the callback clicks Save first and then calls shown,
    // which does the waiting for the dialog.
    InFileDialog(window, [&](const std::function<bool()>& shown) { Click(window, kSaveX, kAlertButtonY); return shown(); },
                 "Saved");
    ASSERT_TRUE(WaitUntil([&] { return editor.HasExited(); })) << editor.Log();
    // HasExited has already reaped the process and kept its status, so Stop sends no signal here
    // and returns what the program exited with by itself.
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    ASSERT_TRUE(std::filesystem::is_regular_file(project / "Saved.sne")) << editor.Log();

    // Loads the saved scene in a separate program with both display variables removed; 2>&1 is
    // needed because popen reads standard output alone.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + (mHome / "data").string() +
                                "' XDG_STATE_HOME='" + (mHome / "state").string() + "' " KS_RUN_PROGRAM
                                " --frames 1 --editor --scene Saved.sne '" + project.string() + "' 2>&1";
    std::string output;
    // This is the raw wait status from pclose, not the exit code: an exit code of 1 would show as
    // 256, while 0 still means a normal exit with code 0.
    const int status = RunCommand(command, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Saved.sne: 1 objects"), std::string::npos) << output;
}

TEST_F(EditorWindowTest, OpenSceneThroughTheDialogPlayStopAndDontSaveLeavesTheSceneAsItWas)
{
    const std::filesystem::path project = CopySample("Flow");
    // The scene's bytes before the editor runs, compared at the end to show that neither playing
    // nor Don't Save wrote to it.
    const std::string title = ReadAll(project / "Title.sne");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(Key("ctrl+n", [&] { return Title(window) == "Kestrine - Untitled Scene"; })) << Title(window);
    // Passing shown on to Key keeps Ctrl down until the dialog is visible.
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Title.sne");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne")) << Title(window);
    int width = 0, height = 0;
    const char* golden = KS_TEST_SOURCE_DIR "/e2e/golden/editor_first_start.png";
    EXPECT_TRUE(GoldenImage::Matches(golden, CaptureSettled(window, width, height), width, height));

    // Playing moves the stars; stopped, the edited scene is back.
    const std::vector<uint8_t> still = Capture(window, width, height);
    // A plain Capture, since CaptureSettled waits for a picture that has stopped changing; one
    // differing pixel is enough to count as playing.
    ASSERT_TRUE(Key("ctrl+r", [&] { return Capture(window, width, height) != still; })) << "nothing played";
    EXPECT_TRUE(Key("ctrl+shift+r", [&] {
        const std::vector<uint8_t> pixels = Capture(window, width, height);
        return bool(GoldenImage::Matches(golden, pixels, width, height));
    })) << "the edited scene did not come back";

    // Stopping play left the scene unedited, so this object supplies the unsaved change that makes
    // quitting ask.
    ChooseFromMenu(window, kCreateMenuX, kEmptyObjectX, kEmptyObjectY);
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne *")) << Title(window);
    AskWithKeys(window, "ctrl+q");
    Click(window, kDontSaveX, kAlertButtonY);
    ASSERT_TRUE(WaitUntil([&] { return editor.HasExited(); })) << editor.Log();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    EXPECT_EQ(ReadAll(project / "Title.sne"), title);
}

TEST_F(EditorWindowTest, ADamagedProjectOpenedThroughTheDialogIsToldAndCtrlSWritesNothing)
{
    const std::filesystem::path project = CopySample("Flow");
    const std::filesystem::path damaged = mHome / "Damaged";
    std::filesystem::create_directory(damaged);
    // The temporary stream is closed at the end of this statement, so the text is on file when it
    // is read back below.
    std::ofstream(damaged / "Damaged.ksp", std::ios::binary) << "not a project";
    std::filesystem::copy_file(project / "Title.sne", damaged / "Title.sne");
    const std::string before = ReadAll(damaged / "Damaged.ksp");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    const std::vector<uint8_t> calm = Patch(window, kAlertProbeX, kAlertProbeY);
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+shift+o", shown); },
                 damaged.string());
    ASSERT_TRUE(WaitForTitle(window, "Kestrine")) << Title(window);
    ASSERT_TRUE(WaitForSteadyChange(window, kAlertProbeX, kAlertProbeY, calm)) << "no Alert";
    const std::vector<uint8_t> told = Patch(window, kAlertProbeX, kAlertProbeY);
    Click(window, kSaveX, kAlertButtonY);  // "OK" sits where "Save" would
    // Compared with the Alert's own pixels rather than with calm, which was captured while the
    // former project was still open.
    ASSERT_TRUE(WaitForSteadyChange(window, kAlertProbeX, kAlertProbeY, told)) << "the Alert stayed";
    // Ctrl held for both, and events handled in order: once the quit is seen, so was the save.
    Xdotool("keydown ctrl");
    Xdotool("key s");
    Xdotool("key q");
    // The result is kept rather than asserted at once, because a failing ASSERT leaves the test
    // and Ctrl would stay down.
    const bool quit = WaitUntil([&] { return editor.HasExited(); });
    Xdotool("keyup ctrl");
    ASSERT_TRUE(quit) << editor.Log();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    EXPECT_NE(editor.Log().find("Damaged.ksp is not a project file"), std::string::npos) << editor.Log();
    EXPECT_EQ(ReadAll(damaged / "Damaged.ksp"), before);
    EXPECT_EQ(ReadAll(damaged / "Title.sne"), ReadAll(project / "Title.sne"));
    // Two entries, Damaged.ksp and Title.sne: a save under a new name would leave both files'
    // bytes intact but make this 3.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(damaged), {}), 2);
}

} // namespace
