/*
 * Checks how the selection manager picks objects and handles, keeps its list and signature, moves
 * what is dragged and carries a selection into a new scene. Picking tests rely on the order
 * objects are added, since that sets their index and which one lies on top. Most drag tests call
 * the manager directly through StartDrag, DragBy and StopDraggingSelection, which skips the
 * distance a mouse must travel first; one goes through the stage input to test that distance.
 * Boxes reach 10 units from their centre and handles 4, and the expected numbers build on that.
 */
#include "editor/SelectionManager.h"

#include <gtest/gtest.h>

#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "editor/StageFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class SelectionManagerTest : public StageFixture {
protected:
    // The drag starts on the object where it is, as a drag past its threshold does.
    void StartDrag(const Handle<GameObject>& object) { Selection().DragIndividualObject(object, {0, 0}, false); }
    // The delta is the whole way since the drag began, not a step added to the last one: two calls
    // with {1, 0} leave the object at 1.
    void DragBy(const Handle<GameObject>& object, Vector2 delta)
    {
        Selection().DragIndividualObject(object, delta, false);
    }
    // A disabled guideline counts as none, so a helper object that stays in the scene after a snap
    // does not pass for one on show. An invalid handle means no guideline is visible.
    Handle<GameObject> Guideline() const
    {
        for (int32_t i = 0; i < mRoot.Scene()->GetObjectCount(); ++i) {
            Handle<GameObject> object = mRoot.Scene()->GetObject(i);
            if (object.Valid() && std::strcmp(object->GetName()->CString(), "__Guideline") == 0 &&
                object->GetEnabledFlag()) {
                return object;
            }
        }
        return Handle<GameObject>();
    }
};

TEST_F(SelectionManagerTest, HandlesArePickedByTheNearestCentroidThenByTheLowerIndex)
{
    // The farther handle is added first and so has the lower index. Both cover the point {3, 0},
    // and the second wins only by its distance of 1 against 3.
    AddHandle("__Bounds Point", {6, 0});
    Handle<GameObject> near = AddHandle("__Pivot", {2, 0});
    EXPECT_TRUE(Selection().FindControlAtPoint({3, 0}, mRoot.Scene()).Equal(near));
    Handle<GameObject> twin = AddHandle("__Twin", {4, 0});
    // At the same distance of 4 from the origin as the twin but added later, so only the index can
    // decide between them.
    AddHandle("__Mirror", {-4, 0});
    EXPECT_FALSE(Selection().FindControlAtPoint({0, 20}, mRoot.Scene()).Valid()) << "beyond the eight units";
    EXPECT_TRUE(Selection().FindControlAtPoint({0, 0}, mRoot.Scene()).Equal(near)) << "nearer than both twins";
    // Takes the nearest handle out of the pick, which leaves the two at distance 4 as the closest.
    near->SetEnabledFlag(false);
    EXPECT_TRUE(Selection().FindControlAtPoint({0, 0}, mRoot.Scene()).Equal(twin)) << "lower index at equal distance";
    // A handle is the control, never an entry of the list.
    EXPECT_TRUE(Selection().SetSelection(Vector2{4, 0}).Equal(twin));
    EXPECT_TRUE(Selection().GetSelectedControl().Equal(twin));
    EXPECT_EQ(0, Selection().GetSelectedCount());
}

TEST_F(SelectionManagerTest, PickingPassesOverLockedObjectsWhichOtherWaysStillSelect)
{
    Handle<GameObject> below = AddBox("Below", {0, 0});
    Handle<GameObject> above = AddBox("Above", {0, 0});
    // Both boxes cover the point, and the one added later lies on top.
    EXPECT_TRUE(Selection().FindObjectAtPoint({0, 0}).Equal(above));
    above->SetLocked(true);
    EXPECT_TRUE(Selection().FindObjectAtPoint({0, 0}).Equal(below));
    below->SetLocked(true);
    EXPECT_FALSE(Selection().FindObjectAtPoint({0, 0}).Valid());

    // Selecting by handle does not pass through the pick, so the lock does not stop it.
    Selection().SetSelection(above);
    EXPECT_TRUE(Selection().IsSelected(above));
    Handle<GameObject> hidden = AddBox("Hidden", {50, 50});
    hidden->SetEnabledFlag(false);
    AddHandle("__Pivot", {0, 0});
    Handle<GameObject> unsaved = AddBox("Unsaved", {0, 0});
    unsaved->SetSaved(false);
    // Replaces the selection rather than adding to it: the object already selected ends up second,
    // in the scene's order, and not first.
    Selection().SelectAll();
    ASSERT_EQ(3, Selection().GetSelectedCount()) << "locked and disabled too, no helper, nothing unsaved";
    EXPECT_TRUE(Selection().GetSelected(0).Equal(below));
    EXPECT_TRUE(Selection().GetSelected(1).Equal(above));
    EXPECT_TRUE(Selection().GetSelected(2).Equal(hidden));
}

TEST_F(SelectionManagerTest, PointSelectionOnNothingClearsAndAddingASelectedObjectChangesNothing)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    Handle<GameObject> other = AddBox("Other", {100, 0});
    Selection().SetSelection(box);
    // Adding by point returns what was newly added, so a hit on an object already in the list
    // gives an invalid handle and the count stays 1.
    EXPECT_FALSE(Selection().AddSelection(Vector2{0, 0}).Valid());
    EXPECT_EQ(1, Selection().GetSelectedCount());
    EXPECT_TRUE(Selection().AddSelection(Vector2{100, 0}).Equal(other));
    EXPECT_EQ(2, Selection().GetSelectedCount());
    // Outside both boxes, which span -10 to 10 and 90 to 110 in x. Setting by point clears the
    // list on a miss.
    Selection().SetSelection(Vector2{50, 50});
    EXPECT_EQ(0, Selection().GetSelectedCount());
    EXPECT_FALSE(Selection().GetSelectedControl().Valid());
}

TEST_F(SelectionManagerTest, TheSignatureHashesIdentifiersInSelectionOrder)
{
    // The start value of the 64-bit FNV-1a hash, which is what an empty selection gives since
    // nothing is mixed in.
    EXPECT_EQ(14695981039346656037ull, Selection().GetSelectionSignature());
    Handle<GameObject> a = AddBox("A", {0, 0});
    Handle<GameObject> b = AddBox("B", {50, 0});
    // Both halves are set and differ, so a hash that left out the high word or took the words in
    // the other order would not match.
    a->SetIdentifier(0x0000000200000001ull);
    b->SetIdentifier(0x0000000400000003ull);
    Selection().SetSelection(a);
    // FNV-1a over the two 32-bit words, low word first.
    uint64_t expected = 14695981039346656037ull;
    for (uint64_t word : {1ull, 2ull}) {
        // The product wraps at 64 bits, which unsigned arithmetic defines and the hash counts on.
        // Each 32-bit word goes in whole, not byte by byte.
        expected = (expected ^ word) * 1099511628211ull;
    }
    EXPECT_EQ(expected, Selection().GetSelectionSignature());
    Selection().AddSelection(b);
    const uint64_t ab = Selection().GetSelectionSignature();
    Selection().SetSelection(b);
    Selection().AddSelection(a);
    // The same two objects the other way round must differ, while selecting them again in the
    // first order below must give the first value back, whatever was selected in between.
    EXPECT_NE(ab, Selection().GetSelectionSignature());
    Selection().SetSelection(a);
    Selection().AddSelection(b);
    EXPECT_EQ(ab, Selection().GetSelectionSignature());
}

TEST_F(SelectionManagerTest, ADragStartsPastFifteenUnitsAndKeepsWhatWasDraggedBelowIt)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    // Goes through the stage input, because StartDrag and DragBy move an object by any distance at
    // once.
    mInput.Press({0, 0});
    mInput.DragTo({10, 0});
    mRoot.RunFrames(1);
    EXPECT_EQ(Vector2(0, 0), WorldPosition(box));
    EXPECT_FALSE(Selection().IsDraggingSelection());
    mInput.DragTo({16, 0});
    // Once past the threshold the box takes the full 16 units, not just the one beyond 15, so it
    // stays under the mouse.
    EXPECT_EQ(Vector2(16, 0), WorldPosition(box));
    EXPECT_TRUE(Selection().IsDraggingSelection());
    mInput.Release({16, 0});
}

TEST_F(SelectionManagerTest, ShiftLocksTheAxisTheDragMovedLeastOnOnceItLeavesFourUnits)
{
    struct Case {
        const char* name;
        Vector2 delta;
        Vector2 expected;
    };
    // The distance counts both axes: {3, 3} is about 4.24 long and locks although neither part
    // reaches four, while {2, 2} is about 2.83 and stays free. On a tie such as {3, 3} it is x
    // that is held.
    const Case cases[] = {
        {"mostly right: y kept", {5, 1}, {5, 0}},
        {"diagonal: x kept", {3, 3}, {0, 3}},
        {"within four units: free", {2, 2}, {2, 2}},
    };
    StageInput::Hold(KS::kKeyShift);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Handle<GameObject> box = AddBox("Box", {0, 0});
        StartDrag(box);
        DragBy(box, test.delta);
        EXPECT_EQ(test.expected, WorldPosition(box));
        // Ends this box's drag before the next case starts one on a new box.
        Selection().StopDraggingSelection();
    }
}

TEST_F(SelectionManagerTest, OptionSnapsAnEdgeWithinEightUnitsOntoTheNeighboursEdge)
{
    struct Case {
        const char* name;
        float gap;
        float expectedX;
        bool guideline;
    };
    const Case cases[] = {
        {"3 units apart: the edges meet", 3.0f, 3.0f, true},
        {"8 units apart: no snap", 8.0f, 1.0f, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh scene for each case, or the boxes of the case before would offer edges to snap
        // to.
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        Handle<GameObject> box = AddBox("Box", {0, 0});
        // Puts the neighbour's left edge at 10 + gap. With a gap of 3 that is 13, and the box's
        // right edge, moved to 11, is drawn on to it, so the centre lands on 3. With a gap of 8
        // the edge is at 18 and the box stays at 1.
        AddBox("Neighbour", {10 + test.gap + 10, 0});
        StageInput::Hold(KS::kKeyOption);
        StartDrag(box);
        DragBy(box, {1, 0});
        EXPECT_FLOAT_EQ(test.expectedX, WorldPosition(box).x);
        EXPECT_FLOAT_EQ(0.0f, WorldPosition(box).y);
        Handle<GameObject> guideline = Guideline();
        EXPECT_EQ(test.guideline, guideline.Valid());
        if (guideline.Valid()) {
            const KS::Region line = guideline->LocalToWorldSpace(guideline->GetBounds());
            ASSERT_EQ(2u, line.points.size());
            EXPECT_FLOAT_EQ(10 + test.gap, line.points[0].x) << "the vertical guideline at the neighbour's edge";
            EXPECT_FLOAT_EQ(10 + test.gap, line.points[1].x);
        }
        // Letting go of Option puts the object back where the mouse has it.
        StageInput::Let(KS::kKeyOption);
        // Asks for the same delta again, since the position is worked out anew on each drag call.
        // Had the snap become part of the drag, the box would stay at 3.
        DragBy(box, {1, 0});
        EXPECT_FLOAT_EQ(1.0f, WorldPosition(box).x);
        EXPECT_FALSE(Guideline().Valid());
        Selection().StopDraggingSelection();
    }
}

TEST_F(SelectionManagerTest, TheGridSnapsCoordinatesWithinFourUnitsOfALine)
{
    struct Case {
        int32_t units;
        float x;
        float expected;
    };
    // With lines every 10 units, 13.5 is 3.5 from the line at 10 and snaps, 14.5 is 4.5 from it
    // and 5.5 from 20 and stays. With 6 units, 9 is 3 from both 6 and 12 and goes to the upper.
    // Units of 0 or below give no lines to snap to.
    const Case cases[] = {
        {10, 13.5f, 10.0f}, {10, 14.5f, 14.5f}, {10, 16.5f, 20.0f}, {10, -13.5f, -10.0f},
        {6, 9.0f, 12.0f},   {0, 13.5f, 13.5f},  {-5, 13.5f, 13.5f},
    };
    Project().mGridVisible = 1;
    for (const Case& test : cases) {
        SCOPED_TRACE(std::to_string(test.units) + " units, x " + std::to_string(test.x));
        Project().mGridUnits = test.units;
        Handle<GameObject> box = AddBox("Box", {0, 0});
        StartDrag(box);
        DragBy(box, {test.x, 0});
        EXPECT_FLOAT_EQ(test.expected, WorldPosition(box).x);
        Selection().StopDraggingSelection();
    }
    Project().mGridVisible = 0;
    // The same units and distance that snapped to 10 above, so only the hidden grid can make the
    // difference.
    Project().mGridUnits = 10;
    Handle<GameObject> box = AddBox("Box", {0, 0});
    StartDrag(box);
    DragBy(box, {13.5f, 0});
    EXPECT_FLOAT_EQ(13.5f, WorldPosition(box).x) << "a hidden grid does not snap";
}

TEST_F(SelectionManagerTest, ANewSceneKeepsTheSelectedIdentifiersItHas)
{
    Handle<GameObject> kept = AddBox("Kept", {0, 0});
    // Taken before the second box is added, so the file holds the first one's identifier and not
    // the other's.
    const std::string file = mRoot.SerializedScene();
    Handle<GameObject> gone = AddBox("Gone", {50, 0});
    // The box missing from the file is selected first, so finding the other at index 0 later shows
    // that the list closed up over it.
    Selection().SetSelection(gone);
    Selection().AddSelection(kept);

    Handle<KS::SceneAsset> asset(KS::ObjectTracker::GetInstance()->CreateObject<KS::SceneAsset>(mRoot.Pool()));
    KS::ByteBuffer bytes = KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    asset->DecodeRawData(bytes);
    KS::SceneManager& scenes = *mRoot.Root().Get<KS::SceneManager>();
    scenes.ConstructScene(asset);
    scenes.SelectScene(asset);

    ASSERT_EQ(1, Selection().GetSelectedCount());
    Handle<GameObject> reloaded = Selection().GetSelected(0);
    // The reloaded object is a new one that only shares the identifier, so the selection has to
    // look it up in the new scene and not hold on to the old handle.
    EXPECT_FALSE(reloaded.Equal(kept));
    EXPECT_EQ(kept->GetIdentifier(), reloaded->GetIdentifier());
    EXPECT_TRUE(mRoot.Scene()->FindObjectByIdentifier(kept->GetIdentifier()).Equal(reloaded));
}

} // namespace
