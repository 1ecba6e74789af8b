/*
 * Checks the functions that collect an object's subtree, descendants or parents into a caller's
 * vector. Each test runs on the same small tree: mTop holds mA and mB, and mA holds mA1. Most
 * output vectors that matter start with mKept, so a function that clears its output instead of
 * appending fails. Results are compared in order, not as sets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SceneRoot.h"
#include "scene/ObjectFamily.h"

namespace {

using KS::GameObject;
using KS::Handle;

class ObjectFamilyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Index -1 puts a child after its present siblings, so mA has to be attached before mB for
        // the expected order. mA1 still comes out before mB, because pre-order finishes mA's
        // subtree first.
        mA->SetParent(mTop, -1);
        mA1->SetParent(mA, -1);
        mB->SetParent(mTop, -1);
    }

    // Declared before the handles because their initializers call it; members are also destroyed
    // in reverse, so the handles go first.
    SceneRoot mRoot;
    Handle<GameObject> mTop = mRoot.MakeObject();
    Handle<GameObject> mA = mRoot.MakeObject();
    Handle<GameObject> mA1 = mRoot.MakeObject();
    Handle<GameObject> mB = mRoot.MakeObject();
    Handle<GameObject> mKept = mRoot.MakeObject();  // already in the output, which is never cleared
};

using Objects = std::vector<Handle<GameObject>>;

// Handles compare by unique id.
::testing::AssertionResult SameObjects(const Objects& actual, const Objects& expected)
{
    // The size check comes first and keeps expected[i] in range; the loop stops at the first
    // mismatch.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i) {
        same = actual[i].Equal(expected[i]);
    }
    if (same) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual.size() << " objects, not the " << expected.size() << " expected in order";
}

TEST_F(ObjectFamilyTest, CollectChildrenRecursiveWalksTheSubtreeInPreOrder)
{
    Objects out = {mKept};
    KS::CollectChildrenRecursive(mTop, out);
    EXPECT_TRUE(SameObjects(out, {mKept, mTop, mA, mA1, mB}));

    // A leaf still yields itself here, whereas CollectDescendants gives nothing for the same
    // object.
    Objects leaf;
    KS::CollectChildrenRecursive(mA1, leaf);
    EXPECT_TRUE(SameObjects(leaf, {mA1}));
}

TEST_F(ObjectFamilyTest, CollectDescendantsWalksTheSameOrderWithoutTheObject)
{
    Objects out = {mKept};
    KS::CollectDescendants(mTop, out);
    EXPECT_TRUE(SameObjects(out, {mKept, mA, mA1, mB}));

    Objects below;
    KS::CollectDescendants(mA, below);
    EXPECT_TRUE(SameObjects(below, {mA1}));
    Objects none;
    KS::CollectDescendants(mA1, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ObjectFamilyTest, CollectParentsClimbsToTheRootWithoutTheObject)
{
    Objects out = {mKept};
    KS::CollectParents(mA1, out);
    // The nearest parent comes first: from mA1 the climb gives mA, then mTop.
    EXPECT_TRUE(SameObjects(out, {mKept, mA, mTop}));

    Objects none;
    KS::CollectParents(mTop, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(ObjectFamilyTest, AnInvalidObjectAppendsNothing)
{
    Objects out = {mKept};
    KS::CollectParents(Handle<GameObject>(), out);
    KS::CollectChildrenRecursive(Handle<GameObject>(), out);
    KS::CollectDescendants(Handle<GameObject>(), out);
    EXPECT_TRUE(SameObjects(out, {mKept}));
}

} // namespace
