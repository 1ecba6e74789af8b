/*
 * Checks how the number in a GameObjectReference is named for display and resolved to an object.
 * Small values stand for roles and color channels, values from 1024 for the channels of the
 * project, and others are compared with the identifiers of objects. Resolve wraps a value in a new
 * reference and resolves it against a context object: 1 and 3 need just that context, while
 * channels and identifiers need the current scene, which the fixture sets up and one test takes
 * away again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/GameObjectReference.h"
#include "scene/ResolveGameObjectReference.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::GameObjectReference;

class GameObjectReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mScene.Valid()); }

    Handle<GameObject> Resolve(const Handle<GameObject>& context, uint64_t value) const
    {
        Handle<GameObjectReference> reference = mRoot.Make<GameObjectReference>();
        reference->SetValue(value);
        return KS::ResolveGameObjectReference(context, reference);
    }

    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
    Handle<Scene> mScene = mRoot.MakeCurrentScene();
};

TEST_F(GameObjectReferenceTest, ValuesHaveTheirDisplayNames)
{
    // A project channel has the value 1024 plus its index, so index 0 is named through 1024 and
    // index 127 through 1151; 1152 lies past both and has an empty name.
    for (const auto& [index, name] : {std::pair{0, "Hero"}, std::pair{127, "Exit"}}) {
        mRoot.Root().Get<KS::Project>()->AddChannelToIndex(index);
        mRoot.Root().Get<KS::Project>()->SetChannelName(index, name);
    }
    const struct {
        uint64_t value;
        const char* name;
    } cases[] = {
        {0, "????"},
        {1, "(this object)"},
        {2, "(current object)"},
        {3, "(parent object)"},
        {4, "(this layer folder)"},
        {5, "Red"},
        {10, "Purple"},
        {14, "Gray"},
        {15, ""},
        {1023, ""},
        {1024, "Hero"},
        {1025, ""},  // a channel without a name
        {1151, "Exit"},
        {1152, ""},
        {~uint64_t(0), ""},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(GameObjectReference::GetReferenceValueName(c.value, mRoot.Pool()), c.name) << c.value;
    }
    // A pool without a root has no project channels.
    EXPECT_STREQ(GameObjectReference::GetReferenceValueName(1024, -5), "");
}

TEST_F(GameObjectReferenceTest, EachKindOfValueResolvesAgainstTheContextOrTheCurrentScene)
{
    Handle<GameObject> parent = mRoot.AddObject(*mScene);
    Handle<GameObject> child = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(child, parent, -1));
    Handle<GameObject> red = mRoot.AddObject(*mScene);
    Handle<GameObject> channel = mRoot.AddObject(*mScene);
    mScene->SetColorChannel(5, red);
    // Index 3 gives the value 1027, which the table below expects to resolve to this object.
    mScene->SetColorChannel(1024 + 3, channel);
    Handle<Scene> elsewhere = mRoot.Make<Scene>();  // built but not current
    Handle<GameObject> outsider = mRoot.AddObject(*elsewhere);

    // An empty handle in a row means that the value must resolve to nothing, with child as the
    // context.
    const struct {
        uint64_t value;
        Handle<GameObject> expected;
    } cases[] = {
        {0, {}},
        {1, child},
        {2, {}},  // the action system's current object
        {3, parent},
        {4, {}},  // layer folders are resolved by their actions
        {5, red},
        {6, {}},  // an unassigned channel
        {1027, channel},
        {1024, {}},
        {parent->GetIdentifier(), parent},
        {outsider->GetIdentifier(), {}},
    };
    for (const auto& c : cases) {
        Handle<GameObject> found = Resolve(child, c.value);
        EXPECT_EQ(found.Valid(), c.expected.Valid()) << c.value;
        if (c.expected.Valid()) {
            EXPECT_TRUE(found.Equal(c.expected)) << c.value;
        }
    }
    EXPECT_FALSE(Resolve(parent, 3).Valid());  // a root has no parent
    EXPECT_FALSE(Resolve(Handle<GameObject>(), 1).Valid());
    EXPECT_FALSE(Resolve(Handle<GameObject>(), 3).Valid());
    EXPECT_FALSE(KS::ResolveGameObjectReference(child, Handle<GameObjectReference>()).Valid());
}

TEST_F(GameObjectReferenceTest, WithoutACurrentSceneOnlyTheContextAndItsParentResolve)
{
    Handle<GameObject> parent = mRoot.AddObject(*mScene);
    Handle<GameObject> child = mRoot.AddObject(*mScene);
    ASSERT_TRUE(mScene->ChangeParent(child, parent, -1));
    mScene->SetColorChannel(5, parent);
    // Selecting an invalid asset leaves no current scene. The channel and the parent link were set
    // before this, so value 5 and the parent's identifier fail for want of a scene and not for
    // want of a target.
    mRoot.Manager().SelectScene(Handle<KS::SceneAsset>());
    ASSERT_FALSE(mRoot.Manager().GetCurrentScene().Valid());

    EXPECT_TRUE(Resolve(child, 1).Equal(child));
    EXPECT_TRUE(Resolve(child, 3).Equal(parent));
    EXPECT_FALSE(Resolve(child, 5).Valid());
    EXPECT_FALSE(Resolve(child, parent->GetIdentifier()).Valid());
}

} // namespace
