/*
 * Opens the Start scene for the data pane tests and gives them pane showing, drag and drop, and
 * undo checks. An undo check saves the project, joins it to the serialized scene and compares the
 * text before and after the shortcuts.
 */
#include "DataPanesFixture.h"

#include <fstream>
#include <sstream>

#include "api/ProjectCommands.h"
#include "editor/UndoManager.h"
#include "shell/Pane.h"

namespace KS {

void DataPanesFixture::SetUp()
{
    Open("Start.sne");
}

void DataPanesFixture::Show(int pane)
{
    mDriver.MakeCurrent();
    mEditor.Window_Show(pane);
    mDriver.Frames(3);
    Pane* shown = mEditor.GetStaticPane(pane);
    ImRect tab;
    // A pane docked behind another tab can be open yet not visible, so its tab is clicked as well.
    if (!shown->IsVisible() && mDriver.FindTabRect(shown->GetTitle(), &tab)) {
        mDriver.Click(tab.GetCenter());
        mDriver.Frames(2);
    }
    ASSERT_TRUE(shown->IsVisible());
}

std::string DataPanesFixture::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string DataPanesFixture::ProjectBytes() const
{
    const std::string path = mFolder.string() + "/saved.ksp";
    EXPECT_TRUE(SaveProject(path.c_str()));
    return ReadFile(path);
}

std::string DataPanesFixture::Files() const
{
    return mRoot.SerializedScene() + "\n--project--\n" + ProjectBytes();
}

void DataPanesFixture::ExpectMenuUndoRedo(const std::string& before)
{
    // Must be captured before the undo, since the redo is compared with it.
    const std::string after = Files();
    PressShortcut('Z', false);
    EXPECT_EQ(EditorTestRoot::Difference(before, Files()), "");
    PressShortcut('Z', true);
    EXPECT_EQ(EditorTestRoot::Difference(after, Files()), "");
}

int DataPanesFixture::Steps() const
{
    return mRoot.Undo().GetCheckpointCount();
}

void DataPanesFixture::Drop(ImVec2 from, ImVec2 to)
{
    // The button is still down after this; releasing it makes the drop.
    mDriver.DragAndHold(from, to);
    mDriver.MouseUp();
    mDriver.Frames(2);
}

} // namespace KS
