/*
 * Exercises the tree of scene objects in the Objects pane through mouse and keyboard, and checks
 * the result in the scene, the selection and the undo history. A typical test finds a row's drawn
 * rectangles by object id, clicks or drags there, lets a few frames pass and reads the state back
 * through the API. Edits are also undone and redone against a serialized copy of the scene taken
 * beforehand. Since rows exist only once drawn, a change made through the API needs a frame before
 * the pane is asked about it. The last tests repeat this on very deep and very long trees.
 */
#include "panes/ObjectsPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorPaneFixture.h"
#include "api/ObjectCommands.h"
#include "api/ObjectEditCommands.h"
#include "api/ObjectListCommands.h"
#include "api/UndoCommands.h"
#include "api/ParentLayerCommands.h"
#include "api/SelectionCommands.h"
#include "scene/GameObject.h"
#include "shell/MainMenu.h"
#include "shell/StaticWindowPane.h"
#include "support/RecordingAnalytics.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::ObjectsPane;

class ObjectsPaneTest : public EditorPaneFixture {
protected:
    void SetUp() override
    {
        EditorPaneFixture::SetUp();
        Show(KS::kObjectsPane);
    }
    ObjectsPane& Pane() { return PaneOf<ObjectsPane>(KS::kObjectsPane); }
    // A missing row is recorded as a failure and answered with an empty static set of rectangles,
    // so the caller still gets a valid reference and the test runs on to its other checks.
    const ObjectsPane::RowRects& Row(uint64_t id)
    {
        const ObjectsPane::RowRects* row = Pane().FindRow(id);
        EXPECT_NE(row, nullptr);
        static ObjectsPane::RowRects none;
        return row != nullptr ? *row : none;
    }
    static uint64_t ParentOf(uint64_t id)
    {
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        for (int i = 0; i < count; ++i) {
            if (records[i].id == id) {
                return records[i].parentId;
            }
        }
        // An id that is not listed gives the largest value, which cannot be mistaken for 0, the
        // parent of an object at the scene root.
        return ~0ull;
    }
    void ClickWith(ImVec2 at, bool ctrl, bool shift)
    {
        // The modifiers go down one frame ahead of the click, so the UI already knows them when
        // the button is pressed, and are let go afterwards so that later clicks are plain.
        mDriver.Modifiers(ctrl, shift, false, false);
        mDriver.Frame();
        mDriver.Click(at);
        mDriver.Modifiers(false, false, false, false);
        mDriver.Frames(2);
    }
    void DropAt(ImVec2 from, ImVec2 to)
    {
        // The button stays down at the end of the drag; letting it go is what makes the drop.
        mDriver.DragAndHold(from, to);
        mDriver.MouseUp();
        mDriver.Frames(2);
    }
    // Clicks the arrow, which toggles the row: on a parent that is already open this closes it,
    // and several tests use it that way. The row has to be drawn.
    void Open(uint64_t id)
    {
        mDriver.Click(UITestDriver::Centre(Row(id).arrow));
        mDriver.Frames(2);
    }
    // Ids in the order in which they were selected, which need not be the order of the rows.
    std::vector<uint64_t> Selection() const
    {
        std::vector<uint64_t> ids;
        for (int i = 0; i < GetSelectedCount(); ++i) {
            ids.push_back(GetSelectedID(i));
        }
        return ids;
    }
    // The sample's spline points all share a name: ids by their order under "Flight Path".
    std::vector<uint64_t> SplinePoints() const
    {
        std::vector<uint64_t> points;
        const GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        const uint64_t path = IdOf("Flight Path");
        for (int i = 0; i < count; ++i) {
            // Direct children only, in the order of the object list.
            if (records[i].parentId == path) {
                points.push_back(records[i].id);
            }
        }
        return points;
    }
};

TEST_F(ObjectsPaneTest, TheTreeListsRootsInOrderAndAParentOpensOnItsArrow)
{
    const uint64_t path = IdOf("Flight Path");
    std::vector<uint64_t> order = Pane().DrawnOrder();
    ASSERT_FALSE(order.empty());
    const size_t before = order.size();
    Open(path);
    order = Pane().DrawnOrder();
    // The path's own row was counted before, so opening it adds just its four points.
    ASSERT_EQ(order.size(), before + 4);
    const auto at = std::find(order.begin(), order.end(), path);
    ASSERT_NE(at, order.end());
    const std::vector<uint64_t> points = SplinePoints();
    // The end is exclusive: the range takes the four rows right below the path, which shows where
    // they were inserted as well as how many there are.
    EXPECT_EQ(std::vector<uint64_t>(at + 1, at + 5), points);
}

TEST_F(ObjectsPaneTest, AFilterMatchingOnlyAChildShowsItsPathAndHidesTheRest)
{
    Open(IdOf("Flight Path"));
    Pane().SetFilter("spline");
    mDriver.Frames(2);
    // The path itself does not contain the filter's text. It is expected because it leads to rows
    // that do, and it comes before them as in the full tree.
    std::vector<uint64_t> expected = {IdOf("Flight Path")};
    for (uint64_t point : SplinePoints()) {
        expected.push_back(point);
    }
    EXPECT_EQ(Pane().DrawnOrder(), expected);
}

TEST_F(ObjectsPaneTest, ClicksSelectToggleWithCtrlAndRangeWithShift)
{
    const std::vector<uint64_t> order = Pane().DrawnOrder();
    ASSERT_GE(order.size(), 4u);
    mDriver.Click(UITestDriver::Centre(Row(order[0]).name));
    mDriver.Frames(2);
    EXPECT_EQ(Selection(), std::vector<uint64_t>{order[0]});

    // Shift reaches from the clicked row up to the nearest selected one, here from row 3 to row 0,
    // and adds the rows between from top to bottom.
    ClickWith(UITestDriver::Centre(Row(order[3]).name), false, true);
    EXPECT_EQ(Selection(), (std::vector<uint64_t>{order[0], order[1], order[2], order[3]}));

    // Ctrl on a selected row takes that row out and leaves the order of the others as it was.
    ClickWith(UITestDriver::Centre(Row(order[2]).name), true, false);
    EXPECT_EQ(Selection(), (std::vector<uint64_t>{order[0], order[1], order[3]}));

    // A plain click on a selected row makes it the only selection.
    mDriver.Frames(20);
    mDriver.Click(UITestDriver::Centre(Row(order[1]).name));
    mDriver.Frames(2);
    EXPECT_EQ(Selection(), std::vector<uint64_t>{order[1]});
}

TEST_F(ObjectsPaneTest, ShiftWithNoSelectedRowAboveReachesDownToTheNearestSelectedBelow)
{
    const std::vector<uint64_t> order = Pane().DrawnOrder();
    SetSelected(order[3]);
    mDriver.Frames(2);
    ClickWith(UITestDriver::Centre(Row(order[1]).name), false, true);
    // Row 3 was selected first and keeps its place. The range from row 1 down to it then adds rows
    // 1 and 2, hence 3, 1, 2.
    EXPECT_EQ(Selection(), (std::vector<uint64_t>{order[3], order[1], order[2]}));
}

TEST_F(ObjectsPaneTest, SelectingInsideAClosedParentOpensItAndCollapsingDeselectsItsChildren)
{
    const uint64_t path = IdOf("Flight Path");
    const std::vector<uint64_t> points = SplinePoints();
    SetSelected(points[2]);
    AddSelected(IdOf("Moon"));
    // The parent is opened by the pane as it draws, not by the call that selects, so the row can
    // be found only after these frames.
    mDriver.Frames(2);
    ASSERT_NE(Pane().FindRow(points[2]), nullptr);
    Open(path); // the arrow closes it again
    // The point inside the closed parent leaves the selection, while Moon, which lies elsewhere,
    // stays.
    EXPECT_EQ(Selection(), std::vector<uint64_t>{IdOf("Moon")});
    EXPECT_EQ(Pane().FindRow(points[2]), nullptr);
}

// Each edit in the pane is one step that undoes to the scene's exact bytes.
TEST_F(ObjectsPaneTest, TheCheckBoxAndThePadlockEachChangeTheirFlagAsOneUndoStep)
{
    const uint64_t moon = IdOf("Moon");
    struct Case {
        const char* what;
        // A pointer to a member picks which rectangle of the row is clicked, so both cases share
        // one body.
        ImRect ObjectsPane::RowRects::*part;
        const char* step;
    };
    for (const Case& edit : {Case{"enable", &ObjectsPane::RowRects::check, "Disable Moon"},
                             Case{"lock", &ObjectsPane::RowRects::lock, "Lock Moon"}}) {
        SCOPED_TRACE(edit.what);
        // Taken anew for each case: the lock case starts from a scene in which Moon is already
        // disabled.
        const std::string before = mRoot.SerializedScene();
        const int depth = UndoDepth();
        mDriver.Click(UITestDriver::Centre(Row(moon).*edit.part));
        mDriver.Frames(2);
        EXPECT_EQ(UndoDepth(), depth + 1);
        ASSERT_NE(GetLastUndoOperation(), nullptr);
        EXPECT_STREQ(GetLastUndoOperation(), edit.step);
        // The round trip ends with the edit redone. The final check relies on that, as it expects
        // Moon to be both disabled and locked.
        ExpectUndoRedoRoundTrip(mRoot, before);
        mDriver.Frames(2);
    }
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    for (int i = 0; i < count; ++i) {
        if (records[i].id == moon) {
            EXPECT_EQ(records[i].enabled, 0);
            EXPECT_EQ(records[i].locked, 1);
        }
    }
}

TEST_F(ObjectsPaneTest, ALongNameClickedStaysWholeAndRecordsNoStep)
{
    const uint64_t moon = IdOf("Moon");
    const std::string name(300, 'm');
    ObjectInfo info;
    // The current values are read first and only the name is replaced, so the update leaves the
    // other properties as they were. The struct points into the local string, which therefore has
    // to outlive the call.
    DescribeObject(&info, moon);
    info.name = name.c_str();
    UpdateObjectInfo(moon, info);
    // Closes the step of this rename, so that the depth read below already includes it and a later
    // increase can come only from the clicks.
    CloseUndoCheckpoint();
    mDriver.Frames(2);
    const int depth = UndoDepth();
    // Clicks this far apart are the gesture that starts a rename, so the name goes through the
    // edit box, and Enter then accepts it untouched. A name cut to fit the box would differ from
    // the original and would add a step.
    for (int click = 0; click < 3; ++click) {
        mDriver.Click(UITestDriver::Centre(Row(moon).name));
        mDriver.Frames(30);
    }
    Press(ImGuiKey_Enter);
    EXPECT_EQ(std::string(GetObjectName(moon)), name);
    EXPECT_EQ(UndoDepth(), depth);
}

TEST_F(ObjectsPaneTest, ASlowSecondClickRenamesAsOneUndoStep)
{
    const uint64_t moon = IdOf("Moon");
    const std::string before = mRoot.SerializedScene();
    mDriver.Click(UITestDriver::Centre(Row(moon).name));
    // The pause keeps the two clicks apart, so the second counts as a slow click on a selected
    // row, which opens the name for editing.
    mDriver.Frames(30);
    mDriver.Click(UITestDriver::Centre(Row(moon).name));
    mDriver.Frames(30);
    TypeOver("Sun");
    EXPECT_STREQ(GetObjectName(moon), "Sun");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

// Ctrl+Z and Ctrl+Shift+Z pressed while the filter has the keyboard act on its typing, never on the scene.
TEST_F(ObjectsPaneTest, UndoAndRedoKeysInTheQuickFilterTakeBackAndGiveBackTheLetterAlone)
{
    // The client maps the keys of the text fields' shortcuts as its UI starts.
    for (ImGuiKey key : {ImGuiKey_Y, ImGuiKey_Z}) {
        mDriver.KeyDown(key);
        mDriver.KeyUp(key);
    }
    // Gives the scene a step of its own to undo. Without one, a Ctrl+Z that wrongly reached the
    // scene would have nothing to change and would go unnoticed.
    RenameElsewhere(IdOf("Moon"), "Sun");
    CloseUndoCheckpoint();
    const std::string edited = mRoot.SerializedScene();
    const ImGuiWindow* window = mDriver.FindWindow(Pane().GetTitle());
    ASSERT_NE(window, nullptr);
    // ImGui hashes an item's id on top of its parent's, so the hash is built from the window
    // through the enclosing id to the field. Renaming either label in the pane breaks this lookup.
    const ImGuiID field = ImHashStr("##filter", 0, ImHashStr("##filterobjectstext", 0, window->ID));
    ImRect rect;
    ASSERT_TRUE(mDriver.FindItemRect(Pane().GetTitle(), field, &rect));
    mDriver.Click(rect.GetCenter());
    mDriver.Text("s");
    mDriver.Frame();
    ASSERT_EQ(Pane().GetFilter(), "s");
    struct Step {
        bool shift;
        const char* filter;
    };
    // The steps build on each other: undo takes the typed "s" back to an empty filter, and redo
    // brings it back.
    for (const Step& step : {Step{false, ""}, Step{true, "s"}}) {
        SCOPED_TRACE(step.shift ? "redo" : "undo");
        mDriver.PressChord(KS::MainMenu::KeyIndexOf('Z'), true, step.shift);
        mDriver.Frames(3);
        EXPECT_EQ(Pane().GetFilter(), step.filter);
        // Compared inside EXPECT_TRUE, so a failure does not print two whole serialized scenes.
        EXPECT_TRUE(mRoot.SerializedScene() == edited) << "the scene's step stays";
        EXPECT_TRUE(ImGui::GetIO().WantTextInput) << "the filter keeps the keyboard";
    }
}

TEST_F(ObjectsPaneTest, DraggingARowOntoAnotherParentsItAndOntoItsOwnChildChangesNothing)
{
    const uint64_t moon = IdOf("Moon");
    const uint64_t gem = IdOf("Gem");
    const std::string before = mRoot.SerializedScene();
    DropAt(UITestDriver::Centre(Row(moon).name), UITestDriver::Centre(Row(gem).name));
    EXPECT_EQ(ParentOf(moon), gem);
    ExpectUndoRedoRoundTrip(mRoot, before);
    mDriver.Frames(2);

    // Gem is Moon's parent now: Gem dropped on Moon is refused.
    Open(gem);
    // The first drop was redone by the round trip, so the refused one is measured against the
    // scene with Moon under Gem.
    const std::string parented = mRoot.SerializedScene();
    const int depth = UndoDepth();
    DropAt(UITestDriver::Centre(Row(gem).name), UITestDriver::Centre(Row(moon).name));
    EXPECT_EQ(ParentOf(gem), 0u);
    // A refused drop must not leave an empty step behind either, so the depth is checked along
    // with the scene's content.
    EXPECT_EQ(UndoDepth(), depth);
    EXPECT_EQ(EditorTestRoot::Difference(parented, mRoot.SerializedScene()), "");
}

TEST_F(ObjectsPaneTest, DroppingBelowTheTreeMovesTheDraggedObjectToTheSceneRoot)
{
    const uint64_t point = SplinePoints().front();
    // Selecting the point opens its parent, which gives it a row to drag.
    SetSelected(point);
    Pane().SetFilter("spline"); // room below the rows
    mDriver.Frames(2);
    const ImRect window = mDriver.WindowRect(Pane().GetTitle());
    const ImRect bottom = Row(Pane().DrawnOrder().back()).name;
    // Aims 12 pixels under the last row. The assertion that follows makes sure this is still
    // inside the window, with 4 pixels to spare, so that the drop lands on the pane's empty area.
    const ImVec2 below(bottom.GetCenter().x, bottom.Max.y + 12.0f);
    ASSERT_LT(below.y, window.Max.y - 4.0f);
    DropAt(UITestDriver::Centre(Row(point).name), below);
    EXPECT_EQ(ParentOf(point), 0u);
}

TEST_F(ObjectsPaneTest, SteadyFramesRebuildNothingWhileEveryRoadOfChangeRebuilds)
{
    // Lets rebuilds left over from the setup finish before the count is taken as the baseline.
    mDriver.Frames(2);
    size_t rebuilds = Pane().RebuildCount();
    mDriver.Frames(5);
    EXPECT_EQ(Pane().RebuildCount(), rebuilds);
    const uint64_t moon = IdOf("Moon");
    SetObjectLocked(moon, 1);
    mDriver.Frame();
    // The increment also moves the baseline, so each of the three changes, a direct edit, an undo
    // and a selection, must cause exactly one rebuild.
    EXPECT_EQ(Pane().RebuildCount(), ++rebuilds);
    Undo();
    mDriver.Frame();
    EXPECT_EQ(Pane().RebuildCount(), ++rebuilds);
    SetSelected(moon);
    mDriver.Frame();
    EXPECT_EQ(Pane().RebuildCount(), ++rebuilds);
}

// A rename keeps the tree and only a filter reads it again; a move under
// another parent, with as many objects listed, builds the tree again.
TEST_F(ObjectsPaneTest, RenamesAndMovesMadeElsewhereShowInTheRowsWithOrWithoutAFilter)
{
    const uint64_t moon = IdOf("Moon");
    const auto rename = [&](const char* name) { RenameElsewhere(moon, name); };
    const auto listed = [&] {
        const std::vector<uint64_t> order = Pane().DrawnOrder();
        return std::find(order.begin(), order.end(), moon) != order.end();
    };
    // Lower case on purpose here: the filter has to match "Sun" without regard to case once Moon
    // gets that name.
    Pane().SetFilter("sun");
    mDriver.Frames(2);
    ASSERT_FALSE(listed());
    rename("Sun");
    EXPECT_TRUE(listed()) << "the filter reads the new name";
    rename("Moon");
    EXPECT_FALSE(listed());
    Pane().SetFilter("");
    mDriver.Frames(2);
    ASSERT_TRUE(listed());
    const uint64_t walker = IdOf("Walker");
    SetObjectParent(moon, walker, 0);
    mDriver.Frames(2);
    EXPECT_EQ(ParentOf(moon), walker);
    Open(walker);
    const std::vector<uint64_t> order = Pane().DrawnOrder();
    const auto at = std::find(order.begin(), order.end(), walker);
    ASSERT_NE(at, order.end());
    // Checked before the next line dereferences it, as Walker could be the last row if the move
    // had not shown.
    ASSERT_NE(at + 1, order.end());
    EXPECT_EQ(*(at + 1), moon) << "the moved object is drawn under its new parent";
}

TEST_F(ObjectsPaneTest, AChainTenThousandDeepOpensFiltersAndCollapses)
{
    constexpr int kDepth = 10000;
    std::vector<KS::Handle<KS::GameObject>> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(mRoot.AddObject(("Chain " + std::to_string(i)).c_str(), 0, 0));
    }
    // Parented from the bottom up, each under a root: no walk down a long chain.
    for (int i = kDepth - 1; i > 0; --i) {
        // Going from the last object to the second, the new parent is still a root each time it
        // receives its child.
        chain[size_t(i)]->SetParent(chain[size_t(i - 1)], -1);
    }
    const KS::Handle<KS::GameObject>& top = chain.front();
    const KS::Handle<KS::GameObject>& last = chain.back();
    // Read before a frame has drawn the new objects, so it leaves out the whole chain, its top
    // included.
    const size_t plain = Pane().DrawnOrder().size();
    mDriver.Frame();
    // Selecting the deepest opens the whole path to it.
    SetSelected(last.GetUniqueID());
    mDriver.Frames(2);
    // The open chain adds one row for each of its 10000 objects.
    EXPECT_EQ(Pane().DrawnOrder().size(), plain + kDepth);
    EXPECT_NE(Pane().FindRow(last.GetUniqueID()), nullptr);

    Pane().SetFilter("Chain 9999");
    mDriver.Frames(2);
    // The numbers end at 9999, so only the deepest object matches. Its 9999 ancestors are kept as
    // the path to it, which makes 10000 rows.
    EXPECT_EQ(Pane().DrawnOrder().size(), size_t(kDepth));

    Pane().SetFilter("");
    SetSelected(top.GetUniqueID()); // scrolls back up to it
    mDriver.Frames(2);
    AddSelected(last.GetUniqueID());
    mDriver.Frames(2);
    Open(top.GetUniqueID()); // closes the top: the deepest leaves the selection
    EXPECT_EQ(Selection(), std::vector<uint64_t>{top.GetUniqueID()});
    // With the top closed, the chain adds one row to those counted at the start.
    EXPECT_EQ(Pane().DrawnOrder().size(), plain + 1);
}

// The selection events among those logged since the last ask.
std::vector<std::string> SelectionEvents(RecordingAnalytics& events)
{
    // Take hands over the logged names and empties the log, so events of other kinds are dropped
    // here as well. Searching backwards from position 0 can match only at the start, which makes
    // it a prefix test.
    std::vector<std::string> selection;
    for (std::string& name : events.Take()) {
        if (name.rfind("Selection_", 0) == 0) {
            selection.push_back(std::move(name));
        }
    }
    return selection;
}

TEST_F(ObjectsPaneTest, AShiftRangeAndACollapseOverAHundredThousandRowsSelectAsEachRowWouldUnderOneEvent)
{
    // With the holder itself this makes 100000 rows.
    constexpr int kChildren = 99999;
    const KS::Handle<KS::GameObject> holder = mRoot.AddObject("Holder", 0, 0);
    std::vector<uint64_t> children;
    children.reserve(kChildren);
    for (int i = 0; i < kChildren; ++i) {
        children.push_back(mRoot.AddChild(holder, "Row", 0, 0)->GetUniqueID());
    }
    // Selecting the last child opens the holder and scrolls the child into view.
    SetSelected(children.back());
    mDriver.Frames(2);
    // Added after the last child, so the selection starts as last child, holder. The expected
    // order below depends on this.
    AddSelected(holder->GetUniqueID());
    mDriver.Frames(2);
    const std::vector<uint64_t> order = Pane().DrawnOrder();
    const auto holderRow = std::find(order.begin(), order.end(), holder->GetUniqueID());
    ASSERT_NE(holderRow, order.end());
    // The holder was the last root added, so its children are expected to fill the list right down
    // to the end.
    ASSERT_EQ(std::vector<uint64_t>(holderRow + 1, order.end()), children) << "the holder's rows";

    // From the row above the last up to the holder, the nearest selected row above.
    const uint64_t target = children[kChildren - 2];
    // The two rows selected already keep their places. The range then appends the first 99998
    // children in tree order; the last child is left out of the insertion since it already stands
    // first.
    std::vector<uint64_t> expected = {children.back(), holder->GetUniqueID()};
    expected.insert(expected.end(), children.begin(), children.end() - 1);
    // Installed only now, so the selections made for the setup are not in the log.
    const KS::Handle<RecordingAnalytics> events = RecordingAnalytics::Install(mRoot);
    ClickWith(UITestDriver::Centre(Row(target).name), false, true);
    // Nearly a hundred thousand rows join the selection under a single event, not one for each
    // row.
    EXPECT_EQ(SelectionEvents(*events), std::vector<std::string>{"Selection_add"});
    EXPECT_EQ(Selection(), expected);

    // Collapsing the holder lets every descendant go; the rest keep their order.
    const uint64_t moon = IdOf("Moon");
    SetSelected(holder->GetUniqueID()); // scrolls back up to it
    mDriver.Frames(2);
    AddSelectedList(children.data(), kChildren);
    AddSelected(moon);
    mDriver.Frames(2);
    // The children plus the holder and Moon, 100001 in all.
    ASSERT_EQ(GetSelectedCount(), kChildren + 2);
    // Throws away the events of the selections just made, so the next check sees those of the
    // collapse alone.
    events->Take();
    Open(holder->GetUniqueID()); // the arrow closes it
    EXPECT_EQ(SelectionEvents(*events), std::vector<std::string>{"Selection_remove"});
    EXPECT_EQ(Selection(), (std::vector<uint64_t>{holder->GetUniqueID(), moon}));
    EXPECT_EQ(Pane().DrawnOrder().size(), order.size() - kChildren);
}

TEST_F(ObjectsPaneTest, SeventyThousandRowsDraggedOntoARowMoveAsOneStepThatUndoesExactly)
{
    constexpr int kMoved = 70000;
    std::vector<uint64_t> moved;
    moved.reserve(kMoved);
    for (int i = 0; i < kMoved; ++i) {
        // Spreads the objects over a grid 100 wide; the division is between integers, so object
        // 250 lands at (50, 2).
        moved.push_back(mRoot.AddObject("Moved", float(i % 100), float(i / 100))->GetUniqueID());
    }
    SetSelected(moved.front()); // scrolls its row into view
    mDriver.Frames(2);
    // The first object is selected already, so the list starts at the second and holds the other
    // 69999.
    AddSelectedList(moved.data() + 1, kMoved - 1);
    mDriver.Frames(2);
    const std::vector<uint64_t> order = Pane().DrawnOrder();
    const auto first = std::find(order.begin(), order.end(), moved.front());
    // The drop target is the row right above the first moved object, so there has to be one before
    // the iterator is stepped back.
    ASSERT_NE(first, order.begin());
    const uint64_t target = *(first - 1);
    const std::string before = mRoot.SerializedScene();
    const int depth = UndoDepth();

    // Only one row is grabbed, but it belongs to the selection, and the whole selection moves with
    // it.
    DropAt(UITestDriver::Centre(Row(moved.front()).name), UITestDriver::Centre(Row(target).name));
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    const int under = int(std::count_if(records, records + count, [target](const GameObjectRecord& record) {
        return record.parentId == target;
    }));
    // An exact count, which also relies on the target having had no children before the drop.
    EXPECT_EQ(under, kMoved);
    EXPECT_EQ(UndoDepth(), depth + 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Parent Object");
    ExpectUndoRedoRoundTrip(mRoot, before);
}

} // namespace
