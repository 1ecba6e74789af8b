/*
 * Checks how a draggable item is grabbed, carried, held inside a region and let go. The fixture
 * puts one item at (100, 100), and the tests press and move frame by frame, then read the item's
 * position, the drag processor's state and the click processor's hover. A press picks the item up,
 * but it starts to move only past a small distance. The last tests attach scripts to see which
 * ways of ending a drag run the end sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/ClickProcessor.h"
#include "components/ClickableComponent.h"
#include "components/DragProcessor.h"
#include "components/DraggableComponent.h"
#include "components/InteractionScene.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class DragProcessorTest : public ::testing::Test {
protected:
    DragProcessorTest() { mItem = mScene.AddBoxWith<KS::DraggableComponent>({100, 100}, 20, 1, &mDraggable); }

    KS::DragProcessor& Drags() const { return *mScene.Processor<KS::DragProcessor>(); }
    // The identifier of the grabbed item, or 0 when nothing is held; it is set from the press on,
    // before the drag has started.
    uint64_t Dragged() const { return Drags().GetCurrentDrag()->GetValue(); }
    // Presses at from (offset from the item's centre by the grab point) and moves to each point, one frame each.
    void PressAt(const Vector2& from)
    {
        // The approach gets a frame of its own, so the press frame brings no movement with it.
        mScene.MoveAndFrame(from);
        mScene.PressAndFrame();
    }
    Vector2 Where() const { return mItem->GetPosition(); }

    // Declared before the handles, so it is destroyed after them.
    InteractionScene mScene;
    Handle<GameObject> mItem;
    Handle<KS::DraggableComponent> mDraggable;
};

TEST_F(DragProcessorTest, TheItemFollowsTheMouseAtItsGrabOffsetOncePastTheThreshold)
{
    // Grabbed 10 right of and 5 above or below the centre, an offset the item keeps: with the
    // mouse at (300, 250) its centre is at (290, 255).
    PressAt({110, 95});
    EXPECT_EQ(Dragged(), mItem->GetIdentifier());
    EXPECT_FALSE(Drags().IsStarted());
    // Squared distances: 4 and 6 are not past the threshold, 6.25 is.
    for (Vector2 small : {Vector2{112, 95}, Vector2{110 + 1.7320508f, 95 + 1.7320508f}}) {
        mScene.MoveAndFrame(small);
        EXPECT_FALSE(Drags().IsStarted()) << small.x << ", " << small.y;
        EXPECT_EQ(Where(), (Vector2{100, 100}));
    }
    // The distance spent on reaching the threshold is not lost: 2.5 of mouse movement moves the
    // item by the full 2.5.
    mScene.MoveAndFrame({112.5f, 95});
    EXPECT_TRUE(Drags().IsStarted());
    EXPECT_NEAR(Where().x, 102.5f, 1e-4f);
    EXPECT_NEAR(Where().y, 100.0f, 1e-4f);
    mScene.MoveAndFrame({300, 250});
    EXPECT_NEAR(Where().x, 290.0f, 1e-3f);
    EXPECT_NEAR(Where().y, 255.0f, 1e-3f);

    mScene.ReleaseAndFrame();
    EXPECT_EQ(Dragged(), 0u);
    mScene.MoveAndFrame({400, 300});
    EXPECT_NEAR(Where().x, 290.0f, 1e-3f) << "released, the item stays";
}

TEST_F(DragProcessorTest, AChildIsPlacedInItsParentsSpace)
{
    Handle<GameObject> parent = mScene.AddBox({50, 50}, 5);
    parent->SetLocalScale({2, 2});
    mItem->SetParent(parent, 0);
    // Read only after the parent is set, since the parent's position and scale can change where
    // the item stands.
    const Vector2 start = Where();
    PressAt(start);
    // The item has to follow by (40, -20) on the stage, which under a parent scaled by 2 is (20,
    // -10) in local units.
    mScene.MoveAndFrame(start + Vector2{40, -20});
    EXPECT_NEAR(Where().x, start.x + 40, 1e-3f);
    EXPECT_NEAR(Where().y, start.y - 20, 1e-3f);
}

TEST_F(DragProcessorTest, ARegionHoldsThePositionPointInsideIt)
{
    Handle<GameObject> box = mScene.AddBox({150, 100}, 60);  // x 90 to 210, y 40 to 160
    mDraggable->GetKeepWithinRegion()->SetValue(box->GetIdentifier());
    PressAt({100, 100});
    mScene.MoveAndFrame({180, 120});
    EXPECT_NEAR(Where().x, 180.0f, 1e-3f) << "inside, free";
    // Only the coordinate that leaves the region is held back: x 400 stops at 210 and y stays 120.
    mScene.MoveAndFrame({400, 120});
    EXPECT_NEAR(Where().x, 210.0f, 1e-3f) << "outside, on the nearest edge";
    EXPECT_NEAR(Where().y, 120.0f, 1e-3f);

    // A region that does not hold the grab point snaps the item on the first moved frame.
    mScene.ReleaseAndFrame();
    // The region now spans x 440 to 560 and no longer holds the item at x 210. A move of 3, 9
    // squared, is enough to start the drag and pull it to the near edge at 440.
    box->SetPosition({500, 100});
    PressAt(Where());
    mScene.MoveAndFrame(Where() + Vector2{0, 3});
    EXPECT_NEAR(Where().x, 440.0f, 1e-3f);

    // "(parent object)" resolves relative to the dragged item.
    mScene.ReleaseAndFrame();
    Handle<GameObject> frame = mScene.AddBox({0, 0}, 1000);
    frame->SetBounds(KS::Region{{{200, 0}, {200, 300}, {300, 300}, {300, 0}}});
    mItem->SetParent(frame, 0);
    mDraggable->GetKeepWithinRegion()->SetValue(KS::GameObjectReference::kParentObject);
    PressAt(Where());
    // The parent's bounds start at x 200, so a mouse at x 100 leaves the item on that edge.
    mScene.MoveAndFrame({100, 50});
    EXPECT_NEAR(Where().x, 200.0f, 1e-3f);
}

TEST_F(DragProcessorTest, OnlyTheTopmostMouseObjectCanBeGrabbed)
{
    // Same place and size as the item, but on layer 4 against its layer 1.
    mScene.AddBoxWith<KS::ClickableComponent>({100, 100}, 20, 4);
    PressAt({100, 100});
    EXPECT_EQ(Dragged(), 0u) << "a clickable above the item takes the press";
    mScene.ReleaseAndFrame();

    PressAt({300, 300});
    EXPECT_EQ(Dragged(), 0u) << "pressing nothing drags nothing";
}

TEST_F(DragProcessorTest, TheDragEndsWhenTheItemGoesOrAReceiverBlocksTheButton)
{
    PressAt({100, 100});
    mScene.MoveAndFrame({130, 100});
    ASSERT_TRUE(Drags().IsStarted());
    mScene.Input().AddExclusiveMouseReceiver(0xDEADBEEF);
    // The button is still physically held; the listed receiver alone is enough to end the drag.
    mScene.MoveAndFrame({140, 100});
    EXPECT_EQ(Dragged(), 0u) << "the held button reads false while a receiver is listed";
    mScene.Input().ClearAllExclusiveReceivers();
    // Lets go of the button left over from the first half, so the next press starts afresh.
    mScene.ReleaseAndFrame();

    PressAt(Where());
    mScene.MoveAndFrame(Where() + Vector2{30, 0});
    ASSERT_EQ(Dragged(), mItem->GetIdentifier());
    // Removed while held, so the next frame finds the item gone from the scene and drops the drag.
    mScene.Scene().RemoveObject(mItem);
    mScene.MoveAndFrame({300, 100});
    EXPECT_EQ(Dragged(), 0u);
}

// While carried, the item stays the click processor's target even where the mouse has left it.
TEST_F(DragProcessorTest, TheCarriedItemKeepsTheHover)
{
    // On layer 9 this object is above the item and would win a plain hit test.
    Handle<GameObject> other = mScene.AddBoxWith<KS::ClickableComponent>({300, 100}, 20, 9);
    KS::ClickProcessor& clicks = *mScene.Processor<KS::ClickProcessor>();
    PressAt({100, 100});
    // Moves 5, which is past the threshold, so the item is carried from here on.
    mScene.MoveAndFrame({105, 100});
    mScene.MoveAndFrame({400, 100});  // the item moves with it, so pass over another object
    mScene.MoveAndFrame({300, 100});
    EXPECT_EQ(clicks.GetHoveredIdentifier(), mItem->GetIdentifier());
    // Moves the item away from the mouse, so the release at (300, 100) can find only the other
    // object.
    mItem->SetPosition({100, 100});
    mScene.ReleaseAndFrame();
    EXPECT_EQ(clicks.GetHoveredIdentifier(), other->GetIdentifier()) << "the release frame hit-tests again";
}

} // namespace

namespace {

class DragScriptsTest : public DragProcessorTest {
protected:
    // Runs after the base constructor, which has already made the draggable that receives the
    // scripts.
    DragScriptsTest()
    {
        mScene.Script(mDraggable->GetStartActions(), "start");
        mScene.Script(mDraggable->GetEndActions(), "end");
    }
};

TEST_F(DragScriptsTest, StartAndEndRunOnlyForADragThatStarted)
{
    PressAt({100, 100});
    // A distance of 2 is 4 squared and stays under the threshold, so neither script may run; the
    // later move of 3 gives 9 and starts the drag.
    mScene.MoveAndFrame({102, 100});
    mScene.ReleaseAndFrame();
    EXPECT_TRUE(mScene.TakeLog().empty()) << "a click on a draggable is no drag";

    PressAt({100, 100});
    mScene.MoveAndFrame({103, 100});
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"start: Draggable Start (Drag)"}));
    mScene.MoveAndFrame({150, 100});
    mScene.ReleaseAndFrame();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"end: Draggable End (Drag)"}));
}

TEST_F(DragScriptsTest, AReceiverEndsTheDragWithItsScriptAndARemovalWithout)
{
    PressAt({100, 100});
    mScene.MoveAndFrame({110, 100});
    mScene.Input().AddExclusiveMouseReceiver(0xDEADBEEF);
    // A frame without movement is enough for the receiver to end the drag and run the end script.
    mScene.Frame();
    EXPECT_EQ(mScene.TakeLog(),
              (std::vector<std::string>{"start: Draggable Start (Drag)", "end: Draggable End (Drag)"}));
    mScene.Input().ClearAllExclusiveReceivers();
    // The release adds no second end entry, as the log taken at the end of the test shows.
    mScene.ReleaseAndFrame();

    PressAt(Where());
    mScene.MoveAndFrame(Where() + Vector2{10, 0});
    mScene.Scene().RemoveObject(mItem);
    mScene.ReleaseAndFrame();
    // Start without end: with the item removed, neither the removal nor the release runs its end
    // script.
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"start: Draggable Start (Drag)"}));
}

} // namespace
