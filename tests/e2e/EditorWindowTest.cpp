#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "support/GoldenImage.h"
#include "api/ObjectCommands.h"
#include "support/EditorTestRoot.h"
#include "tools/VirtualDisplay.h"

namespace {

using namespace std::chrono_literals;

// kestrine-editor on the test's own X display, with a settings folder of the test's own.
class EditorProcess {
public:
    EditorProcess(const std::string& display, const std::filesystem::path& home, const std::vector<std::string>& arguments)
        : mLog(home / ("run-" + std::to_string(sRuns++) + ".log"))
    {
        mPid = fork();
        if (mPid == 0) {
            const int log = open(mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            std::vector<char*> argv{const_cast<char*>(KS_EDITOR_PROGRAM)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(KS_EDITOR_PROGRAM, argv.data());
            _exit(127);
        }
    }
    ~EditorProcess() { Stop(); }

    pid_t Pid() const { return mPid; }
    // Whether it ended by itself; its exit status is then Stop's answer.
    bool HasExited()
    {
        int status = 0;
        if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
            mPid = -1;
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return mPid <= 0;
    }
    // SIGTERM, as a desktop's logout sends; the exit status, -1 when it had to be killed.
    int Stop()
    {
        if (mPid <= 0) {
            return mStatus;
        }
        kill(mPid, SIGTERM);
        for (int tries = 0; tries < 200; ++tries) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return mStatus;
            }
            std::this_thread::sleep_for(50ms);
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return mStatus = -1;
    }
    std::string Log() const
    {
        std::ifstream file(mLog);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Seconds of processor time the program has used so far.
    double CpuSeconds() const
    {
        std::ifstream stat("/proc/" + std::to_string(mPid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long user = 0, system = 0;
        for (int index = 3; index <= 15 && fields >> field; ++index) {
            if (index == 14) {
                user = std::stoull(field);
            } else if (index == 15) {
                system = std::stoull(field);
            }
        }
        return double(user + system) / double(sysconf(_SC_CLK_TCK));
    }

private:
    static inline int sRuns = 0;
    std::filesystem::path mLog;
    pid_t mPid = -1;
    int mStatus = -1;
};

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(mDisplay.Name().empty()) << "Xvfb did not start";
        mX = XOpenDisplay(mDisplay.Name().c_str());
        ASSERT_NE(mX, nullptr);
    }
    void TearDown() override
    {
        if (mX != nullptr) {
            XCloseDisplay(mX);
        }
    }

    std::string Xdotool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY=" + mDisplay.Name() + " xdotool " + arguments + " 2>/dev/null";
        std::string output;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            pclose(pipe);
        }
        return output;
    }

    // The editor's window once it is mapped, focused and drawn; 0 when none came.
    Window WaitForEditorWindow()
    {
        for (int tries = 0; tries < 300; ++tries) {
            // "Kestrine", and the scene's name after it once a project is open.
            const std::string found = Xdotool("search --onlyvisible --name '^Kestrine'");
            if (!found.empty()) {
                const Window window = Window(std::stoul(found));
                Xdotool("windowfocus --sync " + std::to_string(window));
                int width = 0, height = 0;
                CaptureSettled(window, width, height);
                return window;
            }
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }

    // The window's pixels as the X server holds them, RGBA with the top row first.
    std::vector<uint8_t> Capture(Window window, int& width, int& height)
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(mX, window, &attributes);
        width = attributes.width;
        height = attributes.height;
        XImage* image = XGetImage(mX, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        std::vector<uint8_t> rgba(size_t(width) * height * 4);
        for (int y = 0; image != nullptr && y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &rgba[(size_t(y) * width + x) * 4];
                out[0] = uint8_t((pixel & image->red_mask) >> 16);
                out[1] = uint8_t((pixel & image->green_mask) >> 8);
                out[2] = uint8_t(pixel & image->blue_mask);
                out[3] = 255;
            }
        }
        if (image != nullptr) {
            XDestroyImage(image);
        }
        return rgba;
    }

    // The window once two captures a second apart agree and show something
    // other than black: it has drawn and stopped changing.
    std::vector<uint8_t> CaptureSettled(Window window, int& width, int& height)
    {
        std::vector<uint8_t> last = Capture(window, width, height);
        for (int tries = 0; tries < 20; ++tries) {
            std::this_thread::sleep_for(1s);
            std::vector<uint8_t> next = Capture(window, width, height);
            const bool drawn = std::any_of(next.begin(), next.end(), [](uint8_t value) { return value != 0 && value != 255; });
            if (drawn && next == last) {
                return next;
            }
            last = std::move(next);
        }
        return last;
    }

    // Where layout.ini says each window is docked: title to node id.
    std::map<std::string, std::string> DockedNodes() const
    {
        std::ifstream file(mHome / "config" / "Kestrine" / "layout.ini");
        std::map<std::string, std::string> nodes;
        std::string line;
        while (std::getline(file, line)) {
            const size_t node = line.find("Window Node=");
            const size_t title = line.find(" Title=");
            if (node == 0 && title != std::string::npos) {
                nodes[line.substr(title + 7)] = line.substr(12, line.find(' ', 12) - 12);
            }
        }
        return nodes;
    }

    // Polls the condition a tenth of a second apart; false when it did not come true in the bound.
    static bool WaitUntil(const std::function<bool()>& condition, int tries = 150)
    {
        for (int attempt = 0; attempt < tries; ++attempt) {
            if (condition()) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
        }
        return condition();
    }

    std::string Title(Window window) const
    {
        std::string name = Xdotool("getwindowname " + std::to_string(window));
        while (!name.empty() && name.back() == '\n') {
            name.pop_back();
        }
        return name;
    }

    bool WaitForTitle(Window window, const std::string& title)
    {
        return WaitUntil([&] { return Title(window) == title; });
    }

    // The 16 by 16 pixels at a point, to see a dialog come or go there.
    std::vector<uint8_t> Patch(Window window, int x, int y)
    {
        constexpr int kSide = 16;
        std::vector<uint8_t> patch;
        XImage* image = XGetImage(mX, window, x, y, kSide, kSide, AllPlanes, ZPixmap);
        for (int row = 0; image != nullptr && row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                const unsigned long pixel = XGetPixel(image, column, row);
                patch.insert(patch.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
            }
        }
        if (image != nullptr) {
            XDestroyImage(image);
        }
        return patch;
    }

    // Until the pixels there differ from before and hold still (a modal's shade fades in).
    bool WaitForSteadyChange(Window window, int x, int y, const std::vector<uint8_t>& before)
    {
        std::vector<uint8_t> last = before;
        int steady = 0;
        return WaitUntil([&] {
            std::vector<uint8_t> now = Patch(window, x, y);
            steady = now != before && now == last ? steady + 1 : 0;
            last = std::move(now);
            return steady >= 3;
        });
    }

    bool WaitForPatch(Window window, int x, int y, const std::vector<uint8_t>& expected)
    {
        return WaitUntil([&] { return Patch(window, x, y) == expected; });
    }

    // A key, or a shortcut such as "ctrl+shift+o" whose modifiers stay held
    // until the condition holds (X may report them let go otherwise before the
    // program reads the key); false when it did not in the bound.
    bool Key(const std::string& keys, const std::function<bool()>& until = nullptr)
    {
        const size_t plus = keys.rfind('+');
        if (plus == std::string::npos) {
            Xdotool("key " + keys);
            return until == nullptr || WaitUntil(until);
        }
        const std::string modifiers = keys.substr(0, plus);
        Xdotool("keydown " + modifiers);
        Xdotool("key " + keys.substr(plus + 1));
        const bool seen = until == nullptr || WaitUntil(until);
        Xdotool("keyup " + modifiers);
        return seen;
    }

    void Click(Window window, int x, int y)
    {
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y) +
                " click 1");
    }

    // Opens a menu of the bar and chooses the item once the menu shows it.
    void ChooseFromMenu(Window window, int menuX, int itemX, int itemY)
    {
        const std::vector<uint8_t> before = Patch(window, itemX, itemY);
        Click(window, menuX, kMenuBarY);
        ASSERT_TRUE(WaitForSteadyChange(window, itemX, itemY, before)) << "the menu did not open";
        Click(window, itemX, itemY + 8);
    }

    // Presses the keys that bring up the shared Alert and waits for it; the pixels it covers.
    std::vector<uint8_t> AskWithKeys(Window window, const std::string& keys)
    {
        const std::vector<uint8_t> calm = Patch(window, kAlertProbeX, kAlertProbeY);
        EXPECT_TRUE(Key(keys, [&] { return WaitForSteadyChange(window, kAlertProbeX, kAlertProbeY, calm); }))
            << "no Alert after " << keys;
        return calm;
    }

    // Brings the file dialog up, types a path into its field and presses Enter.
    // bringUp gets the wait for the dialog, to hold a shortcut's modifiers until it shows.
    void InFileDialog(Window window, const std::function<bool(const std::function<bool()>&)>& bringUp,
                      const std::string& text)
    {
        const std::vector<uint8_t> before = Patch(window, kDialogProbeX, kDialogProbeY);
        ASSERT_TRUE(bringUp([&] { return WaitForSteadyChange(window, kDialogProbeX, kDialogProbeY, before); }))
            << "no file dialog";
        Xdotool("type --delay 20 '" + text + "'");
        Key("Return");
    }

    // The copy of the sample a flow works on.
    std::filesystem::path CopySample(const char* name)
    {
        const std::filesystem::path copy = mHome / name;
        std::filesystem::copy(KS_SAMPLE_PROJECT, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    static std::string ReadAll(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Where the window's menus, the Alert and the file dialog are drawn at 1280 by 720.
    static constexpr int kMenuBarY = 12;
    static constexpr int kCreateMenuX = 121;
    static constexpr int kEmptyObjectX = 150, kEmptyObjectY = 34;
    static constexpr int kAlertProbeX = 400, kAlertProbeY = 400;
    static constexpr int kAlertButtonY = 411;
    static constexpr int kDontSaveX = 566, kCancelX = 693, kSaveX = 821;
    static constexpr int kDialogProbeX = 330, kDialogProbeY = 150;

    // In the window's own coordinates.
    void Drag(Window window, int fromX, int fromY, int toX, int toY)
    {
        const std::string move = "mousemove --window " + std::to_string(window) + " ";
        // Slow enough for a loaded machine's frames to see every step.
        Xdotool(move + std::to_string(fromX) + " " + std::to_string(fromY));
        std::this_thread::sleep_for(500ms);
        Xdotool("mousedown 1");
        std::this_thread::sleep_for(300ms);
        constexpr int kSteps = 20;
        for (int step = 1; step <= kSteps; ++step) {
            Xdotool(move + std::to_string(fromX + (toX - fromX) * step / kSteps) + " " +
                    std::to_string(fromY + (toY - fromY) * step / kSteps));
            std::this_thread::sleep_for(100ms);
        }
        std::this_thread::sleep_for(1s);
        Xdotool("mouseup 1");
        std::this_thread::sleep_for(1s);
    }

    VirtualDisplay mDisplay;
    Display* mX = nullptr;
    TempFolder mTemp;
    std::filesystem::path mHome{mTemp.Path()};
};

TEST_F(EditorWindowTest, AFirstStartOnTheSampleLooksAsHeadless)
{
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", KS_SAMPLE_PROJECT});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/editor_first_start.png", pixels, width, height));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

TEST_F(EditorWindowTest, ATabDraggedToTheRightColumnIsThereAfterARestart)
{
    {
        EditorProcess editor(mDisplay.Name(), mHome, {"--light", KS_SAMPLE_PROJECT});
        const Window window = WaitForEditorWindow();
        ASSERT_NE(window, 0u) << editor.Log();
        // The Variables tab, bottom left, onto the middle of the Inspector's node, top right (below the menu bar).
        Drag(window, 40, 397, 1152, 204);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }
    std::map<std::string, std::string> nodes = DockedNodes();
    ASSERT_TRUE(nodes.count("Variables") == 1 && nodes.count("Inspector") == 1);
    EXPECT_EQ(nodes["Variables"], nodes["Inspector"]);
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
        const Window other = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, 200, 200, 0, 0, 0);
        XMapWindow(mX, other);
        XSync(mX, False);
        std::this_thread::sleep_for(500ms);
        XSetInputFocus(mX, other, RevertToParent, CurrentTime);
        XSync(mX, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(mX, &focused, &revert);
        ASSERT_EQ(focused, other);
        // The frames already under way finish first.
        std::this_thread::sleep_for(2s);
        const double before = editor.CpuSeconds();
        std::this_thread::sleep_for(3s);
        const double used = editor.CpuSeconds() - before;
        EXPECT_LT(used, 0.3) << "seconds of processor time in 3 s";
        XDestroyWindow(mX, other);
        XSync(mX, False);
        EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    }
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

    const std::vector<uint8_t> calm = AskWithKeys(window, "ctrl+q");
    Click(window, kCancelX, kAlertButtonY);
    ASSERT_TRUE(WaitForPatch(window, kAlertProbeX, kAlertProbeY, calm)) << "the Alert stayed";
    EXPECT_FALSE(editor.HasExited());
    EXPECT_EQ(Title(window), "Kestrine - Untitled Scene *");

    AskWithKeys(window, "ctrl+q");
    InFileDialog(window, [&](const std::function<bool()>& shown) { Click(window, kSaveX, kAlertButtonY); return shown(); },
                 "Saved");
    ASSERT_TRUE(WaitUntil([&] { return editor.HasExited(); })) << editor.Log();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    ASSERT_TRUE(std::filesystem::is_regular_file(project / "Saved.sne")) << editor.Log();

    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME='" + (mHome / "data").string() +
                                "' XDG_STATE_HOME='" + (mHome / "state").string() + "' " KS_RUN_PROGRAM
                                " --frames 1 --editor --scene Saved.sne '" + project.string() + "' 2>&1";
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            output += buffer;
        }
        status = pclose(pipe);
    }
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Saved.sne: 1 objects"), std::string::npos) << output;
}

TEST_F(EditorWindowTest, OpenSceneThroughTheDialogPlayStopAndDontSaveLeavesTheSceneAsItWas)
{
    const std::filesystem::path project = CopySample("Flow");
    const std::string title = ReadAll(project / "Title.sne");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ASSERT_TRUE(Key("ctrl+n", [&] { return Title(window) == "Kestrine - Untitled Scene"; })) << Title(window);
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Title.sne");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Title.sne")) << Title(window);
    int width = 0, height = 0;
    const char* golden = KS_TEST_SOURCE_DIR "/e2e/golden/editor_first_start.png";
    EXPECT_TRUE(GoldenImage::Matches(golden, CaptureSettled(window, width, height), width, height));

    // Playing moves the stars; stopped, the edited scene is back.
    const std::vector<uint8_t> still = Capture(window, width, height);
    ASSERT_TRUE(Key("ctrl+r", [&] { return Capture(window, width, height) != still; })) << "nothing played";
    EXPECT_TRUE(Key("ctrl+shift+r", [&] {
        const std::vector<uint8_t> pixels = Capture(window, width, height);
        return bool(GoldenImage::Matches(golden, pixels, width, height));
    })) << "the edited scene did not come back";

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
    ASSERT_TRUE(WaitForSteadyChange(window, kAlertProbeX, kAlertProbeY, told)) << "the Alert stayed";
    // Ctrl held for both, and events handled in order: once the quit is seen, so was the save.
    Xdotool("keydown ctrl");
    Xdotool("key s");
    Xdotool("key q");
    const bool quit = WaitUntil([&] { return editor.HasExited(); });
    Xdotool("keyup ctrl");
    ASSERT_TRUE(quit) << editor.Log();
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    EXPECT_NE(editor.Log().find("Damaged.ksp is not a project file"), std::string::npos) << editor.Log();
    EXPECT_EQ(ReadAll(damaged / "Damaged.ksp"), before);
    EXPECT_EQ(ReadAll(damaged / "Title.sne"), ReadAll(project / "Title.sne"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(damaged), {}), 2);
}

// A file dragged from the Project pane becomes an object on the stage; a
// rename in the Inspector is one step that Ctrl+Z on the stage takes back.
TEST_F(EditorWindowTest, ACrateDroppedOnTheStageIsSavedUnderItsOwnName)
{
    const std::filesystem::path project = mHome / "Sample";
    std::filesystem::copy(KS_SAMPLE_PROJECT, project, std::filesystem::copy_options::recursive);
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    const std::string at = "mousemove --window " + std::to_string(window) + " ";
    const auto click = [&](int x, int y) {
        Xdotool(at + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(400ms);
        // A frame each for the press and the release.
        Xdotool("mousedown 1");
        std::this_thread::sleep_for(300ms);
        Xdotool("mouseup 1");
        std::this_thread::sleep_for(800ms);
    };
    // Keys held a frame or more, modifiers around them.
    const auto press = [&](const std::string& modifier, const std::string& key) {
        if (!modifier.empty()) {
            Xdotool("keydown " + modifier);
            std::this_thread::sleep_for(200ms);
        }
        Xdotool("keydown " + key);
        std::this_thread::sleep_for(300ms);
        Xdotool("keyup " + key);
        std::this_thread::sleep_for(200ms);
        if (!modifier.empty()) {
            Xdotool("keyup " + modifier);
        }
        std::this_thread::sleep_for(600ms);
    };
    // Images opens below its row; Crate.png is its eighth file.
    click(67, 192);
    Drag(window, 60, 360, 640, 460);
    Drag(window, 640, 460, 700, 420);
    // The Inspector's name field: the new object is selected.
    click(1180, 74);
    press("ctrl", "a");
    Xdotool("type Box");
    press("", "Return");
    click(400, 650);
    press("ctrl", "z");
    // Run > Play and Stop: the game runs a copy; the edited scene is what it was.
    press("ctrl", "r");
    std::this_thread::sleep_for(2s);
    press("ctrl+shift", "r");
    std::this_thread::sleep_for(1s);
    press("ctrl", "s");
    int width = 0, height = 0;
    const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/editor_crate_dropped.png", pixels, width, height));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_TRUE(root.LoadScene((project / "Title.sne").string()));
    const std::vector<uint64_t> crates = root.IdsOfObjectsNamed({"Crate"});
    ASSERT_EQ(crates.size(), 1u) << editor.Log();
    EXPECT_TRUE(root.IdsOfObjectsNamed({"Box"}).empty());
    // The stage shows the title scene at a scene unit a pixel, the camera at
    // its centre: released at (700, 420), the crate stands at (60, -35).
    ::ObjectInfo info = {};
    DescribeObject(&info, crates[0]);
    EXPECT_NEAR(info.x, 60.0f, 1.0f);
    EXPECT_NEAR(info.y, -35.0f, 1.0f);
}

} // namespace
