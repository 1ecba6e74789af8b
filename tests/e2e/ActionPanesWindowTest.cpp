#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;

class ActionPanesWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout and the panes draw what is used here, at 1280 by 720.
    static constexpr int kObjectRowX = 1143, kSubtitleRowY = 588;
    static constexpr int kComponentMenuX = 203, kClickableItemX = 193, kClickableItemY = 54;
    static constexpr int kPaneTitleY = 37, kStageTabX = 285, kEditorTabX = 440, kPaletteTabX = 1168;
    static constexpr int kInspectorX = 1150, kInspectorY = 250, kEditButtonX = 1174, kEditButtonY = 337;
    static constexpr int kVisualX = 1224, kCategoryBarY = 68;
    // "Set Text" in the palette once VISUAL is chosen and the list wheeled down twice.
    static constexpr int kSetTextEntryX = 1140, kSetTextEntryY = 313;
    static constexpr int kEditorListX = 640, kEditorListY = 200, kEditorEmptyY = 400;
    // The dropped row's fields.
    static constexpr int kFieldX = 745, kTargetY = 106, kKeyY = 133, kTextY = 167;
    static constexpr int kThisObjectX = 548, kThisObjectY = 126;
    // The subtitle on the stage while the game plays, and the picture around it.
    static constexpr int kSubtitleX = 640, kSubtitleY = 346;
    static constexpr int kShownLeft = 590, kShownTop = 332, kShownWidth = 100, kShownHeight = 30;

    void Type(const std::string& text) { Xdotool("type --delay 50 '" + text + "'"); }
    void Wheel(Window window, int x, int y, int notches)
    {
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(400ms);
        Xdotool("click --repeat " + std::to_string(notches) + " --delay 100 5");
        int width = 0, height = 0;
        CaptureSettled(window, width, height);
    }
    // The step, then until the pixels at (x, y) change and hold still.
    bool Until(Window window, int x, int y, const std::function<void()>& step)
    {
        const std::vector<uint8_t> before = Patch(window, x, y);
        step();
        return WaitForSteadyChange(window, x, y, before);
    }
    std::vector<uint8_t> Shown(Window window)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> all = Capture(window, width, height);
        std::vector<uint8_t> part;
        for (int y = kShownTop; y < kShownTop + kShownHeight; ++y) {
            const auto row = all.begin() + (ptrdiff_t(y) * width + kShownLeft) * 4;
            part.insert(part.end(), row, row + kShownWidth * 4);
        }
        return part;
    }
};

// A text box given a Clickable whose click sequence, built in the action
// editor from the palette, shows "Hello" in it when the box is clicked in
// play; every step taken back with Ctrl+Z, the saved scene is the one before.
TEST_F(ActionPanesWindowTest, ASetTextDraggedFromThePaletteShowsHelloWhenTheBoxIsClickedAndUndoesToTheSameFile)
{
    const std::filesystem::path project = CopySample("Actions");
    const std::string before = ReadAll(project / "Title.sne");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // The subtitle selected, given a Clickable, and its click sequence opened with "Edit...".
    ASSERT_TRUE(Until(window, 1100, 62, [&] { ClickSlowly(window, kObjectRowX, kSubtitleRowY); }))
        << "the Inspector shows no object";
    ChooseFromMenu(window, kComponentMenuX, kClickableItemX, kClickableItemY);
    std::this_thread::sleep_for(1s);
    Wheel(window, kInspectorX, kInspectorY, 30);
    ASSERT_TRUE(Until(window, kEditorTabX, kPaneTitleY, [&] { ClickSlowly(window, kEditButtonX, kEditButtonY); }))
        << "Edit... opened no action editor";

    // "Set Text" from the palette's VISUAL section dropped into the editor.
    ASSERT_TRUE(Until(window, 1100, 62, [&] { ClickSlowly(window, kPaletteTabX, kPaneTitleY); })) << "no palette";
    ASSERT_TRUE(Until(window, 1100, 180, [&] { ClickSlowly(window, kVisualX, kCategoryBarY); })) << "no VISUAL";
    Wheel(window, kInspectorX, kInspectorY, 2);
    ASSERT_TRUE(Until(window, kEditorListX, 70, [&] {
        Drag(window, kSetTextEntryX, kSetTextEntryY, kEditorListX, kEditorListY);
    })) << "the drop added no row";

    // Its key, its text "Hello" (the text is the key's in the text database) and the box itself as target.
    ClickSlowly(window, kFieldX, kKeyY);
    Type("Greeting");
    PressSlowly("", "Return");
    ClickSlowly(window, kFieldX, kTextY);
    Type("Hello");
    ClickSlowly(window, kEditorListX, kEditorEmptyY);
    ASSERT_TRUE(Until(window, kThisObjectX, kThisObjectY, [&] { ClickSlowly(window, kFieldX, kTargetY); }))
        << "the target list did not open";
    ClickSlowly(window, kThisObjectX, kThisObjectY);

    // Run > Play on the stage, kept docked with full-screen play off, and a click on the box.
    ChooseFromMenu(window, kRunMenuX, kPlayInFullScreenX, kPlayInFullScreenY);
    ClickSlowly(window, kStageTabX, kPaneTitleY);
    PressSlowly("ctrl", "r");
    std::this_thread::sleep_for(3s);
    const std::vector<uint8_t> playing = Patch(window, kShownLeft + 20, kShownTop + 6);
    ClickSlowly(window, kSubtitleX, kSubtitleY);
    EXPECT_TRUE(WaitForSteadyChange(window, kShownLeft + 20, kShownTop + 6, playing)) << "the box did not change";
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/action_set_text_hello.png", Shown(window),
                                     kShownWidth, kShownHeight));

    // Stopped, every step undone over the stage, saved.
    PressSlowly("ctrl+shift", "r");
    std::this_thread::sleep_for(1s);
    Xdotool("mousemove --window " + std::to_string(window) + " 400 650");
    for (int step = 0; step < 12; ++step)
        PressSlowly("ctrl", "z");
    PressSlowly("ctrl", "s");
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
    EXPECT_TRUE(ReadAll(project / "Title.sne") == before) << "the saved scene differs from the one before";
}

} // namespace
