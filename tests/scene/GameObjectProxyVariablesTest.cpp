#include <gtest/gtest.h>

#include "SceneRoot.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/GameObjectProxyVariables.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// A child of a parent at (100, 0) with scale (2, 3), so world and local differ.
class GameObjectProxyVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mParent->SetLocalPosition({100, 0});
        mParent->SetLocalScale({2, 3});
        mParent->SetLocalRotation(10.0f);
        mChild->SetParent(mParent, -1);
        mChild->SetLocalPosition({1, 2});
        mChild->SetLocalScale({1, 1});
        mChild->SetLocalRotation(5.0f);
    }

    SceneRoot mRoot;
    Handle<GameObject> mParent = mRoot.MakeObject();
    Handle<GameObject> mChild = mRoot.MakeObject();
};

TEST_F(GameObjectProxyVariablesTest, ReadsGiveWorldAndLocalValues)
{
    const Vector2 world = mChild->GetPosition();
    const double expected[] = {world.x, world.y, 2, 3, 15, 1, 2, 1, 1, 5};
    for (uint64_t id = 1; id <= 10; ++id) {
        EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, id), expected[id - 1]) << id;
    }
    EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, 11), 0.0);
    EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, 0), 0.0);
}

TEST_F(GameObjectProxyVariablesTest, WritesReplaceOneAxis)
{
    KS::WriteGameObjectProxyVariable(*mChild, 4, 5.0);  // "This/Y Scale"
    EXPECT_EQ(mChild->GetScale(), (Vector2{2, 5}));
    KS::WriteGameObjectProxyVariable(*mChild, 5, 40.0);  // "This/Rotation"
    EXPECT_EQ(mChild->GetLocalRotation(), 30.0f);
    KS::WriteGameObjectProxyVariable(*mChild, 7, -4.0);  // "This/Local Y Position"
    EXPECT_EQ(mChild->GetLocalPosition(), (Vector2{1, -4}));
    KS::WriteGameObjectProxyVariable(*mChild, 8, 0.25);  // "This/Local X Scale"
    EXPECT_EQ(mChild->GetLocalScale(), (Vector2{0.25f, 5.0f / 3.0f}));  // y from the world scale 5 above
    KS::WriteGameObjectProxyVariable(*mChild, 10, 7.0);
    EXPECT_EQ(mChild->GetLocalRotation(), 7.0f);

    const Vector2 world = mChild->GetPosition();
    KS::WriteGameObjectProxyVariable(*mChild, 1, 90.0);  // "This/X Position"
    EXPECT_NEAR(mChild->GetPosition().x, 90.0f, 1e-4f);
    EXPECT_NEAR(mChild->GetPosition().y, world.y, 1e-4f);

    const Vector2 before = mChild->GetLocalPosition();
    KS::WriteGameObjectProxyVariable(*mChild, 11, 1.0);
    EXPECT_EQ(mChild->GetLocalPosition(), before);
}

TEST_F(GameObjectProxyVariablesTest, AnObjectOutsideTheCurrentSceneReadsZero)
{
    // The installed accessors look the owner up in the current scene; there is none.
    KS::VariableDatabase& variables = *mChild->GetVariables();
    EXPECT_EQ(variables.Get(uint64_t(6)), 0.0);
    variables.UpdateValue(6, 50.0);
    EXPECT_EQ(mChild->GetLocalPosition(), (Vector2{1, 2}));
    EXPECT_EQ(KS::GetGameObjectProxyVariable(6, Handle<KS::GameObjectReference>(), mRoot.Pool()), 0.0);
}

} // namespace
