/*
 * Checks how a list reference, made of a list id, a source kind and an optional owner, leads to a
 * database and survives its other forms. The fixture's root holds a project and network
 * synchronisation, each with lists, and a game object brings lists of its own. References are
 * resolved by kind, found by name from the object outwards, and carried through the archived bytes
 * and through field cells. No scene is current, so a lookup that goes through the scene comes back
 * empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "project/Project.h"
#include "app/AppRoot.h"
#include "core/FieldInstance.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/ListDatabase.h"
#include "data/ListReference.h"
#include "network/NetworkSync.h"
#include "scene/GameObject.h"
#include "data/GameObjectReference.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::ListDatabase;
using KS::ListReference;

// A root with a project and network synchronisation (each with its lists) and
// a scene manager for monitored references, but no current scene.
class ListReferenceTest : public ::testing::Test {
protected:
    ListReferenceTest()
    {
        mBuilder.Add<KS::TimeManager>();
        mBuilder.Add<KS::SceneManager>();
        mBuilder.Add<KS::Project>();
        mBuilder.Add<KS::NetworkSync>();
        mObject = mBuilder.Make<GameObject>();
    }

    ListDatabase& ProjectLists() const { return *mBuilder.Root().Get<KS::Project>()->mLists; }
    ListDatabase& NetworkLists() const { return *mBuilder.Root().Get<KS::NetworkSync>()->GetLists(); }
    ListDatabase& ObjectLists() const { return *mObject->GetLists(); }

    static uint64_t Named(ListDatabase& lists, const char* name)
    {
        uint64_t id = lists.CreateList();
        lists.SetListName(id, name);
        return id;
    }

    TestRootBuilder mBuilder;
    // Initialised from the builder, so it has to be declared after it.
    const int32_t mPool = mBuilder.Pool();
    Handle<GameObject> mObject;  // released before the root goes
};

TEST_F(ListReferenceTest, AnEmptyReferenceNamesNoDatabase)
{
    // Starts with an id and a source kind set, so that reading a null info is seen to reset them
    // and not merely to leave defaults alone.
    ListReference reference(5, ListReference::kProjectLists, Handle<GameObjectReference>());
    reference.DeserializeFromInfo(nullptr, mPool);
    EXPECT_EQ(reference.GetListID(), 0u);
    EXPECT_EQ(reference.GetSourceKind(), ListReference::kNoLists);
    EXPECT_FALSE(reference.GetOwner().Valid());
    EXPECT_FALSE(reference.GetSourceDatabase(mPool).Valid());
}

TEST_F(ListReferenceTest, TheArchivedFormIsTwentyFourBytes)
{
    ListReference owned(0x1122334455667788u, ListReference::kObjectLists,
                        GameObjectReference::CreateMonitoredReference(0x12345, mPool));
    ListReference::Info info = owned.SerializeToInfo();
    uint8_t bytes[24];
    std::memcpy(bytes, &info, sizeof(bytes));
    // The id comes first, lowest byte first, then the kind in four bytes (3 for object lists),
    // four zero bytes, and the owner value in eight: 0x12345 is stored as 45 23 01 and zeros. The
    // comparison relies on a little-endian machine, since the struct is copied as it lies in
    // memory.
    const uint8_t expected[24] = {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 3, 0, 0, 0,
                                  0,    0,    0,    0,    0x45, 0x23, 0x01, 0,    0,    0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(bytes)), 0);
    EXPECT_EQ(ListReference(9, ListReference::kProjectLists, Handle<GameObjectReference>()).SerializeToInfo().ownerValue,
              0u);

    // Read back, the owner is a monitored reference of its own.
    mBuilder.Root().Get<KS::SceneManager>()->PushNewReferenceMonitor();
    info.reserved = 77;  // ignored
    ListReference read;
    read.DeserializeFromInfo(info, mPool);
    EXPECT_EQ(read.GetListID(), 0x1122334455667788u);
    EXPECT_EQ(read.GetSourceKind(), ListReference::kObjectLists);
    ASSERT_TRUE(read.GetOwner().Valid());
    EXPECT_EQ(read.GetOwner()->GetValue(), 0x12345u);
    EXPECT_FALSE(read.GetOwner().Equal(owned.GetOwner()));
    EXPECT_EQ(mBuilder.Root().Get<KS::SceneManager>()->GetReferenceMonitor()->GetReferences().size(), 1u);
    mBuilder.Root().Get<KS::SceneManager>()->PopReferenceMonitor(false);

    // An owner value of zero means no owner: reading it into a reference that already has one
    // drops that handle instead of keeping a reference with value zero.
    info.ownerValue = 0;
    read.DeserializeFromInfo(info, mPool);
    EXPECT_FALSE(read.GetOwner().Valid());
}

TEST_F(ListReferenceTest, EachSourceKindFindsItsDatabase)
{
    // The last two kinds, 4 and -1, lie outside the known ones and must give an invalid handle,
    // not another kind's database.
    const struct {
        int32_t kind;
        ListDatabase* expected;
    } cases[] = {
        {ListReference::kProjectLists, &ProjectLists()},
        {ListReference::kNetworkLists, &NetworkLists()},
        {ListReference::kSceneLists, nullptr},   // no current scene
        {ListReference::kObjectLists, nullptr},  // nor an object found in one
        {ListReference::kNoLists, nullptr},
        {4, nullptr},
        {-1, nullptr},
    };
    // The same owner goes with every kind, which shows that the project and network kinds resolve
    // regardless of it.
    Handle<GameObjectReference> owner = GameObjectReference::CreateMonitoredReference(mObject->GetIdentifier(), mPool);
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.kind);
        ListReference reference(1, entry.kind, owner);
        EXPECT_EQ(reference.GetSourceDatabase(mPool).Get(), entry.expected);
        // A fresh pool has no root, so even the project and network kinds find nothing through it.
        EXPECT_FALSE(reference.GetSourceDatabase(KS::ObjectTracker::GetInstance()->CreatePool()).Valid());
    }
}

TEST_F(ListReferenceTest, NearerListsShadowFartherOnesOfTheSameName)
{
    uint64_t objectList = Named(ObjectLists(), "Enemies");
    uint64_t projectList = Named(ProjectLists(), "Enemies");
    Named(NetworkLists(), "Enemies");
    uint64_t weapons = Named(ProjectLists(), "Inventory/Weapons");
    uint64_t shared = Named(NetworkLists(), "Scores");

    // The search goes through the object's lists, then the project's, then the network's, and
    // ignores case. All three hold "Enemies", so the object's list wins here, and without an
    // object the project's does.
    ListReference found = ListReference::FindListByName("enemies", mObject, mPool);
    EXPECT_EQ(found.GetListID(), objectList);
    EXPECT_EQ(found.GetSourceKind(), ListReference::kObjectLists);
    ASSERT_TRUE(found.GetOwner().Valid());
    EXPECT_EQ(found.GetOwner()->GetValue(), mObject->GetIdentifier());

    found = ListReference::FindListByName("enemies", Handle<GameObject>(), mPool);
    EXPECT_EQ(found.GetListID(), projectList);
    EXPECT_EQ(found.GetSourceKind(), ListReference::kProjectLists);
    EXPECT_FALSE(found.GetOwner().Valid());

    // The last part of a name with folders is enough: "Weapons" finds "Inventory/Weapons".
    EXPECT_EQ(ListReference::FindListByName("Weapons", mObject, mPool).GetListID(), weapons);
    found = ListReference::FindListByName("SCORES", mObject, mPool);
    EXPECT_EQ(found.GetListID(), shared);
    EXPECT_EQ(found.GetSourceKind(), ListReference::kNetworkLists);

    // A failed search returns an empty reference, with id 0 and no source kind, so callers can
    // test either.
    found = ListReference::FindListByName("Missing", mObject, mPool);
    EXPECT_EQ(found.GetListID(), 0u);
    EXPECT_EQ(found.GetSourceKind(), ListReference::kNoLists);

    // A pool without a root finds nothing beyond the object's own lists.
    int32_t bare = KS::ObjectTracker::GetInstance()->CreatePool();
    EXPECT_EQ(ListReference::FindListByName("Enemies", mObject, bare).GetListID(), objectList);
    EXPECT_EQ(ListReference::FindListByName("Weapons", mObject, bare).GetListID(), 0u);
}

TEST_F(ListReferenceTest, ADatabaseMakesReferencesWithItsSourceOrTheObject)
{
    // No list 4 exists in either database: a reference is made without looking the list up.
    ListReference project = ProjectLists().GetListReference(4, Handle<GameObject>());
    EXPECT_EQ(project.GetSourceKind(), ListReference::kProjectLists);
    EXPECT_FALSE(project.GetOwner().Valid());
    ListReference object = ObjectLists().GetListReference(4, mObject);
    EXPECT_EQ(object.GetSourceKind(), ListReference::kObjectLists);
    ASSERT_TRUE(object.GetOwner().Valid());
    EXPECT_EQ(object.GetOwner()->GetValue(), mObject->GetIdentifier());
}

TEST_F(ListReferenceTest, FieldCellsCarryTheIdSourceAndOwner)
{
    KS::FieldInfo field{};
    KS::FieldInstance cell{};
    ListReference(42, ListReference::kProjectLists, Handle<GameObjectReference>()).InitFieldInstance(cell, field);
    EXPECT_EQ(cell.value.id, 42u);
    EXPECT_EQ(cell.listSource, uint32_t(ListReference::kProjectLists));
    EXPECT_EQ(cell.listOwner, 0u);

    // The owner names an object that no current scene holds: the empty object id.
    ListReference(42, ListReference::kObjectLists, GameObjectReference::CreateMonitoredReference(99, mPool))
        .InitFieldInstance(cell, field);
    EXPECT_EQ(cell.listOwner, KS::kNullObjectID);

    ListReference reference(1, ListReference::kProjectLists, GameObjectReference::CreateMonitoredReference(5, mPool));
    // Copying shares the owner object between both references. The update below writes the new
    // value into that shared object, so the copy's owner changes from 5 to the object's identifier
    // as well.
    ListReference copy = reference;
    cell.value.id = 7;
    cell.listSource = uint32_t(ListReference::kObjectLists);
    // A cell names the owner by its runtime unique id, while the reference keeps the object's
    // identifier, so the update has to find the live object to translate one into the other.
    cell.listOwner = mObject->GetUniqueID();
    reference.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_EQ(reference.GetListID(), 7u);
    EXPECT_EQ(reference.GetSourceKind(), ListReference::kObjectLists);
    ASSERT_TRUE(reference.GetOwner().Valid());
    EXPECT_EQ(reference.GetOwner()->GetValue(), mObject->GetIdentifier());
    EXPECT_EQ(copy.GetOwner()->GetValue(), mObject->GetIdentifier());  // changed in place

    // The null object id removes the owner altogether, unlike the unknown id further down, which
    // leaves a valid owner reference whose value is 0.
    cell.listOwner = KS::kNullObjectID;
    reference.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_FALSE(reference.GetOwner().Valid());

    cell.listOwner = 123456789;  // names no live object
    reference.UpdateByFieldInstance(cell, field, mPool);
    ASSERT_TRUE(reference.GetOwner().Valid());
    EXPECT_EQ(reference.GetOwner()->GetValue(), 0u);
}

} // namespace
