#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/ObjectCommands.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

using namespace std::chrono_literals;

class StageInspectorWindowTest : public EditorWindowFixture {};

// A file dragged from the Project pane becomes an object on the stage; a
// rename in the Inspector is one step that Ctrl+Z on the stage takes back;
// a play and its stop leave the edited scene as it was.
TEST_F(StageInspectorWindowTest, ACrateDroppedOnTheStageIsSavedUnderItsOwnName)
{
    const std::filesystem::path project = CopySample("Sample");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();
    // Images opens by its arrow, below its row; Crate.png is its eighth file.
    ClickSlowly(window, 25, 192);
    Drag(window, 60, 360, 640, 460);
    // The dropped crate is selected and its handles cover it: with the Start
    // button selected, the drag grabs the crate itself.
    ClickSlowly(window, 640, 530);
    Drag(window, 640, 460, 700, 420);
    int width = 0, height = 0;
    // The crate where it was let go, and the Inspector on it.
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/stage_inspector_crate_moved.png",
                                     CaptureSettled(window, width, height), width, height));
    // The Inspector's name field: the new object is selected.
    ClickSlowly(window, 1180, 74);
    PressSlowly("ctrl", "a");
    Xdotool("type Box");
    PressSlowly("", "Return");
    ClickSlowly(window, 400, 650);
    PressSlowly("ctrl", "z");
    // Run > Play and Stop: the game runs a copy; the edited scene is what it was.
    PressSlowly("ctrl", "r");
    std::this_thread::sleep_for(2s);
    PressSlowly("ctrl+shift", "r");
    std::this_thread::sleep_for(1s);
    PressSlowly("ctrl", "s");
    EXPECT_TRUE(WaitForTitle(window, "Kestrine - Title.sne")) << Title(window);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/editor_crate_dropped.png",
                                     CaptureSettled(window, width, height), width, height));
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
