/*
 * Plays mouse gestures in stage coordinates through mInput and compares the selection, the world
 * positions and the undo history with what the gesture should leave behind. Most of the editing
 * tests serialize the scene before the gesture and hand that text to ExpectRoundTrip with the text
 * from afterwards. That call leaves the edit in place, so a test can go on from the edited scene.
 * Keys held with StageInput::Hold stay down until Let, so the order of keys and mouse calls
 * decides what a gesture means.
 */
#include <gtest/gtest.h>

#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/TextComponent.h"
#include "editor/StageFixture.h"

namespace {

using KS::Editor;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class EditorMouseTest : public StageFixture {};

TEST_F(EditorMouseTest, AClickRecordsNothingAndADragOfTheSelectionIsOneDragStep)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    // Selects the box before the scene text is taken, so the drag below starts on an object that
    // is already selected.
    mInput.Click({0, 0});
    EXPECT_TRUE(Selection().IsSelected(box));
    EXPECT_EQ(0, Steps());

    const std::string before = mRoot.SerializedScene();
    mInput.Press({0, 0});
    // Two moves between one press and one release: both belong to the same step, and the box ends
    // where the whole travel from the press takes it, at (30, 10).
    mInput.DragTo({20, 5});
    mInput.DragTo({30, 10});
    mInput.Release({30, 10});
    EXPECT_EQ(Vector2(30, 10), WorldPosition(box));
    ASSERT_EQ(1, Steps());
    EXPECT_EQ("Drag", LastStep());
    ExpectRoundTrip(before, mRoot.SerializedScene());
}

TEST_F(EditorMouseTest, EachShiftDragIsUndoneToWhereItsOwnPressFoundTheSelection)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    mInput.Click({0, 0});
    StageInput::Hold(KS::kKeyShift);
    mInput.Drag({0, 0}, {40, 0});
    ASSERT_EQ(Vector2(40, 0), WorldPosition(box));
    // Taken between the two drags, with the box at (40, 0). Undoing the second drag has to stop
    // there; a start position kept from the first press would send the box back to (0, 0).
    const std::string before = mRoot.SerializedScene();
    mInput.Drag({40, 0}, {80, 0});
    StageInput::Let(KS::kKeyShift);
    ASSERT_EQ(Vector2(80, 0), WorldPosition(box));
    ASSERT_EQ(2, Steps());
    ExpectRoundTrip(before, mRoot.SerializedScene());

    // Selected from the Objects pane, never pressed before.
    Handle<GameObject> other = AddBox("Other", {200, 0});
    SetSelected(other->GetUniqueID());
    // No press has touched this object yet, so the drag has to find its start position at its own
    // press, and undo must bring it back to (200, 0).
    const std::string unpressed = mRoot.SerializedScene();
    StageInput::Hold(KS::kKeyShift);
    mInput.Drag({200, 0}, {200, 50});
    StageInput::Let(KS::kKeyShift);
    ASSERT_EQ(Vector2(200, 50), WorldPosition(other));
    EXPECT_EQ(Vector2(80, 0), WorldPosition(box)) << "only the selection moves";
    ExpectRoundTrip(unpressed, mRoot.SerializedScene());
}

TEST_F(EditorMouseTest, ADragBackToItsPressPointThatSnappedIsOneStep)
{
    Project().mGridVisible = true;
    Project().mGridUnits = 100;
    Handle<GameObject> box = AddBox("Box", {2, 0});
    mInput.Click({2, 0});
    const std::string before = mRoot.SerializedScene();
    mInput.Press({2, 0});
    mInput.DragTo({30, 0});
    mInput.DragTo({2, 0});
    mInput.Release({2, 0});
    ASSERT_EQ(Vector2(0, 0), WorldPosition(box)) << "the grid line pulled it";
    ASSERT_EQ(1, Steps());
    ExpectRoundTrip(before, mRoot.SerializedScene());

    // The box now rests on the grid line, so this click has nothing to snap and the count stays at
    // the one step of the drag.
    mInput.Click({0, 0});
    EXPECT_EQ(1, Steps()) << "a click moves nothing and records nothing";
}

TEST_F(EditorMouseTest, ShiftClicksAddButNeverRemoveAndAPlainClickKeepsOneOfSeveral)
{
    Handle<GameObject> a = AddBox("A", {0, 0});
    Handle<GameObject> b = AddBox("B", {100, 0});
    mInput.Click({0, 0});
    StageInput::Hold(KS::kKeyShift);
    mInput.Click({100, 0});
    EXPECT_EQ(2, Selection().GetSelectedCount());
    // The object under the mouse is already one of the two selected, so a Shift-click that toggled
    // would bring the count down to 1.
    mInput.Click({0, 0});
    EXPECT_EQ(2, Selection().GetSelectedCount()) << "a Shift-click on a selected object keeps it";
    StageInput::Let(KS::kKeyShift);
    mInput.Click({100, 0});
    ASSERT_EQ(1, Selection().GetSelectedCount());
    // The count alone would also pass if the first selected object had been kept; the one that
    // stays has to be the one clicked.
    EXPECT_TRUE(Selection().GetSelected(0).Equal(b));
    EXPECT_EQ(0, Steps());
    (void)a;
}

TEST_F(EditorMouseTest, DraggingAHandleNamesTheStepAfterIt)
{
    struct Case {
        const char* handle;
        const char* step;
    };
    // The cases differ in the handle's name alone, so the name is what must decide how the step is
    // called.
    const Case cases[] = {{"__Pivot", "Move Pivot"}, {"__Bounds Point", "Drag Control"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.handle);
        Handle<GameObject> box = AddBox("Box", {0, 0});
        // Placed far from the box at the origin, so that the press lands on the handle while the
        // box remains the selection.
        Handle<GameObject> handle = AddHandle(test.handle, {200, 200});
        Selection().SetSelection(box);
        // Taken anew in each pass, after the objects are added, because the scene is not emptied
        // between the cases.
        const std::string before = mRoot.SerializedScene();
        mInput.Press({200, 200});
        EXPECT_TRUE(Selection().GetSelectedControl().Equal(handle));
        mInput.DragTo({230, 200});
        EXPECT_EQ(Vector2(230, 200), WorldPosition(handle)) << "the handle moves, not the selection";
        EXPECT_EQ(Vector2(0, 0), WorldPosition(box));
        mInput.Release({230, 200});
        EXPECT_EQ(test.step, LastStep());
        // The control is held from press to release only; one left set would still count as
        // grabbed after the gesture.
        EXPECT_FALSE(Selection().GetSelectedControl().Valid());
        ExpectRoundTrip(before, mRoot.SerializedScene());
    }
}

TEST_F(EditorMouseTest, ARegionIsDrawnClickByClickAndOneUndoTakesItAway)
{
    const std::string before = mRoot.SerializedScene();
    const int32_t objects = mRoot.Scene()->GetObjectCount();
    SetRegionTool();
    // The fractions are there to be dropped: (10.7, 20.2) becomes (10, 20), where rounding would
    // give x = 11.
    mInput.Click({10.7f, 20.2f});
    Handle<GameObject> region = Stage().GetRegionInProgress();
    ASSERT_TRUE(region.Valid());
    // One click makes two points: the vertex just placed and a loose one that follows the mouse
    // until the next click fixes it.
    ASSERT_EQ(2u, region->GetBounds().points.size());
    EXPECT_EQ(Vector2(10, 20), region->GetBounds().points[0]);
    mInput.MoveTo({70, 20});
    EXPECT_EQ(Vector2(70, 20), region->GetBounds().points[1]) << "the rubber band follows the mouse";
    mInput.Click({70, 20});
    mInput.MoveTo({40, 80});
    mInput.Click({40, 80});
    // The true marks the release as a double click, which closes the region. It adds no vertex of
    // its own: the outline checked below has just the three that were clicked.
    mInput.Release({40, 80}, true);
    EXPECT_FALSE(Stage().GetRegionInProgress().Valid());
    EXPECT_EQ(Editor::kSelectionTool, Stage().GetCurrentTool());
    EXPECT_TRUE(region->GetComponent<KS::HitRegionComponent>().Valid());
    EXPECT_EQ(Vector2(40, 40), WorldPosition(region)) << "the centroid of the three clicks";
    // Once finished, the points are relative to the object, which sits at the centroid: x = (10 +
    // 70 + 40) / 3 = 40 and y = (20 + 20 + 80) / 3 = 40. The first click at (10, 20) so becomes
    // (-30, -20).
    const KS::Region outline = region->GetBounds();
    ASSERT_EQ(3u, outline.points.size());
    EXPECT_EQ(Vector2(-30, -20), outline.points[0]);
    EXPECT_EQ(Vector2(30, -20), outline.points[1]);
    EXPECT_EQ(Vector2(0, 40), outline.points[2]);
    EXPECT_EQ("Create Region", LastStep());
    EXPECT_EQ(1, Steps());
    // Has to be read before the undo below. The redo then brings the region back, since
    // ExpectRoundTrip starts from the edited scene.
    const std::string after = mRoot.SerializedScene();
    ::Undo();
    EXPECT_EQ(objects, mRoot.Scene()->GetObjectCount());
    ::Redo();
    ExpectRoundTrip(before, after);
}

TEST_F(EditorMouseTest, AClickNearAnEdgeOfTheSelectedRegionAddsAVertexThere)
{
    struct Case {
        const char* name;
        float below;
        bool added;
    };
    // The two distances lie on either side of the reach within which a click counts as being on an
    // edge.
    const Case cases[] = {{"9 units from the edge", 9.0f, true}, {"11 units from the edge", 11.0f, false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // Centred on (50, 50) with a half side of 50, the region covers 0 to 100 both ways. Its
        // lower edge runs along y = 0, so a click at (30, -9) is 9 units away from it.
        Handle<GameObject> region = AddBox("Region", {50, 50}, 50);
        region->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(KS::RenderBoundsComponent::kFreePolygon);
        Selection().SetSelection(region);
        const std::string before = mRoot.SerializedScene();
        SetRegionTool();
        mInput.Click({30, -test.below});
        if (test.added) {
            // The stored points are relative to the object while the click is in stage
            // coordinates, so they are converted before comparing: the new vertex is kept as (-20,
            // -59) and comes back as (30, -9).
            const KS::Region world = region->LocalToWorldSpace(region->GetBounds());
            ASSERT_EQ(5u, world.points.size());
            EXPECT_EQ(Vector2(30, -test.below), world.points[1]) << "after the edge's first vertex";
            EXPECT_EQ("Add Point", LastStep());
            EXPECT_EQ(Editor::kSelectionTool, Stage().GetCurrentTool());
            ExpectRoundTrip(before, mRoot.SerializedScene());
        } else {
            EXPECT_EQ(4u, region->GetBounds().points.size());
            EXPECT_TRUE(Stage().GetRegionInProgress().Valid()) << "a new region starts";
            // An unfinished region is not in the history yet; the step comes when it is closed.
            EXPECT_EQ(0, Steps());
        }
    }
}

TEST_F(EditorMouseTest, ADoubleClickBeforeThreeVerticesMakesNoRegion)
{
    const struct {
        const char* name;
        int clicks;  // before the double click's release
    } cases[] = {{"one vertex", 1}, {"two vertices", 2}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        const std::string before = mRoot.SerializedScene();
        SetRegionTool();
        for (int i = 0; i < test.clicks; ++i) {
            // Clicks are 50 units apart, at x = 10 and then x = 60, so the second is a separate
            // vertex.
            mInput.Click({10.0f + 50.0f * float(i), 10});
        }
        // Falls on the last vertex clicked: x = 10 after one click, x = 60 after two. With fewer
        // than three vertices there is no area to enclose, so the double click drops the region
        // instead of finishing it.
        mInput.Release({10.0f + 50.0f * float(test.clicks - 1), 10}, true);
        EXPECT_FALSE(Stage().GetRegionInProgress().Valid());
        EXPECT_EQ(Editor::kSelectionTool, Stage().GetCurrentTool());
        EXPECT_EQ(0, Steps());
        EXPECT_EQ("", EditorTestRoot::Difference(before, mRoot.SerializedScene()));
    }
}

TEST_F(EditorMouseTest, AnotherToolTakesAnUnfinishedRegionAwayWithoutAStep)
{
    const std::string before = mRoot.SerializedScene();
    SetRegionTool();
    mInput.Click({10, 10});
    mInput.Click({60, 10});
    // Kept before the tool changes, because the stage forgets the region then and the lookup below
    // still needs its identifier.
    Handle<GameObject> region = Stage().GetRegionInProgress();
    ASSERT_TRUE(region.Valid());
    SetTextboxTool();
    EXPECT_FALSE(Stage().GetRegionInProgress().Valid());
    EXPECT_FALSE(mRoot.Scene()->FindObjectByIdentifier(region->GetIdentifier()).Valid());
    EXPECT_EQ(0, Steps());
    EXPECT_EQ(0, Selection().GetSelectedCount());
    EXPECT_EQ(before, mRoot.SerializedScene());
}

TEST_F(EditorMouseTest, ATextBoxSpansFromThePressToTheMouseOnlyWhenDraggedRightAndDown)
{
    struct Case {
        const char* name;
        Vector2 to;
        Vector2 size;
        Vector2 centre;
    };
    // Stage y grows upward, so down means a smaller y. Dragging from (100, 200) to (200, 150)
    // gives a 100 by 50 box centred midway, at (150, 175). As soon as one direction is wrong, the
    // box has its default size of 25 by 25 and is centred on the press.
    const Case cases[] = {
        {"a press alone", {100, 200}, {25, 25}, {100, 200}},
        {"100 right and 50 down", {200, 150}, {100, 50}, {150, 175}},
        {"up", {200, 260}, {25, 25}, {100, 200}},
        {"left", {40, 150}, {25, 25}, {100, 200}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // One step is expected in each case, so the steps of the case before must not be counted.
        Undo().FlushCheckpoints();
        const std::string before = mRoot.SerializedScene();
        SetTextboxTool();
        mInput.Press({100, 200});
        mInput.DragTo(test.to);
        mInput.Release(test.to);
        // The new box is reached through the selection, so this also requires the tool to select
        // what it creates.
        Handle<GameObject> box = Selection().GetSelected(0);
        ASSERT_TRUE(box.Valid());
        EXPECT_STREQ("Text Box", box->GetName()->CString());
        Handle<KS::TextComponent> text = box->GetComponent<KS::TextComponent>();
        ASSERT_TRUE(text.Valid());
        EXPECT_EQ(test.size, text->GetTextBoxSize());
        EXPECT_EQ(test.centre, WorldPosition(box));
        EXPECT_EQ(KS::RenderBoundsComponent::kTextBox, box->GetComponent<KS::RenderBoundsComponent>()->GetEditMode());
        EXPECT_EQ(1, Steps());
        EXPECT_EQ("Create Text Box", LastStep());
        EXPECT_EQ(Editor::kSelectionTool, Stage().GetCurrentTool());
        ExpectRoundTrip(before, mRoot.SerializedScene());
    }
}

TEST_F(EditorMouseTest, TheZoomToolZoomsAboutTheMouseAndResetsWithOption)
{
    SetZoomTool();
    const Vector2 mouse{300, 200};
    // Worked out before the zoom. ToWindow depends on the camera, so getting the same window point
    // again afterwards shows that the zoom kept the place under the mouse fixed.
    const Vector2 window = StageInput::ToWindow(mouse);
    mInput.MoveTo(mouse);
    mInput.Click(mouse);
    EXPECT_FLOAT_EQ(1.1f, Camera().GetZoom());
    EXPECT_NEAR(window.x, StageInput::ToWindow(mouse).x, 0.01f) << "the mouse's stage point stays put";
    EXPECT_NEAR(window.y, StageInput::ToWindow(mouse).y, 0.01f);
    StageInput::Hold(KS::kKeyOption);
    mInput.Click(mouse);
    // Zooming out multiplies by 0.9, which is not the inverse of zooming in: one click each way
    // ends at 0.99 and not at 1.
    EXPECT_FLOAT_EQ(1.1f * 0.9f, Camera().GetZoom());
    // Option is still held from above, and that makes choosing the tool reset both zoom and pan.
    SetZoomTool();
    EXPECT_FLOAT_EQ(1.0f, Camera().GetZoom());
    EXPECT_EQ(ViewportCenter(), Camera().GetPan());
}

TEST_F(EditorMouseTest, TheScrollWheelAndTheMiddleButtonZoomAndPanInEveryTool)
{
    SetRegionTool();
    const Vector2 pan = Camera().GetPan();
    mInput.Press({100, 100}, 2);
    mInput.DragTo({110, 95}, 2);
    // The pan goes against the mouse: moving by (10, -5) takes 10 from x and adds 5 to y, so the
    // stage seems to travel with the hand.
    EXPECT_EQ(pan - Vector2(10, -5), Camera().GetPan());
    mInput.Scroll(30.0f);
    EXPECT_FLOAT_EQ(2.0f, Camera().GetZoom());
    EXPECT_FALSE(Stage().GetRegionInProgress().Valid()) << "button 2 draws nothing";
}

} // namespace
