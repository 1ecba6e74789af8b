/*
 * Tests the stage's keyboard commands: zoom, pan, nudging with the arrows and deleting. Keys are
 * set as held, frames are run so that the editor polls them, and the camera, the selection and the
 * undo stack are then read. View keys act on every frame they are held, while a nudge stays open
 * as long as its key is down and becomes one undo step when the key is let go or a drag begins.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/StageFixture.h"
#include "editor/UndoChangeTransform.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace {

using KS::Editor;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

class EditorKeysTest : public StageFixture {
protected:
    // Held for count frames, then let go and one more frame run.
    void HoldFor(KS::Keycode key, int count)
    {
        StageInput::Hold(key);
        mRoot.RunFrames(count);
        StageInput::Let(key);
        // This last frame lets the editor see the key go up, which is when a nudge is recorded as
        // a step.
        mRoot.RunFrames(1);
    }

    // Static, so that the text input callback can read it through a lambda that captures nothing.
    static bool sTyping;
};

bool EditorKeysTest::sTyping = false;

TEST_F(EditorKeysTest, MinusZoomsOutEveryFrameItIsHeldAndTwoRecentresAtOne)
{
    Camera().SetPan({10, 10});
    StageInput::Hold(KS::kKeyMinus);
    mRoot.RunFrames(10);
    StageInput::Let(KS::kKeyMinus);
    // Each held frame multiplies the zoom by 0.9, so ten frames from 1 give about 0.349.
    EXPECT_NEAR(std::pow(0.9, 10), Camera().GetZoom(), 1e-5);
    StageInput::Hold(KS::kKey2);
    for (int frame = 0; frame < 3; ++frame) {
        mRoot.RunFrames(1);
        EXPECT_FLOAT_EQ(1.0f, Camera().GetZoom());
        EXPECT_EQ(ViewportCenter(), Camera().GetPan());
        // Moved off again after each frame, so the next one passes only if the held key recentres
        // anew.
        Camera().SetPan({10, 10});
    }
}

TEST_F(EditorKeysTest, ModifiersSilenceTheViewKeys)
{
    for (KS::Keycode modifier : {KS::kKeyShift, KS::kKeyOption, KS::kKeyControl}) {
        SCOPED_TRACE(modifier);
        // Pressed before the zoom key and let go after it, so no frame sees the zoom key alone.
        StageInput::Hold(modifier);
        HoldFor(KS::kKeyEquals, 3);
        StageInput::Let(modifier);
        EXPECT_FLOAT_EQ(1.0f, Camera().GetZoom());
    }
}

TEST_F(EditorKeysTest, VPansToTheSelectedPivotsAndRToTheOrigin)
{
    Handle<GameObject> a = AddBox("A", {100, 0});
    Handle<GameObject> b = AddBox("B", {0, 40});
    b->SetOffsetFromPivot({10, 0});
    b->SetLocalRotation(90.0f);
    Selection().SetSelection(a);
    Selection().AddSelection(b);
    // The turn leaves the stored offset at (10, 0), so the command has to apply the rotation
    // itself.
    ASSERT_EQ(Vector2(10, 0), b->GetPivotOffset());
    HoldFor(KS::kKeyV, 1);
    // B's pivot offset turned a quarter clockwise lies at (0, -10) from it: the mean of (100, 0) and (0, 30).
    EXPECT_NEAR(50.0f, Camera().GetPan().x, 1e-3);
    EXPECT_NEAR(15.0f, Camera().GetPan().y, 1e-3);
    HoldFor(KS::kKeyR, 1);
    EXPECT_EQ(Vector2(0, 0), Camera().GetPan());
}

TEST_F(EditorKeysTest, ArrowsNudgeAtSixtyUnitsASecondAndAShiftNudgeLandsOnWholeUnits)
{
    struct Case {
        const char* name;
        bool shift;
        Vector2 expected;  // after one frame at 60 frames a second from (0.25, 0.5)
    };
    // Sixty units a second for a sixtieth of a second is 1 unit, and 0.25 becomes 1.25. Shift
    // makes it 10, and 10.25 is floored to 10. The y of 0.5 keeps its fraction, since only the
    // axis moved is floored.
    const Case cases[] = {
        {"plain: one unit, fraction kept", false, {1.25f, 0.5f}},
        {"shift: ten units, floored", true, {10.0f, 0.5f}},
    };
    SetFixedDelta(1.0f / 60.0f);
    mRoot.RunFrames(1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Selecting a scene also empties the undo stack, so one step is expected in both cases.
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        Handle<GameObject> box = AddBox("Box", {0.25f, 0.5f});
        Selection().SetSelection(box);
        const std::string before = mRoot.SerializedScene();
        if (test.shift) {
            StageInput::Hold(KS::kKeyShift);
        }
        HoldFor(KS::kKeyRightArrow, 1);
        StageInput::Let(KS::kKeyShift);
        EXPECT_FLOAT_EQ(test.expected.x, WorldPosition(box).x);
        EXPECT_FLOAT_EQ(test.expected.y, WorldPosition(box).y);
        ASSERT_EQ(1, Steps());
        EXPECT_EQ("Move", LastStep());
        ExpectRoundTrip(before, mRoot.SerializedScene());
    }
}

TEST_F(EditorKeysTest, ALockedObjectStaysButIsPartOfTheMoveStep)
{
    Handle<GameObject> locked = AddBox("Locked", {0, 0});
    locked->SetLocked(true);
    Handle<GameObject> free = AddBox("Free", {100, 0});
    Selection().SetSelection(locked);
    Selection().AddSelection(free);
    HoldFor(KS::kKeyUpArrow, 3);
    EXPECT_EQ(Vector2(0, 0), WorldPosition(locked));
    // This test sets no frame time of its own: 6 units in 3 frames is 2 a frame, a thirtieth of a
    // second at the nudge's speed.
    EXPECT_FLOAT_EQ(6.0f, WorldPosition(free).y);
    ASSERT_EQ(1, Steps());
    auto step = KS::HandleCast<KS::UndoChangeTransform>(Undo().GetCheckpoint(0));
    ASSERT_TRUE(step.Valid());
    // The locked object has a record too, with equal positions before and after.
    ASSERT_EQ(2u, step->GetRecords().size());
    EXPECT_EQ(step->GetRecords()[0].before.worldPosition, step->GetRecords()[0].after.worldPosition);
}

TEST_F(EditorKeysTest, ArrowsDoNotMoveADraggedSelectionAndAnOpenNudgeIsRecordedWhenTheDragStarts)
{
    Handle<GameObject> box = AddBox("Box", {0, 0});
    Selection().SetSelection(box);
    StageInput::Hold(KS::kKeyRightArrow);
    mRoot.RunFrames(1);
    // The key is still down, so the nudge has moved the box but is not yet on the stack.
    EXPECT_EQ(0, Steps());
    // Where the nudge left the box, and where undoing the drag must return it, not to the origin.
    const Vector2 pressed = WorldPosition(box);
    mInput.Press({2, 0});
    mInput.DragTo({42, 0});
    mRoot.RunFrames(1);
    EXPECT_EQ(1, Steps()) << "the nudge is recorded at once";
    EXPECT_EQ("Move", LastStep());
    const Vector2 dragged = WorldPosition(box);
    // The arrow key is still held through these frames and must not add to the drag.
    mRoot.RunFrames(2);
    EXPECT_EQ(dragged, WorldPosition(box));
    mInput.Release({42, 0});
    StageInput::Let(KS::kKeyRightArrow);
    EXPECT_EQ("Drag", LastStep());
    ::Undo();
    EXPECT_EQ(pressed, WorldPosition(box)) << "the drag's step keeps where the press found the box";
}

TEST_F(EditorKeysTest, DeleteTakesTheSelectionOutAsOneStepUnlessTypingOrWithoutAScene)
{
    Handle<GameObject> a = AddBox("A", {0, 0});
    Handle<GameObject> b = AddBox("B", {50, 0});
    Selection().SetSelection(a);
    Selection().AddSelection(b);
    const std::string before = mRoot.SerializedScene();

    sTyping = true;
    SetIsTextInputActiveCallback([] { return sTyping; });
    // The same key would delete the selection if the callback did not report typing.
    HoldFor(KS::kKeyDelete, 1);
    EXPECT_EQ(0, Steps()) << "typing in a text field";
    sTyping = false;

    // Backspace deletes just as Delete does.
    HoldFor(KS::kKeyBackspace, 1);
    // Cleared so that the callback does not stay set after the test.
    SetIsTextInputActiveCallback(nullptr);
    ASSERT_EQ(1, Steps());
    EXPECT_EQ("Delete Object", LastStep());
    EXPECT_EQ(0, Selection().GetSelectedCount());
    EXPECT_FALSE(mRoot.Scene()->FindObjectByIdentifier(a->GetIdentifier()).Valid());
    ExpectRoundTrip(before, mRoot.SerializedScene());

    mRoot.Root().Get<KS::SceneManager>()->SelectScene(KS::Handle<KS::SceneAsset>());
    ASSERT_FALSE(mRoot.Scene().Valid());
    // With no scene selected, an object can still be put in the selection, and Delete must cope
    // with that.
    Selection().SetSelection(a);
    HoldFor(KS::kKeyDelete, 1);
    EXPECT_EQ(0, Steps()) << "no scene: the stack was emptied and nothing is added";
}

TEST_F(EditorKeysTest, UndoingACreationTakesTheObjectOutOfTheSelection)
{
    SetTextboxTool();
    mInput.Click({100, 100});
    ASSERT_EQ(1, Selection().GetSelectedCount());
    ::Undo();
    // An object left selected after its creation is undone would give Delete something that is no
    // longer in the scene.
    EXPECT_EQ(0, Selection().GetSelectedCount());
    HoldFor(KS::kKeyDelete, 1);
    // The undone creation stays on the stack for Redo, so the count is still 1 and not 0.
    EXPECT_EQ(1, Steps()) << "Delete finds nothing to record";
    ::Redo();
    EXPECT_EQ(1, mRoot.Scene()->GetObjectCount());
}

TEST_F(EditorKeysTest, TenThousandZoomStepsOutLeaveAViewThatZoomsBackIn)
{
    // Scaling a float down this often would reach zero if nothing stopped it, and no factor leads
    // back from zero. The zoom must end tiny but above it.
    for (int step = 0; step < 10000; ++step) {
        mInput.Scroll(-30.0f);
    }
    const float out = Camera().GetZoom();
    EXPECT_TRUE(std::isfinite(out) && out > 0.0f) << out;
    EXPECT_LT(out, 1e-20f);
    // Picking still works: a click on nothing clears, a click on an object takes it.
    Handle<GameObject> box = AddBox("Box", {0, 0});
    mInput.Click({0, 0});
    EXPECT_TRUE(Selection().IsSelected(box));
    int steps = 0;
    // The cap on the steps ends the loop if the zoom is stuck; the check after it then fails
    // instead of hanging.
    while (Camera().GetZoom() < 1.0f && steps < 10000) {
        mInput.Scroll(30.0f);
        ++steps;
    }
    EXPECT_GE(Camera().GetZoom(), 1.0f) << "after " << steps << " steps in";
    // The other end: growth without a limit would overflow to infinity.
    for (int step = 0; step < 10000; ++step) {
        mInput.Scroll(30.0f);
    }
    EXPECT_TRUE(std::isfinite(Camera().GetZoom()));
    // One frame of this key brings the zoom back to 1 even from the far end.
    StageInput::Hold(KS::kKeyZ);
    mRoot.RunFrames(1);
    EXPECT_FLOAT_EQ(1.0f, Camera().GetZoom());
}

} // namespace
