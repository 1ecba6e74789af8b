/*
 * Tests how GameObjects are linked into a tree and taken out of it again. A link has two sides,
 * the child's parent and the parent's ordered child list, and the tests check both, the list
 * mostly as a string of names such as "ABCD". Live edits go through SetParent, AttachChild and
 * MoveChild; loading is imitated by setting a saved parent identifier and child index, then
 * resolving them through a finder with ConnectParent or HierarchyLinker. The last tests remove
 * children from a scene and break links one side at a time.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "MarkerComponent.h"
#include "SceneRoot.h"
#include "scene/GameObject.h"
#include "scene/GameObjectFinder.h"
#include "scene/HierarchyLinker.h"
#include "scene/Scene.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// Finds among the objects it was given.
class MapFinder : public KS::GameObjectFinder {
public:
    // Files the object under the identifier it has now; if that changes later, the object is still
    // found under the old one.
    void Add(const Handle<GameObject>& object) { mObjects[object->GetIdentifier()] = object; }
    Handle<GameObject> FindByIdentifier(uint64_t identifier) const override
    {
        auto found = mObjects.find(identifier);
        // An unknown identifier gives a null handle, which is how the tests present a parent
        // missing from a file.
        return found != mObjects.end() ? found->second : Handle<GameObject>();
    }

private:
    std::map<uint64_t, Handle<GameObject>> mObjects;
};

class GameObjectHierarchyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* const names[] = {"A", "B", "C", "D"};
        for (const char* name : names) {
            Handle<GameObject> child = mRoot.MakeObject();
            child->GetName()->Set(name);
            // Position -1 appends, so the list ends up in the order of the names.
            child->SetParent(mParent, -1);
            mChildren.push_back(child);
        }
    }

    // The child list as names, "-" for an empty slot.
    static std::string Order(const GameObject& parent)
    {
        std::string order;
        for (const Handle<GameObject>& child : parent.GetChildren()) {
            order += child.Valid() ? child->GetName()->CString() : "-";
        }
        return order;
    }

    // Declared first because mParent's initializer uses it; it is also destroyed last, after the
    // handles.
    SceneRoot mRoot;
    Handle<GameObject> mParent = mRoot.MakeObject();
    std::vector<Handle<GameObject>> mChildren;  // A, B, C, D
};

TEST_F(GameObjectHierarchyTest, SetParentLinksBothSides)
{
    EXPECT_EQ(Order(*mParent), "ABCD");
    for (const Handle<GameObject>& child : mChildren) {
        EXPECT_TRUE(child->GetParent().Equal(mParent));
        EXPECT_EQ(child->GetParentIdentifier(), mParent->GetIdentifier());
        EXPECT_EQ(child->GetParentID(), mParent.GetUniqueID());
    }
    // An object without a parent reports 0.
    EXPECT_EQ(mParent->GetParentID(), 0u);
    EXPECT_EQ(mParent->GetChildIndex(mChildren[2]), 2);
    // The parent is not in its own list and a null handle matches no child; both give -1.
    EXPECT_EQ(mParent->GetChildIndex(mParent), -1);
    EXPECT_EQ(mParent->GetChildIndex(Handle<GameObject>()), -1);

    Handle<GameObject> other = mRoot.MakeObject();
    // Moving to another parent also takes the child out of the old list, which closes up without
    // an empty slot.
    mChildren[1]->SetParent(other, 0);
    EXPECT_EQ(Order(*mParent), "ACD");
    EXPECT_EQ(Order(*other), "B");
    EXPECT_EQ(mChildren[1]->GetParentIdentifier(), other->GetIdentifier());
}

// The child is an index into A to D. The position counts in the list as it stands before the move,
// so {1, 3} puts B in front of D, the entry at 3, and gives ACBD.
struct MoveCase {
    int child;
    int position;
    const char* order;
};

TEST_F(GameObjectHierarchyTest, MoveChildInsertsBeforeTheEntryThatWasThere)
{
    // Position -1 and positions from the end on, 4 and 9 here, move the child to the back. Moving
    // a child to its own position, {2, 2}, changes nothing.
    const MoveCase cases[] = {
        {0, 2, "BACD"}, {0, 9, "BCDA"}, {0, -1, "BCDA"}, {3, 0, "DABC"}, {1, 3, "ACBD"},
        {2, 2, "ABCD"}, {1, 4, "ACDB"},
    };
    for (const MoveCase& test : cases) {
        // Each case starts from a new parent listing ABCD. AttachChild does not take the children
        // out of mParent's list, which the last check of this test relies on.
        Handle<GameObject> parent = mRoot.MakeObject();
        for (const Handle<GameObject>& child : mChildren) {
            parent->AttachChild(child, -1);
        }
        parent->MoveChild(mChildren[size_t(test.child)], test.position);
        EXPECT_EQ(Order(*parent), test.order) << test.child << " to " << test.position;
    }
    // A move must not add an object that was never a child.
    mParent->MoveChild(mRoot.MakeObject(), 0);  // not listed
    EXPECT_EQ(Order(*mParent), "ABCD");
}

TEST_F(GameObjectHierarchyTest, AttachChildInsertsFillsOrAppends)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    parent->AttachChild(mChildren[0], 5);  // past the end: appended
    parent->AttachChild(mChildren[1], 0);  // before the valid entry
    parent->AttachChild(mChildren[0], 0);  // listed already: nothing
    parent->AttachChild(Handle<GameObject>(), 0);
    EXPECT_EQ(Order(*parent), "BA");

    // Loading leaves no empty slot in front of a child saved further back.
    Handle<GameObject> loading = mRoot.MakeObject();
    // The saved index 2 points past the end of an empty list; D still becomes the first and only
    // entry.
    mChildren[3]->SetSavedChildIndex(2);
    mChildren[3]->SetParentIdentifier(loading->GetIdentifier());
    MapFinder finder;
    finder.Add(loading);
    mChildren[3]->ConnectParent(finder);
    EXPECT_EQ(Order(*loading), "D");
    // Position 0 holds D, a valid entry, so C is inserted in front of it and D moves back.
    loading->AttachChild(mChildren[2], 0);
    EXPECT_EQ(Order(*loading), "CD");
    loading->DetachChild(mChildren[2]);
    loading->DetachChild(mChildren[0]);  // not listed
    EXPECT_EQ(Order(*loading), "D");
}

TEST_F(GameObjectHierarchyTest, SetParentToTheSameParentOnlyReorders)
{
    Handle<GameObject> child = mChildren[2];
    child->SetLocalPosition({5, 6});
    // Leaves the frame in which the position was set. A transform touched by SetParent would then
    // carry a later change frame than the 0 expected below.
    mRoot.AdvanceFrames(4);
    child->SetParent(mParent, 0);
    EXPECT_EQ(Order(*mParent), "CABD");
    EXPECT_EQ(child->GetLocalPosition(), (Vector2{5, 6}));
    EXPECT_EQ(child->GetPositionChangeFrame(), 0);
}

TEST_F(GameObjectHierarchyTest, AnEditorOnlyObjectCannotBeReparented)
{
    Handle<GameObject> handle = mRoot.MakeObject();
    // Being excluded from saving is what makes an object editor-only here; SetParent then leaves
    // both the object and mParent's list alone.
    handle->SetSaved(false);
    handle->SetParent(mParent, -1);
    EXPECT_FALSE(handle->GetParent().Valid());
    EXPECT_EQ(mParent->GetChildCount(), 4);
}

TEST_F(GameObjectHierarchyTest, DescendantsAreFoundUpTheChainOnly)
{
    Handle<GameObject> grandchild = mRoot.MakeObject();
    grandchild->SetParent(mChildren[0], -1);

    EXPECT_TRUE(grandchild->IsDescendantOf(mChildren[0]));
    EXPECT_TRUE(grandchild->IsDescendantOf(mParent));
    // An object does not count as its own descendant, and neither a sibling branch nor a null
    // handle is an ancestor.
    EXPECT_FALSE(grandchild->IsDescendantOf(grandchild));
    EXPECT_FALSE(grandchild->IsDescendantOf(mChildren[1]));
    EXPECT_FALSE(mParent->IsDescendantOf(grandchild));
    EXPECT_FALSE(grandchild->IsDescendantOf(Handle<GameObject>()));
}

TEST_F(GameObjectHierarchyTest, ConnectingInAnyOrderRestoresTheSavedOrder)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    MapFinder finder;
    finder.Add(parent);
    // Saved as C, A, B at indices 2, 0, 1; D pointed past a sibling that is
    // missing from the file.
    const int32_t savedIndex[] = {0, 1, 2, 4};
    for (size_t i = 0; i < mChildren.size(); ++i) {
        // Cuts the child's link to the fixture's parent first, so that the new parent is found
        // through the identifier alone.
        mChildren[i]->BreakFromHierarchy();
        mChildren[i]->SetParentIdentifier(parent->GetIdentifier());
        mChildren[i]->SetSavedChildIndex(savedIndex[i]);
    }
    // Connected as C, A, B, D, the children still come out as ABCD, since the saved indices decide
    // and not the order of the calls. D's index 4 leaves no gap for the missing sibling at 3.
    mChildren[2]->ConnectParent(finder);
    mChildren[0]->ConnectParent(finder);
    mChildren[1]->ConnectParent(finder);
    mChildren[3]->ConnectParent(finder);
    EXPECT_EQ(Order(*parent), "ABCD");

    // A list that is already sound passes through validation unchanged.
    parent->ValidateChildList();
    EXPECT_EQ(Order(*parent), "ABCD");
    EXPECT_TRUE(mChildren[3]->GetParent().Equal(parent));
}

TEST_F(GameObjectHierarchyTest, ConnectParentRefusesUnknownLoopingOrFarParents)
{
    MapFinder finder;
    Handle<GameObject> orphan = mRoot.MakeObject();
    // The finder is still empty, so no parent can be found. The failed connection also resets the
    // stored identifier to 0, which makes the object a root.
    orphan->SetParentIdentifier(12345);
    orphan->ConnectParent(finder);
    EXPECT_FALSE(orphan->GetParent().Valid());
    EXPECT_EQ(orphan->GetParentIdentifier(), 0u);

    Handle<GameObject> root = mRoot.MakeObject();
    root->ConnectParent(finder);  // identifier 0: a root
    EXPECT_FALSE(root->GetParent().Valid());

    // A damaged file naming a descendant (or the object itself) as parent.
    Handle<GameObject> top = mRoot.MakeObject();
    Handle<GameObject> below = mRoot.MakeObject();
    finder.Add(top);
    finder.Add(below);
    below->SetParentIdentifier(top->GetIdentifier());
    below->ConnectParent(finder);
    // With below already under top, this would close a loop. The connection is refused, top's
    // identifier goes back to 0 and below gets no child.
    top->SetParentIdentifier(below->GetIdentifier());
    top->ConnectParent(finder);
    EXPECT_FALSE(top->GetParent().Valid());
    EXPECT_EQ(top->GetParentIdentifier(), 0u);
    EXPECT_EQ(Order(*below), "");
    // Child indices far past the real list are not allowed to grow it.
    for (const int32_t index : {INT32_MAX, 1 << 20}) {
        Handle<GameObject> far = mRoot.MakeObject();
        far->SetParentIdentifier(below->GetIdentifier());
        far->SetSavedChildIndex(index);
        far->ConnectParent(finder);
        EXPECT_TRUE(far->GetParent().Equal(below)) << index;
    }
    EXPECT_EQ(below->GetChildCount(), 2);
    // The count alone would miss a list that had grown to the saved index and shrunk again; the
    // capacity of a two-entry list shows that no such room was ever taken.
    EXPECT_LT(below->GetChildren().capacity(), 16u);

    root->SetParentIdentifier(root->GetIdentifier());
    // Added only now, so the identifier does resolve and the refusal comes from the object naming
    // itself.
    finder.Add(root);
    root->ConnectParent(finder);
    EXPECT_FALSE(root->GetParent().Valid());
    EXPECT_EQ(root->GetChildCount(), 0);
}

TEST_F(GameObjectHierarchyTest, AChainDeeperThanTheCallStackIsWalkedWithoutRecursion)
{
    constexpr int32_t kDepth = 50000;
    std::vector<Handle<GameObject>> chain{mRoot.MakeObject()};
    chain.back()->SetLocalScale({2, 1});
    for (int32_t i = 1; i < kDepth; ++i) {
        Handle<GameObject> object = mRoot.MakeObject();
        object->SetLocalPosition({0.5f, 1});
        if (i == 1) {
            object->SetLocalScale({0.5f, 1});  // from here down at world scale 1
        }
        // Stores just the identifier; the links themselves are made for the whole chain at once by
        // the linker below.
        object->SetParentIdentifier(chain.back()->GetIdentifier());
        chain.push_back(object);
    }
    MapFinder finder;
    for (const Handle<GameObject>& object : chain) {
        finder.Add(object);
    }
    KS::HierarchyLinker::Link(chain, finder);
    // Disabling the top alone has to disable the deepest object too, whose own flag is not
    // touched.
    chain.front()->SetEnabledFlag(false);

    // With 50,000 levels x is 1 + 0.5 * 49,998 = 25,000 and y is 49,999, one per level below the
    // top. Floats hold these sums exactly, so comparing for equality works.
    const Handle<GameObject>& deepest = chain.back();
    // One unit of x at the top's scale 2, then half a unit at scale 1 for each further level.
    EXPECT_EQ(deepest->GetPosition(), (Vector2{1.0f + 0.5f * float(kDepth - 2), float(kDepth - 1)}));
    EXPECT_EQ(deepest->GetScale(), (Vector2{1, 1}));
    EXPECT_FALSE(deepest->GetEnabled());

    const uint64_t oldDeepest = deepest->GetIdentifier();
    // Called on the top, this gives the whole chain new identifiers, and each stored parent
    // identifier has to follow: the deepest object must name the new one of its direct parent, at
    // kDepth - 2.
    chain.front()->Individualize();
    EXPECT_NE(deepest->GetIdentifier(), oldDeepest);
    EXPECT_EQ(deepest->GetParentIdentifier(), chain[kDepth - 2]->GetIdentifier());
    // Empties the child lists while chain still holds every object, so none of them is released
    // through a long run of nested lists.
    for (const Handle<GameObject>& object : chain) {
        object->BreakFromHierarchy();
    }
}

TEST_F(GameObjectHierarchyTest, RemoveChildrenTakesTheSubtreeOutOfTheScene)
{
    Handle<KS::Scene> scene = mRoot.Make<KS::Scene>();
    Handle<MarkerProcessor> processor = mRoot.Make<MarkerProcessor>();
    // Registered before the objects are added, so that adding them enters their marker components
    // in the processor.
    scene->RegisterProcessor(processor);
    Handle<GameObject> grandchild = mRoot.MakeObject();
    grandchild->SetParent(mChildren[1], -1);
    grandchild->AddComponent<MarkerComponent>();
    mChildren[0]->AddComponent<MarkerComponent>();
    scene->AddObject(mParent);
    for (const Handle<GameObject>& child : mChildren) {
        scene->AddObject(child);
    }
    scene->AddObject(grandchild);
    // Two markers, on A and on the grandchild; six objects, the parent, its four children and the
    // grandchild.
    ASSERT_EQ(processor->GetCount(), 2);
    ASSERT_EQ(scene->GetObjectCount(), 6);

    mParent->RemoveChildren(scene);
    EXPECT_EQ(mParent->GetChildCount(), 0);
    EXPECT_EQ(scene->GetObjectCount(), 1);
    EXPECT_EQ(processor->GetCount(), 0);
    for (const Handle<GameObject>& child : mChildren) {
        EXPECT_FALSE(child->GetParent().Valid());
        EXPECT_EQ(child->GetSceneIdentifier(), KS::kNullObjectID);
    }
    // The grandchild loses its link to B as well, so the subtree comes out as single objects and
    // not as smaller trees.
    EXPECT_FALSE(grandchild->GetParent().Valid());
    EXPECT_EQ(grandchild->GetSceneIdentifier(), KS::kNullObjectID);
}

TEST_F(GameObjectHierarchyTest, RemovedChildrenKeepTheirWorldValuesAndEditorOnlyOnesStayListed)
{
    Handle<KS::Scene> scene = mRoot.Make<KS::Scene>();
    mParent->SetLocalPosition({10, 20});
    mParent->SetLocalRotation(90);
    mParent->SetLocalScale({2, 3});
    mChildren[0]->SetLocalPosition({1, 2});
    mChildren[0]->SetLocalRotation(15);
    // B ignores the parent's 90 degrees, so the world values are also checked for a child that
    // does not inherit everything.
    mChildren[1]->SetInheritRotation(false);
    mChildren[1]->SetLocalPosition({-4, 1});
    mChildren[3]->SetSaved(false);  // listed before it became editor-only
    scene->AddObject(mParent);
    for (const Handle<GameObject>& child : mChildren) {
        scene->AddObject(child);
    }
    // Noted before the removal, because afterwards the parent's transform no longer takes part.
    std::vector<GameObject::WorldTransform> world;
    for (const Handle<GameObject>& child : mChildren) {
        world.push_back(child->GetWorldTransform());
    }

    mParent->RemoveChildren(scene);
    EXPECT_EQ(Order(*mParent), "D");
    EXPECT_TRUE(mChildren[3]->GetParent().Equal(mParent));
    // Covers A to C. Without a parent their local values are their world values, so they must
    // equal those noted before. D keeps its parent and is left out.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(mChildren[i]->GetParent().Valid());
        EXPECT_EQ(mChildren[i]->GetLocalPosition(), world[i].position);
        EXPECT_EQ(mChildren[i]->GetLocalRotation(), world[i].rotation);
        EXPECT_EQ(mChildren[i]->GetLocalScale(), world[i].scale);
    }
    // Only mParent is left: D stays in the child list but has gone from the scene like the others.
    EXPECT_EQ(scene->GetObjectCount(), 1);
    // mParent and D still refer to each other, and each call clears just one side, so both are
    // needed.
    mParent->BreakFromHierarchy();
    mChildren[3]->BreakFromHierarchy();
}

TEST_F(GameObjectHierarchyTest, BreakFromHierarchyLeavesTheOtherSide)
{
    // Empties the parent's own list, while the children go on naming it as their parent until they
    // are broken off themselves.
    mParent->BreakFromHierarchy();
    EXPECT_EQ(mParent->GetChildCount(), 0);
    EXPECT_TRUE(mChildren[0]->GetParent().Equal(mParent));
    mChildren[0]->BreakFromHierarchy();
    EXPECT_FALSE(mChildren[0]->GetParent().Valid());
    EXPECT_EQ(mChildren[0]->GetParentIdentifier(), mParent->GetIdentifier());  // kept for saving
}

} // namespace
