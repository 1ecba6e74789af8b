/*
 * Checks that inserting a path point is a single undo step: undo takes the new child object out of
 * the scene, and redo brings the same object back at its old index.
 */
#include <gtest/gtest.h>

#include "api/HostInterface.h"
#include "components/PathComponent.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

// Global because the callback is a plain function with no context argument.
int sSceneChanges = 0;

void CountSceneChange()
{
    ++sSceneChanges;
}

TEST(PathPointUndoTest, AnInsertedPointIsOneStepThatUndoesAndRedoes)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.SelectEmptyScene());
    Handle<GameObject> path = root.AddObject("Path", 100, 100);
    Handle<KS::PathComponent> component = path->AddComponent<KS::PathComponent>();
    component->AddPoint(path);
    // Clears the setup's steps, so the checkpoint count of 1 below is the insert's alone.
    root.Undo().FlushCheckpoints();
    sSceneChanges = 0;
    SetSceneChangedCallback(&CountSceneChange);

    component->InsertPoint(path, 0, {40.0f, 60.0f});
    ASSERT_EQ(path->GetChildCount(), 2);
    Handle<GameObject> point = path->GetChildren()[0];
    EXPECT_STREQ(GetLastUndoOperation(), "Create Path Point Object");
    EXPECT_EQ(root.Undo().GetCheckpointCount(), 1);
    EXPECT_EQ(sSceneChanges, 1) << "the editor was not refreshed";

    root.RunFrames(1);
    Undo();
    EXPECT_EQ(root.Scene()->GetObjects().count(point), 0u);
    EXPECT_EQ(path->GetChildCount(), 1);
    root.RunFrames(1);
    Redo();
    EXPECT_EQ(root.Scene()->GetObjects().count(point), 1u);
    ASSERT_EQ(path->GetChildCount(), 2);
    // A redo that appended the point would leave the one from AddPoint at index 0.
    EXPECT_TRUE(path->GetChildren()[0].Equal(point)) << "the point came back elsewhere than at its index";
    EXPECT_NEAR(point->GetPosition().x, 40.0f, 1e-4);
    SetSceneChangedCallback(nullptr);
}

} // namespace
