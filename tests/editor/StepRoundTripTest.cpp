/*
 * Runs every kind of step in a table through undo and redo, and compares the scene's serialized
 * text at each end. A case builds its own root and stage, makes its step, undoes all, redoes all
 * and undoes all again. The steps reach the undo stack by different roads: a changed record
 * written back, created objects recorded after the fact, or a checkpoint filled in by hand and
 * pushed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "api/HostInterface.h"
#include "data/VariableDatabase.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoCreateDeleteObject.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

// A child under a rotated and scaled parent, its values ones no f32 holds,
// and a scene variable to bind to.
struct Stage {
    explicit Stage(const EditorTestRoot& root)
    {
        parent = root.AddObject("Parent", 40.25f, -12.5f);
        parent->SetLocalRotation(30.0f);
        parent->SetLocalScale({2.0f, 0.5f});
        child = root.AddChild(parent, "Child", 0, 0);
        // The loop reads one entry for each transform index, so this array needs at least
        // kTransformCount of them. A step that carried one of these through a float would write
        // back a different number.
        const double exact[] = {0.1, 0.7, 10.3, 1.1, 0.9};
        for (int32_t i = 0; i < KS::ObjectInfo::kTransformCount; ++i) {
            child->GetTransformValue(KS::ObjectInfo::TransformIndex(i)).Set(exact[i], root.Pool());
        }
        // Gives the child a subtree, so that undoing its deletion has to bring back more than one
        // object.
        grandchild = root.AddChild(child, "Grandchild", 3, 4);
        variable = root.Scene()->GetSceneVariables()->Create("Height", 2.5);
    }
    Handle<GameObject> parent;
    Handle<GameObject> child;
    Handle<GameObject> grandchild;
    uint64_t variable = 0;
};

// One field of the child's record changed and written back, as the inspector does.
void EditChild(const Stage& stage, const std::function<void(ObjectInfo&)>& change)
{
    // The record is read from the live object first, so the fields the change leaves alone go back
    // as they were read.
    ObjectInfo info;
    DescribeObject(&info, stage.child->GetUniqueID());
    change(info);
    UpdateObjectInfo(stage.child->GetUniqueID(), info);
}

// The name becomes part of the test's name. undoName is what the newest step must be called once
// make has run.
struct Step {
    const char* name;
    const char* undoName;
    std::function<void(const EditorTestRoot&, const Stage&)> make;
};

const Step kSteps[] = {
    {"rename", "Change Name",
     [](const EditorTestRoot&, const Stage& s) { EditChild(s, [](ObjectInfo& i) { i.name = "Renamed"; }); }},
    {"position", "Change Position",
     [](const EditorTestRoot&, const Stage& s) { EditChild(s, [](ObjectInfo& i) { i.x += 3.0f; }); }},
    {"scale", "Change Scale",
     [](const EditorTestRoot&, const Stage& s) { EditChild(s, [](ObjectInfo& i) { i.scaleY = 4.0f; }); }},
    {"rotation", "Change Rotation",
     [](const EditorTestRoot&, const Stage& s) { EditChild(s, [](ObjectInfo& i) { i.rotation = -45.0f; }); }},
    {"inherit rotation", "Change Rotation",
     [](const EditorTestRoot&, const Stage& s) { EditChild(s, [](ObjectInfo& i) { i.inheritRotation = 0; }); }},
    {"binding", "Change Position", [](const EditorTestRoot&, const Stage& s) {
         EditChild(s, [&s](ObjectInfo& i) { i.yVariable = s.variable; });
     }},
    {"binding owner", "Change Position", [](const EditorTestRoot&, const Stage& s) {
         EditChild(s, [&s](ObjectInfo& i) { i.yVariable = s.variable; });
         // Ends the first edit's checkpoint, so that the owner edit does not join it. This is why
         // the test undoes in a loop and not once.
         CloseUndoCheckpoint();
         EditChild(s, [&s](ObjectInfo& i) { i.yVariableOwner = s.parent->GetIdentifier(); });
     }},
    {"delete", "Delete Object", [](const EditorTestRoot& root, const Stage& s) {
         auto step = KS::UndoManager::CreateCheckpoint<KS::UndoCreateDeleteObject>("Delete Object", root.Pool());
         step->SetOperation(KS::UndoCreateDeleteObject::kDeleted);
         step->AddObject(s.child);
         // Redo carries out the deletion here, before the step is pushed.
         step->Redo();
         root.Undo().SetUndoCheckpoint(step);
     }},
    {"create", "Create Object", [](const EditorTestRoot& root, const Stage& s) {
         // The child is added while the arguments are evaluated, so it already exists when the
         // step records it.
         root.Undo().RecordCreatedObjects("Create Object", {root.AddChild(s.child, "Created", 0.5f, 0.25f)});
     }},
    {"transform", "Drag", [](const EditorTestRoot& root, const Stage& s) {
         auto step = KS::UndoManager::CreateCheckpoint<KS::UndoChangeTransform>("Drag", root.Pool());
         // This capture has to come before the two setters below. The step holds only the two
         // placements, and the move itself is done by hand.
         KS::UndoChangeTransform::Transform before;
         before.InitWithObject(s.child);
         s.child->SetPosition(s.child->GetPosition() + KS::Vector2(7.0f, -2.0f));
         s.child->SetRotation(s.child->GetRotation() + 15.0f);
         KS::UndoChangeTransform::Transform after;
         after.InitWithObject(s.child);
         step->Add(before, after, s.child);
         root.Undo().SetUndoCheckpoint(step);
     }},
};

class StepRoundTripTest : public ::testing::TestWithParam<Step> {};

// After undo, and after redo then undo again, the scene's file is the one from before, byte for byte.
TEST_P(StepRoundTripTest, UndoGivesBackTheSceneByteForByte)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.SelectEmptyScene());
    Stage stage(root);
    // The frame runs before the first capture, so whatever it settles in the stage is already part
    // of the text compared against.
    root.RunFrames(1);
    const std::string before = root.SerializedScene();

    GetParam().make(root, stage);
    EXPECT_STREQ(GetLastUndoOperation(), GetParam().undoName);
    const std::string after = root.SerializedScene();
    // A step without effect would pass all the comparisons below, so it is caught here.
    EXPECT_NE(after, before) << "the step changed nothing";
    root.RunFrames(2);

    // Undoes until nothing is left, since a case may make several steps. This relies on the stage
    // being built without steps, or the loop would take the stage apart too.
    while (GetLastUndoOperation() != nullptr) {
        Undo();
    }
    EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
    root.RunFrames(1);
    while (GetLastRedoOperation() != nullptr) {
        Redo();
    }
    EXPECT_EQ(EditorTestRoot::Difference(after, root.SerializedScene()), "");
    root.RunFrames(1);
    // This undo starts from the state redo built and not from the first edit, so a redo that
    // leaves something different behind shows up here.
    while (GetLastUndoOperation() != nullptr) {
        Undo();
    }
    EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, StepRoundTripTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<Step>& info) {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "inherit rotation" becomes "inherit_rotation". Two names
                             // must not become equal this way. The cast is needed because
                             // std::isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

} // namespace
