/*
 * Drives the vertex and pivot handles shown on the stage around a selected object, by simulated
 * mouse and keys. A test selects an object and runs a frame so that the processor places its
 * handles, then drags one over several frames and compares world positions before and after. The
 * object's edit mode and the held modifier keys decide what a drag does. The order matters
 * throughout: select, run a frame, hold keys, drag, let go, run a frame, and only then compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "components/ButtonComponent.h"
#include "components/RenderBoundsComponent.h"
#include "editor/BoundsEditorProcessor.h"
#include "scene/Scene.h"
#include "api/SelectionCommands.h"
#include "StageFixture.h"

namespace {

class BoundsEditorProcessorTest : public StageFixture {
protected:
    // A 20 by 20 box about centre in the handles' vertex order.
    KS::Handle<KS::GameObject> AddEdited(int32_t mode, KS::Vector2 centre = {0, 0})
    {
        KS::Handle<KS::GameObject> box = mRoot.AddObject("Box", centre.x, centre.y);
        KS::Region bounds;
        // The order goes round the box, so 0 and 2 are opposite corners and the neighbours of 0
        // are 1, which shares its x, and 3, which shares its y. The tests below rely on these
        // indices.
        bounds.points = {{-10, -10}, {-10, 10}, {10, 10}, {10, -10}};
        box->SetBounds(bounds);
        box->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(mode);
        return box;
    }

    KS::BoundsEditorProcessor& Processor() const
    {
        // Looked up on each call by phase and name, so no reference is kept when a test selects
        // another scene.
        return SceneProcessor<KS::BoundsEditorProcessor>(KS::ComponentProcessor::kPhaseFollow, "BoundsEditorProcessor");
    }

    static KS::Region World(const KS::Handle<KS::GameObject>& object)
    {
        // Compared in world space, so a result reads the same whether a drag changed the bounds,
        // the position or the scale.
        return object->LocalToWorldSpace(object->GetBounds());
    }

    // Drags from one stage point to another a frame at a time; answers where the held handle ended.
    KS::Vector2 DragHandle(const KS::Handle<KS::GameObject>& handle, KS::Vector2 to)
    {
        // Read before the press, because the handle moves during the drag and every step is
        // measured from this start.
        const KS::Vector2 from = WorldPosition(handle);
        mInput.Press(from);
        mRoot.RunFrames(1);
        // Quarter steps with a frame after each, so the processor sees a moving drag and not one
        // jump. From (90, 40) to (70, 15) the first stop is (85, 33.75).
        for (int step = 1; step <= 4; ++step) {
            mInput.DragTo(from + (to - from) * (float(step) / 4.0f));
            mRoot.RunFrames(1);
        }
        // Taken while the button is still down. Tests compare with this position and not with the
        // mouse, as a constrained handle need not end under it.
        const KS::Vector2 held = WorldPosition(handle);
        mInput.Release(to);
        mRoot.RunFrames(1);
        return held;
    }
};

void ExpectNear(KS::Vector2 expected, KS::Vector2 actual, const char* what)
{
    // The small tolerance allows for rounding when points pass between local and world space.
    EXPECT_NEAR(expected.x, actual.x, 0.01f) << what;
    EXPECT_NEAR(expected.y, actual.y, 0.01f) << what;
}

TEST_F(BoundsEditorProcessorTest, VertexDragsReshapeByModeAndUndoGivesEverythingBack)
{
    enum Expect { kFollows, kOppositeFixed, kSquare, kUniform };
    struct Case {
        int32_t mode;
        bool shift;
        bool control;
        Expect expect;
    };
    // Mode 1 moves one vertex whatever Shift says. Modes 2 and 3 keep the opposite corner, and
    // Shift makes them square. Mode 4 keeps it too, Shift scales both axes alike, and Control
    // frees the single vertex; in mode 2 Control changes nothing checked here.
    const Case cases[] = {
        {1, false, false, kFollows},       {1, true, false, kFollows},        {2, false, false, kOppositeFixed},
        {2, true, false, kSquare},         {2, false, true, kOppositeFixed},  {3, false, false, kOppositeFixed},
        {3, true, false, kSquare},         {4, false, false, kOppositeFixed}, {4, true, false, kUniform},
        {4, false, true, kFollows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " shift " << c.shift << " control " << c.control);
        // A new scene for each case keeps the shape and the undo steps of the last one out of it.
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mRoot.RunFrames(1);
        KS::Handle<KS::GameObject> box = AddEdited(c.mode, {100, 50});
        Selection().SetSelection(box);
        mRoot.RunFrames(1);
        ASSERT_GE(Processor().GetBoundsPoints().size(), 4u);
        // Handle 0 sits on vertex 0, at (90, 40) for a box centred on (100, 50).
        KS::Handle<KS::GameObject> corner = Processor().GetBoundsPoints()[0];
        ASSERT_TRUE(corner->GetEnabled());
        const KS::Region start = World(box);
        const std::string before = mRoot.SerializedScene();
        if (c.shift) {
            StageInput::Hold(KS::kKeyShift);
        }
        if (c.control) {
            StageInput::Hold(KS::kKeyControl);
        }
        // The target is 20 to the left and 25 down on purpose. Against the fixed corner at (110,
        // 60) a free drag would give 40 by 45, so a square result must come from the constraint.
        const KS::Vector2 held = DragHandle(corner, {70, 15});
        StageInput::Let(KS::kKeyShift);
        StageInput::Let(KS::kKeyControl);
        mRoot.RunFrames(1);
        const KS::Region end = World(box);
        ASSERT_EQ(4u, end.points.size());
        // Without this guard a drag that missed would pass: an untouched box is already square,
        // has equal scales and keeps its opposite corner.
        ASSERT_NE(start.points[0].x, end.points[0].x) << "the drag did nothing";
        switch (c.expect) {
        case kFollows:
            ExpectNear(held, end.points[0], "dragged vertex");
            for (int k = 1; k < 4; ++k) {
                ExpectNear(start.points[k], end.points[k], "other vertex");
            }
            break;
        case kOppositeFixed:
            ExpectNear(start.points[2], end.points[2], "opposite vertex");
            ExpectNear(held, end.points[0], "dragged vertex");
            break;
        case kSquare:
            ExpectNear(start.points[2], end.points[2], "opposite vertex");
            // Width and height are measured from the fixed corner to the dragged one.
            EXPECT_NEAR(end.points[2].x - end.points[0].x, end.points[2].y - end.points[0].y, 0.01f);
            break;
        case kUniform:
            ExpectNear(start.points[2], end.points[2], "opposite vertex");
            // The scale is checked here, not the outline, because in this mode Shift must keep the
            // two axes' factors equal.
            EXPECT_NEAR(box->GetScale().x, box->GetScale().y, 0.0001f);
            break;
        }
        // The handles sit on the new vertices.
        for (int k = 0; k < 4; ++k) {
            ExpectNear(end.points[k], WorldPosition(Processor().GetBoundsPoints()[size_t(k)]), "handle");
        }
        EXPECT_EQ("Drag Control", LastStep());
        ExpectRoundTrip(before, mRoot.SerializedScene());
    }
}

TEST_F(BoundsEditorProcessorTest, APivotDragMovesAnEmptyObjectOrWithControlThePivotOnly)
{
    // This object gets no bounds, so the pivot is the one handle it can be dragged by.
    KS::Handle<KS::GameObject> empty = mRoot.AddObject("Empty", 40, 40);
    empty->AddComponent<KS::RenderBoundsComponent>()->SetEditMode(1);
    Selection().SetSelection(empty);
    mRoot.RunFrames(1);
    KS::Handle<KS::GameObject> pivot = Processor().GetPivot();
    ASSERT_TRUE(pivot.Valid());
    EXPECT_TRUE(pivot->GetEnabled()) << "an empty object shows its pivot";
    std::string before = mRoot.SerializedScene();
    const KS::Vector2 held = DragHandle(pivot, {80, 60});
    ExpectNear(held, WorldPosition(empty), "the empty object follows");
    // Dragging it moves the whole object, and the step is recorded under the pivot's name.
    EXPECT_EQ("Move Pivot", LastStep());
    {
        SCOPED_TRACE("the empty object");
        ExpectRoundTrip(before, mRoot.SerializedScene());
    }

    KS::Handle<KS::GameObject> box = AddEdited(2, {-100, 0});
    Selection().SetSelection(box);
    mRoot.RunFrames(1);
    // The same handle is read after the selection changed, so the processor must keep one pivot
    // and reuse it.
    EXPECT_FALSE(pivot->GetEnabled()) << "bounds hide the pivot without Control";
    StageInput::Hold(KS::kKeyControl);
    mRoot.RunFrames(1);
    ASSERT_TRUE(pivot->GetEnabled());
    const KS::Region start = World(box);
    // Taken after Control is down and the frame has run, so the text differs from the later one by
    // the drag alone.
    before = mRoot.SerializedScene();
    const KS::Vector2 moved = DragHandle(pivot, {-80, 20});
    StageInput::Let(KS::kKeyControl);
    mRoot.RunFrames(1);
    // Asks for more than 10 units of travel, as 100 is the square of that; the full drag of (20,
    // 20) gives 800. It keeps the next checks from passing on a pivot that never moved.
    ASSERT_GT((moved - KS::Vector2{-100, 0}).LengthSquared(), 100.0f);
    ExpectNear(moved, WorldPosition(box), "the pivot moved");
    for (int k = 0; k < 4; ++k) {
        // The object's position moved with the pivot, so its contents must have shifted the other
        // way to leave the outline in place.
        ExpectNear(start.points[k], World(box).points[k], "the box stays");
    }
    ExpectRoundTrip(before, mRoot.SerializedScene());
}

TEST_F(BoundsEditorProcessorTest, HandlesShowOnlyUnderTheSelectToolAndNeverReachTheSceneFile)
{
    KS::Handle<KS::GameObject> box = AddEdited(4);
    Selection().SetSelection(box);
    mRoot.RunFrames(1);
    ASSERT_GE(Processor().GetBoundsPoints().size(), 4u);
    EXPECT_TRUE(Processor().GetBoundsPoints()[0]->GetEnabled());
    // Searched while the handles are showing, which is when they could leak into the saved text.
    EXPECT_EQ(std::string::npos, mRoot.SerializedScene().find("__Bounds Point"));
    SetZoomTool();
    mRoot.RunFrames(1);
    // Another tool disables the handles but keeps them in the list, and the select tool enables
    // them again.
    for (const auto& handle : Processor().GetBoundsPoints()) {
        EXPECT_FALSE(handle->GetEnabled());
    }
    SetSelectionTool();
    mRoot.RunFrames(1);
    EXPECT_TRUE(Processor().GetBoundsPoints()[0]->GetEnabled());
}

TEST(BoundsEditorRectangle, NeighboursFollowTheMovedCornerAndTheAspectKeepsTheImageShape)
{
    KS::Region box;
    box.points = {{-5, -5}, {0, 0}, {0, 0}, {0, 0}};
    // Corner 0 was moved to (-5, -5) and the rest still lie at the origin. Vertex 1 takes over its
    // x and vertex 3 its y, which makes the outline a rectangle again.
    KS::BoundsEditorProcessor::ConstrainRegionToRectangle(0, box);
    EXPECT_EQ(-5.0f, box.points[1].x);
    EXPECT_EQ(-5.0f, box.points[3].y);
    // The opposite corner is two places on, wrapping at four: 0 gives 2 and 3 gives 1.
    EXPECT_EQ(2, KS::BoundsEditorProcessor::RectOppositeIndex(0));
    EXPECT_EQ(1, KS::BoundsEditorProcessor::RectOppositeIndex(3));
}

// The sample's buttons are built as the Add menu builds one: each shown one,
// selected on the stage, shows its pivot handle, by which it is dragged.
TEST_F(BoundsEditorProcessorTest, EverySampleButtonShowsItsPivotHandleWhenSelected)
{
    const std::filesystem::path project = KS_SAMPLE_PROJECT;
    ASSERT_TRUE(mRoot.LoadProject((project / "Sample.ksp").string()));
    size_t buttons = 0;
    for (const char* sceneFile : {"Title.sne", "Interaction.sne", "Talk.sne", "Road.sne", "End.sne"}) {
        ASSERT_TRUE(mRoot.LoadScene((project / sceneFile).string())) << sceneFile;
        for (const KS::Handle<KS::GameObject>& object : mRoot.Scene()->GetObjects()) {
            // Disabled buttons are not shown on the stage, so they are passed over and not
            // counted.
            if (!object->GetComponent<KS::ButtonComponent>().Valid() || !object->GetEnabled()) {
                continue;
            }
            SCOPED_TRACE(std::string(sceneFile) + ": " + object->GetName()->CString());
            ++buttons;
            Selection().SetSelection(object);
            mRoot.RunFrames(1);
            KS::Handle<KS::GameObject> pivot = Processor().GetPivot();
            ASSERT_TRUE(pivot.Valid());
            EXPECT_TRUE(pivot->GetEnabled());
            ExpectNear(WorldPosition(object), WorldPosition(pivot), "the pivot handle");
        }
    }
    // Guards against an empty pass: with no buttons found, the loop would check nothing.
    EXPECT_GE(buttons, 5u) << "the sample's scenes lost their buttons";
}

} // namespace
