#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "tools/VirtualDisplay.h"
#include "EditorProcess.h"

// The real editor on an Xvfb display of the test's own, driven with xdotool
// and read back through X.
class EditorWindowFixture : public ::testing::Test {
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

    // Runs the shell command; its exit status (as pclose gives it), what it printed added to output.
    static int RunCommand(const std::string& command, std::string& output)
    {
        int status = -1;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[512];
            while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
                output += buffer;
            }
            status = pclose(pipe);
        }
        return status;
    }

    std::string Xdotool(const std::string& arguments) const
    {
        std::string output;
        RunCommand("DISPLAY=" + mDisplay.Name() + " xdotool " + arguments + " 2>/dev/null", output);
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
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Another client of the display, mapped and holding the input focus; 0 when it could not take the focus.
    Window FocusAnotherClient()
    {
        const Window other = XCreateSimpleWindow(mX, DefaultRootWindow(mX), 0, 0, 200, 200, 0, 0, 0);
        XMapWindow(mX, other);
        XSync(mX, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        XSetInputFocus(mX, other, RevertToParent, CurrentTime);
        XSync(mX, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(mX, &focused, &revert);
        return focused == other ? other : 0;
    }
    // Seconds of processor time the editor takes in 3 s, once the frames already under way are done (2 s).
    static double CpuOverThreeSeconds(EditorProcess& editor)
    {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const double before = editor.CpuSeconds();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return editor.CpuSeconds() - before;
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
            std::this_thread::sleep_for(std::chrono::seconds(1));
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
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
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
    // Run > Play in Full Screen, on at a first start, for ChooseFromMenu.
    static constexpr int kRunMenuX = 327;
    static constexpr int kPlayInFullScreenX = 380, kPlayInFullScreenY = 142;
    static constexpr int kAlertProbeX = 400, kAlertProbeY = 400;
    static constexpr int kAlertButtonY = 411;
    static constexpr int kDontSaveX = 566, kCancelX = 693, kSaveX = 821;
    static constexpr int kDialogProbeX = 330, kDialogProbeY = 150;

    // A click whose press and release each get a frame of their own, and the
    // frames after it; button 3 is the right one.
    void ClickSlowly(Window window, int x, int y, int button = 1)
    {
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Xdotool("mousedown " + std::to_string(button));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdotool("mouseup " + std::to_string(button));
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
    }

    // A key held a frame or more, the modifiers ("ctrl", "ctrl+shift" or none) held around it.
    void PressSlowly(const std::string& modifiers, const std::string& key)
    {
        if (!modifiers.empty()) {
            Xdotool("keydown " + modifiers);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        Xdotool("keydown " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Xdotool("keyup " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (!modifiers.empty()) {
            Xdotool("keyup " + modifiers);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
    }

    // In the window's own coordinates.
    void Drag(Window window, int fromX, int fromY, int toX, int toY)
    {
        const std::string move = "mousemove --window " + std::to_string(window) + " ";
        // Slow enough for a loaded machine's frames to see every step.
        Xdotool(move + std::to_string(fromX) + " " + std::to_string(fromY));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Xdotool("mousedown 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        constexpr int kSteps = 20;
        for (int step = 1; step <= kSteps; ++step) {
            Xdotool(move + std::to_string(fromX + (toX - fromX) * step / kSteps) + " " +
                    std::to_string(fromY + (toY - fromY) * step / kSteps));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Xdotool("mouseup 1");
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    VirtualDisplay mDisplay;
    Display* mX = nullptr;
    TempFolder mTemp;
    std::filesystem::path mHome{mTemp.Path()};
};
