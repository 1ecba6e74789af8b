/*
 * Checks how objects are stored as snippets, placed into a scene and rebuilt when the snippet
 * changes. The fixture sets up an editor root over a temporary project, and its helpers build a
 * two-object door, archive it into an asset and save that to disk. The tests then place copies
 * with CreateInstance, or decode new bytes and refresh, and compare layers, transforms,
 * references, selection and object counts. References are followed through the scene's monitor, so
 * the tests watch which owner identifier a transform value holds before and after a rebuild. The
 * last tests feed in damaged bytes and decode on a second thread.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "core/TempFolder.h"
#include "editor/SelectionManager.h"
#include "scene/ObjectTreeArchive.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneAsset.h"
#include "scene/SceneTestSupport.h"
#include "scene/SnippetAsset.h"
#include "scene/SnippetComponent.h"
#include "scene/SnippetContent.h"
#include "scene/SnippetProcessor.h"

using namespace SceneTest;

namespace {

using KS::Archive;
using KS::SnippetAsset;
using KS::SnippetComponent;
using KS::Vector2;

// The same variable number serves for the references made here, so tests tell them apart by owner
// identifier alone.
constexpr uint64_t kVariable = 70000;
constexpr const char* kDoorPath = "Snippets/Door.snip";

// Decodes a copy of the bytes as a load would hand them over.
void Decode(KS::Asset& asset, const std::string& bytes)
{
    // The asset gets a buffer of its own, so the caller's string stays unchanged and can be
    // decoded again in a loop, as several tests do. Empty bytes give a buffer of size zero.
    KS::ByteBuffer copy = KS::ByteBuffer::Allocate(bytes.size());
    std::memcpy(copy.Data(), bytes.data(), bytes.size());
    asset.DecodeRawData(copy);
}

class SnippetTest : public ::testing::Test {
protected:
    // The first instance of the door snippet: a root and a knob whose rotation
    // follows a variable of the door.
    struct Door {
        Handle<GameObject> root;
        Handle<GameObject> knob;
        Handle<SnippetAsset> asset;
    };

    // The project folder must exist before snippets are saved into it, and the selection manager
    // must be registered before Selection() dereferences it. A failed ASSERT here makes gtest skip
    // the test body, so the tests may use the scene and its monitor without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        std::filesystem::create_directories(mProject + "/Snippets");
        mRoot.Root().Set<KS::SelectionManager>(mRoot.Make<KS::SelectionManager>());
        mScene = mRoot.MakeCurrentScene();
        ASSERT_TRUE(mScene.Valid());
        ASSERT_TRUE(mRoot.Manager().GetReferenceMonitor().Valid());
    }

    KS::AssetDatabase& Database() const { return *mRoot.Root().Get<KS::AssetDatabase>(); }
    KS::SelectionManager& Selection() const { return *mRoot.Root().Get<KS::SelectionManager>(); }

    // Without a parent the object stays a root of the scene. Index -1 appends, so children end up
    // in the order in which they were made.
    Handle<GameObject> Named(const char* name, const Handle<GameObject>& parent = Handle<GameObject>())
    {
        Handle<GameObject> object = mRoot.AddObject(*mScene);
        object->GetName()->Set(name);
        if (parent.Valid()) {
            mScene->ChangeParent(object, parent, -1);
        }
        return object;
    }

    // Archiving also puts snippet components on the door's own objects, so the door in the scene
    // counts as an instance and is replaced by a refresh. Its identifiers are the ones stored in
    // the snippet.
    Door AddDoor()
    {
        Door door;
        door.root = Named("Door");
        door.knob = Named("Knob", door.root);
        door.knob->SetLocalPosition({10, 0});
        // The owner is the door's own root. In a placed copy this reference has to name the copy's
        // root instead, which tests check by reading the knob's rotation owner.
        door.knob->GetTransformValue(KS::ObjectInfo::kRotation)
            .UpdateIdentifierAndValue(kVariable, door.root->GetIdentifier(), 0, mRoot.Pool());
        door.asset = Database().GetOrCreateAsset<SnippetAsset>(kDoorPath);
        // The snippet holds the objects as they are at this call, so position and reference must
        // be set first. Saving comes after, because tests read the file back and decode it again.
        door.asset->ArchiveObjectHierarchy(door.root);
        EXPECT_TRUE(Database().SaveAsset(door.asset));
        return door;
    }

    // A snippet made from objects outside every scene, which are unlinked again.
    Handle<SnippetAsset> MakeSnippet(const char* path, const std::vector<Handle<GameObject>>& objects)
    {
        // The first entry must be the root of the hierarchy and the list must not be empty; the
        // other entries are there only to be unlinked. The asset is not saved, so it has no file
        // on disk unless a test writes one.
        Handle<SnippetAsset> asset = Database().GetOrCreateAsset<SnippetAsset>(path);
        asset->ArchiveObjectHierarchy(objects.front());
        for (const Handle<GameObject>& object : objects) {
            object->BreakFromHierarchy();
        }
        return asset;
    }

    // Looks up the handle, not the name or identifier, so a replaced object is told apart from the
    // copy that took its place.
    bool InScene(const Handle<GameObject>& object) const { return mScene->GetObjects().count(object) != 0; }

    static uint64_t OwnerOf(const GameObject& object, KS::ObjectInfo::TransformIndex index)
    {
        return object.GetTransformValue(index).GetOwnerIdentifier();
    }

    // A snippet component read from a 'SNIP' entry holding the identifier and, when path is not null, a 'SAPI' child.
    Handle<SnippetComponent> ReadComponent(const char* path, size_t payloadSize = 8)
    {
        Handle<Archive> archive = mRoot.Make<Archive>();
        uint8_t payload[8];
        // Little-endian 42 has all its value in the first byte. With a payload size of 4 the bytes
        // 42, 0, 0, 0 would still read as 42 if taken alone, so a result of 0 shows that a short
        // entry is refused whole. The size must not exceed the 8 bytes of this array.
        KS::StoreLittleEndian64(payload, 42);
        const int32_t entry = archive->Add('SNIP', -1, payload, payloadSize, true);
        // A null path leaves the child out entirely, which is a different case from a child
        // holding an empty string.
        if (path != nullptr) {
            KS::CopyStringToArchive(archive, 'SAPI', path, entry);
        }
        Handle<SnippetComponent> component = mRoot.Make<SnippetComponent>();
        component->Deserialize(archive, entry);
        return component;
    }

    AssetTest::LogCapture mLog;
    // Declaration order matters from here on: the project path is built from the folder, and the
    // root is built from the project path. Destruction runs the other way, so the scene handle and
    // the root go before the folder.
    TempFolder mFolder;
    std::string mProject = mFolder / "Project";
    SceneTestRoot mRoot{KS::AppRoot::kModeEditor, mProject};
    Handle<Scene> mScene;
};

TEST_F(SnippetTest, AssetPathsAreTidiedBeforeTheSnippetIsLoaded)
{
    Door door = AddDoor();
    struct Case {
        const char* stored;
        const char* path;  // null: no asset
        bool loaded;
    };
    // Repeated slashes shrink to one, and what follows the .snip extension is cut off. A path
    // without the extension is kept as it stands and gives an asset that has nothing loaded, while
    // an empty or absent path gives no asset at all.
    const Case cases[] = {
        {"Snippets//Door.snip", kDoorPath, true},
        {"Snippets///Door.snip", kDoorPath, true},
        {"Snippets/Door.snip.bak", kDoorPath, true},
        {"Door", "Door", false},
        {"", nullptr, false},
        {nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored != nullptr ? c.stored : "(no path entry)");
        Handle<SnippetComponent> component = ReadComponent(c.stored);
        EXPECT_EQ(component->GetSourceIdentifier(), 42u);
        if (c.path == nullptr) {
            EXPECT_FALSE(component->GetAsset().Valid());
            continue;
        }
        ASSERT_TRUE(component->GetAsset().Valid());
        EXPECT_EQ(component->GetAsset()->GetPathCopy(), c.path);
        EXPECT_EQ(component->GetAsset()->Loaded(), c.loaded);
    }
    // Equal handles mean that the component shares the asset the door was saved from, so a later
    // decode reaches both users.
    EXPECT_TRUE(ReadComponent(kDoorPath)->GetAsset().Equal(door.asset)) << "one asset per path";
    EXPECT_EQ(ReadComponent(kDoorPath, 4)->GetSourceIdentifier(), 0u) << "a short entry is not read past";
}

TEST_F(SnippetTest, SnippetFilesMakeSnippetAssets)
{
    // Creation by file type returns the base class, so the cast is what proves that the snippet
    // type was chosen.
    Handle<KS::Asset> asset = KS::GetOrCreateAssetByType("Snippets/New.snip", KS::FileType::SNIPPET, mRoot.Pool());
    EXPECT_NE(dynamic_cast<SnippetAsset*>(asset.Get()), nullptr);
}

TEST_F(SnippetTest, PathsLeadingOutsideTheProjectLoadNothing)
{
    Door door = AddDoor();
    // The outside file is a byte copy of a working snippet, so if it does not load, the path must
    // be the reason and not the content.
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "outside.snip", AssetTest::ReadFile(mProject + "/" + kDoorPath)));
    // Three ways out of the project: straight up, down into Snippets and then up twice, and the
    // full path of the file. Each has to leave one message in the log, hence the count of 3 below.
    for (const std::string& path : {std::string("../outside.snip"), std::string("Snippets/../../outside.snip"),
                                    mFolder / "outside.snip"}) {
        SCOPED_TRACE(path);
        Handle<SnippetComponent> component = ReadComponent(path.c_str());
        EXPECT_FALSE(component->GetAsset().Valid() && component->GetAsset()->Loaded());
    }
    EXPECT_EQ(mLog.Count("leads outside the project folder"), 3);
}

TEST_F(SnippetTest, InstancesArePlacedAboveTheSceneWithNewIdentifiers)
{
    Handle<GameObject> top = mRoot.Make<GameObject>();
    Handle<GameObject> low = mRoot.Make<GameObject>();
    Handle<GameObject> middle = mRoot.Make<GameObject>();
    // The layers differ from the order of creation: the root is on top at 2, with its children at
    // 0 and 1 below it. A copy has to keep this order among its own objects.
    for (const auto& [object, layer] : {std::pair{top, 2}, std::pair{low, 0}, std::pair{middle, 1}}) {
        object->SetLayer(layer);
    }
    low->SetParent(top, -1);
    middle->SetParent(top, -1);
    Handle<SnippetAsset> asset = MakeSnippet("Snippets/Stack.snip", {top, low, middle});
    // The higher object is added first, so the offset must come from the highest layer in the
    // scene. Going by the last object added, layer 3, would put the copy at 4 to 6, underneath the
    // one at 7.
    Named("High")->SetLayer(7);
    Named("Low")->SetLayer(3);

    Handle<GameObject> placed = asset->CreateInstance(mScene, nullptr);
    ASSERT_TRUE(placed.Valid());
    EXPECT_EQ(asset->GetReloadFlag(), 0);
    EXPECT_NE(placed->GetIdentifier(), top->GetIdentifier());
    ASSERT_EQ(placed->GetChildCount(), 2);
    // Stored layers 0 to 2 went to 8 to 10, above 7 and 3; then the scene renumbered 0 to 4.
    EXPECT_EQ(placed->GetLayer(), 4);
    // After renumbering, Low goes from 3 to 0 and High from 7 to 1, then the copies follow: low
    // from 8 to 2, middle from 9 to 3 and the root from 10 to 4.
    EXPECT_EQ(placed->GetChildren()[0]->GetLayer(), 2);
    EXPECT_EQ(placed->GetChildren()[1]->GetLayer(), 3);
    for (const Handle<GameObject>& object : {placed, placed->GetChildren()[0]}) {
        EXPECT_TRUE(InScene(object));
        Handle<SnippetComponent> component = object->GetComponent<SnippetComponent>();
        ASSERT_TRUE(component.Valid());
        EXPECT_TRUE(component->GetAsset().Equal(asset));
    }
    // The component records the identifier of the object in the snippet, not that of the copy.
    // This is the link by which a copy can be matched to its source record.
    EXPECT_EQ(placed->GetComponent<SnippetComponent>()->GetSourceIdentifier(), top->GetIdentifier());
    EXPECT_FALSE(asset->CreateInstance(Handle<Scene>(), nullptr).Valid());
}

TEST_F(SnippetTest, EditorOnlyObjectsHaveNoCopyInInstances)
{
    Handle<GameObject> lamp = mRoot.Make<GameObject>();
    Handle<GameObject> handle = mRoot.Make<GameObject>();
    handle->SetParent(lamp, -1);
    // An object marked as not saved gets no record in the archive, so the count below is 1
    // although the hierarchy has two objects, and the copy has no child.
    handle->SetSaved(false);
    Handle<SnippetAsset> asset = MakeSnippet("Snippets/Lamp.snip", {lamp, handle});
    ASSERT_EQ(asset->GetContent()->GetArchive()->GetCount('GOBJ'), 1);

    Handle<GameObject> placed = asset->CreateInstance(mScene, nullptr);
    ASSERT_TRUE(placed.Valid());
    EXPECT_EQ(placed->GetChildCount(), 0);
    EXPECT_EQ(mScene->GetObjects().size(), 1u);
}

TEST_F(SnippetTest, InstanceLayerPathsGoUnderTheGivenPath)
{
    Handle<GameObject> lamp = mRoot.Make<GameObject>();
    lamp->SetLayerPath("Lamps");
    Handle<GameObject> shade = mRoot.Make<GameObject>();
    shade->SetParent(lamp, -1);
    Handle<SnippetAsset> asset = MakeSnippet("Snippets/Lamp.snip", {lamp, shade});
    struct Case {
        const char* layerPath;
        const char* lampPath;
        const char* shadePath;
    };
    // The given path goes in front of an object's own, joined by a slash. The shade has no path of
    // its own, so it gets the given one bare, without a trailing slash. Null and empty both leave
    // the stored paths as they were.
    const Case cases[] = {
        {"Props", "Props/Lamps", "Props"},
        {"", "Lamps", ""},
        {nullptr, "Lamps", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layerPath != nullptr ? c.layerPath : "(null)");
        Handle<GameObject> placed = asset->CreateInstance(mScene, c.layerPath);
        ASSERT_TRUE(placed.Valid());
        ASSERT_EQ(placed->GetChildCount(), 1);
        EXPECT_STREQ(placed->GetLayerPath()->CString(), c.lampPath);
        EXPECT_STREQ(placed->GetChildren()[0]->GetLayerPath()->CString(), c.shadePath);
    }
}

TEST_F(SnippetTest, RefreshKeepsAMovedInstanceInPlaceAndOutsideReferencesFollowTheNewObjects)
{
    Door door = AddDoor();
    // A placed instance: unlike the first one, its identifiers differ from the snippet's.
    Handle<GameObject> placed = door.asset->CreateInstance(mScene, nullptr);
    ASSERT_TRUE(placed.Valid());
    ASSERT_EQ(placed->GetChildCount(), 1);
    Handle<GameObject> placedKnob = placed->GetChildren()[0];
    Handle<GameObject> holder = Named("Holder");
    // With the holder moved and turned, the instance's local values differ from its overall ones,
    // so a rebuild that mixed up the two would miss the expected position.
    holder->SetLocalPosition({100, 50});
    holder->SetLocalRotation(10);
    Handle<GameObject> before = Named("Before", holder);
    Handle<GameObject> after = Named("After", holder);
    // Index 1 puts the instance between the two siblings, so the checks below can tell whether the
    // rebuilt one took the same slot or was appended at the end.
    ASSERT_TRUE(mScene->ChangeParent(placed, holder, 1));
    placed->SetPosition({30, 40});
    placed->SetRotation(25);
    placed->SetScale({2, 3});
    // A changed name inside the instance and a child added by hand are both expected to be lost,
    // since only the placement of the instance root survives a refresh.
    placedKnob->GetName()->Set("Renamed");
    Handle<GameObject> byHand = Named("By hand", placed);
    // Made under the scene's monitor, as every reference of a loaded scene is.
    Handle<GameObject> watcher = Named("Watcher");
    // This object lies outside the instance but refers to an object inside it, whose identifier is
    // replaced by the rebuild. The reference must end up on the new knob.
    watcher->GetTransformValue(KS::ObjectInfo::kX)
        .UpdateIdentifierAndValue(kVariable, placedKnob->GetIdentifier(), 0, mRoot.Pool());
    Selection().SetSelection(placed);
    // Read back before the refresh, as the old root is out of the scene afterwards and the rebuilt
    // one is compared with these values.
    const Vector2 position = placed->GetPosition();
    const Vector2 scale = placed->GetScale();

    // Rebuilds the instances of the scene's snippets, so the first door goes too, although the
    // test moved only the placed one.
    mScene->SynchronizeSnippets();

    // The test's handles keep the removed objects alive, so their names can still be printed.
    for (const Handle<GameObject>& gone : {placed, placedKnob, byHand, door.root}) {
        EXPECT_FALSE(InScene(gone)) << gone->GetName()->CString();
    }
    ASSERT_EQ(holder->GetChildCount(), 3);
    EXPECT_TRUE(holder->GetChildren()[0].Equal(before));
    EXPECT_TRUE(holder->GetChildren()[2].Equal(after));
    Handle<GameObject> rebuilt = holder->GetChildren()[1];
    ASSERT_FALSE(rebuilt.Equal(placed));
    EXPECT_TRUE(InScene(rebuilt));
    EXPECT_NEAR(rebuilt->GetPosition().x, position.x, 1e-3);
    EXPECT_NEAR(rebuilt->GetPosition().y, position.y, 1e-3);
    EXPECT_NEAR(rebuilt->GetRotation(), 25.0f, 1e-3);
    EXPECT_NEAR(rebuilt->GetScale().x, scale.x, 1e-4);
    EXPECT_NEAR(rebuilt->GetScale().y, scale.y, 1e-4);
    EXPECT_TRUE(Selection().IsSelected(rebuilt));
    EXPECT_FALSE(Selection().IsSelected(placed));

    ASSERT_EQ(rebuilt->GetChildCount(), 1) << "the object added by hand went with the old instance";
    Handle<GameObject> knob = rebuilt->GetChildren()[0];
    EXPECT_STREQ(knob->GetName()->CString(), "Knob") << "inner objects come from the snippet";
    EXPECT_TRUE(InScene(knob));
    // Two kinds of reference are checked: one from outside, which moves from the old knob to the
    // new, and one inside the copy, which moves from the snippet's root to the rebuilt root.
    EXPECT_EQ(OwnerOf(*watcher, KS::ObjectInfo::kX), knob->GetIdentifier());
    EXPECT_EQ(OwnerOf(*knob, KS::ObjectInfo::kRotation), rebuilt->GetIdentifier());
    // The source identifier still names the snippet's root and not the instance just replaced, so
    // the rebuilt object can be refreshed again in the same way.
    EXPECT_EQ(rebuilt->GetComponent<SnippetComponent>()->GetSourceIdentifier(), door.root->GetIdentifier());
}

TEST_F(SnippetTest, RebuildingAnUnselectedInstanceLeavesTheSelectionAlone)
{
    Door door = AddDoor();
    Handle<GameObject> other = Named("Other");
    Selection().SetSelection(other);

    door.asset->RefreshSceneInstances(mScene);

    // Asserted first, because without a rebuild the selection checks below would pass without
    // showing anything.
    ASSERT_FALSE(InScene(door.root)) << "the instance was rebuilt";
    EXPECT_TRUE(Selection().IsSelected(other));
    std::vector<Handle<GameObject>> marked;
    mScene->FindObjectsByComponent<SnippetComponent>(marked);
    for (const Handle<GameObject>& copy : marked) {
        EXPECT_FALSE(Selection().IsSelected(copy)) << copy->GetName()->CString();
    }
}

TEST_F(SnippetTest, RefreshingOneSnippetLeavesReferencesToTheSourcesOfEarlierCopiesAlone)
{
    Door door = AddDoor();
    // Placing a copy records the change from the door's identifiers to the
    // copy's in the scene's monitor, while the first door stays in the scene.
    ASSERT_TRUE(door.asset->CreateInstance(mScene, nullptr).Valid());
    Handle<GameObject> watcher = Named("Watcher");
    // The reference names the first door's knob, which is exactly an identifier the monitor has a
    // recorded change for. It must stay, since that knob is still in the scene.
    watcher->GetTransformValue(KS::ObjectInfo::kX)
        .UpdateIdentifierAndValue(kVariable, door.knob->GetIdentifier(), 0, mRoot.Pool());
    Handle<SnippetAsset> lamp = MakeSnippet("Snippets/Lamp.snip", {mRoot.Make<GameObject>()});
    ASSERT_TRUE(lamp->CreateInstance(mScene, nullptr).Valid());

    // Only the changes made by this rebuild may be applied to the scene. Applying everything the
    // monitor has gathered would turn the watcher from the first door's knob to the knob of the
    // copy.
    lamp->RefreshSceneInstances(mScene);

    EXPECT_TRUE(InScene(door.knob));
    EXPECT_EQ(OwnerOf(*watcher, KS::ObjectInfo::kX), door.knob->GetIdentifier());
}

TEST_F(SnippetTest, FramesRebuildInstancesOnlyAfterTheSnippetIsDecodedAgain)
{
    Door door = AddDoor();
    // The reload flag is 0 after archiving and saving, so this frame has nothing to rebuild.
    mScene->RunFrame();
    EXPECT_TRUE(InScene(door.root)) << "making the snippet raises no reload";

    // Decodes the saved file again, which raises the flag to 1. The next frame rebuilds the
    // instances and sets it back to 0, so later frames do not repeat the work.
    Database().RefreshAsset(kDoorPath);
    EXPECT_EQ(door.asset->GetReloadFlag(), 1);
    mScene->RunFrame();
    EXPECT_EQ(door.asset->GetReloadFlag(), 0);
    EXPECT_FALSE(InScene(door.root));
    EXPECT_FALSE(InScene(door.knob));
    std::vector<Handle<GameObject>> marked;
    mScene->FindObjectsByComponent<SnippetComponent>(marked);
    // Root and knob each carry a component, so one instance gives two hits, and the root is found
    // before its child.
    ASSERT_EQ(marked.size(), 2u);
    EXPECT_STREQ(marked[0]->GetName()->CString(), "Door");
    EXPECT_TRUE(marked[1]->GetParent().Equal(marked[0]));
}

TEST_F(SnippetTest, SelectingASceneRebuildsItsInstancesFromTheirSnippets)
{
    Door door = AddDoor();
    // Serialized without the export flag, because an exported scene drops the snippet links and
    // would have nothing to rebuild from.
    ASSERT_TRUE(AssetTest::WriteFile(mProject + "/Saved.sne", EncodeArchiveToString(mScene->Serialize(false))));
    // The snippet changes after the scene was saved.
    door.knob->GetName()->Set("Handle");
    door.asset->ArchiveObjectHierarchy(door.root);
    ASSERT_TRUE(Database().SaveAsset(door.asset));

    // The scene is loaded, then constructed, then selected. Its file still says "Knob" while the
    // snippet now says "Handle", so the name found at the end tells which of the two the objects
    // came from.
    Handle<KS::SceneAsset> saved = mRoot.Manager().PreloadScene("Saved.sne", true);
    mRoot.Manager().ConstructScene(saved);
    mRoot.Manager().SelectScene(saved);
    Handle<Scene> scene = mRoot.Manager().GetCurrentScene();
    ASSERT_TRUE(scene.Valid());
    ASSERT_FALSE(scene.Equal(mScene));

    std::vector<Handle<GameObject>> roots;
    scene->GetRootObjects(roots);
    ASSERT_EQ(roots.size(), 1u);
    Handle<SnippetComponent> link = roots[0]->GetComponent<SnippetComponent>();
    ASSERT_TRUE(link.Valid());
    EXPECT_TRUE(link->GetAsset().Equal(door.asset));
    ASSERT_EQ(roots[0]->GetChildCount(), 1);
    EXPECT_STREQ(roots[0]->GetChildren()[0]->GetName()->CString(), "Handle");
}

TEST_F(SnippetTest, TheProcessorListsEachSnippetOnce)
{
    Door door = AddDoor();
    ASSERT_TRUE(door.asset->CreateInstance(mScene, nullptr).Valid());
    Handle<SnippetAsset> lamp = MakeSnippet("Snippets/Lamp.snip", {mRoot.Make<GameObject>()});
    ASSERT_TRUE(lamp->CreateInstance(mScene, nullptr).Valid());
    // This component has no asset. It must add nothing to the set, not even an entry for an empty
    // handle.
    Named("Unlinked")->AddComponent<SnippetComponent>();

    std::set<Handle<SnippetAsset>> snippets;
    mScene->GetSnippetProcessor()->GetUniqueSnippets(snippets);
    std::vector<uint64_t> listed;
    for (const Handle<SnippetAsset>& snippet : snippets) {
        listed.push_back(snippet.GetUniqueID());
    }
    // The comparison depends on order: the set has to yield the door, made first, ahead of the
    // lamp. The door has two instances in the scene but is expected once.
    EXPECT_EQ(listed, (std::vector<uint64_t>{door.asset.GetUniqueID(), lamp.GetUniqueID()}));
}

TEST_F(SnippetTest, ExportedScenesCarryNoSnippetLinks)
{
    AddDoor();
    struct Case {
        bool exportFlag;
        int32_t entries;
    };
    // The door and its knob give two links, each with its path child. With the export flag both
    // kinds of entry are gone, so the path is read only when there is one.
    for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
        SCOPED_TRACE(c.exportFlag);
        Handle<Archive> archive = mScene->Serialize(c.exportFlag);
        EXPECT_EQ(archive->GetCount('SNIP'), c.entries);
        EXPECT_EQ(archive->GetCount('SAPI'), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(KS::GetArchiveText(*archive, archive->GetID('SAPI', 0)), kDoorPath);
        }
    }
}

TEST_F(SnippetTest, RefreshWithoutAMonitorUsesOneOfItsOwn)
{
    Door door = AddDoor();
    door.root->SetPosition({30, 40});
    // Takes away the monitor that the fixture made sure of. The refresh still has to turn the
    // knob's reference to the new root, which the last check confirms, and must leave no monitor
    // behind.
    mRoot.Manager().PopReferenceMonitor(false);
    ASSERT_FALSE(mRoot.Manager().GetReferenceMonitor().Valid());

    door.asset->RefreshSceneInstances(mScene);

    EXPECT_FALSE(mRoot.Manager().GetReferenceMonitor().Valid()) << "its own monitor is gone again";
    EXPECT_FALSE(InScene(door.root));
    std::vector<Handle<GameObject>> roots;
    mScene->GetRootObjects(roots);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetPosition(), (Vector2{30, 40}));
    ASSERT_EQ(roots[0]->GetChildCount(), 1);
    EXPECT_EQ(OwnerOf(*roots[0]->GetChildren()[0], KS::ObjectInfo::kRotation), roots[0]->GetIdentifier());
}

TEST_F(SnippetTest, DamagedSnippetBytesLeaveNoContent)
{
    Door door = AddDoor();
    const std::string file = AssetTest::ReadFile(mProject + "/" + kDoorPath);
    ASSERT_GT(file.size(), Archive::kHeaderSize);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The damage ranges from no bytes at all to a file cut in half and a bare header with its
    // record table missing. The name of each case doubles as its asset path, so each gets an asset
    // of its own.
    const Case cases[] = {
        {"empty", ""},
        {"garbage", "not a snippet"},
        {"truncated", file.substr(0, file.size() / 2)},
        {"header only", file.substr(0, Archive::kHeaderSize)},
    };
    const int32_t objects = mScene->GetObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<SnippetAsset> asset = Database().GetOrCreateAsset<SnippetAsset>((std::string(c.name) + ".snip").c_str());
        Decode(*asset, c.bytes);
        EXPECT_TRUE(asset->IsLoadFailed());
        EXPECT_FALSE(asset->Loaded());
        // A failed decode raises the reload flag as a good one does, so placing and refreshing
        // must cope with an asset that has no content.
        EXPECT_EQ(asset->GetReloadFlag(), 1);
        EXPECT_FALSE(asset->CreateInstance(mScene, "Props").Valid());
        asset->RefreshSceneInstances(mScene);
    }
    // A buffer that was never allocated, given to an asset that had content: the old content is
    // dropped. The door in the scene has to outlast the refresh that follows, and the object count
    // must match the one taken before the loop.
    KS::ByteBuffer none;
    door.asset->DecodeRawData(none);
    EXPECT_FALSE(door.asset->Loaded());
    mScene->SynchronizeSnippets();
    EXPECT_TRUE(InScene(door.root)) << "a snippet that failed to load rebuilds nothing";
    EXPECT_EQ(mScene->GetObjectCount(), objects);
}

TEST_F(SnippetTest, MutatedSnippetFilesNeverReadOutOfBounds)
{
    Door door = AddDoor();
    const std::string file = AssetTest::ReadFile(mProject + "/" + kDoorPath);
    // Damage to the record table is refused by decoding; the payloads reach the readers.
    const size_t dataStart =
        Archive::kHeaderSize +
        Archive::kRecordSize * KS::LoadLittleEndian32(reinterpret_cast<const uint8_t*>(file.data()) + 8);
    ASSERT_LT(dataStart, file.size());
    // The fixed seed gives the same damage on each run, so a failing round can be repeated.
    std::mt19937 random(20261215);
    int placed = 0;
    for (int round = 0; round < 200; ++round) {
        std::string bytes = file;
        // Writes one to four random bytes per round, all past the record table. A random byte may
        // equal the one it replaces, so some rounds may change less than that.
        for (int i = 0, flips = 1 + int(random() % 4); i < flips; ++i) {
            bytes[dataStart + random() % (bytes.size() - dataStart)] = char(random());
        }
        Decode(*door.asset, bytes);
        // The copies stay in the scene, so the refresh after the loop works through the instances
        // gathered so far, using the bytes of the last round. A bad read has no expectation of its
        // own; it would show as a crash or in a memory checker's report.
        placed += door.asset->CreateInstance(mScene, "Props").Valid() ? 1 : 0;
    }
    mScene->SynchronizeSnippets();
    // Guards the test itself: if more than half of the 200 rounds did not give a copy, the readers
    // would hardly have been exercised.
    EXPECT_GT(placed, 100) << "too few mutated files reached the readers";
}

TEST_F(SnippetTest, ObjectsOutsideTheFirstTopLevelRecordAreLeftOut)
{
    // A damaged file with a second top-level record: placing and refreshing
    // it must not grow the scene, or every reload would double the copies.
    Handle<GameObject> lamp = mRoot.Make<GameObject>();
    Handle<GameObject> stray = mRoot.Make<GameObject>();
    Handle<SnippetAsset> asset = MakeSnippet("Snippets/Lamp.snip", {lamp});
    // Links the stray object to the asset, so that a copy of it, if one were placed, would itself
    // count as an instance and be rebuilt with the others.
    asset->AddSnippetComponentToTree(stray);
    Handle<Archive> file = mRoot.Make<Archive>();
    // Both trees are written with parent -1, which makes two top-level records. The lamp comes
    // first and is the one expected to be placed.
    KS::SerializeObjectTree(file, lamp, -1, false);
    KS::SerializeObjectTree(file, stray, -1, false);
    const std::string bytes = EncodeArchiveToString(file);
    Decode(*asset, bytes);

    Handle<GameObject> placed = asset->CreateInstance(mScene, nullptr);
    ASSERT_TRUE(placed.Valid());
    EXPECT_EQ(placed->GetComponent<SnippetComponent>()->GetSourceIdentifier(), lamp->GetIdentifier());
    const int32_t objects = mScene->GetObjectCount();
    // Each pass decodes the same bytes and rebuilds. If the stray record were placed too, the
    // count would already grow in the first pass.
    for (int reload = 0; reload < 3; ++reload) {
        Decode(*asset, bytes);
        asset->RefreshSceneInstances(mScene);
        EXPECT_EQ(mScene->GetObjectCount(), objects) << "reload " << reload;
    }
    // The stray object was not in the list given to MakeSnippet, so it is unlinked here.
    stray->BreakFromHierarchy();
}

TEST_F(SnippetTest, AReaderKeepsTheContentItTookWhileANewDecodeIsPublished)
{
    Door door = AddDoor();
    Handle<KS::SnippetContent> held = door.asset->GetContent();
    ASSERT_TRUE(held.Valid());
    EXPECT_EQ(door.asset->GetReloadFlag(), 0);

    Handle<GameObject> lamp = mRoot.Make<GameObject>();
    Handle<SnippetAsset> lampAsset = MakeSnippet("Snippets/Lamp.snip", {lamp});
    // Puts the lamp's bytes into the door's asset, so the old and new content share no identifier
    // and cannot be confused.
    Decode(*door.asset, EncodeArchiveToString(lampAsset->GetContent()->GetArchive()));

    EXPECT_EQ(door.asset->GetReloadFlag(), 1);
    Handle<KS::SnippetContent> published = door.asset->GetContent();
    ASSERT_TRUE(published.Valid());
    EXPECT_FALSE(published.Equal(held));
    // FindRecord returns the position of the record among the objects, or -1 for an identifier
    // that the content does not hold.
    EXPECT_EQ(published->FindRecord(lamp->GetIdentifier()), 0);
    EXPECT_EQ(published->FindRecord(door.root->GetIdentifier()), -1);
    // The earlier content is whole: its archive and its index still agree.
    EXPECT_EQ(held->GetArchive()->GetCount('GOBJ'), 2);
    EXPECT_EQ(held->FindRecord(door.root->GetIdentifier()), 0);
    EXPECT_EQ(held->FindRecord(door.knob->GetIdentifier()), 1);
}

TEST_F(SnippetTest, ContentDecodedOnAWorkerIsAlwaysWholeOnTheMainThread)
{
    Door door = AddDoor();
    Handle<GameObject> lamp = mRoot.Make<GameObject>();
    // Both files are prepared before the worker starts, and Decode copies them, so the threads
    // only read these strings.
    const std::string files[] = {
        AssetTest::ReadFile(mProject + "/" + kDoorPath),
        EncodeArchiveToString(MakeSnippet("Snippets/Lamp.snip", {lamp})->GetContent()->GetArchive()),
    };
    constexpr int kDecodes = 200;
    std::thread worker([&] {
        for (int i = 0; i < kDecodes; ++i) {
            Decode(*door.asset, files[i % 2]);
        }
    });
    // Whatever the worker has reached, a content taken here names exactly the records its archive holds.
    // Failures are counted, not asserted, so the worker is always joined.
    int torn = 0;
    for (int i = 0; i < kDecodes; ++i) {
        // The content is taken once per pass and used throughout. Asking the asset again for the
        // archive or the index could give parts of two different decodes.
        Handle<KS::SnippetContent> content = door.asset->GetContent();
        // The door has content before the worker starts and both files are good, so finding none
        // here counts as a failure too.
        if (!content.Valid()) {
            ++torn;
            continue;
        }
        const Handle<Archive>& archive = content->GetArchive();
        const int32_t records = archive->GetCount('GOBJ');
        for (int32_t k = 0; k < records; ++k) {
            const uint64_t identifier = GameObject::DeserializePersistentID(archive, archive->GetID('GOBJ', k));
            torn += content->FindRecord(identifier) == k ? 0 : 1;
        }
    }
    worker.join();
    EXPECT_EQ(torn, 0);
    // The flag is 1 after 200 decodes: it marks that a reload is due and does not count them.
    EXPECT_EQ(door.asset->GetReloadFlag(), 1);
    // The last pass has i = 199, and 199 % 2 is 1, so the lamp's file is the one left in place.
    EXPECT_EQ(door.asset->GetContent()->FindRecord(lamp->GetIdentifier()), 0);
}

} // namespace
