/*
 * Checks the C calls that hand a host the scene's objects as an array of GameObjectRecord, one
 * call with saved objects alone and one with the empty folders after them. The tests build a scene
 * through EditorTestRoot, read it through List and compare the records field by field. Records
 * come in creation order, so the tests match them to objects by index. The last test changes one
 * scene step by step and depends on the order of its cases.
 */
#include "api/ObjectListCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/EventComponent.h"
#include "components/ClickableComponent.h"
#include "components/FlipbookComponent.h"
#include "components/RenderImageComponent.h"
#include "components/SoundComponent.h"
#include "components/TagComponent.h"
#include "components/TextComponent.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;

// All 64 bits set: the id and parentId of a folder's record. A root object has parentId 0 instead,
// so the two can be told apart.
constexpr uint64_t kAllOnes = ~uint64_t(0);

// Both list calls share this signature, so either can be passed in. A null array becomes an empty
// vector without count being looked at. The records are copied out, so a test can keep one list
// while it asks for another.
std::vector<GameObjectRecord> List(void (*list)(const GameObjectRecord**, int*))
{
    const GameObjectRecord* records = nullptr;
    int count = -1;
    list(&records, &count);
    return records != nullptr ? std::vector<GameObjectRecord>(records, records + count) : std::vector<GameObjectRecord>();
}

TEST(ObjectListCommandsTest, SavedObjectsInCreationOrderThenEmptyFolders)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.SelectEmptyScene());
    Handle<GameObject> first = root.AddObject("First", 0, 0);
    Handle<GameObject> child = root.AddChild(first, "Child", 0, 0);
    Handle<GameObject> helper = root.AddObject("__Guideline", 0, 0);
    // An unsaved object gets no record: four objects are added and three come back, with Last at
    // index 2.
    helper->SetSaved(false);
    Handle<GameObject> last = root.AddObject("Last", 0, 0);
    last->SetEnabledFlag(false);
    last->SetLocked(true);
    last->SetLayerPath("Props/Old");
    root.Scene()->AddEmptyFolderData("Props/Empty", 7);
    root.Scene()->AddEmptyFolderData("Spare", 8);

    const std::vector<GameObjectRecord> objects = List(GetGameObjectList);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_STREQ(objects[0].name, "First");
    EXPECT_EQ(objects[0].id, first->GetUniqueID());
    EXPECT_EQ(objects[0].parentId, 0u);
    EXPECT_EQ(objects[0].kind, 1);
    EXPECT_EQ(objects[1].parentId, first->GetUniqueID());
    EXPECT_STREQ(objects[2].name, "Last");
    EXPECT_STREQ(objects[2].layerPath, "Props/Old");
    EXPECT_EQ(objects[2].enabled, 0);
    EXPECT_EQ(objects[2].locked, 1);
    EXPECT_EQ(objects[2].persistentId, last->GetIdentifier());

    // Three objects and two folders make five; the folders take indices 3 and 4, in the order they
    // were added.
    const std::vector<GameObjectRecord> all = List(GetGameObjectAndEmptyFolderList);
    ASSERT_EQ(all.size(), 5u);
    for (size_t i = 3; i < 5; ++i) {
        const GameObjectRecord& folder = all[i];
        EXPECT_STREQ(folder.name, i == 3 ? "Props/Empty" : "Spare");
        EXPECT_STREQ(folder.layerPath, folder.name);
        EXPECT_EQ(folder.id, kAllOnes);
        EXPECT_EQ(folder.parentId, kAllOnes);
        EXPECT_EQ(folder.layer, i == 3 ? 7 : 8);
        EXPECT_EQ(folder.enabled, 1);
        EXPECT_EQ(folder.kind, 0);
        EXPECT_EQ(folder.locked, 0);
        EXPECT_EQ(folder.persistentId, 0u);
    }
}

TEST(ObjectListCommandsTest, WithoutASceneOrOutputsTheListIsEmpty)
{
    EditorTestRoot root;
    // The pointer starts non-null and the count at 5, so the null and 0 expected below can only
    // come from the call. The pointer is compared, never read through.
    const GameObjectRecord* records = reinterpret_cast<const GameObjectRecord*>(&root);
    int count = 5;
    GetGameObjectAndEmptyFolderList(&records, &count);
    EXPECT_EQ(records, nullptr);
    EXPECT_EQ(count, 0);
    // With one output missing there is nothing to compare; the test passes if the calls return.
    GetGameObjectList(nullptr, &count);
    GetGameObjectList(&records, nullptr);
}

TEST(ObjectListCommandsTest, TheFirstDecidingComponentGivesTheIcon)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.SelectEmptyScene());
    using Build = std::function<void(GameObject&)>;
    const KS::Region square{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    struct Case {
        const char* what;
        Build build;
        int kind;
    };
    // The first two cases hold the same components in opposite order and want 5 and 2, so the
    // earlier one decides. A tag does not decide: followed by a clickable it gives 8, and alone it
    // gives 1, the kind of a bare object. Bounds turn an event receiver from 6 into 3.
    const Case cases[] = {
        {"a text box, then an image", [](GameObject& o) { o.AddComponent<KS::TextComponent>(); o.AddComponent<KS::RenderImageComponent>(); }, 5},
        {"an image, then a text box", [](GameObject& o) { o.AddComponent<KS::RenderImageComponent>(); o.AddComponent<KS::TextComponent>(); }, 2},
        {"a tag, then a clickable", [](GameObject& o) { o.AddComponent<KS::TagComponent>(); o.AddComponent<KS::ClickableComponent>(); }, 8},
        {"an event receiver with bounds", [&](GameObject& o) { o.AddComponent<KS::EventComponent>(); o.SetBounds(square); }, 3},
        {"an event receiver alone", [](GameObject& o) { o.AddComponent<KS::EventComponent>(); }, 6},
        {"a flipbook", [](GameObject& o) { o.AddComponent<KS::FlipbookComponent>(); }, 4},
        {"a sound", [](GameObject& o) { o.AddComponent<KS::SoundComponent>(); }, 7},
        {"bounds only", [&](GameObject& o) { o.SetBounds(square); }, 3},
        {"a tag only", [](GameObject& o) { o.AddComponent<KS::TagComponent>(); }, 1},
    };
    for (const Case& test : cases) {
        Handle<GameObject> object = root.AddObject(test.what, 0, 0);
        test.build(*object);
    }
    const std::vector<GameObjectRecord> records = List(GetGameObjectList);
    // Fatal on a mismatch, because the loop below uses the index of a record to look up its case.
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].kind, cases[i].kind) << cases[i].what;
    }
}

// The list is handed back unfilled after no change: every road of change
// must still show in the next call, also between the two kinds of list.
TEST(ObjectListCommandsTest, EachChangeShowsInTheNextCallOfEitherList)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.SelectEmptyScene());
    Handle<GameObject> a = root.AddObject("A", 0, 0);
    Handle<GameObject> b = root.AddObject("B", 0, 0);
    // Filled by the case "a new object" and used by later ones. The lambdas capture it by
    // reference, so they see the object made after they were written down.
    Handle<GameObject> c;
    // This one folder is the "+ 1" by which the second list is longer than the first in each
    // round.
    root.Scene()->AddEmptyFolderData("Empty", 5);
    using Change = std::function<void()>;
    // The cases run in order on one scene and build on each other. From "a new object" on, the
    // record counts go 3, 2, 1, 1, 2: C added, B removed, C unsaved, removed B changed without
    // coming back, C saved again. Moving a case changes what the later ones must expect.
    const struct {
        const char* what;
        Change change;
        std::function<bool(const std::vector<GameObjectRecord>&)> shows;
    } cases[] = {
        {"a rename", [&] { KS::ObjectInfo info = a->GetInfo(); info.name = "Renamed"; a->UpdateInfo(info); },
         [](const auto& records) { return std::string(records[0].name) == "Renamed"; }},
        {"a flag", [&] { b->SetLocked(true); }, [](const auto& records) { return records[1].locked == 1; }},
        {"a parent", [&] { b->SetParent(a, -1); },
         [&](const auto& records) { return records[1].parentId == a->GetUniqueID(); }},
        {"an icon", [&] { a->AddComponent<KS::TagComponent>(); }, [](const auto& records) { return records[0].kind == 1; }},
        {"bounds", [&] { a->SetBounds(KS::Region{{{0, 0}, {1, 0}, {0, 1}}}); },
         [](const auto& records) { return records[0].kind == KS::GameObjectRecord::kIconRegion; }},
        {"a layer", [&] { b->SetLayer(40); }, [](const auto& records) { return records[1].layer == 40; }},
        {"an enabled flag", [&] { a->SetEnabledFlag(false); }, [](const auto& records) { return records[0].enabled == 0; }},
        {"a folder's layer", [&] { root.Scene()->SetEmptyFolderLayer(0, 9); },
         [](const auto&) { return List(GetGameObjectAndEmptyFolderList).back().layer == 9; }},
        // More changes than the scene's note of changed rows holds.
        {"many renames",
         [&] {
             // Even turns rename a and odd ones b. Turns 0 to 2997 write "Passing"; 2998 gives a
             // its final name and 2999 gives b the same, so a list that missed the end of the run
             // would show "Passing".
             for (int i = 0; i < 3000; ++i) {
                 KS::ObjectInfo info = (i % 2 == 0 ? a : b)->GetInfo();
                 info.name = i < 2998 ? "Passing" : "Last";
                 (i % 2 == 0 ? a : b)->UpdateInfo(info);
             }
         },
         [](const auto& records) { return std::string(records[0].name) == "Last" && std::string(records[1].name) == "Last"; }},
        {"a new object", [&] { c = root.AddObject("C", 0, 0); }, [](const auto& records) { return records.size() == 3; }},
        {"a removal", [&] { root.Scene()->RemoveObject(b); }, [](const auto& records) { return records.size() == 2; }},
        {"an object no longer saved", [&] { c->SetSaved(false); }, [](const auto& records) { return records.size() == 1; }},
        {"a removed object's change", [&] { b->SetLocked(false); }, [](const auto& records) { return records.size() == 1; }},
        {"an object saved again", [&] { c->SetSaved(true); },
         [](const auto& records) { return records.size() == 2 && std::string(records[1].name) == "C"; }},
    };
    for (const auto& test : cases) {
        // Read twice, so that the second call finds nothing changed since the first. Whatever the
        // third call shows must then come from the change between them.
        List(GetGameObjectList);
        List(GetGameObjectList);
        test.change();
        EXPECT_TRUE(test.shows(List(GetGameObjectList))) << test.what;
        // Asks for both kinds of list after the change, so each round also switches between them.
        EXPECT_EQ(List(GetGameObjectAndEmptyFolderList).size(), List(GetGameObjectList).size() + 1) << test.what;
    }
}

} // namespace
