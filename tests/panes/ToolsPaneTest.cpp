/*
 * Tests the row of tool buttons by clicking at computed positions and reading back the selected
 * tool, the drawn highlight colour and the objects made. The buttons offer no rectangles of their
 * own, so their places are derived from the row's. The last test goes on from the button to the
 * stage and draws with the tool chosen.
 */
#include "panes/ToolsPane.h"

#include <gtest/gtest.h>

#include "EditorPaneFixture.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "core/Vector2.h"
#include "shell/StaticWindowPane.h"
#include "support/StageInput.h"

namespace {

using KS::ToolsPane;

class ToolsPaneTest : public EditorPaneFixture {
protected:
    void SetUp() override
    {
        EditorPaneFixture::SetUp();
        Show(KS::kToolsPane);
    }
    ToolsPane& Pane() { return PaneOf<ToolsPane>(KS::kToolsPane); }
    // The buttons are alike in width: the test font lacks the icon glyphs.
    ImVec2 Button(int index)
    {
        // Splits the row into equal slots and aims at the middle of one: index 0 lies half a slot
        // from the left edge, index 1 one and a half.
        const ImRect row = Pane().GetRowRect();
        return ImVec2(row.Min.x + row.GetWidth() * (float(index) + 0.5f) / ToolsPane::kButtonCount,
                      row.GetCenter().y);
    }
    int CountObjects() const
    {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        return count;
    }
};

TEST_F(ToolsPaneTest, EachButtonSetsItsToolAlsoFromTheMaskTool)
{
    ASSERT_GT(Pane().GetRowRect().GetWidth(), 0.0f);
    for (int tool : {1, 2, 3, 0}) {
        SCOPED_TRACE(tool);
        // Starting from the mask tool each time makes the click responsible for the result, also
        // for tool 0.
        SetMaskTool();
        mDriver.Frame();
        mDriver.Click(Button(tool));
        mDriver.Frame();
        EXPECT_EQ(GetSelectedTool(), tool);
    }
}

TEST_F(ToolsPaneTest, TheMaskToolHighlightsNoButtonAndTheCurrentToolOne)
{
    // Moves the pointer off the row, so that hovering can't affect a button's colour.
    mDriver.MouseMove(ImVec2(1, 1));
    const ImU32 active = ImGui::GetColorU32(ImGuiCol_ButtonActive);
    SetZoomTool();
    mDriver.Frames(2);
    EXPECT_GT(mDriver.CountVertices(active), 0);
    SetMaskTool();
    mDriver.Frames(2);
    EXPECT_EQ(mDriver.CountVertices(active), 0);
}

TEST_F(ToolsPaneTest, TheRegionAndTextBoxToolsMakeTheirObjectOnTheStageAtOnce)
{
    struct Case {
        int tool;
        // Lambdas without captures convert to this plain function pointer, so the cases can't
        // refer to locals of the test.
        void (*draw)(StageInput& stage);
    };
    const Case cases[] = {
        // Right and down: the stage's y grows upwards.
        {2, [](StageInput& stage) {
             stage.Press({100, 200});
             stage.DragTo({200, 150});
             stage.Release({200, 150});
         }},
        {1, [](StageInput& stage) {
             stage.Click({10, 20});
             stage.Click({70, 20});
             stage.Click({40, 80});
             stage.Release({40, 80}, true);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.tool);
        mDriver.Click(Button(test.tool));
        mDriver.Frame();
        // Counted after the tool is chosen, so the one new object has to come from the drawing
        // itself.
        const int before = CountObjects();
        StageInput stage;
        test.draw(stage);
        mDriver.Frames(2);
        EXPECT_EQ(CountObjects(), before + 1);
        EXPECT_EQ(GetSelectedTool(), 0) << "a finished object hands back the selection tool";
    }
}

} // namespace
