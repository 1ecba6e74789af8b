/*
 * Exercises the Channels pane in the whole editor: binding objects by drag and drop, selecting and
 * unbinding them, and adding, renaming and deleting custom channels. Tests ask the pane for the
 * rectangles of a row, send the mouse there, let frames run, and then read the result through the
 * command functions. Steps() shows whether an action left an undo step, and snapshots from Files()
 * show that undo and redo restore the data exactly.
 */
#include "panes/ChannelsPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/ChannelCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "panes/InspectorPane.h"
#include "panes/ObjectsPane.h"
#include "shell/StaticWindowPane.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"

namespace KS {
namespace {

constexpr int kRed = 5;
// Added to a slot id to make the channel value that FindRow and SetObjectToChannel take, so slot 3
// is channel 1027.
constexpr int kFirstCustom = 1024;

class ChannelsPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        DataPanesFixture::SetUp();
        // Needs the scene that the base SetUp opens, and at least one object of this name in it,
        // since front() of an empty list is undefined.
        mWalker = mRoot.IdsOfObjectsNamed({"Walker"}).front();
        Show(kObjectsPane);
        Show(kChannelsPane);
    }
    ChannelsPane& Pane() { return *dynamic_cast<ChannelsPane*>(mEditor.GetStaticPane(kChannelsPane)); }
    // Returns a copy, so the rectangles keep the layout of the moment. Ask again after anything
    // that moves or changes a row. A missing row fails the test but yields empty rectangles
    // instead of a null dereference.
    ChannelsPane::RowRects Row(int value)
    {
        const ChannelsPane::RowRects* row = Pane().FindRow(value);
        EXPECT_NE(row, nullptr) << value;
        return row != nullptr ? *row : ChannelsPane::RowRects();
    }
    ImVec2 WalkerInObjects()
    {
        auto* objects = dynamic_cast<ObjectsPane*>(mEditor.GetStaticPane(kObjectsPane));
        const ObjectsPane::RowRects* row = objects->FindRow(mWalker);
        EXPECT_NE(row, nullptr);
        return row != nullptr ? row->name.GetCenter() : ImVec2();
    }
    // Copies the ids out, so a list taken before a deletion can still be compared with the one
    // after it.
    static std::vector<int> Slots()
    {
        int* ids = nullptr;
        int count = 0;
        GetCustomChannelIDs(&ids, &count);
        return count > 0 ? std::vector<int>(ids, ids + count) : std::vector<int>();
    }
    // The button is found by its id path inside the custom table. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    void ClickButton(const char* label)
    {
        ImRect rect;
        ASSERT_TRUE(FindItem(Pane().GetTitle(), IdIn(Pane().GetTitle(), {"custom", "channels_table", label}), &rect))
            << label;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // A row as the Layers pane drags it: its object id in a "DND_FOLDER_LAYER" record.
    void DragLayerRow(uint64_t object, ImVec2 to)
    {
        const ImVec2 from(700.0f, 300.0f);
        mOverlay = [object, from] {
            // The window corner lies 20 pixels up and left of the press point, which puts that
            // point on the 40-pixel button as long as the window padding is smaller than 20.
            ImGui::SetNextWindowPos(ImVec2(from.x - 20.0f, from.y - 20.0f));
            ImGui::Begin("Layer source", nullptr, ImGuiWindowFlags_NoDecoration);
            ImGui::Button("row", ImVec2(40.0f, 40.0f));
            // True only while the button is being dragged, so the payload is published during the
            // drag and not before.
            if (ImGui::BeginDragDropSource()) {
                DragDrop::DragDropData row;
                row.id = object;
                row.text = "Layer/row";
                DragPayloads::Publish(DragPayloads::kFolderLayer, row.Encode());
                ImGui::EndDragDropSource();
            }
            ImGui::End();
        };
        mDriver.Frames(2);
        Drop(from, to);
        // Takes the source window away again, so that it cannot cover the pane when the next case
        // runs.
        mOverlay = nullptr;
        mDriver.Frames(2);
    }

    uint64_t mWalker = 0;
};

TEST_F(ChannelsPaneTest, AnUnboundChannelShowsNoneAndClickingItClearsTheSelection)
{
    // Something has to be selected first, or the cleared selection at the end would prove nothing.
    SetSelected(mWalker);
    mDriver.Frames(2);
    const ChannelsPane::RowRects red = Row(kRed);
    EXPECT_EQ(GetObjectForChannel(kRed), 0u);
    EXPECT_EQ(red.unbind.GetArea(), 0.0f) << "no unbind button without an object";
    const int steps = Steps();
    // Aims 12 pixels in from the left edge of the object cell. The click may change the selection
    // but must not add an undo step.
    mDriver.Click(ImVec2(red.object.Min.x + 12.0f, red.object.GetCenter().y));
    mDriver.Frames(2);
    EXPECT_EQ(GetSelectedCount(), 0);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ChannelsPaneTest, ADropOnTheRowPastTheObjectsNameBindsToo)
{
    const ImGuiWindow* pane = ImGui::FindWindowByName(Pane().GetTitle());
    ASSERT_NE(pane, nullptr);
    const ChannelsPane::RowRects red = Row(kRed);
    // Where a game maker sees the row go on: near the pane's right edge, past "(none)".
    const ImVec2 edge(pane->InnerRect.Max.x - 40.0f, red.object.GetCenter().y);
    // Makes sure the drop point really is in the empty part of the row, well clear of the
    // channel's name.
    ASSERT_GT(edge.x, red.name.Max.x + 120.0f);
    Drop(WalkerInObjects(), edge);
    EXPECT_EQ(GetObjectForChannel(kRed), mWalker);
}

TEST_F(ChannelsPaneTest, AnObjectDroppedFromObjectsBindsItsNameSelectsAndTheButtonUnbinds)
{
    // Taken before the drop, because this is the state that undo must bring back.
    const std::string before = Files();
    Drop(WalkerInObjects(), Row(kRed).object.GetCenter());
    ASSERT_EQ(GetObjectForChannel(kRed), mWalker);
    EXPECT_STREQ(GetLastUndoOperation(), "Set Channel Assignment");
    ExpectMenuUndoRedo(before);

    // ExpectMenuUndoRedo ends with a redo, so the Walker is bound again here. Clearing the
    // selection leaves the click below as the only thing that can select it.
    ClearSelected();
    mDriver.Frames(2);
    const ChannelsPane::RowRects red = Row(kRed);
    mDriver.Click(ImVec2(red.object.Min.x + 12.0f, red.object.GetCenter().y));
    mDriver.Frames(1);
    ASSERT_EQ(GetSelectedCount(), 1);
    EXPECT_EQ(GetSelectedID(0), mWalker);
    // The Inspector must have registered the selection within the last three frames, so an earlier
    // selection does not satisfy this.
    EXPECT_GE(dynamic_cast<InspectorPane*>(mEditor.GetStaticPane(kInspectorPane))->GetObjectSelectionFrame(),
              ImGui::GetFrameCount() - 3);

    // The bound state is the starting point for the unbind step, so undo has to return to this
    // snapshot and not to the first one.
    const std::string bound = Files();
    ASSERT_GT(Row(kRed).unbind.GetArea(), 0.0f);
    mDriver.Click(Row(kRed).unbind.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(GetObjectForChannel(kRed), 0u);
    EXPECT_STREQ(GetLastUndoOperation(), "Remove Channel Assignment");
    ExpectMenuUndoRedo(bound);
}

TEST_F(ChannelsPaneTest, ALayerRowBindsItsObjectAndIdZeroOrAGoneObjectIsIgnored)
{
    struct Case {
        const char* what;
        uint64_t object;
        uint64_t bound;
    };
    // Flipping bits of a real id gives one that differs from the Walker's.
    const uint64_t gone = mWalker ^ 0x5A5A000000000000ull;
    // The order matters: the ignored cases run while the channel is still empty and expect 0, and
    // the Walker comes last because it leaves the channel bound.
    for (const Case& c : {Case{"id 0", 0, 0}, Case{"a gone object", gone, 0}, Case{"the Walker", mWalker, mWalker}}) {
        const int steps = Steps();
        DragLayerRow(c.object, Row(kRed + 1).object.GetCenter());
        EXPECT_EQ(GetObjectForChannel(kRed + 1), c.bound) << c.what;
        EXPECT_EQ(Steps(), steps + (c.bound != 0 ? 1 : 0)) << c.what;
    }
}

TEST_F(ChannelsPaneTest, AddedChannelsRenameLetterByLetterAsOneStepAndDeleteMidListKeepsTheRest)
{
    std::string before = Files();
    ClickButton("Add Channel");
    ASSERT_EQ(Slots().size(), 1u);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Custom Channel");
    ExpectMenuUndoRedo(before);
    for (int i = 0; i < 3; ++i) {
        ClickButton("Add Channel");
    }
    const std::vector<int> slots = Slots();
    ASSERT_EQ(slots.size(), 4u);

    before = Files();
    const int steps = Steps();
    // The first click turns the bubble into a text field, the second puts the caret in it.
    mDriver.Click(Row(kFirstCustom + slots[0]).name.GetCenter());
    // The frame between the clicks lets the pane swap the bubble for the field; Row() is then
    // asked again for the rectangle as it is now.
    mDriver.Frame();
    mDriver.Click(Row(kFirstCustom + slots[0]).name.GetCenter());
    // Selects the old name so that the typed letters replace it; the check below wants exactly
    // "Hero".
    Press(ImGuiKey_A, true);
    // A frame per letter makes the pane see four separate edits, H, He, Her and Hero, which must
    // still add up to one undo step.
    for (const char* letter : {"H", "e", "r", "o"}) {
        mDriver.Text(letter);
        mDriver.Frame();
    }
    Press(ImGuiKey_Enter);
    mDriver.Click(ImVec2(5.0f, 400.0f));
    mDriver.Frames(2);
    EXPECT_STREQ(GetCustomChannelName(slots[0]), "Hero");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Set Custom Channel Name");
    ExpectMenuUndoRedo(before);

    // Binds the last slot before a middle one is deleted, which would expose a binding that
    // shifted along with the list.
    SetObjectToChannel(kFirstCustom + slots[3], mWalker);
    mDriver.Frames(2);
    before = Files();
    // The right button opens the row's context menu, which is then the last entry on ImGui's popup
    // stack.
    mDriver.Click(Row(kFirstCustom + slots[1]).name.GetCenter(), 1);
    mDriver.Frames(2);
    ImGuiContext& g = *mDriver.Context();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImRect item;
    ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "DELETE the Custom Color Channel", &item));
    mDriver.Click(item.GetCenter());
    mDriver.Frames(2);
    // The remaining slots keep their ids and order; nothing is renumbered to close the gap.
    EXPECT_EQ(Slots(), (std::vector<int>{slots[0], slots[2], slots[3]}));
    EXPECT_STREQ(GetLastUndoOperation(), "Delete Custom Channel");
    EXPECT_EQ(Pane().FindRow(kFirstCustom + slots[1]), nullptr);
    EXPECT_EQ(GetObjectForChannel(kFirstCustom + slots[3]), mWalker);
    EXPECT_STREQ(GetCustomChannelName(slots[0]), "Hero");
    ExpectMenuUndoRedo(before);
}

TEST_F(ChannelsPaneTest, AddChannelWithEverySlotInUseAddsNone)
{
    // Fills the slots through the command, so the single button click afterwards is the one under
    // test.
    for (int i = 0; i < 128; ++i) {
        AddCustomChannel();
    }
    ASSERT_EQ(Slots().size(), 128u);
    mDriver.Frames(2);
    const int steps = Steps();
    ClickButton("Add Channel");
    EXPECT_EQ(Slots().size(), 128u);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ChannelsPaneTest, TheTwoTablesKeepTheirOwnColumnsFromFrameToFrame)
{
    ClickButton("Add Channel");
    const char* title = Pane().GetTitle();
    mDriver.MakeCurrent();
    // Both tables are called "channels_table" and differ only in the parent id. With one shared
    // id, ImGui would keep a single state for two tables of different column counts.
    ImGuiTable* defaults = ImGui::TableFindByID(IdIn(title, {"default", "channels_table"}));
    ImGuiTable* customs = ImGui::TableFindByID(IdIn(title, {"custom", "channels_table"}));
    ASSERT_NE(defaults, nullptr);
    ASSERT_NE(customs, nullptr);
    ASSERT_NE(defaults, customs);
    EXPECT_EQ(defaults->ColumnsCount, 2);
    EXPECT_EQ(customs->ColumnsCount, 3);
    const float name = customs->Columns[0].WidthGiven;
    const float object = customs->Columns[2].WidthGiven;
    // The name column takes four parts to the object column's five, a ratio of 0.8 with a little
    // room for rounding.
    EXPECT_NEAR(name / object, 4.0f / 5.0f, 0.05f);
    const float defaultName = defaults->Columns[0].WidthGiven;
    // The widths are compared exactly, so even a slow drift over these frames would fail.
    mDriver.Frames(3);
    EXPECT_EQ(defaults->Columns[0].WidthGiven, defaultName);
    EXPECT_EQ(customs->Columns[0].WidthGiven, name);
}

} // namespace
} // namespace KS
