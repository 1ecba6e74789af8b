#include <gtest/gtest.h>

#include <chrono>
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

// The Run menu's items at 1280 by 720, as the editor's font lays them out.
constexpr int kRunItemX = 380;
constexpr int kTextDatabaseY = 192;

class PlayWindowTest : public EditorWindowFixture {
protected:
    testing::AssertionResult Shows(Window window, const char* golden)
    {
        int width = 0, height = 0;
        const std::vector<uint8_t> pixels = CaptureSettled(window, width, height);
        return GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR "/e2e/golden/") + golden, pixels, width, height);
    }
};

// Play in Full Screen is on at a first start: the playing stage covers the window below the menu bar, and a
// stop gives the panes back.
TEST_F(PlayWindowTest, PlayInFullScreenShowsTheStageOverTheWholeWindow)
{
    const std::filesystem::path project = CopySample("Sample");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    PressSlowly("ctrl", "r");
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(Shows(window, "play_full_screen.png"));
    PressSlowly("ctrl+shift", "r");
    EXPECT_TRUE(Shows(window, "editor_first_start.png")) << "the panes are back, the keyboard where it was";
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

// A French text database beside the project is offered under Run > Text Database and the game plays in French.
TEST_F(PlayWindowTest, AFrenchTextDatabaseIsListedUnderTheRunMenuAndPlayed)
{
    const std::filesystem::path project = CopySample("Sample");
    {
        std::ofstream out(project / "Text Database (French).txt");
        out << "StoryTitle=La Route des Lanternes\nStoryTitleHint=Une histoire en cinq sc\xc3\xa8nes.\n";
    }
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    ClickSlowly(window, kRunMenuX, kMenuBarY);
    ClickSlowly(window, kRunItemX, kTextDatabaseY);
    EXPECT_TRUE(Shows(window, "run_text_databases.png")) << "Default and French";
    // The submenu opens beside the item: its second row is French, reached along the first.
    Xdotool("mousemove --window " + std::to_string(window) + " 628 " + std::to_string(kTextDatabaseY));
    std::this_thread::sleep_for(400ms);
    ClickSlowly(window, 628, kTextDatabaseY + 21);
    PressSlowly("ctrl", "r");
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(Shows(window, "play_french.png"));
    PressSlowly("ctrl+shift", "r");
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

// An image picked in the Project pane shows its thumbnail in the Inspector.
TEST_F(PlayWindowTest, AnImagePickedInTheProjectPaneShowsItsThumbnailInTheInspector)
{
    const std::filesystem::path project = CopySample("Sample");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    // Images opens by its arrow, below its row; Crate.png is its eighth file.
    ClickSlowly(window, 25, 192);
    ClickSlowly(window, 60, 360);
    EXPECT_TRUE(Shows(window, "inspector_thumbnail.png"));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();
}

} // namespace
