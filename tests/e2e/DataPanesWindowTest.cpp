#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/ChannelCommands.h"
#include "api/HostInterface.h"
#include "api/VariableCommands.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

class DataPanesWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout puts what is used here, at 1280 by 720, the
    // Variables pane scrolled by three turns of the wheel.
    static constexpr int kPaneBodyX = 120, kPaneBodyY = 600;
    static constexpr int kProjectAddX = 115, kProjectAddY = 549;
    static constexpr int kFolderIconX = 43, kFolderRowY = 545;
    static constexpr int kValueX = 143, kFirstInFolderY = 577;
    static constexpr int kChannelsTabX = 175, kLowerTabsY = 385;
    static constexpr int kTitleInObjectsX = 1130, kTitleInObjectsY = 560;
    static constexpr int kRedObjectX = 200, kRedRowY = 470;
    static constexpr int kWindowMenuX = 385, kTextDbItemX = 433, kTextDbItemY = 202;
    static constexpr int kTextDbTabX = 400, kPaneTitleY = 37;
    static constexpr int kNewKeyX = 289, kNewFolderX = 352, kStripY = 696, kStripBlankX = 800;
    // After a new folder and then a new key, both at the table's end, scrolled into view.
    static constexpr int kNewFolderRowY = 593, kNewKeyRowY = 633;
    static constexpr int kKeyHandleX = 274, kTextX = 600, kFolderNameX = 380;
    // The Debug Log docked over the Stage, the game played in the Stage pane.
    static constexpr int kDebugLogItemX = 395, kDebugLogItemY = 306;
    static constexpr int kStageTabX = 285, kDebugLogTabX = 362;
    static constexpr int kStartButtonX = 640, kStartButtonY = 493, kGrassX = 500, kGrassY = 400;
    static constexpr int kFilterX = 290, kSelectNoneX = 493, kFilterRowY = 99, kClickItemY = 175;
    static constexpr int kFirstLineY = 165, kLineHeight = 15, kLineLeft = 265, kLineRight = 1015;

    // Hover's text colour, blue over red, and Click's, red and green over blue.
    static bool Teal(const uint8_t* p) { return p[2] > p[0] + 60; }
    static bool Olive(const uint8_t* p) { return p[0] > p[2] + 40 && p[1] > p[2] + 40; }
    // Whether a pixel of the log's line (0 the first) is of the colour.
    bool LineHas(Window window, int line, bool (*colour)(const uint8_t*))
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = Capture(window, width, height);
        const int top = kFirstLineY + line * kLineHeight - kLineHeight / 2;
        for (int y = top; y < top + kLineHeight && y < height; ++y) {
            for (int x = kLineLeft; x < kLineRight && x < width; ++x) {
                if (colour(&pixels[(size_t(y) * size_t(width) + size_t(x)) * 4])) {
                    return true;
                }
            }
        }
        return false;
    }

    void Type(const std::string& text) { Xdotool("type --delay 50 '" + text + "'"); }
    void Wheel(Window window, int x, int y, int turns)
    {
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        for (int i = 0; i < turns; ++i) {
            Xdotool("click 5");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The step, then until the pixels at (x, y) change and hold still.
    void Until(Window window, int x, int y, const std::function<void()>& step)
    {
        const std::vector<uint8_t> before = Patch(window, x, y);
        step();
        EXPECT_TRUE(WaitForSteadyChange(window, x, y, before)) << "nothing changed at " << x << ", " << y;
    }
};

// The data panes as a game maker uses them on the sample: a variable in a
// folder given a value, a channel bound by a drag from Objects, a key added
// to the text database with its text and dragged into a folder, the drag
// undone, all saved and read back.
TEST_F(DataPanesWindowTest, AVariableAChannelAndAKeyAreSavedAsMade)
{
    const std::filesystem::path project = CopySample("DataPanes");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // Variables: "stats/score" typed into the project section's add field, its folder opened, 5 for its value.
    Wheel(window, kPaneBodyX, kPaneBodyY, 3);
    ClickSlowly(window, kProjectAddX, kProjectAddY);
    Type("stats/score");
    Until(window, kFolderIconX, kFolderRowY - 4, [&] { PressSlowly("", "Return"); });
    Until(window, kValueX, kFirstInFolderY - 4, [&] { ClickSlowly(window, kFolderIconX, kFolderRowY); });
    ClickSlowly(window, kValueX, kFirstInFolderY);
    PressSlowly("ctrl", "a");
    Type("5");
    PressSlowly("", "Return");

    // Channels: the Title dragged from Objects onto Red's row.
    ClickSlowly(window, kChannelsTabX, kLowerTabsY);
    Until(window, kRedObjectX - 100, kRedRowY - 6,
          [&] { Drag(window, kTitleInObjectsX, kTitleInObjectsY, kRedObjectX, kRedRowY); });

    // Text Database Editor, from the Window menu: a folder, a key with its text dragged into it.
    ChooseFromMenu(window, kWindowMenuX, kTextDbItemX, kTextDbItemY);
    ClickSlowly(window, kTextDbTabX, kPaneTitleY);
    ClickSlowly(window, kNewFolderX, kStripY);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Until(window, kTextX - 300, kNewKeyRowY, [&] { ClickSlowly(window, kNewKeyX, kStripY); });
    ClickSlowly(window, kTextX, kNewKeyRowY);
    Type("Hello there");
    ClickSlowly(window, kStripBlankX, kStripY);
    Until(window, kTextX - 300, kNewKeyRowY,
          [&] { Drag(window, kKeyHandleX, kNewKeyRowY, kFolderNameX, kNewFolderRowY); });

    // Ctrl+Z takes the drag back; the save is seen once the title loses its mark.
    // The key comes back below the folder, the view scrolled by the row it left: the files tell.
    PressSlowly("ctrl", "z");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
    int width = 0, height = 0;
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/data_panes_saved.png",
                                     CaptureSettled(window, width, height), width, height));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    const std::string texts = ReadAll(project / "Text Database.txt");
    EXPECT_NE(texts.find("### New folder 1"), std::string::npos) << texts;
    EXPECT_NE(texts.find("New key 1=Hello there"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("### New folder 1\nNew key 1"), std::string::npos) << "the key back out of the folder";
    EXPECT_EQ(texts.find("### New folder 1\n\nNew key 1"), std::string::npos) << "the key back out of the folder";
    EXPECT_EQ(texts.find("New key 2"), std::string::npos) << "one key made";

    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_TRUE(root.LoadScene((project / "Title.sne").string()));
    uint64_t score = 0;
    int source = -1;
    GetVariableID("stats/score", 0, &score, &source);
    ASSERT_NE(score, 0u) << "the variable saved in its folder";
    EXPECT_EQ(GetVariableValue(score, source), 5.0);
    const std::vector<uint64_t> title = root.IdsOfObjectsNamed({"Title"});
    ASSERT_EQ(title.size(), 1u);
    constexpr int kRed = 5;
    EXPECT_EQ(GetObjectForChannel(kRed), title[0]);
}

// A played game's lines in the Debug Log as a game maker reads them: the
// title's button, then a click on the meadow's grass, each line in its tag's
// colour, and the filter narrowed to Click alone.
TEST_F(DataPanesWindowTest, APlayedGamesClicksShowInTheDebugLogAndTheFilterKeepsThemAlone)
{
    const std::filesystem::path project = CopySample("DataPanesPlay");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    // Played in the Stage pane, beside the Debug Log's tab.
    ChooseFromMenu(window, kRunMenuX, kPlayInFullScreenX, kPlayInFullScreenY);
    ChooseFromMenu(window, kWindowMenuX, kDebugLogItemX, kDebugLogItemY);
    ClickSlowly(window, kStageTabX, kPaneTitleY);
    PressSlowly("ctrl", "r");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ClickSlowly(window, kStartButtonX, kStartButtonY);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ClickSlowly(window, kGrassX, kGrassY);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ClickSlowly(window, kDebugLogTabX, kPaneTitleY);
    EXPECT_TRUE(LineHas(window, 0, Teal)) << "the button's line first, in Hover's colour";

    ClickSlowly(window, kSelectNoneX, kFilterRowY);
    ClickSlowly(window, kFilterX, kFilterRowY - 3);
    ClickSlowly(window, kFilterX + 26, kClickItemY);
    PressSlowly("", "Escape");
    EXPECT_TRUE(WaitUntil([&] { return LineHas(window, 0, Olive) && !LineHas(window, 0, Teal); }))
        << "only the grass's Click lines, in Click's colour";
    PressSlowly("ctrl+shift", "r");
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    std::string log;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mHome / "config")) {
        if (entry.path().filename() == "Last Run Log.log") {
            log = ReadAll(entry.path());
        }
    }
    EXPECT_NE(log.find("Hover: [Start Button] (Button): Change scene to Meadow.sne"), std::string::npos) << log;
    EXPECT_NE(log.find("Click: [Meadow] (Click): Make Wanderer follow the path"), std::string::npos) << log;
}

} // namespace
