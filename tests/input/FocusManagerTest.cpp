#include <gtest/gtest.h>

#include "input/FocusManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "scene/SceneTestSupport.h"

namespace {

class FocusManagerTest : public ::testing::Test {
protected:
    KS::Handle<KS::FocusManager> mFocus{KS::ObjectTracker::GetInstance()->CreateObject<KS::FocusManager>(0)};
};

TEST_F(FocusManagerTest, NothingHasFocusAfterInit)
{
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 0u);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(0));  // no object: never focused, even when nothing is
    EXPECT_FALSE(mFocus->HasFocusIdentifier(17));
}

TEST_F(FocusManagerTest, FocusMovesAndClears)
{
    mFocus->SetFocusedIdentifier(17);
    EXPECT_TRUE(mFocus->HasFocusIdentifier(17));
    EXPECT_FALSE(mFocus->HasFocusIdentifier(18));

    mFocus->SetFocusedIdentifier(18);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(17));
    EXPECT_TRUE(mFocus->HasFocusIdentifier(18));
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 18u);

    mFocus->SetFocusedIdentifier(0);
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 0u);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(18));
    EXPECT_FALSE(mFocus->HasFocusIdentifier(0));
}

// The object forms look the focused identifier up in the current scene of the manager's root.
class FocusedObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScene.Valid());
        mRoot.Root().Set<KS::FocusManager>(mFocus);
    }

    SceneTest::SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    KS::Handle<KS::Scene> mScene = mRoot.MakeCurrentScene();
    KS::Handle<KS::FocusManager> mFocus{mRoot.Make<KS::FocusManager>()};
};

TEST_F(FocusedObjectTest, FocusFollowsTheObjectInTheCurrentScene)
{
    KS::Handle<KS::GameObject> first = mRoot.AddObject(*mScene);
    KS::Handle<KS::GameObject> second = mRoot.AddObject(*mScene);
    EXPECT_FALSE(mFocus->GetFocusedObject().Valid());

    mFocus->SetFocus(second);
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), second->GetIdentifier());
    EXPECT_TRUE(mFocus->GetFocusedObject().Equal(second));
    EXPECT_TRUE(mFocus->HasFocus(second));
    EXPECT_FALSE(mFocus->HasFocus(first));

    // A null handle clears the focus; no object, valid or not, has it then.
    mFocus->SetFocus(KS::Handle<KS::GameObject>());
    EXPECT_FALSE(mFocus->GetFocusedObject().Valid());
    EXPECT_FALSE(mFocus->HasFocus(second));
    EXPECT_FALSE(mFocus->HasFocus(KS::Handle<KS::GameObject>()));
}

TEST_F(FocusedObjectTest, AnObjectOutsideTheCurrentSceneIsNotFoundButKeepsItsFocus)
{
    KS::Handle<KS::GameObject> object = mRoot.AddObject(*mScene);
    mFocus->SetFocus(object);
    mScene->RemoveObject(object);
    ASSERT_TRUE(object.Valid());
    EXPECT_FALSE(mFocus->GetFocusedObject().Valid());
    EXPECT_TRUE(mFocus->HasFocus(object));  // compared by identifier only

    // Back in the scene, it is found again.
    mScene->AddObject(object);
    EXPECT_TRUE(mFocus->GetFocusedObject().Equal(object));

    // Without a current scene nothing is found.
    mRoot.Manager().SelectScene(KS::Handle<KS::SceneAsset>());
    ASSERT_FALSE(mRoot.Manager().GetCurrentScene().Valid());
    EXPECT_FALSE(mFocus->GetFocusedObject().Valid());
    EXPECT_TRUE(mFocus->HasFocus(object));
}

} // namespace
