/*
 * Tests the host calls that move objects between parents and renumber layers, along with the undo
 * steps they record. A typical test serializes the scene, makes one call, checks the result and
 * passes the earlier text to ExpectRoundTrip. That leaves the step done, so a test that wants the
 * old state back calls Undo after it. The calls find objects by unique id, and the tests cover ids
 * that are unknown, repeated or of removed objects. The last test stands outside the fixture
 * because it needs a root with no scene.
 */
#include "api/HostInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/UndoChangeGameObjectLayer.h"
#include "editor/UndoChangeGameObjectParent.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr uint64_t kAllOnes = ~uint64_t(0);

class ParentLayerCommandsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on an open
    // scene.
    void SetUp() override { ASSERT_TRUE(root.SelectEmptyScene()); }

    // Counts the steps on the stack, with undone ones that can still be redone. Indices start at
    // 0, so the newest of n steps is at n - 1.
    int32_t Steps() const { return root.Undo().GetCheckpointCount(); }
    void ExpectRoundTrip(const std::string& before) const { ExpectUndoRedoRoundTrip(root, before); }
    Handle<KS::UndoChangeGameObjectParent> LastParentStep() const
    {
        return KS::HandleCast<KS::UndoChangeGameObjectParent>(
            root.Undo().GetCheckpoint(root.Undo().GetCurrentIndex()));
    }

    EditorTestRoot root;
};

TEST_F(ParentLayerCommandsTest, TheChildIndexCountsFromTheEnd)
{
    struct Case {
        int index;
        int32_t wantPosition;  // in b's four children; -1: b had none
        // The index the step keeps, which can differ from the position reached: -1 puts A at
        // position 3 but is stored as -1.
        int32_t wantStored;
    };
    // With three children in place, index 0 puts A last, at position 3, and index 3 puts it first,
    // at 0: the position is 3 - index. Index -1 also puts it last. In the fourth case b has no
    // children, so A can only land at 0.
    const Case cases[] = {{0, 3, 3}, {3, 0, 0}, {-1, 3, -1}, {0, -1, 0}};
    for (const Case& c : cases) {
        // A root for each case, so that children and undo steps of one case do not carry over into
        // the next.
        EditorTestRoot fresh;
        ASSERT_TRUE(fresh.SelectEmptyScene());
        Handle<GameObject> a = fresh.AddObject("A", 0, 0);
        Handle<GameObject> b = fresh.AddObject("B", 0, 0);
        if (c.wantPosition >= 0) {
            for (const char* name : {"C1", "C2", "C3"}) {
                fresh.AddChild(b, name, 0, 0);
            }
        }
        const std::string before = fresh.SerializedScene();
        ASSERT_TRUE(SetObjectParent(a->GetUniqueID(), b->GetUniqueID(), c.index)) << c.index;
        // The -1 that marks a childless b is turned into 0 here, the place of an only child.
        EXPECT_EQ(b->GetChildIndex(a), c.wantPosition < 0 ? 0 : c.wantPosition) << c.index;
        EXPECT_STREQ(GetLastUndoOperation(), "Parent Object");
        auto step = KS::HandleCast<KS::UndoChangeGameObjectParent>(
            fresh.Undo().GetCheckpoint(fresh.Undo().GetCurrentIndex()));
        ASSERT_TRUE(step.Valid());
        EXPECT_EQ(step->GetNewIndex(), c.wantStored) << c.index;
        const std::string after = fresh.SerializedScene();
        Undo();
        // A started as a root object, so undoing must leave it without a parent.
        EXPECT_FALSE(a->GetParent().Valid());
        EXPECT_EQ(EditorTestRoot::Difference(before, fresh.SerializedScene()), "") << c.index;
        Redo();
        EXPECT_EQ(EditorTestRoot::Difference(after, fresh.SerializedScene()), "") << c.index;
    }
}

TEST_F(ParentLayerCommandsTest, RemoveAndChangeParentGoBackToTheOldPosition)
{
    Handle<GameObject> first = root.AddObject("First", 0, 0);
    Handle<GameObject> second = root.AddObject("Second", 0, 0);
    Handle<GameObject> a = root.AddChild(first, "A", 1, 2);
    root.AddChild(first, "B", 0, 0);
    std::string before = root.SerializedScene();
    // Parent id 0 means no parent. The step's name follows from both ends of the move: from a
    // parent to the root as here, from the root to a parent "Parent Object", from one parent to
    // another "Change Parent".
    ASSERT_TRUE(SetObjectParent(a->GetUniqueID(), 0, 0));
    EXPECT_STREQ(GetLastUndoOperation(), "Remove from Parent");
    ExpectRoundTrip(before);
    Undo();
    // A stood before B, so an undo that merely appended it would give 1.
    EXPECT_EQ(first->GetChildIndex(a), 0);

    before = root.SerializedScene();
    ASSERT_TRUE(SetObjectParent(a->GetUniqueID(), second->GetUniqueID(), -1));
    EXPECT_STREQ(GetLastUndoOperation(), "Change Parent");
    ExpectRoundTrip(before);

    // A root sent to the root is still a step, which puts it back at the root.
    ASSERT_TRUE(SetObjectParent(second->GetUniqueID(), 0, 0));
    EXPECT_STREQ(GetLastUndoOperation(), "Remove from Parent");
    Undo();
    EXPECT_FALSE(second->GetParent().Valid());
}

// A child moved within its own parent, to each place from each place, goes
// back to where it stood: the step keeps its old index, not the insertion point.
TEST_F(ParentLayerCommandsTest, AMoveAmongItsSiblingsUndoesToItsOldPlace)
{
    Handle<GameObject> parent = root.AddObject("Parent", 0, 0);
    std::vector<Handle<GameObject>> children;
    for (const char* name : {"C0", "C1", "C2", "C3"}) {
        children.push_back(root.AddChild(parent, name, 0, 0));
    }
    for (size_t from = 0; from < children.size(); ++from) {
        // Four children times six indices make 24 moves. Index 4 is one more than the three
        // siblings that remain beside the moved child, so the range runs past both ends.
        for (int index = -1; index <= 4; ++index) {
            SCOPED_TRACE("child " + std::to_string(from) + " to index " + std::to_string(index));
            const std::string before = root.SerializedScene();
            ASSERT_TRUE(SetObjectParent(children[from]->GetUniqueID(), parent->GetUniqueID(), index));
            ExpectRoundTrip(before);
            // Also restores the order C0 to C3, so each of the moves starts from the same
            // arrangement.
            Undo();
            EXPECT_EQ(parent->GetChildIndex(children[from]), int32_t(from));
        }
    }
}

// A drop of many rows: the same moves as one SetObjectParent per id, as one step.
TEST_F(ParentLayerCommandsTest, AListMovesAsEachCallWouldInOneStepThatUndoesExactly)
{
    Handle<GameObject> holder = root.AddObject("Holder", 5, 5);
    Handle<GameObject> a = root.AddChild(holder, "A", 1, 2);
    Handle<GameObject> b = root.AddChild(holder, "B", 3, 4);
    Handle<GameObject> top = root.AddObject("Top", -7, 2);
    Handle<GameObject> target = root.AddChild(top, "Target", 10, 0);
    root.AddChild(target, "Kept", 0, 0);
    Handle<GameObject> c = root.AddObject("C", 6, 6);
    Handle<GameObject> gone = root.AddObject("Gone", 0, 0);
    root.Scene()->RemoveObject(gone);
    // b twice; Top is Target's parent, so its move is refused; Gone is no longer in the scene.
    const std::vector<uint64_t> ids = {b->GetUniqueID(),   a->GetUniqueID(), gone->GetUniqueID(),
                                       top->GetUniqueID(), c->GetUniqueID(), b->GetUniqueID()};
    const std::string before = root.SerializedScene();
    // The single calls run first and serve as the model: their result is kept as text and undone,
    // then the list call must produce the same text from the same start.
    for (int index : {-1, 0, 1, 3}) {
        SCOPED_TRACE("index " + std::to_string(index));
        int moved = 0;
        for (uint64_t id : ids) {
            // Adds 1 for each move accepted. Of the six ids, b, a, c and b again count, which
            // makes 4; gone and top add nothing.
            moved += SetObjectParent(id, target->GetUniqueID(), index);
        }
        const std::string expected = root.SerializedScene();
        // Refused moves record no step, so there are as many undos as accepted moves, not as many
        // as ids.
        for (int i = 0; i < moved; ++i) {
            Undo();
        }
        ASSERT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");

        // The undone single moves are still on the stack as steps to redo. One new step must
        // replace them all: with current at -1, the index becomes 0 and the count 1, which is
        // current + 2.
        const int32_t current = root.Undo().GetCurrentIndex();
        EXPECT_EQ(SetObjectListParent(ids.data(), int(ids.size()), target->GetUniqueID(), index), moved);
        EXPECT_EQ(EditorTestRoot::Difference(expected, root.SerializedScene()), "");
        EXPECT_EQ(root.Undo().GetCurrentIndex(), current + 1);
        EXPECT_EQ(Steps(), current + 2) << "one step, the redo tail dropped";
        // The first id is b, which comes from Holder, hence "Change Parent". C comes from the root
        // and would have given "Parent Object".
        EXPECT_STREQ(GetLastUndoOperation(), "Change Parent") << "named after the first move";
        ExpectRoundTrip(before);
        // Back to the starting scene for the next index.
        Undo();
    }
    EXPECT_EQ(SetObjectListParent(nullptr, 3, 0, 0), 0);
    EXPECT_EQ(SetObjectListParent(&ids[2], 1, target->GetUniqueID(), 0), 0) << "a gone object alone";
}

TEST_F(ParentLayerCommandsTest, RefusedParentsRecordNothing)
{
    Handle<GameObject> a = root.AddObject("A", 0, 0);
    Handle<GameObject> child = root.AddChild(a, "Child", 0, 0);
    Handle<GameObject> grandchild = root.AddChild(child, "Grandchild", 0, 0);
    // A under its own grandchild would close a loop in the tree, and so would A under itself. The
    // third call names an id that is not in the scene.
    EXPECT_FALSE(SetObjectParent(a->GetUniqueID(), grandchild->GetUniqueID(), 0));
    EXPECT_FALSE(SetObjectParent(a->GetUniqueID(), a->GetUniqueID(), 0));
    EXPECT_FALSE(SetObjectParent(12345, a->GetUniqueID(), 0));
    EXPECT_EQ(Steps(), 0);
    EXPECT_TRUE(grandchild->GetParent().Equal(child));
}

TEST_F(ParentLayerCommandsTest, OnlyAnObjectOfTheSceneIsAParent)
{
    Handle<GameObject> a = root.AddObject("A", 0, 0);
    Handle<GameObject> gone = root.AddObject("Gone", 0, 0);
    // Out of the scene, as a deletion step keeps it.
    root.Scene()->RemoveObject(gone);
    // A parent outside the scene counts as no parent: the call succeeds and A stays at the root.
    // As the object to be moved, the same removed object is refused below.
    ASSERT_TRUE(SetObjectParent(a->GetUniqueID(), gone->GetUniqueID(), 0));
    EXPECT_FALSE(a->GetParent().Valid());
    EXPECT_EQ(gone->GetChildCount(), 0);
    EXPECT_FALSE(SetObjectParent(gone->GetUniqueID(), a->GetUniqueID(), 0));
}

TEST_F(ParentLayerCommandsTest, AnEditorOnlyObjectStaysButTheCallSucceeds)
{
    Handle<GameObject> parent = root.AddObject("Parent", 0, 0);
    Handle<GameObject> guide = root.AddObject("__Guide", 0, 0);
    guide->SetSaved(false);
    EXPECT_TRUE(SetObjectParent(guide->GetUniqueID(), parent->GetUniqueID(), 0));
    EXPECT_FALSE(guide->GetParent().Valid());
    // The step is recorded although the guide did not move, so redo must not put it under the
    // parent either.
    EXPECT_EQ(Steps(), 1);
    Undo();
    Redo();
    EXPECT_FALSE(guide->GetParent().Valid());
}

TEST_F(ParentLayerCommandsTest, TheWorldPlacementIsKeptAndRoundTripsExactly)
{
    Handle<GameObject> parent = root.AddObject("Parent", -30, 12);
    // The rotation and uneven scale mean that A's local values have to be worked out anew to keep
    // its world position. That position is compared with a tolerance because of float rounding,
    // while the serialized scene must match exactly. Three rounds would let a small drift add up.
    parent->SetLocalRotation(33.0f);
    parent->SetLocalScale({1.7f, 0.3f});
    Handle<GameObject> a = root.AddObject("A", 100, 50);
    const std::string before = root.SerializedScene();
    ASSERT_TRUE(SetObjectParent(a->GetUniqueID(), parent->GetUniqueID(), 0));
    EXPECT_NEAR(a->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(a->GetPosition().y, 50.0f, 1e-3f);
    for (int i = 0; i < 3; ++i) {
        ExpectRoundTrip(before);
    }
}

TEST_F(ParentLayerCommandsTest, LayersAndPathsWithAnEmptyFolder)
{
    Handle<GameObject> x = root.AddObject("X", 0, 0);
    Handle<GameObject> y = root.AddObject("Y", 0, 0);
    Handle<GameObject> z = root.AddObject("Z", 0, 0);
    y->SetLayerPath("Old");
    x->SetLayer(5);
    y->SetLayer(6);
    z->SetLayer(7);
    // The call below does not name this folder, and afterwards B is the only one left: the folders
    // given replace those of the scene.
    root.Scene()->AddEmptyFolderData("Stale", 9);
    const std::string before = root.SerializedScene();

    // Entries pair up by index. An id of all ones stands for an empty folder at the path beside
    // it; with an empty path it makes none. A null path leaves Y in "Old", and the unknown id
    // 12345 is passed over.
    const uint64_t ids[] = {x->GetUniqueID(), kAllOnes, y->GetUniqueID(), kAllOnes, 12345};
    const char* paths[] = {"A", "B", nullptr, "", "Q"};
    SetObjectLayersAndPaths(ids, paths, 5, 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Move Layer(s)");
    EXPECT_STREQ(GetObjectLayerPath(x->GetUniqueID()), "A");
    EXPECT_STREQ(GetObjectLayerPath(y->GetUniqueID()), "Old");
    ASSERT_EQ(root.Scene()->GetEmptyFolderCount(), 1);
    EXPECT_STREQ(root.Scene()->GetEmptyFolderPath(0), "B");
    // x 0, B 1, y 2, z 7, renumbered bottom up with no gap.
    EXPECT_EQ(GetObjectLayer(x->GetUniqueID()), 0);
    EXPECT_EQ(root.Scene()->GetEmptyFolderLayer(0), 1);
    EXPECT_EQ(GetObjectLayer(y->GetUniqueID()), 2);
    // Z was not named in the call, yet it moves from 7 to 3 to follow directly on Y.
    EXPECT_EQ(GetObjectLayer(z->GetUniqueID()), 3);
    ExpectRoundTrip(before);

    // Nothing to read is still a step of the renumbering.
    SetObjectLayersAndPaths(nullptr, paths, 3, 0);
    SetObjectLayersAndPaths(ids, paths, -4, 0);
    EXPECT_EQ(GetObjectLayer(x->GetUniqueID()), 0);
    // An unknown id gives layer -1 and a null path.
    EXPECT_EQ(GetObjectLayer(-1), -1);
    EXPECT_EQ(GetObjectLayerPath(12345), nullptr);
}

TEST_F(ParentLayerCommandsTest, SequentialLayersMoveABlock)
{
    std::vector<Handle<GameObject>> objects;
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        objects.push_back(root.AddObject(name, 0, 0));
        // The size is read after the push, so A to E get layers 0 to 4.
        objects.back()->SetLayer(int32_t(objects.size()) - 1);
    }
    const std::string before = root.SerializedScene();
    // Out of layer order, with A twice and an id that is not in the scene, to show that none of
    // this alters the block.
    const uint64_t ids[] = {objects[4]->GetUniqueID(), objects[0]->GetUniqueID(), objects[0]->GetUniqueID(), 99};
    SetObjectListLayerSequential(ids, 4, 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Layer");
    auto step = KS::HandleCast<KS::UndoChangeGameObjectLayer>(root.Undo().GetCheckpoint(root.Undo().GetCurrentIndex()));
    ASSERT_TRUE(step.Valid());
    // Only two objects were named, but the step holds a record for each of the five, as moving the
    // block renumbers the others too.
    EXPECT_EQ(step->GetRecords().size(), 5u);
    // A and E as one block, A first, at position 1 of B, C, D.
    const int32_t want[] = {1, 0, 3, 4, 2};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->GetLayer(), want[i]) << i;
    }
    ExpectRoundTrip(before);

    // An empty list still records a step, which makes the count 2.
    SetObjectListLayerSequential(ids, 0, 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Layer");
    EXPECT_EQ(Steps(), 2);
}

TEST_F(ParentLayerCommandsTest, ATopLevelObjectMovedIntoAFolderTakesItsName)
{
    Handle<GameObject> prop = root.AddObject("Prop", 0, 0);
    // An object at the top level has an empty path, so an empty prefix must match it and give the
    // new folder's name alone.
    EXPECT_EQ(KS::Scene::ReplacePathPrefix("", "", "Props"), "Props");
    const std::string before = root.SerializedScene();
    SetObjectLayerPath(prop->GetUniqueID(), "Props");
    EXPECT_STREQ(GetObjectLayerPath(prop->GetUniqueID()), "Props");
    EXPECT_STREQ(GetLastUndoOperation(), "Change Layer Path");
    ExpectRoundTrip(before);
    // A null path changes nothing and records nothing: the count stays at 1.
    SetObjectLayerPath(prop->GetUniqueID(), nullptr);
    EXPECT_EQ(Steps(), 1);
}

TEST(ParentLayerCommandsNoSceneTest, NothingChangesWithoutAScene)
{
    EditorTestRoot root;
    EXPECT_FALSE(SetObjectParent(1, 0, 0));
    const uint64_t ids[] = {1};
    SetObjectListLayerSequential(ids, 1, 0);
    SetObjectLayersAndPaths(ids, nullptr, 1, 0);
    EXPECT_EQ(root.Undo().GetCheckpointCount(), 0);
}

} // namespace
