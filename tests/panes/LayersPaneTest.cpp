/*
 * Works the Layers pane with simulated clicks, drags, menus and typing, then checks the listed
 * rows as well as the layer paths, selection and undo state behind them. Tests address rows by
 * their text: the helpers turn text into a row index, the index into a rectangle and the rectangle
 * into a mouse position. Each lookup reads the pane's current rows, so a change made through the
 * API needs frames to run before the rows are used, and an object in a closed group has no row to
 * find.
 */
#include "panes/LayersPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorPaneFixture.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "shell/StaticWindowPane.h"
#include "support/LayerGroups.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::LayersPane;

// The sample's Start scene with "Moon" and "Gem" in the group "Sky" and
// "Walker" alone in "Ground/Near".
class LayersPaneTest : public EditorPaneFixture {
protected:
    void SetUp() override
    {
        EditorPaneFixture::SetUp();
        // The base set-up has to come first, since IdOf looks the objects up in the scene, and the
        // groups are in place before the pane is shown.
        SetObjectLayerPath(IdOf("Moon"), "Sky");
        SetObjectLayerPath(IdOf("Gem"), "Sky");
        SetObjectLayerPath(IdOf("Walker"), "Ground/Near");
        Show(KS::kLayersPane);
    }
    LayersPane& Pane() { return PaneOf<LayersPane>(KS::kLayersPane); }
    // The rows as text: groups as "[path]", objects by name.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (const LayersPane::Row& row : Pane().GetRows()) {
            rows.push_back(row.group ? "[" + Pane().FullPath(row) + "]" : std::string(GetObjectName(Pane().RowObject(row))));
        }
        return rows;
    }
    bool Has(const std::string& text)
    {
        const std::vector<std::string> rows = Rows();
        return std::find(rows.begin(), rows.end(), text) != rows.end();
    }
    // A missing row records a failure but does not stop the test; the caller gets -1.
    int RowOf(const std::string& text)
    {
        const std::vector<std::string> rows = Rows();
        const auto found = std::find(rows.begin(), rows.end(), text);
        EXPECT_NE(found, rows.end()) << text;
        return found == rows.end() ? -1 : int(found - rows.begin());
    }
    ImRect RectOf(const std::string& text)
    {
        ImRect rect;
        // Clamping turns the -1 of a missing row into row 0; cast to size_t unclamped, it would
        // become a huge index.
        EXPECT_TRUE(Pane().FindRowRect(size_t(std::max(RowOf(text), 0)), &rect)) << text;
        return rect;
    }
    void ClickRow(const std::string& text, bool ctrl = false)
    {
        mDriver.Modifiers(ctrl, false, false, false);
        mDriver.Click(RectOf(text).GetCenter());
        // The modifiers are released again so that a Ctrl+click does not turn later clicks into
        // Ctrl+clicks.
        mDriver.Modifiers(false, false, false, false);
        mDriver.Frames(2);
    }
    void Drop(const std::string& from, ImVec2 to)
    {
        // The target is a fixed screen point that the caller worked out before the drag, so it
        // does not follow rows that move meanwhile.
        mDriver.DragAndHold(RectOf(from).GetCenter(), to);
        mDriver.MouseUp();
        mDriver.Frames(2);
    }
    // Right-clicks the row and chooses the item of its menu.
    void Choose(const std::string& row, const char* item)
    {
        RightClick(RectOf(row).GetCenter());
        ImGuiContext& g = *mDriver.Context();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        // The menu's window name is read from the top of the popup stack, as ImGui makes it up at
        // run time, and is copied before more frames run.
        const std::string popup = g.OpenPopupStack.back().Window->Name;
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect(popup.c_str(), item, &rect)) << item;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    std::string PathOf(const char* name) { return GetObjectLayerPath(IdOf(name)); }
    void AddEmptyGroupsBelow(const std::vector<std::string>& groups)
    {
        AddEmptyLayerGroupsBelow(groups);
        mDriver.Frames(2);
    }
};

TEST_F(LayersPaneTest, GroupsStandWhereTheirFrontMostObjectStandsAndOpenOnAClick)
{
    std::vector<std::string> rows = Rows();
    const int sky = RowOf("[Sky]");
    ASSERT_GE(sky, 0);
    EXPECT_FALSE(Pane().IsGroupOpen("Sky"));
    ClickRow("[Sky]");
    rows = Rows();
    // Both rows after the group are read below, so with the group at row 1 the list needs at least
    // four rows.
    ASSERT_GT(rows.size(), size_t(sky + 2));
    EXPECT_EQ(rows[size_t(sky + 1)], "Moon");
    EXPECT_EQ(rows[size_t(sky + 2)], "Gem");
}

TEST_F(LayersPaneTest, DroppingATopLevelObjectOnAGroupsMiddlePutsItFirstInsideAsOneStep)
{
    const std::string before = mRoot.SerializedScene();
    const ImRect sky = RectOf("[Sky]");
    // The middle of a group's row means "into the group"; the reorder test aims near a row's top
    // edge to drop above it instead.
    Drop("Panel", sky.GetCenter());
    EXPECT_EQ(PathOf("Panel"), "Sky");
    ASSERT_TRUE(Pane().IsGroupOpen("Sky")) << "the dropped object is selected inside it";
    const int at = RowOf("[Sky]");
    EXPECT_EQ(Rows()[size_t(at + 1)], "Panel");
    EXPECT_STREQ(GetLastUndoOperation(), "Move Layer(s)");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(LayersPaneTest, DraggingARowAboveAnotherReordersTheLayers)
{
    const std::vector<std::string> rows = Rows();
    ASSERT_GE(rows.size(), 3u);
    const std::string first = rows[0];
    const std::string second = rows[1];
    // Both rows must be objects, because their texts go to IdOf later and a bracketed group path
    // is no object name.
    ASSERT_EQ(first.front() == '[' || second.front() == '[', false) << "two objects on top";
    const ImRect top = RectOf(first);
    // Two pixels below the upper edge is still in the part of the row that counts as "above it".
    Drop(second, ImVec2(top.GetCenter().x, top.Min.y + 2.0f));
    EXPECT_EQ(Rows()[0], second);
    EXPECT_EQ(Rows()[1], first);
    // Rows run from the highest layer number down, so the object that is now first must have the
    // larger one.
    EXPECT_GT(GetObjectLayer(IdOf(second.c_str())), GetObjectLayer(IdOf(first.c_str())));
}

TEST_F(LayersPaneTest, SelectingInsideAClosedGroupOpensItAndClosingDeselects)
{
    SetSelected(IdOf("Gem"));
    mDriver.Frames(2);
    EXPECT_TRUE(Pane().IsGroupOpen("Sky"));
    // The group is already open through the selection, so this click closes it, and Gem may not
    // stay selected out of sight.
    ClickRow("[Sky]");
    EXPECT_FALSE(Pane().IsGroupOpen("Sky"));
    EXPECT_EQ(GetSelectedCount(), 0);
}

TEST_F(LayersPaneTest, ClickingTheOnlySelectedDeselectsAndOneOfTwoMakesItTheOnly)
{
    ClickRow("Panel");
    EXPECT_TRUE(IsSelected(IdOf("Panel")));
    ClickRow("Panel");
    EXPECT_EQ(GetSelectedCount(), 0);
    ClickRow("Panel");
    ClickRow("Firefly", true);
    ASSERT_EQ(GetSelectedCount(), 2);
    // With two selected, a plain click keeps the clicked one; it deselects only when that object
    // is the whole selection, as in the second click above.
    ClickRow("Panel");
    EXPECT_EQ(GetSelectedCount(), 1);
    EXPECT_TRUE(IsSelected(IdOf("Panel")));
}

TEST_F(LayersPaneTest, ANewGroupTakesTwoObjectsFromDifferentGroupsAndAFreeName)
{
    // "New Folder" and 2 to 99 are taken at the top level, as empty groups below everything.
    std::vector<std::string> paths = {"New Folder"};
    // Together with the plain name this takes 99 names, so the first free one is "New Folder 100",
    // past two digits.
    for (int n = 2; n <= 99; ++n) {
        paths.push_back("New Folder " + std::to_string(n));
    }
    AddEmptyGroupsBelow(paths);
    ClickRow("Panel");
    // Gem has a row only once its group is open; opening it must leave Panel selected, which the
    // count of two confirms.
    ClickRow("[Sky]");
    ClickRow("Gem", true);
    ASSERT_EQ(GetSelectedCount(), 2);
    Choose("Panel", "Add to New Layer Group");
    EXPECT_EQ(PathOf("Panel"), "New Folder 100");
    EXPECT_EQ(PathOf("Gem"), "New Folder 100");
    EXPECT_EQ(PathOf("Moon"), "Sky");
    EXPECT_EQ(GetSelectedCount(), 0);
    // The new group goes straight into renaming, with its generated name as the path.
    EXPECT_EQ(Pane().GetRenamePath(), "New Folder 100");
    EXPECT_TRUE(Has("[New Folder 99]")) << "no group merged into another";
    // A single undo has to return both objects, each to its own former group.
    Undo();
    EXPECT_EQ(PathOf("Panel"), "");
    EXPECT_EQ(PathOf("Gem"), "Sky");
}

TEST_F(LayersPaneTest, AGroupRenamedWhileFilteringKeepsEveryUnlistedObjectAndEmptyGroup)
{
    AddEmptyGroupsBelow({"Spare"});
    ClickRow("[Sky]");
    Pane().SetFilter("moon");
    mDriver.Frames(2);
    // The filter ignores case and lists Sky only as the way to Moon. Gem is in Sky too but hidden,
    // so the rename must reach objects that have no row.
    ASSERT_EQ(Rows(), (std::vector<std::string>{"Moon Disc", "[Sky]", "Moon"}));
    const std::string before = mRoot.SerializedScene();
    Choose("[Sky]", "Rename Layer Group");
    ASSERT_EQ(Pane().GetRenamePath(), "Sky");
    TypeOver("Night");
    EXPECT_EQ(PathOf("Moon"), "Night");
    EXPECT_EQ(PathOf("Gem"), "Night");
    EXPECT_EQ(PathOf("Walker"), "Ground/Near");
    // Spare and Panel do not match "moon", so the filter has to go before their rows can be
    // checked.
    Pane().SetFilter("");
    mDriver.Frames(2);
    EXPECT_TRUE(Has("[Spare]"));
    EXPECT_TRUE(Has("Panel"));
    EXPECT_STREQ(GetLastUndoOperation(), "Move Layer(s)");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

TEST_F(LayersPaneTest, ARenameToNothingOrTheTagsNameIsRefused)
{
    for (const char* name : {"", LayersPane::kFolderTag}) {
        SCOPED_TRACE(name);
        // An equal depth afterwards shows that the refused rename left no undo step, not even an
        // empty one.
        const int depth = UndoDepth();
        Choose("[Sky]", "Rename Layer Group");
        TypeOver(name);
        EXPECT_EQ(PathOf("Moon"), "Sky");
        EXPECT_EQ(UndoDepth(), depth);
    }
}

TEST_F(LayersPaneTest, DeleteEmptyGroupIsOfferedOnlyOnAnEmptyGroupAndRemovesIt)
{
    AddEmptyGroupsBelow({"Spare"});
    const std::string before = mRoot.SerializedScene();
    Choose("[Spare]", "Delete Empty Group");
    EXPECT_FALSE(Has("[Spare]"));
    ExpectUndoRedoRoundTrip(mRoot, before);
    mDriver.Frames(2);

    // On a group with objects the item is not there.
    RightClick(RectOf("[Sky]").GetCenter());
    ImGuiContext& g = *mDriver.Context();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImRect rect;
    EXPECT_FALSE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "Delete Empty Group", &rect));
}

TEST_F(LayersPaneTest, AGroupWhoseObjectsAllLeaveStaysListedAsAnEmptyGroup)
{
    const ImRect sky = RectOf("[Sky]");
    Drop("Panel", sky.GetCenter()); // any change writes every group's record
    SetObjectLayerPath(IdOf("Walker"), "");
    mDriver.Frames(2);
    // Near is listed only while its parent is open, and Ground holds no object any more, just the
    // emptied group.
    ClickRow("[Ground]");
    EXPECT_TRUE(Has("[Ground/Near]"));
}

// A rename keeps the layer tree and only a filter reads it again; a move
// to another group, with as many records listed, builds the tree again.
TEST_F(LayersPaneTest, RenamesAndMovesMadeElsewhereShowInTheRowsWithOrWithoutAFilter)
{
    // The id is kept because the name changes several times below and IdOf("Gem") would stop
    // finding the object.
    const uint64_t gem = IdOf("Gem");
    const auto rename = [&](const char* name) { RenameElsewhere(gem, name); };
    SetSelected(gem); // opens its group
    Pane().SetFilter("jewel");
    mDriver.Frames(2);
    ASSERT_FALSE(Has("Gem"));
    rename("Jewel");
    EXPECT_TRUE(Has("Jewel")) << "the filter reads the new name";
    rename("Gem");
    EXPECT_FALSE(Has("Gem"));
    Pane().SetFilter("");
    rename("Gemstone");
    EXPECT_TRUE(Has("Gemstone")) << "the rows show the new name";
    SetObjectLayerPath(gem, "Ground/Near");
    SetSelected(gem); // opens the groups that hold it
    mDriver.Frames(2);
    const int group = RowOf("[Ground/Near]");
    const int moved = RowOf("Gemstone");
    ASSERT_GT(moved, group);
    // For an object row, Path gives the group it is drawn in, which ties the row to its group more
    // firmly than the order checked above.
    EXPECT_EQ(Pane().Path(Pane().GetRows()[size_t(moved)]), "Ground/Near") << "the moved object is drawn in its new group";
}

TEST_F(LayersPaneTest, SelectionChangesFromAnyRoadHandBackTheSelectionTool)
{
    SetRegionTool();
    // One frame runs with the region tool active, so that the selection change comes after it and
    // is what brings back tool 0.
    mDriver.Frame();
    SetSelected(IdOf("Moon"));
    mDriver.Frames(2);
    EXPECT_EQ(GetSelectedTool(), 0);
}

} // namespace

TEST_F(LayersPaneTest, APathAThousandGroupsDeepOpensFiltersAndCloses)
{
    constexpr int kDepth = 1000;
    std::string deep = "g";
    // The first "g" is already there, so 999 rounds make 1000 levels. All share one name, and only
    // the full path tells them apart.
    for (int i = 1; i < kDepth; ++i) {
        deep += "/g";
    }
    SetObjectLayerPath(IdOf("Moon"), deep.c_str());
    mDriver.Frames(2);
    const size_t closed = Rows().size();
    // Selecting Moon opens every group on its way.
    SetSelected(IdOf("Moon"));
    mDriver.Frames(2);
    // The top group was already listed while closed, so 999 inner groups plus Moon itself add
    // exactly 1000 rows.
    EXPECT_EQ(Rows().size(), closed + kDepth);
    EXPECT_EQ(Pane().Path(Pane().GetRows()[size_t(RowOf("Moon"))]), deep);

    Pane().SetFilter("Moon");
    mDriver.Frames(2);
    const std::vector<std::string> filtered = Rows();
    EXPECT_EQ(std::count_if(filtered.begin(), filtered.end(), [](const std::string& row) { return row.front() == '['; }),
              kDepth)
        << "the groups on the way to Moon, and no other";
    EXPECT_TRUE(Has("Moon"));
    Pane().SetFilter("");
    mDriver.Frames(2);

    // Closing the top group, back in view, deselects Moon deep inside it.
    SetSelected(IdOf(Rows().front().c_str())); // scrolls to the top
    mDriver.Frames(2);
    // Selecting the front row alone dropped Moon, so it is added again; otherwise the last check
    // would hold without the group's closing doing anything.
    AddSelected(IdOf("Moon"));
    mDriver.Frames(2);
    // Rows carry full paths, so "[g]" matches the top group alone and not "[g/g]" or deeper ones.
    ClickRow("[g]");
    EXPECT_EQ(Rows().size(), closed);
    EXPECT_FALSE(IsSelected(IdOf("Moon")));
}
