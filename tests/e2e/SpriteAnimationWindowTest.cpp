#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "api/FrameAnimationCommands.h"
#include "support/EditorTestRoot.h"

namespace {

class SpriteAnimationWindowTest : public EditorWindowFixture {
protected:
    // Clicks, then waits until the pixels at the probe show the answer and hold still.
    bool ClickAndSee(Window window, int x, int y, int probeX, int probeY)
    {
        const std::vector<uint8_t> before = Patch(window, probeX, probeY);
        ClickSlowly(window, x, y);
        return WaitForSteadyChange(window, probeX, probeY, before);
    }

    // The Preview window's picture as the server holds it now, read alone to be quick.
    std::vector<uint8_t> Preview(Window window)
    {
        constexpr int kWidth = kPreviewRight - kPreviewLeft, kHeight = kPreviewBottom - kPreviewTop;
        std::vector<uint8_t> picture;
        XImage* image = XGetImage(mX, window, kPreviewLeft, kPreviewTop, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image != nullptr) {
            picture.assign(image->data, image->data + size_t(image->bytes_per_line) * kHeight);
            XDestroyImage(image);
        }
        return picture;
    }

    // Whether the preview shows something else than before within a few seconds: polled
    // without a pause, since a short clip shows each frame only a moment.
    bool PreviewChanges(Window window, const std::vector<uint8_t>& before)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            if (Preview(window) != before) {
                return true;
            }
        }
        return false;
    }

    // Where the Sprite Animation Tool draws at 1280 by 720, at its first-use place and size.
    static constexpr int kPreviewLeft = 16, kPreviewTop = 116, kPreviewRight = 239, kPreviewBottom = 388;
};

// On the Walker: "Edit Clips...", a 16 by 16 cut of a cleared sheet, its four
// sprites dropped below the tracks as a new clip "Run", the badge set to
// "Ping Pong" and taken back with Ctrl+Z over the pane, the clip played, saved.
TEST_F(SpriteAnimationWindowTest, FourCutSpritesDroppedBelowTheTracksAreSavedAsAClipThatPlaysOnce)
{
    const std::filesystem::path project = CopySample("Sample");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Start.sne");
    ASSERT_TRUE(WaitForTitle(window, "Kestrine - Start.sne")) << Title(window);

    // The Walker's row in the Objects pane, then the Inspector scrolled to its end.
    ASSERT_TRUE(ClickAndSee(window, 1140, 617, 1100, 62)) << "the Inspector shows no object";
    Xdotool("mousemove --window " + std::to_string(window) + " 1150 250");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Xdotool("click --repeat 30 --delay 50 5");
    int width = 0, height = 0;
    CaptureSettled(window, width, height);
    ASSERT_TRUE(ClickAndSee(window, 1107, 337, 300, 4)) << "Edit Clips... opened no pane";

    // Sprites tab: Clear, then Cut... with "Fixed Size" 16 by 16.
    ASSERT_TRUE(ClickAndSee(window, 56, 699, 186, 440)) << "Clear left the cells";
    ASSERT_TRUE(ClickAndSee(window, 56, 662, kAlertProbeX, kAlertProbeY)) << "no Cut Sprites dialog";
    ASSERT_TRUE(ClickAndSee(window, 528, 308, 470, 325)) << "the method list did not open";
    ASSERT_TRUE(ClickAndSee(window, 545, 332, 400, 330)) << "Fixed Size did not enable the sizes";
    for (const int x : {502, 671}) {
        ClickSlowly(window, x, 337);
        PressSlowly("ctrl", "a");
        Xdotool("type --delay 50 16");
    }
    ASSERT_TRUE(ClickAndSee(window, kSaveX, 431, 186, 440)) << "the cut made no cells";

    // Animate tab: the first and, with Shift, the last library sprite; all four dragged below the tracks.
    ASSERT_TRUE(ClickAndSee(window, 116, 45, 300, 100)) << "no Animate tab";
    ASSERT_TRUE(ClickAndSee(window, 290, 155, 300, 170)) << "the first sprite was not selected";
    Xdotool("keydown shift");
    const bool range = ClickAndSee(window, 506, 155, 520, 170);
    Xdotool("keyup shift");
    ASSERT_TRUE(range) << "Shift did not select the range";
    const std::vector<uint8_t> noDialog = Patch(window, kAlertProbeX, kAlertProbeY);
    Drag(window, 290, 155, 300, 640);
    ASSERT_TRUE(WaitForSteadyChange(window, kAlertProbeX, kAlertProbeY, noDialog)) << "the drop asked for no clip";
    ClickSlowly(window, 553, 308);
    Xdotool("type --delay 50 Run");
    ASSERT_TRUE(ClickAndSee(window, kSaveX, 431, 80, 570)) << "no track for the new clip";

    // The badge at the end of the new track: "Ping Pong", then Ctrl+Z over the pane.
    ASSERT_TRUE(ClickAndSee(window, 340, 578, 380, 630)) << "no Play Mode popup";
    ASSERT_TRUE(ClickAndSee(window, 402, 636, 332, 570)) << "the badge stayed";
    Xdotool("mousemove --window " + std::to_string(window) + " 400 250");
    PressSlowly("ctrl", "z");
    // The timeline reloads, its view a little moved: the saved mode tells.
    CaptureSettled(window, width, height);

    // Played, the preview shows another frame than the first.
    const std::vector<uint8_t> first = Preview(window);
    // The press held a moment, the looking begun at once on the release: the clip lasts 0.24 s.
    Xdotool("mousemove --window " + std::to_string(window) + " 30 418");
    Xdotool("mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdotool("mouseup 1");
    EXPECT_TRUE(PreviewChanges(window, first)) << "the preview did not move";

    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Start.sne"; })) << Title(window);
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_TRUE(root.LoadScene((project / "Start.sne").string()));
    const std::vector<uint64_t> walkers = root.IdsOfObjectsNamed({"Walker"});
    ASSERT_EQ(walkers.size(), 1u);
    FrameAnimationInfo animation{};
    GetFrameAnimationInfo(&animation, walkers[0]);
    ASSERT_EQ(animation.sequenceCount, 2);
    AnimationSequenceInfo run{};
    GetAnimationSequenceInfo(&run, walkers[0], 1);
    ASSERT_NE(run.name, nullptr);
    EXPECT_STREQ(run.name, "Run");
    EXPECT_EQ(run.mode, 0) << "Once";
    ASSERT_EQ(run.frameCount, 4);
    // The cut's cells, left to right.
    for (int frame = 0; frame < 4; ++frame) {
        FrameRectInfo rect{};
        GetSequenceFrameRect(&rect, walkers[0], 1, frame);
        EXPECT_EQ(rect.topLeftX, 16.0f * float(frame)) << frame;
        EXPECT_EQ(rect.bottomRightX - rect.topLeftX, 16.0f) << frame;
        EXPECT_EQ(rect.bottomRightY - rect.topLeftY, 16.0f) << frame;
    }
}

} // namespace
