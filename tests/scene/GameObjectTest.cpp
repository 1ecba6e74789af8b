/*
 * Exercises a GameObject on its own: defaults, its variable and list databases, the parent chain,
 * components, scene membership, the info struct, change frames and identifiers. The fixture
 * supplies a root with a frame counter, one fresh object, a scene that is not current, and a
 * processor that a test registers with the scene when it needs one. Registered component entries
 * show up in that processor, which is how the scene tests see their effect. Change frames are
 * taken from the root's time manager, so those tests advance it first to tell a new stamp from the
 * initial 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MarkerComponent.h"
#include "SceneRoot.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/FieldInstance.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "scene/ReferenceMonitor.h"
#include "scene/Scene.h"

namespace {

using KS::GameComponent;
using KS::GameObject;
using KS::Handle;
using KS::ObjectInfo;
using KS::Vector2;

// Asks the tracker by id, because a handle kept for the question would itself keep the object
// alive.
bool Alive(uint64_t uniqueID)
{
    return KS::ObjectTracker::GetInstance()->IsValid(uniqueID);
}

class GameObjectTest : public ::testing::Test {
protected:
    // The component ids of the processor's entries, in order.
    std::vector<uint64_t> Entries() const
    {
        std::vector<uint64_t> ids;
        for (int32_t i = 0; i < mProcessor->GetCount(); ++i) {
            ids.push_back(mProcessor->GetComponentAt(i).GetUniqueID());
        }
        return ids;
    }

    SceneRoot mRoot;
    Handle<GameObject> mObject = mRoot.MakeObject();
    Handle<KS::Scene> mScene = mRoot.Make<KS::Scene>();
    Handle<MarkerProcessor> mProcessor = mRoot.Make<MarkerProcessor>();
};

TEST_F(GameObjectTest, InitGivesTheDocumentedDefaults)
{
    EXPECT_EQ(mObject->GetTypeIdentifier(), int32_t('GOBJ'));
    EXPECT_STREQ(mObject->GetName()->CString(), "Untitled Game Object");
    EXPECT_STREQ(mObject->GetLayerPath()->CString(), "");
    EXPECT_EQ(mObject->GetLayer(), -1);
    EXPECT_TRUE(mObject->GetEnabled());
    EXPECT_TRUE(mObject->GetSaved());
    EXPECT_TRUE(mObject->GetInheritRotation());
    EXPECT_FALSE(mObject->GetLocked());
    EXPECT_EQ(mObject->GetLocalPosition(), Vector2::ZERO);
    EXPECT_EQ(mObject->GetLocalRotation(), 0.0f);
    EXPECT_EQ(mObject->GetLocalScale(), Vector2::ONE);
    EXPECT_EQ(mObject->GetScale(), Vector2::ONE);
    EXPECT_EQ(mObject->GetPivotOffset(), Vector2::ZERO);
    EXPECT_TRUE(mObject->GetBounds().points.empty());
    // A parent identifier of 0 means no parent, so an object's own identifier has to differ from
    // 0.
    EXPECT_NE(mObject->GetIdentifier(), 0u);
    EXPECT_EQ(mObject->GetParentIdentifier(), 0u);
    EXPECT_EQ(mObject->GetSavedChildIndex(), -1);
    EXPECT_EQ(mObject->GetClockIdentifier(), 0u);
    EXPECT_EQ(mObject->GetFlags(), 0u);
    EXPECT_FALSE(mObject->GetParent().Valid());
    EXPECT_EQ(mObject->GetChildCount(), 0);
    EXPECT_EQ(mObject->GetComponentCount(), 0);
    EXPECT_EQ(mObject->GetSceneIdentifier(), KS::kNullObjectID);
    EXPECT_EQ(mObject->GetPositionChangeFrame(), 0);
    EXPECT_EQ(mObject->GetScaleChangeFrame(), 0);
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        EXPECT_TRUE(mObject->GetTransformValue(ObjectInfo::TransformIndex(i)).IsConstant()) << i;
    }
    EXPECT_NE(mRoot.MakeObject()->GetIdentifier(), mObject->GetIdentifier());
}

TEST_F(GameObjectTest, InitCreatesTheObjectsOwnDatabasesWithTheTenProxies)
{
    ASSERT_TRUE(mObject->GetVariables().Valid());
    ASSERT_TRUE(mObject->GetLists().Valid());
    EXPECT_EQ(mObject->GetVariables()->GetSourceTag(), KS::VariableSource::kGameObject);
    EXPECT_EQ(mObject->GetLists()->GetSourceTag(), KS::VariableSource::kGameObject);
    // The proxies' accessors find their object through this reference, so it has to hold the
    // object's identifier from the start.
    const Handle<KS::GameObjectReference>& owner = mObject->GetVariables()->GetOwnerReference();
    ASSERT_TRUE(owner.Valid());
    EXPECT_EQ(owner->GetValue(), mObject->GetIdentifier());

    const char* const names[] = {"This/X Position",       "This/Y Position",       "This/X Scale",
                                 "This/Y Scale",          "This/Rotation",         "This/Local X Position",
                                 "This/Local Y Position", "This/Local X Scale",    "This/Local Y Scale",
                                 "This/Local Rotation"};
    for (uint64_t id = 1; id <= 10; ++id) {
        EXPECT_STREQ(mObject->GetVariables()->GetName(id), names[id - 1]) << id;
    }
    EXPECT_FALSE(mObject->GetVariables()->Exists(11));
}

// An object makes its list database only when asked or when its record
// lists some; the record it writes and what a load gives back do not show it.
TEST_F(GameObjectTest, ListsMadeOnlyWhenNeededWriteAndReadAsAlways)
{
    struct Case {
        const char* what;
        bool asked;      // GetLists before the save
        bool withList;   // and a list made in it
    };
    const Case cases[] = {
        {"never asked", false, false},
        {"asked, left empty", true, false},
        {"holding a list", true, true},
    };
    std::vector<KS::ByteBuffer> encoded;
    for (const Case& c : cases) {
        Handle<GameObject> object = mRoot.MakeObject();
        // The same identifier in each round keeps it from making the encoded records differ, so
        // the byte comparison at the end sees just the effect of the lists.
        object->SetIdentifier(77);
        uint64_t list = 0;
        if (c.asked) {
            // The call to GetLists by itself creates the database, which is what separates the
            // second case from the first.
            KS::ListDatabase& lists = *object->GetLists();
            if (c.withList) {
                list = lists.CreateList();
                lists.SetListName(list, "Path");
            }
        }
        Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
        const int32_t record = object->Serialize(archive, -1, false);
        ASSERT_GE(record, 0) << c.what;
        KS::ByteBuffer bytes;
        ASSERT_TRUE(archive->EncodeBuffer(bytes)) << c.what;
        encoded.push_back(std::move(bytes));

        Handle<KS::Archive> read = ReencodeArchive(archive, mRoot.Pool());
        Handle<GameObject> loaded = mRoot.MakeObject();
        ASSERT_TRUE(loaded->Deserialize(read, read->FindChildIDByType(GameObject::kTypeIdentifier, -1))) << c.what;
        ASSERT_TRUE(loaded->GetLists().Valid()) << c.what;
        EXPECT_EQ(loaded->GetLists()->GetSourceTag(), KS::VariableSource::kGameObject) << c.what;
        std::vector<uint64_t> ids;
        loaded->GetLists()->GetLists(ids);
        EXPECT_EQ(ids, c.withList ? std::vector<uint64_t>{list} : std::vector<uint64_t>{}) << c.what;
        if (c.withList) {
            EXPECT_STREQ(loaded->GetLists()->GetListName(list), "Path");
        }
    }
    // The sizes are asserted first because memcmp reads that many bytes from both buffers. Asking
    // for the lists and leaving them empty must not change the record; the third case is left out
    // since it holds a list.
    ASSERT_EQ(encoded[0].Size(), encoded[1].Size());
    EXPECT_EQ(std::memcmp(encoded[0].Data(), encoded[1].Data(), encoded[0].Size()), 0);
}

TEST_F(GameObjectTest, SetupProxyVariablesKeepsTheVariablesAFileAlreadyHeld)
{
    KS::VariableDatabase& variables = *mObject->GetVariables();
    variables.UpdateName(3, "Renamed Scale");
    variables.Remove(7);
    // A second setup fills in what is absent and leaves the rest: variable 7 comes back under its
    // default name, while 3 exists and keeps its new one.
    mObject->SetupProxyVariables();
    EXPECT_STREQ(variables.GetName(3), "Renamed Scale");
    EXPECT_STREQ(variables.GetName(7), "This/Local Y Position");
    EXPECT_FALSE(variables.Exists(11));
}

TEST_F(GameObjectTest, RenamingOneObjectsProxyLeavesEveryOtherObjectsName)
{
    Handle<GameObject> other = mRoot.MakeObject();
    KS::VariableDatabase& variables = *mObject->GetVariables();
    variables.UpdateName(1, "Renamed X");
    EXPECT_STREQ(variables.GetName(1), "Renamed X");
    // The canonical name is the name in lower case without spaces, and it follows the rename. A
    // lookup by the old name then gives 0, which means not found.
    EXPECT_STREQ(variables.GetCanonicalName(1), "renamedx");
    EXPECT_EQ(variables.FindByNameOrPath("This/X Position"), 0u);
    EXPECT_STREQ(other->GetVariables()->GetName(1), "This/X Position");
    EXPECT_EQ(other->GetVariables()->FindByNameOrPath("this/x position"), 1u);
    EXPECT_STREQ(mRoot.MakeObject()->GetVariables()->GetName(1), "This/X Position");

    // A copy holds strings of its own, whatever the source shares.
    Handle<KS::VariableDatabase> copy = other->GetVariables()->Duplicate(mRoot.Pool());
    copy->UpdateName(2, "Copied Y");
    EXPECT_STREQ(other->GetVariables()->GetName(2), "This/Y Position");
}

TEST_F(GameObjectTest, EnabledNeedsEveryAncestorEnabled)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> grandparent = mRoot.MakeObject();
    parent->SetParent(grandparent, -1);
    mObject->SetParent(parent, -1);

    // The chain runs from mObject over parent to grandparent, so a flag two levels up switches the
    // object off while its own flag stays true.
    grandparent->SetEnabledFlag(false);
    EXPECT_FALSE(mObject->GetEnabled());
    EXPECT_TRUE(mObject->GetEnabledFlag());
    grandparent->SetEnabledFlag(true);
    EXPECT_TRUE(mObject->GetEnabled());
    mObject->SetEnabledFlag(false);
    EXPECT_FALSE(mObject->GetEnabled());
    EXPECT_TRUE(parent->GetEnabled());

    // Taken out from under a disabled parent, an object answers by its own
    // flag alone, and its world values are its own; back under it, by the chain.
    mObject->SetEnabledFlag(true);
    mObject->SetLocalPosition({5.0f, 0.0f});
    // The world x is 100 + 5 = 105. SetParent keeps the world transform, so the local x becomes
    // 105 when the object is taken out and 5 again when it is put back.
    parent->SetLocalPosition({100.0f, 0.0f});
    parent->SetEnabledFlag(false);
    EXPECT_FALSE(mObject->GetEnabled());
    mObject->SetParent(Handle<GameObject>(), -1);
    EXPECT_TRUE(mObject->GetEnabled());
    EXPECT_EQ(mObject->GetWorldTransform().position, Vector2(105.0f, 0.0f));
    mObject->SetParent(parent, -1);
    EXPECT_FALSE(mObject->GetEnabled());
    EXPECT_EQ(mObject->GetWorldTransform().position, Vector2(105.0f, 0.0f));
    parent->SetEnabledFlag(true);
    EXPECT_TRUE(mObject->GetEnabled());
}

TEST_F(GameObjectTest, LayerPathIgnoresNull)
{
    mObject->SetLayerPath("Background/Trees");
    mObject->SetLayerPath(nullptr);
    EXPECT_STREQ(mObject->GetLayerPath()->CString(), "Background/Trees");
}

TEST_F(GameObjectTest, ComponentsKeepInsertionOrderAndRefuseBadPositions)
{
    Handle<MarkerComponent> first = mObject->AddComponent<MarkerComponent>();
    Handle<MarkerComponent> last = mObject->AddComponent<MarkerComponent>();
    Handle<GameComponent> middle = mRoot.Make<MarkerComponent>();
    // Position 1 of two components goes between them; the three calls after it are refused, so the
    // count stays at 3.
    mObject->InsertComponent(middle, 1);
    mObject->InsertComponent(mRoot.Make<MarkerComponent>(), 4);   // past the end
    mObject->InsertComponent(mRoot.Make<MarkerComponent>(), -1);
    mObject->InsertComponent(Handle<GameComponent>(), 0);         // invalid

    ASSERT_EQ(mObject->GetComponentCount(), 3);
    EXPECT_TRUE(mObject->GetComponentList()[0].Equal(first));
    EXPECT_TRUE(mObject->GetComponentList()[1].Equal(middle));
    EXPECT_TRUE(mObject->GetComponentList()[2].Equal(last));
}

TEST_F(GameObjectTest, DestroyComponentRemovesOnlyInRangeIndices)
{
    mObject->AddComponent<MarkerComponent>();
    // Just the ids are kept here. A handle in the test would hold the component alive, and the
    // check at the end could not show that the object lets go of it.
    const uint64_t middle = mObject->AddComponent<MarkerComponent>().GetUniqueID();
    const uint64_t last = mObject->AddComponent<MarkerComponent>().GetUniqueID();

    // With three components the valid indices are 0 to 2, so -1 and 3 lie just outside at either
    // end.
    mObject->DestroyComponent(-1);
    mObject->DestroyComponent(3);
    ASSERT_EQ(mObject->GetComponentCount(), 3);

    mObject->DestroyComponent(1);
    ASSERT_EQ(mObject->GetComponentCount(), 2);
    EXPECT_EQ(mObject->GetComponentList()[1].GetUniqueID(), last);
    EXPECT_FALSE(Alive(middle));  // the list held the last handle
}

TEST_F(GameObjectTest, ComponentFieldsGoThroughTheComponentAndClearModifiedMarks)
{
    Handle<MarkerComponent> marker = mObject->AddComponent<MarkerComponent>();
    marker->mSpeed = 2.5f;

    EXPECT_EQ(mObject->GetComponentDescription(0), marker->Describe());
    EXPECT_EQ(mObject->GetComponentDescription(1), nullptr);
    EXPECT_EQ(mObject->GetComponentDescription(-1), nullptr);
    EXPECT_EQ(mObject->GetComponentFields(1, false), nullptr);

    // The returned array belongs to the caller, who edits the copies and passes them back;
    // DestroyFields at the end releases it with the same description.
    KS::FieldInstance* cells = mObject->GetComponentFields(0, true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].value.floatValue, 2.5f);
    cells[0].value.floatValue = 7.0f;
    cells[0].modified = 1;
    // The component keeps 2.5 while just the cells hold 7: a call with an invalid index copies
    // nothing and leaves the mark set, so the edit can still be applied by the next call.
    mObject->UpdateComponentFields(cells, 1);  // out of range: nothing
    EXPECT_EQ(marker->mSpeed, 2.5f);
    EXPECT_EQ(cells[0].modified, 1);
    mObject->UpdateComponentFields(cells, 0);
    EXPECT_EQ(marker->mSpeed, 7.0f);
    EXPECT_EQ(cells[0].modified, 0);
    KS::DestroyFields(cells, marker->Describe());
}

TEST_F(GameObjectTest, AssignToSceneMovesEveryComponentBetweenScenes)
{
    // The processor is registered before the object enters the scene, so that it is there to
    // receive the component entries.
    mScene->RegisterProcessor(mProcessor);
    Handle<MarkerComponent> first = mObject->AddComponent<MarkerComponent>();
    Handle<MarkerComponent> second = mObject->AddComponent<MarkerComponent>();
    EXPECT_EQ(mProcessor->GetCount(), 0);  // in no scene yet

    // AssignToScene takes the old scene first and the new one second; an invalid handle on either
    // side means coming from, or going to, no scene.
    mObject->AssignToScene(Handle<KS::Scene>(), mScene);
    EXPECT_EQ(mObject->GetSceneIdentifier(), mScene.GetUniqueID());
    EXPECT_EQ(Entries(), (std::vector<uint64_t>{first.GetUniqueID(), second.GetUniqueID()}));
    EXPECT_TRUE(mProcessor->GetObjectAt(0).Equal(mObject));

    Handle<GameObject> other = mRoot.MakeObject();
    Handle<MarkerComponent> others = other->AddComponent<MarkerComponent>();
    other->AssignToScene(Handle<KS::Scene>(), mScene);
    // From the scene to itself: out and back in, so the entries go to the end.
    mObject->AssignToScene(mScene, mScene);
    EXPECT_EQ(Entries(),
              (std::vector<uint64_t>{others.GetUniqueID(), first.GetUniqueID(), second.GetUniqueID()}));

    mObject->AssignToScene(mScene, Handle<KS::Scene>());
    EXPECT_EQ(mObject->GetSceneIdentifier(), KS::kNullObjectID);
    EXPECT_EQ(Entries(), (std::vector<uint64_t>{others.GetUniqueID()}));
}

TEST_F(GameObjectTest, ComponentsOfAnObjectWhoseSceneIsNotCurrentAreNotRegistered)
{
    mScene->RegisterProcessor(mProcessor);
    mObject->AssignToScene(Handle<KS::Scene>(), mScene);
    ASSERT_FALSE(mObject->GetScene().Valid());  // the scene manager has no current scene

    // AddComponent registers through GetScene, which is invalid while the scene is not current,
    // even though the object has the scene's identifier.
    Handle<MarkerComponent> added = mObject->AddComponent<MarkerComponent>();
    EXPECT_EQ(mProcessor->GetCount(), 0);
    // Registering by hand names the scene directly, so it works without a current one.
    // DestroyComponent has no such argument and again finds no scene, so the entry stays until
    // UnregisterComponent is given mScene.
    mObject->RegisterComponent(added, mScene);
    mObject->DestroyComponent(0);
    EXPECT_EQ(mProcessor->GetCount(), 1);  // not unregistered: the processor still holds it
    mObject->UnregisterComponent(added, Handle<KS::Scene>());  // invalid scene: nothing
    EXPECT_EQ(mProcessor->GetCount(), 1);
    mObject->UnregisterComponent(added, mScene);
    EXPECT_EQ(mProcessor->GetCount(), 0);
}

TEST_F(GameObjectTest, InfoReportsLocalValuesBindingsAndCounts)
{
    mObject->GetName()->Set("Hero");
    mObject->SetLayerPath("Actors");
    mObject->SetLocalPosition({3.0f, 4.0f});
    mObject->SetLocalRotation(30.0f);
    mObject->SetLocalScale({2.0f, 0.5f});
    mObject->SetLayer(6);
    mObject->SetInheritRotation(false);
    mObject->SetLocked(true);
    mObject->AddComponent<MarkerComponent>();
    // 77 need not name an object: the info struct reports the stored number without resolving it.
    Handle<KS::GameObjectReference> owner = KS::GameObjectReference::CreateMonitoredReference(77, mRoot.Pool());
    mObject->GetTransformValue(ObjectInfo::kRotation).LinkToVariable(123, owner);
    mObject->GetTransformValue(ObjectInfo::kScaleY).LinkToVariable(456, Handle<KS::GameObjectReference>());

    const ObjectInfo info = mObject->GetInfo();
    EXPECT_STREQ(info.name, "Hero");
    // The pointers are equal, not just the text: the struct borrows the object's own string, so it
    // must not outlive that string.
    EXPECT_EQ(info.name, mObject->GetName()->CString());
    EXPECT_STREQ(info.layerPath, "Actors");
    EXPECT_EQ(info.x, 3.0f);
    EXPECT_EQ(info.y, 4.0f);
    EXPECT_EQ(info.rotation, 0.0f);  // bound to a variable no database holds
    EXPECT_EQ(info.scaleX, 2.0f);
    EXPECT_EQ(info.layer, 6);
    EXPECT_EQ(info.inheritRotation, 0);
    EXPECT_EQ(info.locked, 1);
    EXPECT_EQ(info.componentCount, 1);
    // The slots run x, y, rotation, scale x, scale y, so the two links show up at positions 2 and
    // 4. The second link has no owner, which reads as 0.
    const uint64_t variables[] = {0, 0, 123, 0, 456};
    const uint64_t owners[] = {0, 0, 77, 0, 0};
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        EXPECT_EQ(info.variableIdentifiers[i], variables[i]) << i;
        EXPECT_EQ(info.ownerIdentifiers[i], owners[i]) << i;
    }
}

TEST_F(GameObjectTest, UpdateInfoAppliesAllButLayerAndCountAndAlwaysStamps)
{
    mObject->SetLayer(4);
    ObjectInfo info = mObject->GetInfo();
    mRoot.AdvanceFrames(3);

    // info.name still points to the object's own string at this call, so the name is set from its
    // own buffer.
    mObject->UpdateInfo(info);  // the same values: nothing changes but the stamps
    EXPECT_EQ(mObject->GetLocalPosition(), Vector2::ZERO);
    EXPECT_EQ(mObject->GetLocalScale(), Vector2::ONE);
    EXPECT_EQ(mObject->GetPositionChangeFrame(), 3);
    EXPECT_EQ(mObject->GetRotationChangeFrame(), 3);
    EXPECT_EQ(mObject->GetScaleChangeFrame(), 3);
    EXPECT_EQ(mObject->GetLayerChangeFrame(), 0);
    EXPECT_EQ(mObject->GetBoundsChangeFrame(), 0);

    info.name = "Renamed";
    // A null path means keep the present one, so the path set just before the second call
    // survives.
    info.layerPath = nullptr;
    info.x = 8.0f;
    info.scaleY = 3.0f;
    info.layer = 99;
    info.componentCount = 5;
    info.inheritRotation = 0;
    info.locked = 1;
    // Writing both arrays at the same slot binds the y value to variable 900 with owner 31.
    info.variableIdentifiers[ObjectInfo::kY] = 900;
    info.ownerIdentifiers[ObjectInfo::kY] = 31;
    mObject->SetLayerPath("Kept");
    mObject->UpdateInfo(info);

    EXPECT_STREQ(mObject->GetName()->CString(), "Renamed");
    EXPECT_STREQ(mObject->GetLayerPath()->CString(), "Kept");
    EXPECT_EQ(mObject->GetLocalPosition(), (Vector2{8.0f, 0.0f}));
    EXPECT_EQ(mObject->GetLocalScale(), (Vector2{1.0f, 3.0f}));
    EXPECT_EQ(mObject->GetLayer(), 4);
    EXPECT_EQ(mObject->GetComponentCount(), 0);
    EXPECT_FALSE(mObject->GetInheritRotation());
    EXPECT_TRUE(mObject->GetLocked());
    const KS::ValueReference& y = mObject->GetTransformValue(ObjectInfo::kY);
    EXPECT_EQ(y.GetVariableIdentifier(), 900u);
    EXPECT_EQ(y.GetOwnerIdentifier(), 31u);
}

// One setter call on a fresh object, and whether it stamps its change frame.
struct StampCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture; each gets the object
    // as its argument.
    void (*change)(GameObject& object);
    // The getter of the stamp to check, which need not belong to the value being changed: some
    // rows move the object and check that rotation or scale keeps its old frame.
    int32_t (GameObject::*frame)() const;
    bool stamps;
};

// The position rows bracket a tolerance: 0.00005 on each axis counts as no change, 0.001 on one
// axis as a change. For rotation 5e-9 is ignored and 1e-7 counts. Bounds are not compared, so
// setting equal ones stamps too. The fresh object has no parent, so world and local values
// coincide, and a world transform stamps just the parts that differ from the defaults.
const StampCase kStampCases[] = {
    {"same position", [](GameObject& o) { o.SetLocalPosition({0.0f, 0.0f}); }, &GameObject::GetPositionChangeFrame,
     false},
    {"position within tolerance", [](GameObject& o) { o.SetLocalPosition({0.00005f, 0.00005f}); },
     &GameObject::GetPositionChangeFrame, false},
    {"position moved", [](GameObject& o) { o.SetLocalPosition({0.001f, 0.0f}); },
     &GameObject::GetPositionChangeFrame, true},
    {"world position moved", [](GameObject& o) { o.SetPosition({0.0f, -2.0f}); },
     &GameObject::GetPositionChangeFrame, true},
    {"rotation within tolerance", [](GameObject& o) { o.SetLocalRotation(5e-9f); },
     &GameObject::GetRotationChangeFrame, false},
    {"rotation turned", [](GameObject& o) { o.SetLocalRotation(1e-7f); }, &GameObject::GetRotationChangeFrame, true},
    {"world rotation turned", [](GameObject& o) { o.SetRotation(90.0f); }, &GameObject::GetRotationChangeFrame,
     true},
    {"same scale", [](GameObject& o) { o.SetLocalScale({1.0f, 1.0f}); }, &GameObject::GetScaleChangeFrame, false},
    {"scale grown", [](GameObject& o) { o.SetScale({1.0f, 1.5f}); }, &GameObject::GetScaleChangeFrame, true},
    {"same layer", [](GameObject& o) { o.SetLayer(-1); }, &GameObject::GetLayerChangeFrame, false},
    {"layer changed", [](GameObject& o) { o.SetLayer(2); }, &GameObject::GetLayerChangeFrame, true},
    {"bounds set to the same", [](GameObject& o) { o.SetBounds(o.GetBounds()); }, &GameObject::GetBoundsChangeFrame,
     true},
    {"same world transform", [](GameObject& o) { o.SetWorldTransform({{0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}}); },
     &GameObject::GetPositionChangeFrame, false},
    {"world transform moved", [](GameObject& o) { o.SetWorldTransform({{0.0f, -2.0f}, 0.0f, {1.0f, 1.0f}}); },
     &GameObject::GetPositionChangeFrame, true},
    {"world transform moved, turn kept", [](GameObject& o) { o.SetWorldTransform({{0.0f, -2.0f}, 0.0f, {1.0f, 1.0f}}); },
     &GameObject::GetRotationChangeFrame, false},
    {"world transform moved, scale kept", [](GameObject& o) { o.SetWorldTransform({{0.0f, -2.0f}, 0.0f, {1.0f, 1.0f}}); },
     &GameObject::GetScaleChangeFrame, false},
    {"world transform turned", [](GameObject& o) { o.SetWorldTransform({{0.0f, 0.0f}, 90.0f, {1.0f, 1.0f}}); },
     &GameObject::GetRotationChangeFrame, true},
    {"world transform grown", [](GameObject& o) { o.SetWorldTransform({{0.0f, 0.0f}, 0.0f, {1.0f, 1.5f}}); },
     &GameObject::GetScaleChangeFrame, true},
    // The caller's frame number, which is the root's: 7 below.
    {"same world transform, frame given", [](GameObject& o) { o.SetWorldTransform({{0.0f, 0.0f}, 0.0f, {1.0f, 1.0f}}, 7); },
     &GameObject::GetPositionChangeFrame, false},
    {"world transform turned, frame given", [](GameObject& o) { o.SetWorldTransform({{0.0f, 0.0f}, 90.0f, {1.0f, 1.0f}}, 7); },
     &GameObject::GetRotationChangeFrame, true},
    {"world transform moved, frame given, scale kept",
     [](GameObject& o) { o.SetWorldTransform({{0.0f, -2.0f}, 0.0f, {1.0f, 1.0f}}, 7); },
     &GameObject::GetScaleChangeFrame, false},
};

TEST_F(GameObjectTest, SettersStampTheFrameOnlyOnARealChange)
{
    // Frame 7 sets a new stamp apart from the 0 of a fresh object, and it has to match the 7 that
    // some rows pass to SetWorldTransform.
    mRoot.AdvanceFrames(7);
    for (const StampCase& test : kStampCases) {
        // A new object per row keeps an earlier stamp or value from deciding a later row.
        Handle<GameObject> object = mRoot.MakeObject();
        test.change(*object);
        // The member pointer needs the raw pointer from Get, because ->* does not go through the
        // handle's own arrow.
        EXPECT_EQ((object.Get()->*test.frame)(), test.stamps ? 7 : 0) << test.name;
    }
}

// The point count the drawing processors read instead of the bounds follows
// every bounds set, a set to equal bounds and a clear included.
TEST_F(GameObjectTest, TheBoundsPointCountFollowsTheBounds)
{
    EXPECT_EQ(mObject->GetBoundsPointCount(), 0u);
    const KS::Region square{{{-1.0f, -1.0f}, {-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}}};
    const KS::Region triangle{{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}};
    // A null entry stands for a region without points. The expected counts run 4, 4, 3, 0, 4,
    // which covers an equal set, a smaller region, a clear and a refill.
    const KS::Region* const sequence[] = {&square, &square, &triangle, nullptr, &square};
    for (const KS::Region* bounds : sequence) {
        mObject->SetBounds(bounds != nullptr ? *bounds : KS::Region{});
        EXPECT_EQ(mObject->GetBoundsPointCount(), uint32_t(mObject->GetBounds().points.size()));
        EXPECT_EQ(mObject->GetBoundsPointCount(), bounds != nullptr ? uint32_t(bounds->points.size()) : 0u);
    }
}

TEST_F(GameObjectTest, StampsFollowTheFrameNumberOfTheObjectsOwnRoot)
{
    mRoot.AdvanceFrames(2);
    mObject->SetLocalPosition({1.0f, 0.0f});
    // Frames add up to 2 + 3 = 5 for the rotation, while the position keeps its stamp of 2 because
    // it was not set again.
    mRoot.AdvanceFrames(3);
    mObject->SetLocalRotation(10.0f);
    EXPECT_EQ(mObject->GetPositionChangeFrame(), 2);
    EXPECT_EQ(mObject->GetRotationChangeFrame(), 5);

    // An object of a pool without a root stamps frame 0.
    Handle<GameObject> loose(KS::ObjectTracker::GetInstance()->CreateObject<GameObject>(0));
    loose->SetLocalPosition({1.0f, 0.0f});
    EXPECT_EQ(loose->GetPositionChangeFrame(), 0);
}

TEST_F(GameObjectTest, StampsFollowTheTimeManagerTheRootHoldsNow)
{
    // A root of its own, in which the test can add, replace and release the time manager without
    // touching the fixture's.
    TestRootBuilder builder(KS::AppRoot::kModePlayer);
    Handle<GameObject> object = builder.Make<GameObject>();
    // Each call has to pass an x that differs from the last one, or the setter would see no change
    // and leave the old stamp.
    const auto stampAt = [&object](float x) {
        object->SetLocalPosition({x, 0.0f});
        return object->GetPositionChangeFrame();
    };
    Handle<KS::TimeManager> first = builder.Add<KS::TimeManager>();
    first->AdvanceFrameButNotTime();
    first->AdvanceFrameButNotTime();
    EXPECT_EQ(stampAt(1.0f), 2);
    first->AdvanceFrameButNotTime();
    EXPECT_EQ(stampAt(2.0f), 3);

    // A replaced manager counts from its own frame, a released one leaves frame 0.
    Handle<KS::TimeManager> second = builder.Add<KS::TimeManager>();
    second->AdvanceFrameButNotTime();
    EXPECT_EQ(stampAt(3.0f), 1);
    // The release comes after the object already has stamp 1, so the 0 that follows is newly
    // written and not left over.
    builder.Root().Release<KS::TimeManager>();
    EXPECT_EQ(stampAt(4.0f), 0);
}

TEST_F(GameObjectTest, IndividualizeRenamesTheSubtreeAndReportsEachChange)
{
    Handle<GameObject> first = mRoot.MakeObject();
    Handle<GameObject> second = mRoot.MakeObject();
    Handle<GameObject> grandchild = mRoot.MakeObject();
    first->SetParent(mObject, -1);
    second->SetParent(mObject, -1);
    grandchild->SetParent(second, -1);
    // The old identifiers are read beforehand, since the objects hold just the new ones after the
    // call.
    const uint64_t oldRoot = mObject->GetIdentifier();
    const uint64_t oldFirst = first->GetIdentifier();
    const uint64_t oldSecond = second->GetIdentifier();
    const uint64_t oldGrandchild = grandchild->GetIdentifier();

    // The monitor has to be in place before Individualize, which reports each pair of old and new
    // identifier to it.
    mRoot.Scenes().PushNewReferenceMonitor();
    mObject->Individualize();
    Handle<KS::ReferenceMonitor> monitor = mRoot.Scenes().GetReferenceMonitor();

    // One entry for each object of the subtree, the root included, and nothing else: the maps are
    // compared whole.
    const std::map<uint64_t, uint64_t> expected = {{oldRoot, mObject->GetIdentifier()},
                                                   {oldFirst, first->GetIdentifier()},
                                                   {oldSecond, second->GetIdentifier()},
                                                   {oldGrandchild, grandchild->GetIdentifier()}};
    EXPECT_EQ(monitor->GetChanges(), expected);
    for (const auto& [oldIdentifier, newIdentifier] : expected) {
        EXPECT_NE(oldIdentifier, newIdentifier);
    }
    // Parent identifiers have to follow the renaming, or the children would still name an
    // identifier that no object has.
    EXPECT_EQ(first->GetParentIdentifier(), mObject->GetIdentifier());
    EXPECT_EQ(second->GetParentIdentifier(), mObject->GetIdentifier());
    EXPECT_EQ(grandchild->GetParentIdentifier(), second->GetIdentifier());
    // Balances the push above, so the manager is left without the test's monitor.
    mRoot.Scenes().PopReferenceMonitor(false);
}

TEST_F(GameObjectTest, IndividualizeKeepsTheOwnVariablesNamingTheObject)
{
    // Also without a monitor, whose rewrite would otherwise be the only fix.
    mObject->Individualize();
    // The proxies look their object up by this value, so an outdated one would make them read 0.
    EXPECT_EQ(mObject->GetVariables()->GetOwnerReference()->GetValue(), mObject->GetIdentifier());
}

} // namespace
