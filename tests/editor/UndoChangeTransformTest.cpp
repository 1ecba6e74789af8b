/*
 * Checks what a transform step writes back to an object. Record captures a placement on each side
 * of a change and pushes one step, and the tests then undo it, in some cases after the parent or
 * the components have changed. Under the same parent the local values return exactly, while under
 * another they are worked out from the recorded world values.
 */
#include "editor/UndoChangeTransform.h"

#include <gtest/gtest.h>

#include "api/HostInterface.h"
#include "components/RenderBoundsComponent.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::UndoChangeTransform;
using KS::Vector2;

class UndoChangeTransformTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    // As a drag does: placements captured around the change, then one step.
    template <typename Change>
    Handle<UndoChangeTransform> Record(const Handle<GameObject>& object, Change change) const
    {
        // The order is fixed: capture, change, capture, then push. The change has already been
        // made when the step is pushed, so the first thing a test asks of it is an undo.
        Handle<UndoChangeTransform> step = KS::UndoManager::CreateCheckpoint<UndoChangeTransform>("Drag", mRoot.Pool());
        UndoChangeTransform::Transform before;
        before.InitWithObject(object);
        change();
        UndoChangeTransform::Transform after;
        after.InitWithObject(object);
        step->Add(before, after, object);
        mRoot.Undo().SetUndoCheckpoint(step);
        return step;
    }

    EditorTestRoot mRoot;
};

// A step made under one parent and written back under another goes through world values.
TEST_F(UndoChangeTransformTest, UnderAnotherParentTheWorldScaleIsDividedByTheParentsNonZeroScale)
{
    struct Case {
        const char* name;
        Vector2 parentScale;
        Vector2 expectedLocalScale;
    };
    // The object has no parent when captured, so its world scale is (3, 4). Under a parent of (2,
    // 0.5) the local scale becomes (1.5, 8). An axis where the parent is zero is not divided:
    // under (0, 2) x stays 3 and y becomes 4 / 2 = 2.
    const Case cases[] = {
        {"(2, 0.5)", {2.0f, 0.5f}, {3.0f / 2.0f, 4.0f / 0.5f}},
        {"zero on x", {0.0f, 2.0f}, {3.0f, 2.0f}},
        {"zero on both", {0.0f, 0.0f}, {3.0f, 4.0f}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // All cases share one root, with new objects for each. The single Undo below takes back
        // the step its own case has just recorded.
        Handle<GameObject> object = mRoot.AddObject("Object", 0, 0);
        object->SetLocalScale({3.0f, 4.0f});
        Handle<GameObject> parent = mRoot.AddObject("Parent", 0, 0);
        parent->SetLocalScale(test.parentScale);
        Record(object, [&] { object->SetLocalScale({1.0f, 1.0f}); });
        // Now a child of parent: the recorded world scale must be kept.
        object->SetParent(parent, -1);
        Undo();
        EXPECT_FLOAT_EQ(object->GetLocalScale().x, test.expectedLocalScale.x);
        EXPECT_FLOAT_EQ(object->GetLocalScale().y, test.expectedLocalScale.y);
    }
}

TEST_F(UndoChangeTransformTest, UnderTheSameParentTheExactLocalValuesComeBack)
{
    Handle<GameObject> parent = mRoot.AddObject("Parent", 7, -3);
    parent->SetLocalScale({2.0f, 0.5f});
    parent->SetLocalRotation(33.0f);
    Handle<GameObject> object = mRoot.AddChild(parent, "Object", 0.1f, 0.7f);
    // Working x back from world values through this rotated and scaled parent would in general
    // only come close to 0.1. Equal text shows that the local value itself was put back.
    object->GetTransformValue(KS::ObjectInfo::kX).Set(0.1, mRoot.Pool());  // a value no f32 holds
    const std::string before = mRoot.SerializedScene();
    Record(object, [&] {
        object->SetPosition({100.0f, 50.0f});
        object->SetRotation(12.0f);
    });
    const std::string after = mRoot.SerializedScene();
    mRoot.RunFrames(1);
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
}

TEST_F(UndoChangeTransformTest, ThePivotAndBoundsComeBackAndAModeCapturedWithoutAComponentIsLeftAlone)
{
    Handle<GameObject> object = mRoot.AddObject("Object", 10, 10);
    object->SetBounds({{{0, 0}, {1, 0}, {1, 1}}});
    Record(object, [&] {
        object->SetLocalPosition({20, 20});
        object->SetOffsetFromPivot({5, 5});
        object->SetBounds({{{0, 0}, {2, 0}, {2, 2}}});
    });
    // Added after both captures, so neither of them holds an edit mode and the undo has none to
    // write. The 3 set here has to survive.
    Handle<KS::RenderBoundsComponent> bounds = object->AddComponent<KS::RenderBoundsComponent>();
    bounds->SetEditMode(3);
    Undo();
    EXPECT_EQ(object->GetLocalPosition(), Vector2(10, 10));
    EXPECT_EQ(object->GetPivotOffset(), Vector2(0, 0));
    // Both triangles have three points, so the count alone proves little. Point 1 tells them
    // apart: (1, 0) before the change and (2, 0) after it.
    EXPECT_EQ(object->GetBounds().points.size(), 3u);
    EXPECT_EQ(object->GetBounds().points[1], Vector2(1, 0));
    EXPECT_EQ(bounds->GetEditMode(), 3);
}

TEST_F(UndoChangeTransformTest, ARenderBoundsModeCapturedComesBack)
{
    Handle<GameObject> object = mRoot.AddObject("Object", 0, 0);
    // Here the component exists before Record runs, so both captures hold its mode: 2 before the
    // change and 1 after it.
    Handle<KS::RenderBoundsComponent> bounds = object->AddComponent<KS::RenderBoundsComponent>();
    bounds->SetEditMode(2);
    Record(object, [&] { bounds->SetEditMode(1); });
    Undo();
    EXPECT_EQ(bounds->GetEditMode(), 2);
    Redo();
    EXPECT_EQ(bounds->GetEditMode(), 1);
}

TEST_F(UndoChangeTransformTest, AnEmptyStepChangesNothing)
{
    Handle<GameObject> object = mRoot.AddObject("Object", 1, 2);
    const std::string before = mRoot.SerializedScene();
    // Nothing was added to this step, so undo and redo run over an empty set of objects.
    mRoot.Undo().SetUndoCheckpoint(KS::UndoManager::CreateCheckpoint<UndoChangeTransform>("Drag", mRoot.Pool()));
    Undo();
    Redo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

} // namespace
