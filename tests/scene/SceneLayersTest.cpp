/*
 * Exercises how a scene orders its objects and empty folders by layer, how folder paths follow
 * moves, and how that state reaches records and archives. Most tests fill the fixture's scene with
 * named objects, run one layer operation, then read the order back from the bottom layer up as a
 * list of names. Objects and empty folders share one numbering, so a folder takes up a layer just
 * as a saved object does. Unsaved objects stay outside that numbering. Table-driven tests that
 * reorder a scene make a new one per case, because the calls change layers and paths in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/Region.h"
#include "core/StringObject.h"
#include "scene/GameObjectRecord.h"
#include "scene/SceneFile.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;
using KS::GameObjectRecord;
using KS::SceneFile;
using KS::StringObject;

namespace {

// A component of any type identifier, for the icon rules.
class AnyTypeComponent : public KS::GameComponent {
public:
    int32_t GetTypeIdentifier() const override { return mType; }
    const KS::StructDescription* Describe() const override { return nullptr; }

    int32_t mType = 0;
};

// Bounds with a real area, for the icon cases that need an object to have a region.
const KS::Region kSquare{{{0.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 10.0f}, {0.0f, 10.0f}}};

// Holds one editor root, the scene under test and an index of objects by name. The helpers read
// mScene when called, so a test that assigns a new scene must do so before it adds objects.
class SceneLayersTest : public ::testing::Test {
protected:
    // Sets name, layer and path before the object joins the scene, then records it under its name.
    // A default path leaves the object outside any folder.
    Handle<GameObject> Add(const char* name, int32_t layer, const char* path = "")
    {
        Handle<GameObject> object = mRoot.Make<GameObject>();
        object->GetName()->Set(name);
        object->SetLayer(layer);
        object->SetLayerPath(path);
        mScene->AddObject(object);
        // A later object of the same name replaces the earlier one here. Tests that rebuild the
        // scene rely on this to look up the current objects, while a test adding several objects
        // called "Other" has to keep its own list.
        mByName[name] = object;
        return object;
    }

    Handle<StringObject> Text(const char* text) const { return StringObject::CreateFromCString(text, mRoot.Pool()); }

    // at() throws on a name that was not added, so a misspelt name fails the test instead of
    // inserting an empty handle.
    int32_t LayerOf(const char* name) { return mByName.at(name)->GetLayer(); }
    std::string PathOf(const char* name) { return mByName.at(name)->GetLayerPath()->CString(); }

    // Layer to name over the saved objects and the empty folders ("folder:path").
    std::map<int32_t, std::string> Order() const
    {
        // The map sorts by layer, so iterating over it runs from the bottom layer to the top
        // whatever the order in which entries were added to the scene.
        std::map<int32_t, std::string> order;
        for (const Handle<GameObject>& object : mScene->GetObjects()) {
            if (object->GetSaved()) {
                // Appending keeps both names when two entries share a layer. With "a" and "b" at 0
                // the entry becomes "ab", which then fails the comparison with the expected names
                // instead of hiding one of them.
                order[object->GetLayer()] += object->GetName()->CString();
            }
        }
        for (int32_t i = 0; i < mScene->GetEmptyFolderCount(); ++i) {
            order[mScene->GetEmptyFolderLayer(i)] += std::string("folder:") + mScene->GetEmptyFolderPath(i);
        }
        return order;
    }

    // The names from the bottom layer up, checking the layers run 0 to n - 1.
    std::vector<std::string> BottomUp() const
    {
        std::vector<std::string> names;
        for (const auto& [layer, name] : Order()) {
            // The number of names collected so far is the layer expected next. Layers 0, 1, 3 fail
            // at the third entry, where 2 was expected. Two entries on one layer may pass this
            // check, and then show up as a joined name in the returned list.
            EXPECT_EQ(layer, int32_t(names.size())) << "gap or repeat below " << name;
            names.push_back(name);
        }
        return names;
    }

    // Must be declared before mScene, whose initializer makes the scene through this root.
    // Destruction runs in reverse, so the handles below go before the root does.
    SceneTestRoot mRoot{KS::AppRoot::kModeEditor};
    Handle<Scene> mScene = mRoot.Make<Scene>();
    std::map<std::string, Handle<GameObject>> mByName;
};

// A folder contains itself and whatever continues past it with a slash. "A/BC" begins with the
// text "A/B" but is outside it, so a plain prefix comparison would be wrong. Containment also runs
// one way: "A" is not inside "A/B".
TEST(SceneLayerPathsTest, PathInsideFolder)
{
    struct Case {
        const char* path;
        const char* folder;
        bool inside;
    };
    const Case cases[] = {
        {"A/B", "A/B", true}, {"A/B/C", "A/B", true}, {"A/BC", "A/B", false}, {"A", "A/B", false},
        {"", "", true},       {"A", "", false},       {"B/A", "A", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scene::IsPathInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

// The parent is what stands before the last slash, so "A/B/C" gives "A/B". A trailing slash counts
// as a separator too: "A/" gives "A".
TEST(SceneLayerPathsTest, ParentFolder)
{
    const std::pair<const char*, const char*> cases[] = {
        {"A/B/C", "A/B"}, {"A", ""}, {"", ""}, {"A/", "A"}, {"/A", ""},
    };
    for (const auto& [path, parent] : cases) {
        EXPECT_EQ(Scene::GetParentFolder(path), parent) << path;
    }
}

// Only the leading folder is swapped and the rest of the path is kept: "A/B/X" from "A" to "C"
// becomes "C/B/X". A path outside the old prefix comes back unchanged, as with "Q". When path and
// prefix are equal, the result is the new prefix with no slash added at the end.
TEST(SceneLayerPathsTest, ReplacePathPrefix)
{
    struct Case {
        const char* path;
        const char* oldPrefix;
        const char* newPrefix;
        const char* result;
    };
    const Case cases[] = {
        {"A/B/X", "A", "", "B/X"},    {"A/B/X", "Q", "C", "A/B/X"}, {"A/B/X", "A", "C", "C/B/X"},
        {"A/B", "A/B", "C/D", "C/D"}, {"X", "", "C", "C/X"},        {"", "", "C", "C"},
        {"X/Y", "", "", "X/Y"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Scene::ReplacePathPrefix(c.path, c.oldPrefix, c.newPrefix), c.result)
            << c.path << " from " << c.oldPrefix << " to " << c.newPrefix;
    }
}

// The plain object, the guide and the folder all start on layer 5, so the layer number alone
// cannot order them. The sort functions have to place the guide on top by themselves.
TEST_F(SceneLayersTest, AGuideSortsAboveEverythingOfItsLayer)
{
    Handle<GameObject> plain = Add("Plain", 5);
    Handle<GameObject> guide = Add("__Guideline", 5);
    mScene->AddEmptyFolderData("Props", 5);

    mScene->RecomputeAllSceneLayers();

    // Three entries are renumbered 0 to 2, and 2 is the top.
    EXPECT_EQ(guide->GetLayer(), 2);
    // This sort puts the lower entry first, so the guide comes second. Both argument orders are
    // checked because a comparison that returned true both ways would break std::sort.
    EXPECT_TRUE(Scene::ReverseLayerSort(plain, guide));
    EXPECT_FALSE(Scene::ReverseLayerSort(guide, plain));
    // An entry for an object carries the handle and leaves the path null. The layer given here is
    // 0, yet the guide still sorts by what the object itself says.
    Scene::LayerFolderData guideEntry{guide, nullptr, 0};
    Scene::LayerFolderData nothing;
    // An entry compared with itself must give false, as the strict weak ordering of the standard
    // sorts requires.
    EXPECT_FALSE(Scene::LayerFolderSort(guideEntry, guideEntry));
    // An entry with neither object nor folder sorts after a real one.
    EXPECT_TRUE(Scene::LayerFolderSort(guideEntry, nothing));
    EXPECT_FALSE(Scene::LayerFolderSort(nothing, guideEntry));
}

// A file may store any layer; the boost must not wrap a guide to the bottom.
TEST_F(SceneLayersTest, AGuideAtTheHighestLayerStillSortsOnTop)
{
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    Handle<GameObject> plain = Add("Plain", kTop);
    Handle<GameObject> guide = Add("__Guideline", kTop);

    // LayerSort puts the higher entry first, the opposite direction to ReverseLayerSort.
    EXPECT_TRUE(Scene::LayerSort(guide, plain));
    EXPECT_FALSE(Scene::LayerSort(plain, guide));
    EXPECT_TRUE(Scene::LayerFolderSort({guide, nullptr, 0}, {plain, nullptr, 0}));

    mScene->RecomputeAllSceneLayers();
    // Renumbering closes the whole gap below the stored value, so the two objects end on 1 and 0
    // however high they started.
    EXPECT_EQ(guide->GetLayer(), 1);
    EXPECT_EQ(plain->GetLayer(), 0);
}

// Layers 0, 12 and 40 become 0, 1 and 2. The order is kept and only the gaps go, with the folder
// counted between the two objects.
TEST_F(SceneLayersTest, RecomputingNumbersSavedObjectsAndEmptyFoldersWithoutGaps)
{
    Add("Low", 0);
    Add("High", 40);
    mScene->AddEmptyFolderData("Middle", 12);
    Handle<GameObject> unsaved = Add("Unsaved", 7);
    // Its layer 7 lies between two numbered entries, so it would take number 1 if unsaved objects
    // were counted. Instead it gets no number and keeps 7.
    unsaved->SetSaved(false);

    mScene->RecomputeAllSceneLayers();

    EXPECT_EQ(BottomUp(), (std::vector<std::string>{"Low", "folder:Middle", "High"}));
    EXPECT_EQ(unsaved->GetLayer(), 7);
}

// Moving from 2 to 5 lowers the entries on 3, 4 and 5 by one, to 2, 3 and 4. Moving from 5 to 2
// raises those on 2, 3 and 4 to 3, 4 and 5. An entry sharing the mover's old layer stays, as does
// the one on 6, which lies outside the range. The empty folder on 4 shifts like an object.
TEST_F(SceneLayersTest, ChangeLayerShiftsOnlyTheLayersBetweenTheOldAndTheNew)
{
    struct Case {
        int32_t from;
        int32_t to;
        std::vector<int32_t> othersAfter;  // of the others at 2, 3, 4, 5, 6, and the folder at 4
    };
    const Case cases[] = {
        {2, 5, {2, 2, 3, 4, 6, 3}},
        {5, 2, {3, 4, 5, 5, 6, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        mScene = mRoot.Make<Scene>();
        Handle<GameObject> mover = Add("Mover", c.from, "Old");
        std::vector<Handle<GameObject>> others;
        // One of these shares the mover's starting layer and another its destination, so both ends
        // of the shifted range are covered.
        for (int32_t layer = 2; layer <= 6; ++layer) {
            others.push_back(Add("Other", layer));
        }
        mScene->AddEmptyFolderData("Folder", 4);

        mScene->ChangeLayer(mover, c.to, Text("New/Place"));

        std::vector<int32_t> after;
        for (const Handle<GameObject>& other : others) {
            after.push_back(other->GetLayer());
        }
        // The folder's layer goes last, matching the sixth number of each expected list. Index 0
        // is the only folder in this scene.
        after.push_back(mScene->GetEmptyFolderLayer(0));
        EXPECT_EQ(after, c.othersAfter);
        EXPECT_EQ(mover->GetLayer(), c.to);
        EXPECT_STREQ(mover->GetLayerPath()->CString(), "New/Place");
    }
}

// An unchanged layer ends the call before the path is looked at, so a caller cannot use it to
// change only the folder. Once the layer does change, a null path takes the object out of its
// folder.
TEST_F(SceneLayersTest, ChangeLayerToTheSameLayerChangesNothing)
{
    Handle<GameObject> object = Add("Object", 3, "Kept");
    Add("Other", 4);

    mScene->ChangeLayer(object, 3, Handle<StringObject>());
    EXPECT_STREQ(object->GetLayerPath()->CString(), "Kept");
    EXPECT_EQ(LayerOf("Other"), 4);

    mScene->ChangeLayer(object, 9, Handle<StringObject>());
    EXPECT_STREQ(object->GetLayerPath()->CString(), "");
}

// The moved objects are taken out and put back as one block, in the order given from the bottom
// up. Taking "d" and "b" to 0 gives d, b, a, c although b was below d before. Targets outside the
// range are clamped: 99 puts the object on top and -5 puts it at the bottom.
TEST_F(SceneLayersTest, ChangeLayersPlacesTheObjectsTogetherAtTheTarget)
{
    struct Case {
        std::vector<const char*> moved;
        int32_t target;
        std::vector<std::string> bottomUp;
    };
    const Case cases[] = {
        {{"b"}, 3, {"a", "c", "d", "b"}},
        {{"d", "b"}, 0, {"d", "b", "a", "c"}},
        {{"a"}, 99, {"b", "c", "d", "a"}},
        {{"d"}, -5, {"d", "a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        mScene = mRoot.Make<Scene>();
        Add("a", 0);
        Add("b", 1);
        Add("c", 2);
        Add("d", 3);
        Handle<GameObject> guide = Add("__Guide", 2);
        // Being unsaved, the guide must neither take a place in the block order nor have its own
        // layer 2 rewritten.
        guide->SetSaved(false);
        std::vector<Handle<GameObject>> moved;
        for (const char* name : c.moved) {
            moved.push_back(mByName.at(name));
        }

        mScene->ChangeLayers(moved, c.target);

        EXPECT_EQ(BottomUp(), c.bottomUp);
        EXPECT_EQ(guide->GetLayer(), 2);
    }
}

// The folder "A/B" moves next to "C/D", so it lands in the folder holding the target, not inside
// the target. Its paths change as if the parent "A" were replaced by "C": "A/B/X" becomes "C/B/X".
// The parent "A" has nothing left in it and is recorded as an empty folder so that it does not
// vanish.
TEST_F(SceneLayersTest, MovingAFolderRewritesItsPathsAndKeepsTheSourceFolder)
{
    Add("Root", 0);
    Add("InCD", 1, "C/D");
    Add("InC", 2, "C");
    Add("InAB", 3, "A/B");
    Add("InABX", 4, "A/B/X");
    Add("Top", 5);
    mScene->AddEmptyFolderData("A/B/E", 6);

    // Source and target are named by path here and both identifiers are 0. The last argument asks
    // for a place above the target.
    mScene->MoveLayer(Text("A/B"), 0, Text("C/D"), 0, false);

    EXPECT_EQ(PathOf("InABX"), "C/B/X");
    EXPECT_EQ(PathOf("InAB"), "C/B");
    EXPECT_EQ(PathOf("InC"), "C");
    ASSERT_EQ(mScene->GetEmptyFolderCount(), 2);
    // The folder already recorded keeps its index and only its path is rewritten. The newly kept
    // one is appended after it.
    EXPECT_STREQ(mScene->GetEmptyFolderPath(0), "C/B/E");
    EXPECT_STREQ(mScene->GetEmptyFolderPath(1), "A");
    // The kept folder falls below the target; the moved entries sit right above it.
    EXPECT_EQ(BottomUp(), (std::vector<std::string>{"Root", "folder:A", "InCD", "InAB", "InABX", "folder:C/B/E",
                                                    "InC", "Top"}));
}

// The parent "A" is already in the list of empty folders, so moving its content out must leave a
// single entry. The target "C" is at the top level, so "A/B" becomes "B" there.
TEST_F(SceneLayersTest, AnAlreadyRecordedSourceFolderIsNotRecordedTwice)
{
    Add("InAB", 1, "A/B");
    Add("InC", 2, "C");
    mScene->AddEmptyFolderData("A", 0);

    mScene->MoveLayer(Text("A/B"), 0, Text("C"), 0, true);

    EXPECT_EQ(mScene->GetEmptyFolderCount(), 1);
    EXPECT_EQ(PathOf("InAB"), "B");
    EXPECT_EQ(BottomUp(), (std::vector<std::string>{"folder:A", "InAB", "InC"}));
}

// The object "d" starts on top and is moved beside "b". Above the target gives a, b, d, c and
// below it gives a, d, b, c. Both are named by identifier, with null paths.
TEST_F(SceneLayersTest, MovingAnObjectPutsItAboveOrBelowTheTarget)
{
    struct Case {
        bool below;
        std::vector<std::string> bottomUp;
    };
    const Case cases[] = {
        {false, {"a", "b", "d", "c"}},
        {true, {"a", "d", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below);
        mScene = mRoot.Make<Scene>();
        Add("a", 0);
        Handle<GameObject> b = Add("b", 1, "C");
        Add("c", 2, "C");
        Handle<GameObject> d = Add("d", 3);

        mScene->MoveLayer(Handle<StringObject>(), d.GetUniqueID(), Handle<StringObject>(), b.GetUniqueID(), c.below);

        EXPECT_EQ(BottomUp(), c.bottomUp);
        // A top-level object joins the target's folder itself.
        EXPECT_EQ(PathOf("d"), "C");
        // The source was in no folder, so there is no emptied parent to record.
        EXPECT_EQ(mScene->GetEmptyFolderCount(), 0);
    }
}

// The layers 0 and 5 leave a gap on purpose. Any renumbering would close it, so "b" still being on
// 5 shows that the call returned before touching the order.
TEST_F(SceneLayersTest, AMoveWithoutSourceOrTargetChangesNothing)
{
    Handle<GameObject> a = Add("a", 0, "A");
    Add("b", 5, "B");
    struct Case {
        const char* label;
        const char* sourcePath;
        uint64_t sourceID;
        const char* targetPath;
        uint64_t targetID;
    };
    const Case cases[] = {
        {"source is target", nullptr, a.GetUniqueID(), nullptr, a.GetUniqueID()},
        {"unknown source", nullptr, a.GetUniqueID() + 1000, "B", 0},
        {"unknown target", "A", 0, "Nowhere", 0},
        {"null paths", nullptr, 0, nullptr, 0},
    };
    // The cases share one scene, which works only because each must leave it exactly as it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        mScene->MoveLayer(c.sourcePath ? Text(c.sourcePath) : Handle<StringObject>(), c.sourceID,
                          c.targetPath ? Text(c.targetPath) : Handle<StringObject>(), c.targetID, false);

        EXPECT_EQ(LayerOf("a"), 0);
        EXPECT_EQ(LayerOf("b"), 5);
        EXPECT_EQ(PathOf("a"), "A");
        EXPECT_EQ(mScene->GetEmptyFolderCount(), 0);
    }
}

// Saved objects come first and empty folders last. The unsaved guide is skipped, so four objects
// and folders give three records.
TEST_F(SceneLayersTest, RecordsDescribeSavedObjectsThenEmptyFolders)
{
    Handle<GameObject> parent = Add("Parent", 4, "Room");
    Handle<GameObject> child = Add("Child", 2);
    mScene->ChangeParent(child, parent, 0);
    child->SetEnabledFlag(false);
    child->SetLocked(true);
    child->SetIdentifier(77);
    Add("__Guide", 9)->SetSaved(false);
    mScene->AddEmptyFolderData("Room/Empty", 3);

    const GameObjectRecord* records = nullptr;
    int32_t count = 0;
    mScene->GetGameObjectAndEmptyFolderRecordList(records, count);

    ASSERT_EQ(count, 3);
    EXPECT_STREQ(records[0].name, "Parent");
    EXPECT_STREQ(records[0].layerPath, "Room");
    EXPECT_EQ(records[0].uniqueID, parent.GetUniqueID());
    // A top-level object reports 0 as its parent, while the child reports the identifier of the
    // object it was placed under.
    EXPECT_EQ(records[0].parentID, 0u);
    EXPECT_EQ(records[0].enabled, 1);
    EXPECT_EQ(records[1].parentID, parent.GetUniqueID());
    EXPECT_EQ(records[1].layer, 2);
    EXPECT_EQ(records[1].enabled, 0);
    EXPECT_EQ(records[1].locked, 1);
    EXPECT_EQ(records[1].persistentIdentifier, 77u);
    // A folder has no name of its own, so its full path fills both fields. Its null identifier is
    // what tells it from an object.
    EXPECT_STREQ(records[2].name, "Room/Empty");
    EXPECT_STREQ(records[2].layerPath, "Room/Empty");
    EXPECT_EQ(records[2].uniqueID, KS::kNullObjectID);
    EXPECT_EQ(records[2].parentID, KS::kNullObjectID);
    EXPECT_EQ(records[2].layer, 3);
    // Records sort from the top layer down, so layer 4 comes before layer 3.
    EXPECT_TRUE(Scene::RecordLayerSort(records[0], records[2]));
    EXPECT_FALSE(Scene::RecordLayerSort(records[2], records[0]));

    mScene->GetGameObjectRecordList(records, count);
    EXPECT_EQ(count, 2);
    // An empty scene sets the count to 0 but leaves the pointer as it was, here still on the other
    // scene's records. Callers have to go by the count before they read through the pointer.
    const GameObjectRecord* untouched = records;
    Handle<Scene> empty = mRoot.Make<Scene>();
    empty->GetGameObjectRecordList(records, count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, untouched);
}

// Components are asked in order and the first one that decides wins: 'MARK' decides nothing, so
// 'TEXT' settles the third-from-first mixed list before 'RDIM' is reached. An event component
// gives way to bounds, but 'DRAG' does not. With 'SNDC' ahead of 'EVNT', the sound icon is chosen
// before bounds can matter.
TEST_F(SceneLayersTest, TheFirstDecidingComponentGivesTheIcon)
{
    struct Case {
        std::vector<int32_t> types;
        bool bounds;
        int32_t icon;
    };
    const Case cases[] = {
        {{}, false, GameObjectRecord::kIconPlain},
        {{}, true, GameObjectRecord::kIconRegion},
        {{'MARK'}, false, GameObjectRecord::kIconPlain},
        {{'EVNT'}, false, GameObjectRecord::kIconEvent},
        {{'EVNT'}, true, GameObjectRecord::kIconRegion},
        {{'MARK', 'TEXT', 'RDIM'}, false, GameObjectRecord::kIconText},
        {{'RDIM', 'CLIK'}, false, GameObjectRecord::kIconImage},
        {{'CLIK'}, false, GameObjectRecord::kIconInteractive},
        {{'DRAG'}, true, GameObjectRecord::kIconInteractive},
        {{'FLIP'}, false, GameObjectRecord::kIconFlipbook},
        {{'SNDC', 'EVNT'}, true, GameObjectRecord::kIconSound},
    };
    for (const Case& c : cases) {
        Handle<GameObject> object = mRoot.Make<GameObject>();
        for (int32_t type : c.types) {
            Handle<AnyTypeComponent> component = mRoot.Make<AnyTypeComponent>();
            component->mType = type;
            // Inserting at the current count appends, so the components stand in the order of the
            // case's list, on which the result depends.
            object->InsertComponent(component, object->GetComponentCount());
        }
        if (c.bounds) {
            object->SetBounds(kSquare);
        }
        Handle<Scene> scene = mRoot.Make<Scene>();
        scene->AddObject(object);

        const GameObjectRecord* records = nullptr;
        int32_t count = 0;
        scene->GetGameObjectRecordList(records, count);
        ASSERT_EQ(count, 1);
        // The loop variable refers into the array, so the pointer difference is the index of the
        // case.
        EXPECT_EQ(records[0].iconKind, c.icon) << "case " << (&c - cases);
    }
}

// A plain save writes the folders as pairs with their stored layers. Loading keeps their order but
// renumbers them, so 3 and 1 become 1 and 0. An export leaves the folder entries out.
TEST_F(SceneLayersTest, EmptyFoldersSurviveSavingButNotExport)
{
    mScene->AddEmptyFolderData("Room/Empty", 3);
    mScene->AddEmptyFolderData("", 2);
    mScene->AddEmptyFolderData("Other", 1);

    Handle<KS::Archive> saved = mScene->Serialize(false);
    const std::vector<SceneFile::EmptyFolder> pairs = SceneFile::ReadEmptyFolders(*saved);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].layer, 3);
    EXPECT_EQ(pairs[0].path, "Room/Empty");
    EXPECT_EQ(pairs[1].layer, 1);
    EXPECT_EQ(pairs[1].path, "Other");

    Handle<Scene> loaded = mRoot.Make<Scene>();
    loaded->Deserialize(saved);
    ASSERT_EQ(loaded->GetEmptyFolderCount(), 2);
    EXPECT_STREQ(loaded->GetEmptyFolderPath(0), "Room/Empty");
    EXPECT_EQ(loaded->GetEmptyFolderLayer(0), 1);
    EXPECT_STREQ(loaded->GetEmptyFolderPath(1), "Other");
    EXPECT_EQ(loaded->GetEmptyFolderLayer(1), 0);
    // An index out of range is answered with a null path or layer -1 instead of a failure.
    EXPECT_EQ(loaded->GetEmptyFolderPath(2), nullptr);
    EXPECT_EQ(loaded->GetEmptyFolderLayer(-1), -1);

    Handle<KS::Archive> exported = mScene->Serialize(true);
    EXPECT_EQ(exported->GetCount(SceneFile::kEmptyFolderTag), 0);
}

// Layers and paths are stored as alternating entries under one tag, so the reader pairs them by
// position. A damaged layer falls back to 0 and its path is kept, while a pair without path bytes
// is dropped. The bad entries come between good ones to show that later pairs still line up.
TEST_F(SceneLayersTest, DamagedFolderPairsAreSkippedOrTakeDefaults)
{
    Handle<KS::Archive> archive = mRoot.Make<KS::Archive>();
    auto addLayer = [&archive](int32_t layer, size_t length) {
        // The length says how many bytes of the layer are stored, which lets a case write fewer
        // than the four of a whole number.
        AddInt32Entry(*archive, SceneFile::kEmptyFolderTag, -1, layer, length);
    };
    auto addPath = [&archive](const char* bytes, size_t length) {
        archive->Add(SceneFile::kEmptyFolderTag, -1, bytes, length, true);
    };
    addLayer(1, 2);  // short layer
    // Six bytes take in the terminator after the five letters. The twelve bytes of "NoTerminator"
    // stop at the last letter, so the reader must take the end from the entry's length.
    addPath("Short", 6);
    addLayer(7, 4);
    addPath("NoTerminator", 12);
    addLayer(8, 4);
    addPath("", 0);  // no path at all
    addLayer(9, 4);  // unpaired

    const std::vector<SceneFile::EmptyFolder> folders = SceneFile::ReadEmptyFolders(*archive);

    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0].layer, 0);
    EXPECT_EQ(folders[0].path, "Short");
    EXPECT_EQ(folders[1].layer, 7);
    EXPECT_EQ(folders[1].path, "NoTerminator");
}

} // namespace
