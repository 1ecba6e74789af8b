/*
 * Runs a delete-or-create undo step against a real scene and checks that undoing it restores the
 * scene exactly. Each test builds a small object tree, takes the serialized scene as text,
 * performs the operation, and later compares that text with a fresh one, where an empty difference
 * means equality. The free functions Undo and Redo drive the stack the way the host does, while
 * direct calls on the step are used for the first deletion. Frames run between some operations, so
 * the step must also cope with objects that have been out of the scene for a while.
 */
#include "editor/UndoCreateDeleteObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::UndoCreateDeleteObject;

class UndoCreateDeleteObjectTest : public ::testing::Test {
protected:
    // The free Undo and Redo do nothing without a current scene, so every test needs one selected
    // first.
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }

    // As the delete key does: the step performs the deletion, then is pushed.
    Handle<UndoCreateDeleteObject> Delete(const std::vector<Handle<GameObject>>& objects) const
    {
        Handle<UndoCreateDeleteObject> step =
            KS::UndoManager::CreateCheckpoint<UndoCreateDeleteObject>("Delete Object", mRoot.Pool());
        step->SetOperation(UndoCreateDeleteObject::kDeleted);
        for (const Handle<GameObject>& object : objects) {
            step->AddObject(object);
        }
        // Redo doubles as the first execution, so the operation and all objects must be set before
        // it; pushing the step afterwards does not run it.
        step->Redo();
        mRoot.Undo().SetUndoCheckpoint(step);
        return step;
    }
    bool InScene(const Handle<GameObject>& object) const
    {
        return mRoot.Scene()->GetObjects().count(object) != 0;
    }
    static std::string ChildNames(const Handle<GameObject>& parent)
    {
        std::string names;
        for (const Handle<GameObject>& child : parent->GetChildren()) {
            names += std::string(names.empty() ? "" : " ") + child->GetName()->CString();
        }
        return names;
    }
    // Writes each record as name@childIndex in stored order, so one string checks the order, the
    // indices and the absence of duplicates.
    static std::string RecordNames(const UndoCreateDeleteObject& step)
    {
        std::string names;
        for (const UndoCreateDeleteObject::DeletedObjectData& record : step.GetDeletedRecords()) {
            names += std::string(names.empty() ? "" : " ") + record.object->GetName()->CString() + "@" +
                     std::to_string(record.childIndex);
        }
        return names;
    }

    EditorTestRoot mRoot;
};

TEST_F(UndoCreateDeleteObjectTest, AParentDeletedWithItsSelectedChildGoesOnceAndComesBackWhole)
{
    Handle<GameObject> parent = mRoot.AddObject("Parent", 10, 20);
    Handle<GameObject> first = mRoot.AddChild(parent, "First", 1, 2);
    Handle<GameObject> second = mRoot.AddChild(parent, "Second", 3, 4);
    const std::string before = mRoot.SerializedScene();

    Handle<UndoCreateDeleteObject> step = Delete({parent, second});
    // Second is both selected and a child of Parent, yet has one record. Children precede their
    // parent, last child first, and -1 marks an object without a parent.
    EXPECT_EQ(RecordNames(*step), "Second@1 First@0 Parent@-1");
    EXPECT_EQ(mRoot.Scene()->GetObjectCount(), 0);
    mRoot.RunFrames(2);

    Undo();
    // Undo uses up the records.
    EXPECT_TRUE(step->GetDeletedRecords().empty());
    EXPECT_TRUE(InScene(parent) && InScene(first) && InScene(second));
    EXPECT_EQ(ChildNames(parent), "First Second");
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

TEST_F(UndoCreateDeleteObjectTest, AnObjectWithThreeChildrenComesBackAtItsIndexWithItsChildrenInOrder)
{
    Handle<GameObject> holder = mRoot.AddObject("Holder", 0, 0);
    mRoot.AddChild(holder, "Before", 0, 0);
    Handle<GameObject> object = mRoot.AddChild(holder, "Object", 5, 5);
    mRoot.AddChild(holder, "After", 0, 0);
    for (const char* name : {"A", "B", "C"}) {
        Handle<GameObject> child = mRoot.AddChild(object, name, 1, 1);
        mRoot.AddChild(child, (std::string(name) + " leaf").c_str(), 2, 2);
    }
    const std::string before = mRoot.SerializedScene();

    Handle<UndoCreateDeleteObject> step = Delete({object});
    // Removing the last sibling first keeps the recorded indices equal to the original ones: C is
    // 2, B is 1, A is 0. Read backwards, the list names each parent before its children and
    // siblings in rising index.
    EXPECT_EQ(RecordNames(*step), "C leaf@0 C@2 B leaf@0 B@1 A leaf@0 A@0 Object@1");
    EXPECT_EQ(ChildNames(holder), "Before After");
    mRoot.RunFrames(1);
    Undo();
    EXPECT_EQ(ChildNames(holder), "Before Object After");
    EXPECT_EQ(ChildNames(object), "A B C");
    EXPECT_EQ(ChildNames(object->GetChildren()[1]), "B leaf");
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    mRoot.RunFrames(1);
    // Goes round again with the same step: its records were emptied by the undo, and the next undo
    // must still restore the starting text.
    Redo();
    EXPECT_EQ(ChildNames(holder), "Before After");
    EXPECT_FALSE(InScene(object));
    Undo();
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

TEST_F(UndoCreateDeleteObjectTest, UndoOfACreationTakesItsObjectsOutAndRedoPutsTheSameOnesBack)
{
    Handle<GameObject> parent = mRoot.AddObject("Parent", 0, 0);
    mRoot.AddChild(parent, "Sibling", 0, 0);
    const std::string before = mRoot.SerializedScene();
    Handle<GameObject> created = mRoot.AddChild(parent, "Created", 4, 4);
    // Moves the child from index 1 to 0, so that merely appending it on redo would give "Sibling
    // Created" and fail the order check below.
    parent->MoveChild(created, 0);
    // A matching identifier after redo shows that the object was not replaced by a newly numbered
    // copy.
    const uint64_t identifier = created->GetIdentifier();
    mRoot.Undo().RecordCreatedObjects("Create Object", {created});
    const std::string after = mRoot.SerializedScene();

    mRoot.RunFrames(1);
    Undo();
    EXPECT_FALSE(InScene(created));
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    mRoot.RunFrames(1);
    Redo();
    EXPECT_TRUE(InScene(created));
    EXPECT_EQ(created->GetIdentifier(), identifier);
    EXPECT_TRUE(created->GetParent().Equal(parent)) << "the created child came back as a root";
    EXPECT_EQ(ChildNames(parent), "Created Sibling");
    EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
}

TEST_F(UndoCreateDeleteObjectTest, ADeletionPutsBackTheLayersAFrameRenumbered)
{
    Handle<GameObject> low = mRoot.AddObject("Low", 0, 0);
    Handle<GameObject> middle = mRoot.AddObject("Middle", 0, 0);
    Handle<GameObject> high = mRoot.AddObject("High", 0, 0);
    // The gaps between 0, 5 and 9 make renumbering visible: once Middle is gone, High drops from 9
    // to 1, and undo has to restore a layer on an object that was never deleted.
    low->SetLayer(0);
    middle->SetLayer(5);
    high->SetLayer(9);
    const std::string before = mRoot.SerializedScene();
    Delete({middle});
    // What the end of a frame that removed objects does.
    mRoot.Scene()->RecomputeAllSceneLayers();
    EXPECT_EQ(high->GetLayer(), 1);
    Undo();
    EXPECT_EQ(middle->GetLayer(), 5);
    EXPECT_EQ(high->GetLayer(), 9);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

} // namespace
