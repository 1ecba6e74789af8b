#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/StringObject.h"
#include "scene/LayerMoveBatch.h"
#include "scene/ObjectFamily.h"
#include "scene/SceneTestSupport.h"

using namespace SceneTest;
using KS::StringObject;

namespace {

struct ObjectSpec {
    const char* name;
    int32_t layer;
    const char* path;
    const char* parent;  // null for a root
};
struct FolderSpec {
    const char* path;
    int32_t layer;
};
// A spawn's placement: its instance folder next to a reference folder path
// (null for none) or object (by name), then, with a strip root, the folder
// taken out of that root's subtree.
struct MoveSpec {
    const char* folder;
    const char* targetPath;
    const char* targetObject;
    bool below;
    const char* stripRoot;
};
struct Case {
    const char* name;
    std::vector<ObjectSpec> objects;
    std::vector<FolderSpec> folders;
    std::vector<MoveSpec> moves;
};

// Every object's layer and path, and the empty folders in their order.
using Layout = std::pair<std::map<std::string, std::pair<int32_t, std::string>>,
                         std::vector<std::pair<std::string, int32_t>>>;

class LayerMoveBatchTest : public ::testing::Test {
protected:
    struct Built {
        Handle<Scene> scene;
        std::map<std::string, Handle<GameObject>> byName;
    };

    Built Build(const Case& c) const
    {
        Built built{mRoot.Make<Scene>(), {}};
        for (const ObjectSpec& spec : c.objects) {
            Handle<GameObject> object = mRoot.Make<GameObject>();
            object->GetName()->Set(spec.name);
            object->SetLayer(spec.layer);
            object->SetLayerPath(spec.path);
            if (spec.parent != nullptr) {
                object->SetParent(built.byName.at(spec.parent), -1);
            }
            built.scene->AddObject(object);
            built.byName[spec.name] = object;
        }
        for (const FolderSpec& folder : c.folders) {
            built.scene->AddEmptyFolderData(folder.path, folder.layer);
        }
        return built;
    }

    Handle<StringObject> Text(const char* text) const
    {
        return text != nullptr ? StringObject::CreateFromCString(text, mRoot.Pool()) : Handle<StringObject>();
    }

    uint64_t TargetID(const Built& built, const MoveSpec& move) const
    {
        return move.targetObject != nullptr ? built.byName.at(move.targetObject).GetUniqueID() : 0;
    }

    Handle<GameObject> StripRoot(const Built& built, const MoveSpec& move) const
    {
        return move.stripRoot != nullptr ? built.byName.at(move.stripRoot) : Handle<GameObject>();
    }

    // Of the objects still in the scene.
    static Layout LayoutOf(const Built& built)
    {
        Layout layout;
        for (const auto& [name, object] : built.byName) {
            if (object->GetSceneIdentifier() != KS::kNullObjectID) {
                layout.first[name] = {object->GetLayer(), object->GetLayerPath()->CString()};
            }
        }
        for (int32_t i = 0; i < built.scene->GetEmptyFolderCount(); ++i) {
            layout.second.emplace_back(built.scene->GetEmptyFolderPath(i), built.scene->GetEmptyFolderLayer(i));
        }
        return layout;
    }

    // What a later processor of the frame does, given the scene's objects by name.
    using Later = std::function<void(const Built&)>;

    // Each move made at once with MoveLayer and the strip, as a spawn placed
    // itself alone; then later, then the destroyed roots removed and the
    // layers numbered again, as a frame's end does.
    Layout OneAtATime(const Case& c, const std::vector<std::string>& destroyed = {}, const Later& later = {}) const
    {
        Built built = Build(c);
        for (const MoveSpec& move : c.moves) {
            built.scene->MoveLayer(Text(move.folder), 0, Text(move.targetPath), TargetID(built, move), move.below);
            std::vector<Handle<GameObject>> subtree;
            KS::CollectChildrenRecursive(StripRoot(built, move), subtree);
            KS::LayerMoveBatch::StripFolder(subtree, move.folder);
        }
        if (later) {
            later(built);
        }
        for (const std::string& name : destroyed) {
            built.scene->RemoveObject(built.byName.at(name));
        }
        if (!destroyed.empty()) {
            built.scene->RecomputeAllSceneLayers();
        }
        return LayoutOf(built);
    }

    // All moves queued inside one frame, as the spawns of a frame place
    // themselves, the destroyed roots removed right after, as their scripts
    // go on; later runs in a processor after that one.
    Layout Queued(const Case& c, const std::vector<std::string>& destroyed = {}, const Later& later = {},
                  Handle<GameObject>* lastRoot = nullptr) const
    {
        Built built = Build(c);
        Handle<RecordingProcessor> host =
            mRoot.AddRecorder(*built.scene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
        Handle<RecordingProcessor> next =
            mRoot.AddRecorder(*built.scene, KS::ComponentProcessor::kPhaseLogic, 1, "Next", nullptr);
        host->mStep = [&] {
            for (const MoveSpec& move : c.moves) {
                built.scene->QueueLayerMove(Text(move.folder), Text(move.targetPath), TargetID(built, move),
                                            move.below, StripRoot(built, move));
            }
            for (const std::string& name : destroyed) {
                built.scene->RemoveObject(built.byName.at(name));
            }
        };
        if (later) {
            next->mStep = [&] { later(built); };
        }
        built.scene->RunFrame();
        host->mStep = nullptr;
        next->mStep = nullptr;
        if (lastRoot != nullptr) {
            *lastRoot = StripRoot(built, c.moves.back());
        }
        return LayoutOf(built);
    }

    SceneTestRoot mRoot{KS::AppRoot::kModePlayer};
};

// Texts that live as long as the test program, for the specs' pointers.
const char* Keep(std::string text)
{
    static std::deque<std::string> kept;
    kept.push_back(std::move(text));
    return kept.back().c_str();
}

// Three crates spawned above a small scene, each a root in its instance
// folder with a lid under it, as the copies stand before they are placed.
// The instance folders may share a name, as their random numbers may. The
// crates' layers start gap above the scene's count.
std::vector<ObjectSpec> WithCrates(std::vector<ObjectSpec> scene, const char* lidPath = "",
                                   const std::vector<std::string>& folders = {"inst 1", "inst 2", "inst 3"},
                                   int32_t gap = 10)
{
    int32_t layer = int32_t(scene.size()) + gap;
    for (int i = 1; i <= 3; ++i) {
        const std::string& folder = folders[size_t(i - 1)];
        const char* root = Keep("c" + std::to_string(i));
        scene.push_back({root, layer + 1, Keep(folder), nullptr});
        const std::string lid = lidPath[0] == '\0' ? folder : folder + "/" + lidPath;
        scene.push_back({Keep("c" + std::to_string(i) + "lid"), layer, Keep(lid), root});
        layer += 2;
    }
    return scene;
}

std::vector<MoveSpec> PlaceCrates(const char* targetPath, const char* targetObject, bool below, bool strip)
{
    return {{"inst 1", targetPath, targetObject, below, strip ? "c1" : nullptr},
            {"inst 2", targetPath, targetObject, below, strip ? "c2" : nullptr},
            {"inst 3", targetPath, targetObject, below, strip ? "c3" : nullptr}};
}

const std::vector<ObjectSpec> kSmallScene = {
    {"Ground", 0, "", nullptr}, {"Tree", 1, "F", nullptr}, {"Rock", 2, "", nullptr},
    {"Bush", 3, "F/G", nullptr}, {"Sky", 4, "", nullptr},
};

TEST_F(LayerMoveBatchTest, QueuedMovesMatchTheMovesMadeOneAtATime)
{
    const Case cases[] = {
        {"top level in front", WithCrates(kSmallScene), {}, PlaceCrates("", nullptr, false, true)},
        {"top level behind", WithCrates(kSmallScene), {}, PlaceCrates("", nullptr, true, true)},
        {"in front of a folder", WithCrates(kSmallScene), {}, PlaceCrates("F", nullptr, false, true)},
        {"behind a nested folder", WithCrates(kSmallScene), {}, PlaceCrates("F/G", nullptr, true, true)},
        {"in front of an object in a folder", WithCrates(kSmallScene), {}, PlaceCrates(nullptr, "Bush", false, true)},
        {"behind an object, kept in layer folders", WithCrates(kSmallScene), {},
         PlaceCrates(nullptr, "Bush", true, false)},
        {"into a folder, kept in layer folders", WithCrates(kSmallScene), {}, PlaceCrates("F/G", nullptr, false, false)},
        {"lids in their own folder", WithCrates(kSmallScene, "Parts"), {}, PlaceCrates("", nullptr, false, true)},
        {"lids in the reference folder", WithCrates(kSmallScene, "F"), {}, PlaceCrates("F", nullptr, false, true)},
        {"no reference matches", WithCrates(kSmallScene), {}, PlaceCrates("Nowhere", nullptr, false, true)},
        {"a null reference path", WithCrates(kSmallScene), {}, PlaceCrates(nullptr, nullptr, false, true)},
        {"every object in a folder", WithCrates({{"A", 0, "F", nullptr}, {"B", 1, "F/G", nullptr}}), {},
         PlaceCrates("", nullptr, false, true)},
        {"empty folders among the targets", WithCrates(kSmallScene), {{"F/Empty", 5}, {"", 6}},
         PlaceCrates("F", nullptr, false, true)},
        {"mixed references",
         WithCrates(kSmallScene),
         {},
         {{"inst 1", nullptr, "Rock", false, "c1"},
          {"inst 2", "F", nullptr, true, "c2"},
          {"inst 3", "", nullptr, false, "c3"}}},
        {"a reference inside a crate not yet placed",
         WithCrates(kSmallScene),
         {},
         {{"inst 1", "inst 3", nullptr, false, "c1"},
          {"inst 2", nullptr, "c1", true, "c2"},
          {"inst 3", "", nullptr, false, "c3"}}},
        {"two crates sharing a folder name, in front",
         WithCrates(kSmallScene, "", {"inst 7", "inst 7", "inst 3"}),
         {},
         {{"inst 7", "", nullptr, false, "c1"}, {"inst 7", "", nullptr, false, "c2"},
          {"inst 3", "", nullptr, false, "c3"}}},
        {"two crates sharing a folder name, behind",
         WithCrates(kSmallScene, "", {"inst 7", "inst 3", "inst 7"}),
         {},
         {{"inst 7", "", nullptr, true, "c1"}, {"inst 3", "", nullptr, true, "c2"},
          {"inst 7", "", nullptr, true, "c3"}}},
        {"a crate placed twice",
         WithCrates(kSmallScene),
         {},
         {{"inst 1", "", nullptr, false, "c1"}, {"inst 1", "", nullptr, false, "c1"},
          {"inst 2", "F", nullptr, true, "c2"}, {"inst 3", "F", nullptr, true, "c3"}}},
        {"a folder name with a slash keeps its parent",
         WithCrates(kSmallScene, "Parts"),
         {},
         {{"inst 1", "", nullptr, false, nullptr},
          {"inst 1/Parts", "F", nullptr, false, nullptr},
          {"inst 2/Parts", "F", nullptr, false, nullptr},
          {"inst 3/Parts", "F", nullptr, true, nullptr}}},
        {"layers with gaps and repeats",
         WithCrates({{"Ground", 0, "", nullptr}, {"Hill", 0, "", nullptr}, {"Cloud", 7, "", nullptr}}),
         {},
         PlaceCrates("", nullptr, false, true)},
        {"an editor guide", WithCrates({{"Ground", 0, "", nullptr}, {"__Guide", 1, "", nullptr}}), {},
         PlaceCrates("", nullptr, false, true)},
    };
    for (const Case& c : cases) {
        const Layout expected = OneAtATime(c);
        const Layout queued = Queued(c);
        EXPECT_EQ(queued.first, expected.first) << c.name;
        EXPECT_EQ(queued.second, expected.second) << c.name;
    }
}

// Many crates whose instance folders share a few names, as a frame's worth of
// spawns draws them at random: placing one moves every crate of its name, and
// the ones not yet placed sit right against the crates placed, so the moves
// keep landing where the order has no room left.
Case CrowdedCrates(const char* name, const char* targetPath, bool below, int referenceEvery)
{
    constexpr int kCrates = 200;
    constexpr int kNames = 23;
    std::vector<std::string> folders;
    std::vector<ObjectSpec> objects(kSmallScene);
    std::vector<MoveSpec> moves;
    int32_t layer = int32_t(objects.size());
    for (int i = 0; i < kCrates; ++i) {
        const char* folder = Keep("inst " + std::to_string(i * 7 % kNames));
        const char* root = Keep("crate" + std::to_string(i));
        objects.push_back({root, layer + 1, folder, nullptr});
        objects.push_back({Keep("lid" + std::to_string(i)), layer, folder, root});
        layer += 2;
        // Now and then a placement next to an object instead, which starts a new run.
        const bool byObject = referenceEvery > 0 && i % referenceEvery == referenceEvery - 1;
        moves.push_back({folder, byObject ? nullptr : targetPath, byObject ? "Rock" : nullptr, below, root});
    }
    return Case{name, objects, {}, moves};
}

TEST_F(LayerMoveBatchTest, CrowdedQueuedMovesMatchTheMovesMadeOneAtATime)
{
    const Case cases[] = {
        CrowdedCrates("in front of the top level", "", false, 0),
        CrowdedCrates("behind the top level", "", true, 0),
        CrowdedCrates("in front of a folder, now and then of an object", "F", false, 40),
    };
    for (const Case& c : cases) {
        const Layout expected = OneAtATime(c);
        const Layout queued = Queued(c);
        EXPECT_EQ(queued.first, expected.first) << c.name;
        EXPECT_EQ(queued.second, expected.second) << c.name;
    }
}

// The folders' objects under every top-level one, the crates right above:
// the layers 0 to n - 1, as a spawn leaves them.
const std::vector<ObjectSpec> kFoldersBelow = {
    {"Tree", 0, "F", nullptr}, {"Bush", 1, "F/G", nullptr}, {"Ground", 2, "", nullptr},
    {"Rock", 3, "", nullptr},  {"Sky", 4, "", nullptr},
};
const std::vector<std::string> kFolders = {"inst 1", "inst 2", "inst 3"};
const std::vector<std::string> kAllCrates = {"c1", "c2", "c3"};

std::vector<ObjectSpec> CratesAbove(const std::vector<ObjectSpec>& scene, const char* lidPath = "",
                                    const std::vector<std::string>& folders = kFolders)
{
    return WithCrates(scene, lidPath, folders, 0);
}

// The same crates made before the scene's objects, so their unique ids come
// first; the layers stay as they are.
std::vector<ObjectSpec> CratesMadeFirst(const std::vector<ObjectSpec>& scene)
{
    std::vector<ObjectSpec> objects = CratesAbove(scene);
    std::rotate(objects.begin(), objects.begin() + std::ptrdiff_t(scene.size()), objects.end());
    return objects;
}

// The crates above the scene with one object changed.
std::vector<ObjectSpec> CratesWith(const std::vector<ObjectSpec>& scene, const char* name,
                                   const std::function<void(ObjectSpec&)>& change)
{
    std::vector<ObjectSpec> objects = CratesAbove(scene);
    for (ObjectSpec& spec : objects) {
        if (std::string(spec.name) == name) {
            change(spec);
        }
    }
    return objects;
}

// Placements whose crates the frame also destroys may be held back and
// dropped (held: then the last crate keeps its instance folder): what
// survives must end as if every move had been made.
TEST_F(LayerMoveBatchTest, CratesDestroyedInTheFrameOfTheirPlacementLeaveTheSurvivorsAsTheMovesWould)
{
    struct DestroyCase {
        Case c;
        std::vector<std::string> destroyed;
        bool held;
    };
    const DestroyCase cases[] = {
        {{"every crate, top level in front", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)},
         kAllCrates, true},
        {{"every crate, in front of the top object", CratesAbove(kFoldersBelow), {},
          PlaceCrates(nullptr, "Sky", false, true)},
         kAllCrates, true},
        {{"every crate, lids in their own folder", CratesAbove(kFoldersBelow, "Parts"), {},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, true},
        {{"the first and last crates", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)},
         {"c1", "c3"}, true},
        {{"crates sharing a folder name with a survivor", CratesAbove(kFoldersBelow, "", {"inst 7", "inst 3", "inst 7"}),
          {},
          {{"inst 7", "", nullptr, false, "c1"}, {"inst 3", "", nullptr, false, "c2"},
           {"inst 7", "", nullptr, false, "c3"}}},
         {"c2", "c3"}, true},
        {{"the first two crates", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)},
         {"c1", "c2"}, false},
        {{"a lid destroyed alone", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)},
         {"c3lid"}, false},
        {{"every crate, in front of a low object", CratesAbove(kFoldersBelow), {},
          PlaceCrates(nullptr, "Ground", false, true)},
         kAllCrates, false},
        {{"every crate, in front of a folder under others", CratesAbove(kFoldersBelow), {},
          PlaceCrates("F", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, folders among the targets", CratesAbove(kSmallScene), {}, PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, behind", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, true, true)}, kAllCrates,
         false},
        {{"every crate, kept in layer folders", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, false)},
         kAllCrates, false},
        {{"every crate, an empty folder on top", CratesAbove(kFoldersBelow), {{"E", 11}},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, layers with gaps", WithCrates(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, an editor guide", CratesAbove({{"Ground", 0, "", nullptr}, {"__Guide", 1, "", nullptr}}), {},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, made before the scene's objects", CratesMadeFirst(kFoldersBelow), {},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, true},
        {{"the first and last crates, made before the scene's objects", CratesMadeFirst(kFoldersBelow), {},
          PlaceCrates("", nullptr, false, true)},
         {"c1", "c3"}, true},
        {{"every crate, one placed twice",
          CratesAbove(kFoldersBelow),
          {},
          {{"inst 1", "", nullptr, false, "c1"}, {"inst 1", "", nullptr, false, "c1"},
           {"inst 2", "", nullptr, false, "c2"}, {"inst 3", "", nullptr, false, "c3"}}},
         kAllCrates, false},
        {{"every crate, a lid on a survivor's layer",
          CratesWith(kFoldersBelow, "c2lid", [](ObjectSpec& lid) { lid.layer = 4; }), {},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
        {{"every crate, a lid an editor guide",
          CratesWith(kFoldersBelow, "c2lid", [](ObjectSpec& lid) { lid.name = "__c2lid"; }), {},
          PlaceCrates("", nullptr, false, true)},
         kAllCrates, false},
    };
    for (const DestroyCase& d : cases) {
        // The survivors' layers as a later processor reads them, before the frame's end.
        auto survivorsInto = [&d](std::map<std::string, int32_t>& seen) {
            return [&d, &seen](const Built& built) {
                for (const auto& [name, object] : built.byName) {
                    const bool leaves = std::any_of(d.destroyed.begin(), d.destroyed.end(), [&](const std::string& n) {
                        const Handle<GameObject>& root = built.byName.at(n);
                        return root.Equal(object) || object->IsDescendantOf(root);
                    });
                    if (!leaves) {
                        seen[name] = object->GetLayer();
                    }
                }
            };
        };
        std::map<std::string, int32_t> seenExpected;
        std::map<std::string, int32_t> seenQueued;
        const Layout expected = OneAtATime(d.c, d.destroyed, survivorsInto(seenExpected));
        Handle<GameObject> last;
        const Layout queued = Queued(d.c, d.destroyed, survivorsInto(seenQueued), &last);
        EXPECT_EQ(queued.first, expected.first) << d.c.name;
        EXPECT_EQ(queued.second, expected.second) << d.c.name;
        EXPECT_EQ(seenQueued, seenExpected) << d.c.name;
        const bool kept = last.Valid() && std::string(last->GetLayerPath()->CString()).rfind("inst ", 0) == 0;
        EXPECT_EQ(kept, d.held) << d.c.name;
    }
}

// What the rest of the frame does after placements held back: a layer
// operation needs them made first, and an object that no longer leaves
// with the frame needs them made at its end.
TEST_F(LayerMoveBatchTest, HeldPlacementsAreMadeWhenTheFrameStillNeedsThem)
{
    const Case c{"", CratesAbove(kFoldersBelow), {}, PlaceCrates("", nullptr, false, true)};
    struct LaterCase {
        const char* name;
        Later later;
        std::vector<std::string> destroyedOutside;  // those the frame destroys in the end
    };
    const LaterCase cases[] = {
        {"a layer move after them",
         [this](const Built& built) {
             built.scene->MoveLayer(Text("F"), 0, Text(""), built.byName.at("c2lid").GetUniqueID(), false);
         },
         kAllCrates},
        {"a lid given to a survivor",
         [](const Built& built) { built.byName.at("c2lid")->SetParent(built.byName.at("Rock"), -1); }, kAllCrates},
        {"a crate added back", [](const Built& built) { built.scene->AddObject(built.byName.at("c1")); },
         {"c2", "c3"}},
    };
    for (const LaterCase& l : cases) {
        const Layout expected = OneAtATime(c, l.destroyedOutside, l.later);
        const Layout queued = Queued(c, kAllCrates, l.later);
        EXPECT_EQ(queued.first, expected.first) << l.name;
        EXPECT_EQ(queued.second, expected.second) << l.name;
    }
}

// Placements queued by a later processor of the frame, after those held
// back by an earlier one, share the queue's storage with them: the held ones
// are judged again with the new ones, carried out or dropped together.
TEST_F(LayerMoveBatchTest, PlacementsQueuedAfterHeldOnesEndAsTheMovesWould)
{
    struct SplitCase {
        const char* name;
        std::vector<ObjectSpec> objects;
        std::vector<MoveSpec> first;  // queued by the first processor
        std::vector<MoveSpec> later;  // queued by the next one
        std::vector<std::string> destroyed;
    };
    const std::vector<MoveSpec> all = PlaceCrates("", nullptr, false, true);
    const std::vector<MoveSpec> firstTwo(all.begin(), all.begin() + 2);
    const std::vector<MoveSpec> last(all.begin() + 2, all.end());
    const SplitCase cases[] = {
        {"every crate destroyed", CratesAbove(kFoldersBelow), firstTwo, last, kAllCrates},
        {"the later crate survives", CratesAbove(kFoldersBelow), firstTwo, last, {"c1", "c2"}},
        {"a held crate survives", CratesAbove(kFoldersBelow), firstTwo, last, {"c2", "c3"}},
        {"the later one in front of a low object", CratesAbove(kFoldersBelow), firstTwo,
         {{"inst 3", nullptr, "Ground", false, "c3"}}, kAllCrates},
        {"the later one behind", CratesAbove(kFoldersBelow), firstTwo, {{"inst 3", "", nullptr, true, "c3"}},
         kAllCrates},
        {"a held crate placed again", CratesAbove(kFoldersBelow), firstTwo,
         {{"inst 1", "", nullptr, false, "c1"}, {"inst 3", "", nullptr, false, "c3"}}, kAllCrates},
        {"lids in their own folder", CratesAbove(kFoldersBelow, "Parts"), firstTwo, last, kAllCrates},
    };
    for (const SplitCase& split : cases) {
        Case whole{split.name, split.objects, {}, split.first};
        whole.moves.insert(whole.moves.end(), split.later.begin(), split.later.end());
        const Layout expected = OneAtATime(whole, split.destroyed);
        const Case firstOnly{split.name, split.objects, {}, split.first};
        const Layout queued = Queued(firstOnly, split.destroyed, [&](const Built& built) {
            for (const MoveSpec& move : split.later) {
                built.scene->QueueLayerMove(Text(move.folder), Text(move.targetPath), TargetID(built, move),
                                            move.below, StripRoot(built, move));
            }
        });
        EXPECT_EQ(queued.first, expected.first) << split.name;
        EXPECT_EQ(queued.second, expected.second) << split.name;
    }
}

// The queue keeps copies of the texts: the folder and target strings their
// owners change after queueing, and a subtree changed before the queue runs,
// give the moves as asked.
TEST_F(LayerMoveBatchTest, QueuedMovesKeepWhatWasAskedWhenQueued)
{
    const Case c{"", WithCrates(kSmallScene), {}, PlaceCrates("F", nullptr, false, true)};
    // Made one at a time, then the lid taken from its crate, as the queued case does after queueing.
    Built alone = Build(c);
    for (const MoveSpec& move : c.moves) {
        alone.scene->MoveLayer(Text(move.folder), 0, Text(move.targetPath), 0, move.below);
        std::vector<Handle<GameObject>> subtree;
        KS::CollectChildrenRecursive(StripRoot(alone, move), subtree);
        KS::LayerMoveBatch::StripFolder(subtree, move.folder);
    }
    alone.byName.at("c2lid")->SetParent(Handle<GameObject>(), -1);
    const Layout expected = LayoutOf(alone);

    Built built = Build(c);
    Handle<RecordingProcessor> host =
        mRoot.AddRecorder(*built.scene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
    host->mStep = [&] {
        for (const MoveSpec& move : c.moves) {
            const Handle<StringObject> folder = Text(move.folder);
            const Handle<StringObject> target = Text(move.targetPath);
            built.scene->QueueLayerMove(folder, target, 0, move.below, StripRoot(built, move));
            folder->Set("inst 1");
            target->Set("Nowhere at all, a long text beyond any small buffer");
        }
        built.byName.at("c2lid")->SetParent(Handle<GameObject>(), -1);
    };
    built.scene->RunFrame();
    host->mStep = nullptr;
    const Layout queued = LayoutOf(built);
    EXPECT_EQ(queued.first, expected.first);
    EXPECT_EQ(queued.second, expected.second);
}

TEST_F(LayerMoveBatchTest, LayerReadsInTheSameFrameSeeTheQueuedMoves)
{
    const Case c{"", WithCrates(kSmallScene), {}, PlaceCrates("F", nullptr, false, true)};
    const Layout expected = OneAtATime(c);
    Built built = Build(c);
    Handle<RecordingProcessor> host =
        mRoot.AddRecorder(*built.scene, KS::ComponentProcessor::kPhaseLogic, 0, "Host", nullptr);
    Layout seen;
    host->mStep = [&] {
        for (const MoveSpec& move : c.moves) {
            built.scene->QueueLayerMove(Text(move.folder), Text(move.targetPath), 0, move.below,
                                        StripRoot(built, move));
        }
        // The highest layer is asked first: a spawn asks it before copying.
        EXPECT_EQ(built.scene->GetMaxLayer(), int32_t(c.objects.size()) - 1);
        seen = LayoutOf(built);
    };
    built.scene->RunFrame();
    EXPECT_EQ(seen.first, expected.first);
}

} // namespace
