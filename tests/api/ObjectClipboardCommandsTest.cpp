/*
 * Runs the editor's copy, cut, paste, duplicate and ordering commands through the host functions
 * and checks the objects, selection and undo history they leave. The host functions take ids and
 * no root, so they act on whichever editor root is current: the fixture's, or a fresh one that
 * some table-driven tests build per case. A typical test selects objects, takes the serialised
 * scene, runs a command, finds the results through the selection, then undoes and redoes against
 * that text. The text has to be taken after the setup and before the command, or the undo is
 * compared with the wrong state.
 */
#include "api/HostInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/CommandContext.h"
#include "data/VariableDatabase.h"
#include "editor/ObjectClipboard.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::GameObject;
using KS::Handle;

// Starts from an empty scene, so object and step counts can be compared with plain numbers. Setup
// through the test root records no step, which is why a test can add several objects and still
// expect its first command to be step 1.
class ObjectClipboardCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.SelectEmptyScene()); }

    int32_t Steps() const { return root.Undo().GetCheckpointCount(); }
    // The round trip ends with the step redone. The cut test depends on this: it calls Undo()
    // straight afterwards and expects the cut box to be back.
    void ExpectRoundTrip(const std::string& before) const { ExpectUndoRedoRoundTrip(root, before); }
    // Replaces the selection and adds the objects in the order given. The order matters, because
    // the duplicates are read back by index in the order of their sources.
    static void Select(std::initializer_list<Handle<GameObject>> objects)
    {
        ClearSelected();
        for (const Handle<GameObject>& object : objects) {
            AddSelected(object->GetUniqueID());
        }
    }
    // Turns a selected id back into a handle. Paste and duplicate leave their results selected,
    // and this is how the tests get hold of the new objects.
    static Handle<GameObject> Selected(int index)
    {
        return KS::Command::Resolve<GameObject>(GetSelectedID(index));
    }
    static std::string NameOf(const Handle<GameObject>& object) { return object->GetName()->CString(); }
    // Children count too: a box with a lid inside is 2.
    int32_t ObjectCount() const { return root.Scene()->GetObjectCount(); }

    EditorTestRoot root;
};

TEST_F(ObjectClipboardCommandsTest, UniqueNames)
{
    struct Case {
        std::vector<const char*> siblings;
        const char* name;
        const char* want;
    };
    // The wanted names fit one rule: drop a trailing number, count the siblings that start with
    // what is left, and add one. "Box" among "Box", "Box 2" and "Boxes" finds three and becomes
    // "Box 4", although "Box 3" is free. "Box 7" is cut to "Box", finds two and becomes "Box 3". A
    // name made of digits alone stays as it is, and "box" does not match "Box" because case
    // counts.
    const Case cases[] = {
        {{"Box"}, "Box", "Box 2"},
        {{"Box", "Box 2", "Boxes"}, "Box", "Box 4"},
        {{"Box 7", "Box 8"}, "Box 7", "Box 3"},
        {{"12"}, "12", "12"},
        {{"box"}, "Box", "Box"},
        {{"Other"}, "Box", "Box"},
    };
    for (const Case& c : cases) {
        EditorTestRoot fresh;
        ASSERT_TRUE(fresh.SelectEmptyScene());
        Handle<GameObject> parent = fresh.AddObject("Parent", 0, 0);
        for (const char* sibling : c.siblings) {
            fresh.AddChild(parent, sibling, 0, 0);
        }
        Handle<GameObject> object = fresh.AddChild(parent, c.name, 0, 0);
        // The object is already a child of the parent at this point, so it must not count itself:
        // with "Other" as its one sibling, "Box" has to stay "Box".
        KS::ObjectClipboard::MakeUniqueName(fresh.Scene(), object);
        EXPECT_EQ(NameOf(object), c.want) << c.name << " among " << c.siblings.size();
    }
}

TEST_F(ObjectClipboardCommandsTest, DuplicatingAChildAtTheRootAndUnderItsParent)
{
    Handle<GameObject> parent = root.AddObject("Parent", 20, 10);
    // The quarter turn separates local values from world ones: the child's local (5, 0) lies 5
    // units along y from the parent's (20, 10). A root copy that merely kept the local numbers
    // would land at (5, 0) and fail the position checks.
    parent->SetLocalRotation(90.0f);
    Handle<GameObject> child = root.AddChild(parent, "Box", 5, 0);
    std::string before = root.SerializedScene();

    DuplicateObject(child->GetUniqueID());
    ASSERT_EQ(GetSelectedCount(), 1);
    Handle<GameObject> loose = Selected(0);
    // Duplicating by id gives a copy at the root, so its world position has to be worked out from
    // the parent's transform. The tolerance allows for the rounding of the turn.
    EXPECT_FALSE(loose->GetParent().Valid());
    EXPECT_NEAR(loose->GetPosition().x, child->GetPosition().x, 1e-3f);
    EXPECT_NEAR(loose->GetPosition().y, child->GetPosition().y, 1e-3f);
    EXPECT_NE(loose->GetIdentifier(), child->GetIdentifier());
    EXPECT_STREQ(GetLastUndoOperation(), "Duplicate");
    ExpectRoundTrip(before);

    // The round trip left the loose copy in the scene, so the earlier text no longer describes the
    // state that the next undo returns to.
    before = root.SerializedScene();
    Select({child});
    DuplicateSelectedObjects();
    ASSERT_EQ(GetSelectedCount(), 1);
    Handle<GameObject> sibling = Selected(0);
    // Duplicating the selection, unlike duplicating by id, keeps the copy under the same parent
    // and puts it last among the children. Its name is "Box 2" because the original is the one
    // matching sibling there; the loose copy at the root is not counted.
    EXPECT_TRUE(sibling->GetParent().Equal(parent));
    EXPECT_EQ(parent->GetChildIndex(sibling), parent->GetChildCount() - 1);
    EXPECT_EQ(NameOf(sibling), "Box 2");
    ExpectRoundTrip(before);
}

TEST_F(ObjectClipboardCommandsTest, PastingTwiceMakesTwoIndependentSets)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    root.AddChild(box, "Lid", 0, 0);
    Select({box});
    CopySelectedObjects();
    const std::string before = root.SerializedScene();
    PasteObject();
    // One object was copied but two come back selected: paste selects the lid inside the box as
    // well.
    ASSERT_EQ(GetSelectedCount(), 2);
    Handle<GameObject> first = Selected(0);
    EXPECT_EQ(NameOf(first), "Box 2");
    EXPECT_STREQ(GetLastUndoOperation(), "Paste");
    ExpectRoundTrip(before);
    PasteObject();
    Handle<GameObject> second = Selected(0);
    // The first handle was taken before the undo and redo, so redo has to bring back an object
    // that the old handle still reaches.
    EXPECT_NE(first->GetIdentifier(), second->GetIdentifier());
    EXPECT_GT(second->GetLayer(), first->GetLayer());
    // Two originals and two pasted sets of two make 6. Copying records nothing, so the two pastes
    // are the two steps.
    EXPECT_EQ(ObjectCount(), 6);
    EXPECT_EQ(Steps(), 2);
}

// The y binding of the object's transform.
uint64_t BoundY(const Handle<GameObject>& object)
{
    ObjectInfo info;
    DescribeObject(&info, object->GetUniqueID());
    return info.yVariable;
}

// Reads the whole record first, so that the other fields are written back as they were. Writing a
// binding this way is itself an undo step, which matters to a test that calls Undo() later.
void BindY(const Handle<GameObject>& object, uint64_t variable)
{
    ObjectInfo info;
    DescribeObject(&info, object->GetUniqueID());
    info.yVariable = variable;
    UpdateObjectInfo(object->GetUniqueID(), info);
}

TEST_F(ObjectClipboardCommandsTest, PastingIntoAnotherSceneReAimsVariablesByName)
{
    struct Case {
        bool selectionCopy;
        bool targetHasScore;
        bool wantReAimed;
    };
    // A binding follows the variable's name when the selection was copied and the target scene has
    // a "score" too. Without such a variable the pasted object keeps the old id, and an object
    // copied by id keeps it even when the name exists.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        EditorTestRoot fresh;
        ASSERT_TRUE(fresh.SelectEmptyScene());
        const uint64_t oldScore = fresh.Scene()->GetSceneVariables()->Create("score", 3.0);
        Handle<GameObject> box = fresh.AddObject("Box", 0, 0);
        BindY(box, oldScore);
        if (c.selectionCopy) {
            Select({box});
            CopySelectedObjects();
        } else {
            CopyObject(box->GetUniqueID());
        }
        // The clipboard has to outlive this change of scene, since the box it was filled from
        // belongs to the previous one.
        ASSERT_TRUE(fresh.SelectEmptyScene());
        // Takes the first place among the new scene's variables, so that "score" does not come out
        // with its old id. With equal ids the last check could not tell a re-aimed binding from an
        // untouched one.
        fresh.Scene()->GetSceneVariables()->Create("filler", 1.0);
        const uint64_t newScore = c.targetHasScore ? fresh.Scene()->GetSceneVariables()->Create("score", 5.0) : 0;
        ASSERT_NE(newScore, oldScore);
        PasteObject();
        ASSERT_EQ(GetSelectedCount(), 1);
        EXPECT_EQ(BoundY(Selected(0)), c.wantReAimed ? newScore : oldScore)
            << c.selectionCopy << c.targetHasScore;
    }
}

TEST_F(ObjectClipboardCommandsTest, ASelectedChildOfASelectedParentIsCopiedOnceAndDuplicatedTwice)
{
    Handle<GameObject> top = root.AddObject("Top", 0, 0);
    Handle<GameObject> middle = root.AddChild(top, "Middle", 0, 0);
    Handle<GameObject> leaf = root.AddChild(middle, "Leaf", 0, 0);
    // The leaf comes ahead of its own parent here, so a command cannot rely on meeting the parent
    // first.
    Select({leaf, middle});
    CopySelectedObjects();
    PasteObject();
    EXPECT_EQ(GetSelectedCount(), 2);
    // The leaf already travels inside the middle's copy, so the paste adds two objects to the
    // three.
    EXPECT_EQ(ObjectCount(), 5);

    // The paste moved the selection to its copies, so the originals are selected again.
    Select({leaf, middle});
    const std::string before = root.SerializedScene();
    DuplicateSelectedObjects();
    ASSERT_EQ(GetSelectedCount(), 2);
    // Duplicating treats the two sources separately: one object for the leaf and two for the
    // middle with its leaf, so 5 + 3 = 8. The selection holds just the top of each copy, in the
    // order of the sources.
    EXPECT_EQ(ObjectCount(), 8) << "the leaf on its own and inside the middle's copy";
    EXPECT_TRUE(Selected(0)->GetParent().Equal(middle)) << "the leaf's copy beside it";
    EXPECT_EQ(Selected(1)->GetChildCount(), 1);
    ExpectUndoRedoRoundTrip(root, before);
}

TEST_F(ObjectClipboardCommandsTest, ACutIsAStepThatOutlivesTheClipboard)
{
    Handle<GameObject> box = root.AddObject("Box", 0, 0);
    Handle<GameObject> lid = root.AddChild(box, "Lid", 0, 0);
    Handle<GameObject> other = root.AddObject("Other", 0, 0);
    const std::string before = root.SerializedScene();
    Select({box});
    CutSelectedObjects();
    EXPECT_STREQ(GetLastUndoOperation(), "Cut");
    EXPECT_EQ(ObjectCount(), 1);
    EXPECT_EQ(GetSelectedCount(), 0);
    // Replaces what the cut had put on the clipboard. The undo below can then succeed only with
    // objects that the step itself keeps.
    CopyObject(other->GetUniqueID());
    ExpectRoundTrip(before);
    Undo();
    EXPECT_TRUE(lid->GetParent().Equal(box));

    CutObject(other->GetUniqueID());
    EXPECT_STREQ(GetLastUndoOperation(), "Cut");
    PasteObject();
    // The name carries no number because the cut took the original out of the scene.
    EXPECT_EQ(NameOf(Selected(0)), "Other");
}

TEST_F(ObjectClipboardCommandsTest, NoClipboardEditOrItsUndoChangesAVariableAChildIsBoundTo)
{
    // A turned, scaled parent: a trip through world space rounds, and taking
    // an object out of the scene leaves it a root in world values.
    Handle<GameObject> parent = root.AddObject("Parent", 258.557495f, -4.1f);
    parent->SetLocalRotation(33.3f);
    parent->SetLocalScale({1.7f, 0.3f});
    Handle<GameObject> child = root.AddChild(parent, "Child", 0, 0);
    // The child's y is bound to this variable, so a command that writes a recomputed y to the
    // child could change the variable with it, and with it whatever else reads it.
    const uint64_t height = root.Scene()->GetSceneVariables()->Create("height", 12.5);
    BindY(child, height);
    const uint64_t id = child->GetUniqueID();
    const std::string before = root.SerializedScene();

    struct Case {
        const char* edit;
        void (*run)(uint64_t id);
        bool recorded;
    };
    const Case cases[] = {
        {"copy", [](uint64_t object) { CopyObject(object); }, false},
        {"copy selected", [](uint64_t) { CopySelectedObjects(); }, false},
        {"duplicate", [](uint64_t object) { DuplicateObject(object); }, true},
        {"paste", [](uint64_t) { PasteObject(); }, true},
        {"cut selected", [](uint64_t) { CutSelectedObjects(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        // Fills the clipboard for the paste row, then selects again so that the selection rows
        // start from the same two objects. The child is selected with its parent, so it is met
        // both alone and as part of the parent.
        Select({parent, child});
        CopySelectedObjects();
        Select({parent, child});
        c.run(id);
        EXPECT_EQ(root.Scene()->GetSceneVariables()->Get(height), 12.5);
        // A plain copy has no step of its own; an Undo() after it would take back an earlier one,
        // such as the binding of y.
        if (c.recorded) {
            Undo();
            EXPECT_EQ(root.Scene()->GetSceneVariables()->Get(height), 12.5) << "undone";
        }
        // The rows share one scene, so this also guarantees that the next row starts from the same
        // state.
        EXPECT_EQ(EditorTestRoot::Difference(before, root.SerializedScene()), "");
    }
}

TEST_F(ObjectClipboardCommandsTest, NothingHappensWithoutASourceOrAClipboard)
{
    // Runs before anything has been copied here, so it also fails if a clipboard filled by an
    // earlier test carries over.
    PasteObject();
    CopySelectedObjects();
    DuplicateSelectedObjects();
    DuplicateObject(12345);
    CutObject(12345);
    EXPECT_EQ(Steps(), 0);
    EXPECT_EQ(ObjectCount(), 0);
}

// Bottom to top among the top-level items.
std::string Order(const EditorTestRoot& root, const std::vector<Handle<GameObject>>& objects)
{
    std::vector<Handle<GameObject>> sorted = objects;
    // The sort is stable, so objects that compare equal stay in the order the caller listed them.
    std::stable_sort(sorted.begin(), sorted.end(), &KS::Scene::ReverseLayerSort);
    std::string order;
    for (const Handle<GameObject>& object : sorted) {
        order += object->GetName()->CString();
    }
    (void)root;
    return order;
}

TEST_F(ObjectClipboardCommandsTest, OrderChangesAmongSiblings)
{
    struct Case {
        std::vector<int> selected;
        int change;
        const char* want;
    };
    // The start is A, B, C on layers 0, 1, 2. Selected objects move as a block and keep their
    // order: A and B brought forward pass C and give "CAB". C is already on top and cannot go
    // further, and 7 is no known change, so both rows leave "ABC".
    const Case cases[] = {
        {{0, 1}, BringForward, "CAB"}, {{1, 2}, SendToBack, "BCA"}, {{0, 1}, BringToFront, "CAB"},
        {{2}, BringForward, "ABC"},    {{1}, SendBackward, "BAC"},  {{0}, 7, "ABC"},
    };
    for (const Case& c : cases) {
        EditorTestRoot fresh;
        ASSERT_TRUE(fresh.SelectEmptyScene());
        std::vector<Handle<GameObject>> objects;
        for (const char* name : {"A", "B", "C"}) {
            objects.push_back(fresh.AddObject(name, 0, 0));
            objects.back()->SetLayer(int32_t(objects.size()) - 1);
        }
        // An object that is not saved is selected along with the others in each row. It must not
        // disturb their order, nor cause a step in the rows where nothing else moves.
        Handle<GameObject> guide = fresh.AddObject("__Guide", 0, 0);
        guide->SetSaved(false);
        ClearSelected();
        for (int index : c.selected) {
            AddSelected(objects[size_t(index)]->GetUniqueID());
        }
        AddSelected(guide->GetUniqueID());
        const std::string before = fresh.SerializedScene();
        ChangeSelectedObjectsOrder(c.change);
        EXPECT_EQ(Order(fresh, objects), c.want) << c.change;
        const bool moved = std::string(c.want) != "ABC";
        // A command that changes no order must leave the history alone, or the user would have to
        // undo a step that does nothing.
        EXPECT_EQ(fresh.Undo().GetCheckpointCount(), moved ? 1 : 0) << c.change;
        if (moved) {
            const std::string after = fresh.SerializedScene();
            Undo();
            EXPECT_EQ(EditorTestRoot::Difference(before, fresh.SerializedScene()), "");
            Redo();
            EXPECT_EQ(EditorTestRoot::Difference(after, fresh.SerializedScene()), "");
        }
    }
}

TEST_F(ObjectClipboardCommandsTest, BringForwardTwiceOnABlockAtTheTopDoesNothingMore)
{
    std::vector<Handle<GameObject>> objects;
    for (const char* name : {"A", "B", "C"}) {
        objects.push_back(root.AddObject(name, 0, 0));
        objects.back()->SetLayer(int32_t(objects.size()) - 1);
    }
    Select({objects[0], objects[1]});
    ChangeSelectedObjectsOrder(BringForward);
    // The first call already took the block past C, so this one finds nothing above it and must
    // not record a second step.
    ChangeSelectedObjectsOrder(BringForward);
    EXPECT_EQ(Order(root, objects), "CAB");
    EXPECT_EQ(Steps(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Bring Forward");
}

TEST_F(ObjectClipboardCommandsTest, AFolderIsOneItem)
{
    Handle<GameObject> a = root.AddObject("A", 0, 0);
    Handle<GameObject> f1 = root.AddObject("F1", 0, 0);
    Handle<GameObject> f2 = root.AddObject("F2", 0, 0);
    Handle<GameObject> b = root.AddObject("B", 0, 0);
    f1->SetLayerPath("F");
    f2->SetLayerPath("F");
    // The folder's two members sit next to each other on layers 1 and 2, between A and B.
    a->SetLayer(0);
    f1->SetLayer(1);
    f2->SetLayer(2);
    b->SetLayer(3);
    Select({a});
    ChangeSelectedObjectsOrder(BringForward);
    // One move takes A past both members of the folder, not in between them. The empty layer path
    // below shows that A passed the folder without joining it.
    EXPECT_EQ(Order(root, {a, f1, f2, b}), "F1F2AB");
    EXPECT_STREQ(GetObjectLayerPath(a->GetUniqueID()), "");
}

} // namespace
