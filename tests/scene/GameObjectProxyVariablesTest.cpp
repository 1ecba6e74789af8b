/*
 * Checks the ten proxy variables through which an object's transform is read and written as
 * numbers: ids 1 to 5 give world position, scale and rotation, and 6 to 10 the same in local
 * terms. The first fixture calls the read and write functions directly on an object, with no
 * current scene. The other one goes through the object's variable database, whose accessors take
 * the owner's identifier and look it up in the current scene of the pool; without a match they
 * read 0 and write nothing. The last test takes the proxies through saving, loading and
 * expressions.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SceneRoot.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/GameObjectProxyVariables.h"
#include "scene/SceneTestSupport.h"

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
        // Parenting comes first because SetParent keeps the world values and rewrites the local
        // ones; local values set earlier would not survive it.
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
    // World scale is the parent's (2, 3) times the child's (1, 1), and world rotation is 10 + 5 =
    // 15. World x and y are taken from the object, since the parent's turn and scale both enter
    // into them.
    const double expected[] = {world.x, world.y, 2, 3, 15, 1, 2, 1, 1, 5};
    for (uint64_t id = 1; id <= 10; ++id) {
        EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, id), expected[id - 1]) << id;
    }
    EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, 11), 0.0);
    EXPECT_EQ(KS::ReadGameObjectProxyVariable(*mChild, 0), 0.0);
}

TEST_F(GameObjectProxyVariablesTest, WritesReplaceOneAxis)
{
    // World scale is (2, 3) here, so writing 5 to its y gives (2, 5) and leaves a local y scale of
    // 5 / 3.
    KS::WriteGameObjectProxyVariable(*mChild, 4, 5.0);  // "This/Y Scale"
    EXPECT_EQ(mChild->GetScale(), (Vector2{2, 5}));
    // A world rotation of 40 less the parent's 10 leaves 30 as the local one.
    KS::WriteGameObjectProxyVariable(*mChild, 5, 40.0);  // "This/Rotation"
    EXPECT_EQ(mChild->GetLocalRotation(), 30.0f);
    KS::WriteGameObjectProxyVariable(*mChild, 7, -4.0);  // "This/Local Y Position"
    EXPECT_EQ(mChild->GetLocalPosition(), (Vector2{1, -4}));
    KS::WriteGameObjectProxyVariable(*mChild, 8, 0.25);  // "This/Local X Scale"
    EXPECT_EQ(mChild->GetLocalScale(), (Vector2{0.25f, 5.0f / 3.0f}));  // y from the world scale 5 above
    KS::WriteGameObjectProxyVariable(*mChild, 10, 7.0);
    EXPECT_EQ(mChild->GetLocalRotation(), 7.0f);

    const Vector2 world = mChild->GetPosition();
    // Under a turned and scaled parent a move along world x changes both local axes, so the world
    // y has to come back unchanged within rounding.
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
    // The cast selects the overload that takes an id, since Get also accepts a name.
    EXPECT_EQ(variables.Get(uint64_t(6)), 0.0);
    variables.UpdateValue(6, 50.0);
    EXPECT_EQ(mChild->GetLocalPosition(), (Vector2{1, 2}));
    EXPECT_EQ(KS::GetGameObjectProxyVariable(6, Handle<KS::GameObjectReference>(), mRoot.Pool()), 0.0);
}

TEST(GameObjectProxyVariableNamesTest, EachIdHasItsName)
{
    const char* const names[] = {
        "This/X Position",       "This/Y Position",       "This/X Scale",       "This/Y Scale",
        "This/Rotation",         "This/Local X Position", "This/Local Y Position", "This/Local X Scale",
        "This/Local Y Scale",    "This/Local Rotation",
    };
    for (uint64_t id = 1; id <= 10; ++id) {
        EXPECT_STREQ(KS::GetGameObjectProxyVariableName(id), names[id - 1]) << id;
    }
    // An id outside 1 to 10 has no name at all: the result is a null pointer and not an empty
    // string.
    EXPECT_EQ(KS::GetGameObjectProxyVariableName(0), nullptr);
    EXPECT_EQ(KS::GetGameObjectProxyVariableName(11), nullptr);
}

// Through the accessors that every object's variables carry, which find the
// object in the current scene of the pool.
class GameObjectProxyVariablesInSceneTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mScene.Valid()); }

    SceneTest::SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<KS::Scene> mScene = mRoot.MakeCurrentScene();
};

TEST_F(GameObjectProxyVariablesInSceneTest, AnObjectOfTheCurrentSceneIsReadAndWritten)
{
    Handle<GameObject> object = mRoot.AddObject(*mScene);
    object->SetLocalScale({2, 3});
    KS::VariableDatabase& variables = *object->GetVariables();
    EXPECT_EQ(variables.Get(uint64_t(4)), 3.0);  // "This/Y Scale"
    variables.UpdateValue(4, 5.0);
    EXPECT_EQ(object->GetScale(), (Vector2{2, 5}));
    variables.UpdateValue(1, 0.1);  // used as a float
    EXPECT_EQ(object->GetPosition().x, 0.1f);
}

TEST_F(GameObjectProxyVariablesInSceneTest, OnlyAnOwnerInTheCurrentSceneIsReadOrWritten)
{
    Handle<KS::Scene> loaded = mRoot.Make<KS::Scene>();  // loaded, never made current
    Handle<GameObject> outsider = mRoot.AddObject(*loaded);
    outsider->SetLocalScale({2, 3});
    KS::VariableDatabase& variables = *outsider->GetVariables();
    EXPECT_EQ(variables.Get(uint64_t(4)), 0.0);
    // The write is dropped as well: the scale stays (2, 3) although the object and its database
    // exist.
    variables.UpdateValue(4, 5.0);
    EXPECT_EQ(outsider->GetScale(), (Vector2{2, 3}));

    // An owner holding 0 names no object, even where one has identifier 0.
    Handle<GameObject> zero = mRoot.AddObject(*mScene);
    zero->SetLocalScale({2, 3});
    // With identifier 0 on a real object of the current scene, a lookup that let 0 through would
    // find it and give 3 instead of 0.
    zero->SetIdentifier(0);
    Handle<KS::GameObjectReference> none = mRoot.Make<KS::GameObjectReference>();
    EXPECT_EQ(KS::GetGameObjectProxyVariable(4, none, mRoot.Pool()), 0.0);
    KS::SetGameObjectProxyVariable(5.0, 4, none, mRoot.Pool());
    EXPECT_EQ(zero->GetScale(), (Vector2{2, 3}));
}

// The file form of an object's variables.
std::string SavedVariables(const GameObject& object)
{
    Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(object.GetPool()));
    object.GetVariables()->Serialize(archive, -1, false);
    return EncodeArchiveToString(archive);
}

TEST_F(GameObjectProxyVariablesInSceneTest, LoadedObjectsProxiesReadWriteListAndSaveAsBefore)
{
    Handle<KS::Scene> source = mRoot.Make<KS::Scene>();
    Handle<GameObject> first = mRoot.AddObject(*source);
    first->SetLocalPosition({3, 4});
    first->SetLocalScale({2, 5});
    first->GetVariables()->Create("Health", 75.0);
    Handle<GameObject> second = mRoot.AddObject(*source);
    second->SetLocalPosition({-1, 8});
    // The loaded scene is the current one and keeps the identifiers of the source, so the copies
    // are found by the identifiers of first and second and their proxies can reach them.
    mScene->Deserialize(ReencodeArchive(source->Serialize(false), mRoot.Pool()));
    Handle<GameObject> loaded = mScene->FindObjectByIdentifier(first->GetIdentifier());
    Handle<GameObject> other = mScene->FindObjectByIdentifier(second->GetIdentifier());
    ASSERT_TRUE(loaded.Valid());
    ASSERT_TRUE(other.Valid());
    KS::VariableDatabase& variables = *loaded->GetVariables();

    EXPECT_EQ(SavedVariables(*loaded), SavedVariables(*first));
    std::vector<KS::VariableRecord> records;
    variables.GetNamesAndEmptyFolders(records);
    // Ten proxies and Health make 11 records, with the proxies first in id order.
    ASSERT_EQ(records.size(), 11u);
    for (uint64_t id = 1; id <= 10; ++id) {
        EXPECT_EQ(records[id - 1].id, id);
        EXPECT_STREQ(records[id - 1].name, KS::GetGameObjectProxyVariableName(id));
    }
    EXPECT_STREQ(records[10].name, "Health");
    // The object has no parent, so its world x equals its local x of 3.
    EXPECT_EQ(variables.Get(uint64_t(1)), 3.0);
    EXPECT_EQ(variables.Get(uint64_t(4)), 5.0);  // "This/Y Scale"
    EXPECT_EQ(other->GetVariables()->Get(uint64_t(1)), -1.0);

    // Each object's own transform and stored value, as its file keeps it.
    variables.UpdateValue(6, 9.0);  // "This/Local X Position"
    EXPECT_EQ(loaded->GetLocalPosition(), (Vector2{9, 4}));
    EXPECT_EQ(other->GetLocalPosition(), (Vector2{-1, 8}));
    Handle<KS::VariableDatabase> reread = mRoot.Make<KS::VariableDatabase>();
    Handle<KS::Archive> saved = mRoot.Make<KS::Archive>();
    variables.Serialize(saved, -1, false);
    reread->Deserialize(ReencodeArchive(saved, mRoot.Pool()), -1, false);
    EXPECT_EQ(reread->Get(uint64_t(6)), 9.0);
    EXPECT_EQ(reread->Get("Health"), 75.0);
    EXPECT_EQ(SavedVariables(*other), SavedVariables(*second));

    // Expressions find the proxies by either key and read the transform.
    EXPECT_EQ(variables.FindByNameOrPath("this/x position"), 1u);
    std::vector<KS::ExpressionVariable> entries;
    variables.AppendExpressionMap(entries);
    bool found = false;
    for (const KS::ExpressionVariable& entry : entries) {
        // The expression key is the name in lower case with the slash as an underscore and the
        // spaces dropped: "This/Local X Position" gives this_localxposition.
        if (std::string(entry.name) == "this_localxposition") {
            found = true;
            ASSERT_EQ(entry.kind, KS::ExpressionVariable::kClosure0);
            // An entry of kind kClosure0 holds a function and its context; the cast restores the
            // function type, so the kind is asserted first.
            EXPECT_EQ(reinterpret_cast<double (*)(void*)>(const_cast<void*>(entry.address))(entry.context), 9.0);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(variables.Get(uint64_t(1)), 9.0);
}

} // namespace
