/*
 * Checks the order in which GameObjectIterator hands out the objects of a scene: each root is
 * followed at once by its subtree, and an invalid handle marks the end. The tests create objects
 * in a scene of their own, link them with ChangeParent, and compare the ids that Walk collects
 * with the order they expect.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/GameObjectIterator.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

class GameObjectIteratorTest : public ::testing::Test {
protected:
    // The unique ids in walk order, up to the first null.
    std::vector<uint64_t> Walk() const
    {
        KS::GameObjectIterator iterator(*mScene);
        std::vector<uint64_t> visited;
        for (Handle<GameObject> object = iterator.GetNext(); object.Valid(); object = iterator.GetNext()) {
            visited.push_back(object.GetUniqueID());
            if (visited.size() > mScene->GetObjects().size()) {
                break;  // a walk that repeats objects would never end
            }
        }
        return visited;
    }
    Handle<GameObject> Add() const { return mRoot.AddObject(*mScene); }
    void Attach(const Handle<GameObject>& child, const Handle<GameObject>& parent) const
    {
        // A failed ASSERT returns from Attach alone, so the calling test goes on with the pair
        // unlinked, though already marked as failed.
        ASSERT_TRUE(mScene->ChangeParent(child, parent, -1));
    }

    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Scene> mScene = mRoot.Make<Scene>();
};

TEST_F(GameObjectIteratorTest, VisitsRootsInSetOrderEachFollowedByItsSubtree)
{
    // Created (and so ordered) children before their parents.
    Handle<GameObject> grandchild = Add();
    Handle<GameObject> childB = Add();
    Handle<GameObject> childA = Add();
    Handle<GameObject> rootOne = Add();
    Handle<GameObject> rootTwo = Add();
    Handle<GameObject> childC = Add();
    // childA is attached first although childB has the earlier place in the set, so the expected
    // list shows siblings in the order of attachment.
    Attach(childA, rootOne);
    Attach(childB, rootOne);
    Attach(grandchild, childA);
    Attach(childC, rootTwo);

    const std::vector<uint64_t> expected{rootOne.GetUniqueID(),    childA.GetUniqueID(),  grandchild.GetUniqueID(),
                                         childB.GetUniqueID(),     rootTwo.GetUniqueID(), childC.GetUniqueID()};
    EXPECT_EQ(Walk(), expected);
}

TEST_F(GameObjectIteratorTest, TheLowestIdObjectAsAChildOfALaterObjectIsVisitedOnce)
{
    // The child comes first in the set, yet it has to be passed over there and reached through its
    // parent.
    Handle<GameObject> child = Add();
    Handle<GameObject> parent = Add();
    Attach(child, parent);
    EXPECT_EQ(Walk(), (std::vector<uint64_t>{parent.GetUniqueID(), child.GetUniqueID()}));
}

TEST_F(GameObjectIteratorTest, AFinishedWalkStaysFinished)
{
    KS::GameObjectIterator empty(*mScene);
    EXPECT_FALSE(empty.GetNext().Valid());

    Handle<GameObject> only = Add();
    KS::GameObjectIterator iterator(*mScene);
    EXPECT_TRUE(iterator.GetNext().Equal(only));
    EXPECT_FALSE(iterator.GetNext().Valid());
    EXPECT_FALSE(iterator.GetNext().Valid());  // not a second walk from the start
}

} // namespace
