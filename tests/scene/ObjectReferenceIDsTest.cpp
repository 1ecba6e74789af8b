/*
 * Checks the conversion in both directions between the 64-bit value a reference stores and the
 * signed id the editor uses. An id is -1 for no object, the bitwise complement for special
 * numbers, and the unique id for an object in the scene. The fixture sets up a current scene with
 * one object, and each table row puts a value or an id through one of the two functions.
 */
#include <gtest/gtest.h>

#include "data/GameObjectReference.h"
#include "data/ObjectReferenceIDs.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;

namespace {

using KS::GameObjectReference;

class ObjectReferenceIDsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mScene = mRoot.MakeCurrentScene();
        // A fatal failure in SetUp returns before the dereference below, and the test body is then
        // skipped.
        ASSERT_TRUE(mScene.Valid());
        mObject = mRoot.AddObject(*mScene);
    }
    Handle<GameObjectReference> Holding(uint64_t value) const
    {
        Handle<GameObjectReference> reference = mRoot.Make<GameObjectReference>();
        reference->SetValue(value);
        return reference;
    }

    SceneTestRoot mRoot{KS::AppRoot::kModeEditor};
    Handle<Scene> mScene;
    Handle<GameObject> mObject;
};

TEST_F(ObjectReferenceIDsTest, ReferencesGiveTheIdsTheEditorPassesAround)
{
    // It has an identifier, but a reference to it still gives -1, since the lookup goes by the
    // scene and not by whether the object is alive.
    Handle<GameObject> elsewhere = mRoot.Make<GameObject>();  // in no scene
    struct Case {
        uint64_t value;
        int64_t id;
    };
    // The complement keeps special numbers negative and apart from unique ids: 1 becomes -2, 14
    // becomes -15 and 1151 becomes -1152. The complement of 0 is -1, which is also the id for no
    // object.
    const Case cases[] = {
        {0, -1},
        {1, ~int64_t(1)},
        {14, ~int64_t(14)},
        {1151, ~int64_t(1151)},
        {mObject->GetIdentifier(), int64_t(mObject->GetUniqueID())},
        {elsewhere->GetIdentifier(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(KS::GetObjectIDFromReference(Holding(c.value), mRoot.Pool()), c.id);
    }
    // The same identifier that resolved above gives -1 with the pool of a root where no scene was
    // made.
    SceneTestRoot sceneless(KS::AppRoot::kModeEditor);
    EXPECT_EQ(KS::GetObjectIDFromReference(Holding(mObject->GetIdentifier()), sceneless.Pool()), -1);
}

TEST_F(ObjectReferenceIDsTest, IdsThatNameNoLiveGameObjectGiveAnEmptyReference)
{
    Handle<GameObject> gone = mRoot.Make<GameObject>();
    // Read before the handle is cleared, because the object is gone afterwards and only its number
    // is left to test with.
    const uint64_t goneID = gone->GetUniqueID();
    gone.Clear();
    struct Case {
        const char* name;
        int64_t id;
        uint64_t value;
        uint64_t held = 77;  // names no object of the scene: it shows as none
    };
    // With id -1 the result depends on what the reference held. The scene object's identifier is
    // replaced by 0, but 77 already shows as -1 and so stays 77. The last two rows start from 77
    // and end at 0, which proves that an unusable id does overwrite the old value.
    const Case cases[] = {
        {"a special number", ~int64_t(3), 3},
        {"a project channel", ~int64_t(1024), 1024},
        {"a live object", int64_t(mObject->GetUniqueID()), mObject->GetIdentifier()},
        {"no object", -1, 0, mObject->GetIdentifier()},
        {"no object, as the reference shows", -1, 77},
        {"a destroyed object", int64_t(goneID), 0},
        {"an object that is no game object", int64_t(mScene.GetUniqueID()), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<GameObjectReference> reference = Holding(c.held);
        KS::SetGameObjectReferenceFromObjectID(reference, c.id);
        EXPECT_EQ(reference->GetValue(), c.value);
    }
}

} // namespace
