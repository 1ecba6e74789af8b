#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SnapshotCommands.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

class ObjectPanesWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout puts the rows and buttons used here, at 1280 by 720.
    static constexpr int kLayersTabX = 1129, kPaneTabY = 450, kObjectsTabX = 1060;
    static constexpr int kObjectRowX = 1140, kTitleRowY = 560, kSubtitleRowY = 588;
    static constexpr int kTextBoxToolX = 1168, kToolsY = 419;
    static constexpr int kWindowMenuX = 385, kSnapshotsItemX = 395, kSnapshotsItemY = 159;
    static constexpr int kSnapshotsTabX = 360, kPaneTitleY = 37;
    static constexpr int kPlusX = 290, kPlusY = 678;
    static constexpr int kThumbnailX = 347, kThumbnailY = 130, kSnapshotNameY = 213;

    void Type(const std::string& text) { Xdotool("type --delay 50 '" + text + "'"); }
    // The step, then until the pixels at (x, y) change and hold still: on a
    // loaded machine frames lag the events, and a field must show before it is typed in.
    void Until(Window window, int x, int y, const std::function<void()>& step)
    {
        const std::vector<uint8_t> before = Patch(window, x, y);
        step();
        EXPECT_TRUE(WaitForSteadyChange(window, x, y, before)) << "nothing changed at " << x << ", " << y;
    }
};

// The object panes as a game maker uses them, one edit after another in the
// sample's title scene, saved and read back.
TEST_F(ObjectPanesWindowTest, RenameParentGroupTextBoxAndSnapshotAreSavedAsMade)
{
    const std::filesystem::path project = CopySample("Panes");
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // Objects: a slow second click renames the row; dragged onto Title it becomes Title's child.
    constexpr int kRowEndX = 1200, kArrowX = 1041;
    ClickSlowly(window, kObjectRowX, kSubtitleRowY);
    Until(window, kRowEndX, kSubtitleRowY - 8, [&] { ClickSlowly(window, kObjectRowX, kSubtitleRowY); });
    Type("Tagline");
    Until(window, kRowEndX, kSubtitleRowY - 8, [&] { PressSlowly("", "Return"); });
    Until(window, kArrowX, kTitleRowY - 8,
          [&] { Drag(window, kObjectRowX, kSubtitleRowY, kObjectRowX, kTitleRowY); });

    // Layers, scrolled to the selected Tagline: Ctrl adds Title, the row's menu groups both and names the group.
    constexpr int kLayersTitleY = 632, kLayersTaglineY = 662, kNewGroupItemY = 680, kIconX = 1045;
    Until(window, kIconX, kLayersTitleY - 8, [&] { ClickSlowly(window, kLayersTabX, kPaneTabY); });
    Until(window, kRowEndX, kLayersTitleY - 8, [&] {
        Xdotool("keydown ctrl");
        ClickSlowly(window, kObjectRowX, kLayersTitleY);
        Xdotool("keyup ctrl");
    });
    Until(window, kObjectRowX, kNewGroupItemY, [&] { ClickSlowly(window, kObjectRowX, kLayersTaglineY, 3); });
    // The new group's row opens as a name field where Title's row was.
    Until(window, kRowEndX, kLayersTitleY - 8, [&] { ClickSlowly(window, kObjectRowX, kNewGroupItemY); });
    Type("Back");
    Until(window, kRowEndX, kLayersTitleY - 8, [&] { PressSlowly("", "Return"); });

    // Tools: the text box tool draws a box from the press to the release.
    ClickSlowly(window, kTextBoxToolX, kToolsY);
    Drag(window, 300, 600, 520, 680);
    int width = 0, height = 0;
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/object_panes_text_box.png",
                                     CaptureSettled(window, width, height), width, height));

    // Snapshots, opened beside the Stage: "+" records one from the stage, its field names it.
    // The pointer rests on the menu bar first: a press in the same frame as a
    // jump off the Stage still reaches the stage, which would drag the Sky.
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kWindowMenuX) + " " +
            std::to_string(kMenuBarY));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ChooseFromMenu(window, kWindowMenuX, kSnapshotsItemX, kSnapshotsItemY);
    ClickSlowly(window, kSnapshotsTabX, kPaneTitleY);
    const std::vector<uint8_t> empty = Patch(window, kThumbnailX, kThumbnailY);
    ClickSlowly(window, kPlusX, kPlusY);
    ASSERT_TRUE(WaitForSteadyChange(window, kThumbnailX, kThumbnailY, empty)) << "no thumbnail";
    ClickSlowly(window, kThumbnailX, kSnapshotNameY);
    PressSlowly("ctrl", "a");
    Type("Night");
    PressSlowly("", "Return");

    // Ctrl+Z takes the name back; the save is seen once the title loses its mark.
    PressSlowly("ctrl", "z");
    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
    ClickSlowly(window, kObjectsTabX, kPaneTabY);
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/object_panes_saved.png",
                                     CaptureSettled(window, width, height), width, height));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    // The text box's font is a built-in asset, as the editor found it.
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_TRUE(root.LoadScene((project / "Title.sne").string()));
    EXPECT_TRUE(root.IdsOfObjectsNamed({"Subtitle"}).empty());
    const std::vector<uint64_t> tagline = root.IdsOfObjectsNamed({"Tagline"});
    const std::vector<uint64_t> title = root.IdsOfObjectsNamed({"Title"});
    ASSERT_EQ(tagline.size(), 1u);
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(root.IdsOfObjectsNamed({"Text Box"}).size(), 1u);
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    uint64_t parent = 0;
    for (int i = 0; i < count; ++i) {
        if (records[i].id == tagline[0]) {
            parent = records[i].parentId;
        }
    }
    EXPECT_EQ(parent, title[0]);
    EXPECT_STREQ(GetObjectLayerPath(tagline[0]), "Back");
    EXPECT_STREQ(GetObjectLayerPath(title[0]), "Back");
    ASSERT_EQ(GetSnapshotCount(), 1);
    EXPECT_STREQ(GetSnapshotName(0), "Untitled Snapshot");
}

} // namespace
