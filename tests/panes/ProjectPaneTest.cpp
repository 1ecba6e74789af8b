#include "panes/ProjectPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "EditorPanesFixture.h"
#include "shell/PaneIdentifiers.h"

namespace KS {
namespace {

// Files dragged in from the desktop land in the folder under the drop.
class ProjectPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        CopySample();
        Open("Start.sne");
        ListSample();
        mEditor.Window_Show(kProjectPane);
        mDriver.Frames(2);
        ImRect tab;
        if (mDriver.FindTabRect("Project", &tab)) {
            mDriver.Click(tab.GetCenter());
            mDriver.Frames(2);
        }
        ASSERT_TRUE(mEditor.GetStaticPane(kProjectPane)->IsVisible());
        std::ofstream(mOutside) << "dropped";
    }

    void DropAt(ImVec2 at)
    {
        mDriver.MouseMove(at);
        mEditor.ReceiveDroppedFiles({mOutside.string()}, at.x, at.y);
        mDriver.Frames(2);
    }

    const std::filesystem::path mOutside = mFolder / "Note.txt";
};

TEST_F(ProjectPaneTest, ADesktopDropOnAFolderRowCopiesIntoItAndElsewhereInThePaneIntoTheProject)
{
    ImRect images;
    ASSERT_TRUE(FindItem("Project", IdIn("Project", {"Images/"}), &images));
    DropAt(images.GetCenter());
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Images/Note.txt"));
    EXPECT_FALSE(std::filesystem::exists(mProject + "/Note.txt"));
    EXPECT_FALSE(mEditor.HasDroppedFiles());

    const ImRect pane = mDriver.WindowRect("Project");
    DropAt(ImVec2(pane.GetCenter().x, pane.Max.y - 4.0f));
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Note.txt"));

    // Over another pane the project is left alone.
    std::filesystem::remove(mProject + "/Note.txt");
    DropAt(mDriver.WindowRect("Inspector").GetCenter());
    EXPECT_FALSE(std::filesystem::exists(mProject + "/Note.txt"));
    EXPECT_FALSE(mEditor.HasDroppedFiles()) << "a drop no pane takes is over with its frame";
}

} // namespace
} // namespace KS
