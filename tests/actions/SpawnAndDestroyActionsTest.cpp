/*
 * Plays spawn and destroy actions in a running scene and checks in which frame copies appear,
 * where they are placed and layered, and what remains afterwards. The fixture saves a small crate
 * snippet; the tests build sequences, start them, step frames until they are idle and find the
 * copies by name. Timing is the main concern: a snippet's first use has to load, and a spawn run
 * inside a frame is placed one frame later. Tests that need the spawn in a known frame therefore
 * play a warm-up spawn first. Designer messages pile up in the game, so they are taken once before
 * the part under test to clear earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/DestroyObjectAction.h"
#include "actions/PlayedActionScene.h"
#include "actions/SetObjectTransformAction.h"
#include "actions/SpawnSnippetAction.h"
#include "actions/WaitAction.h"
#include "core/ObjectTracker.h"
#include "data/GameObjectReference.h"
#include "scene/SnippetAsset.h"

namespace {

using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::SpawnSnippetAction;
using KS::ValueReference;

constexpr const char* kCratePath = "Snippets/Crate.snip";
// Bounds each frame loop, so a sequence that never finishes fails its test and does not hang the
// run.
constexpr int kFrameLimit = 10;

class SpawnAndDestroyActionsTest : public ::testing::Test {
protected:
    // A crate snippet: "Crate" with a child "Lid" behind it in its own layer folder "Parts".
    void SetUp() override
    {
        Handle<GameObject> crate = mGame.Make<GameObject>();
        crate->GetName()->Set("Crate");
        Handle<GameObject> lid = mGame.Make<GameObject>();
        lid->GetName()->Set("Lid");
        lid->SetLayerPath("Parts");
        lid->SetParent(crate, -1);
        crate->SetLayer(1);  // the lid is drawn behind the crate, as a scene would have saved them
        lid->SetLayer(0);
        // The file is the only thing the tests spawn from; the two originals are taken apart once
        // it is written.
        ASSERT_TRUE(mGame.WriteObjects(kCratePath, {crate}));
        crate->BreakFromHierarchy();
        lid->BreakFromHierarchy();
    }

    // A sequence whose later actions run inside the next frame, as a game's scripts run:
    // it opens with a wait shorter than a frame.
    Handle<KS::ActionSequence> InFrameSequence() const
    {
        // Starting a sequence runs its first actions at once, outside any frame. The opening wait
        // holds the later ones back until the first Frame call, where 0.1 seconds have passed.
        Handle<KS::ActionSequence> script = mGame.NewSequence();
        PlayedActionScene::Append<KS::WaitAction>(script)->SetSeconds(ValueReference(0.1));
        return script;
    }
    Handle<SpawnSnippetAction> AppendSpawn(const Handle<KS::ActionSequence>& script, const char* path, float x = 0,
                                           float y = 0)
    {
        Handle<SpawnSnippetAction> spawn = PlayedActionScene::Append<SpawnSnippetAction>(script);
        spawn->SetSnippetPath(path);
        spawn->GetPositionX() = ValueReference(x);
        spawn->GetPositionY() = ValueReference(y);
        return spawn;
    }
    // Frames until the sequence is idle again; the number of frames it took, -1 past the limit.
    int PlayUntilIdle(const Handle<KS::ActionSequence>& script)
    {
        mGame.Start(script);
        // Idleness is tested only after a frame, so a sequence that already ended within Start
        // still returns 1, never 0.
        for (int frame = 1; frame <= kFrameLimit; ++frame) {
            mGame.Frame();
            if (script->IsIdle()) {
                return frame;
            }
        }
        return -1;
    }
    // Searches children as well as top-level objects, so it finds lids too. The result keeps the
    // order of GetObjects, and tests that take back() as the newest copy depend on later objects
    // coming last.
    std::vector<Handle<GameObject>> Named(const char* name) const
    {
        std::vector<Handle<GameObject>> found;
        for (const Handle<GameObject>& object : mGame.Current()->GetObjects()) {
            // Converting to std::string compares the characters; comparing two char pointers would
            // compare addresses.
            if (std::string(object->GetName()->CString()) == name) {
                found.push_back(object);
            }
        }
        return found;
    }

    PlayedActionScene mGame;
};

TEST_F(SpawnAndDestroyActionsTest, DestroyRemovesChildrenAndTwiceInAFrameRemovesOnce)
{
    Handle<GameObject> box = mGame.Add("Box");
    Handle<GameObject> inside = mGame.Add("Inside", {}, box);
    Handle<GameObject> other = mGame.Add("Other");
    const int32_t before = mGame.Current()->GetObjectCount();
    Handle<KS::ActionSequence> script = InFrameSequence();
    // Both actions run in the same frame after the wait, so the second one meets a box whose
    // removal has already been requested.
    for (int i = 0; i < 2; ++i) {
        PlayedActionScene::Append<KS::DestroyObjectAction>(script)->GetTarget()->SetValue(box->GetIdentifier());
    }
    // Has no target when it runs. The empty message list below therefore also covers a destroy
    // action with nothing to destroy.
    Handle<KS::DestroyObjectAction> unset = PlayedActionScene::Append<KS::DestroyObjectAction>(script);
    // Index 0 is the opening wait, so the first destroy action is at index 1.
    EXPECT_STREQ(script->GetAction(1)->GetSummary()->CString(), "Destroy Box");
    mGame.TakeMessages();
    EXPECT_EQ(PlayUntilIdle(script), 1);
    EXPECT_TRUE(mGame.TakeMessages().empty()) << "the second request still found the box in its frame";
    // Two objects go, the box and its child. The handles keep both usable for the checks after
    // they have left the scene.
    EXPECT_EQ(mGame.Current()->GetObjectCount(), before - 2);
    EXPECT_EQ(mGame.Current()->GetObjects().count(inside), 0u);
    EXPECT_EQ(mGame.Current()->GetObjects().count(other), 1u);
    EXPECT_FALSE(box->GetScene().Valid());

    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = script->GetAction(1)->Serialize(archive, -1, false);
    unset->Deserialize(archive, entry);
    EXPECT_EQ(unset->GetTarget()->GetValue(), box->GetIdentifier());
}

TEST_F(SpawnAndDestroyActionsTest, SpawnWaitsForTheLoadPlacesTheCopyAndMakesItCurrent)
{
    Handle<GameObject> ground = mGame.Add("Ground");
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    Handle<SpawnSnippetAction> spawn = AppendSpawn(script, kCratePath, 300, 40);
    Handle<KS::SetObjectTransformAction> turn = PlayedActionScene::Append<KS::SetObjectTransformAction>(script);
    // The turn names no fixed object. It can reach the crate only if the spawn has made its copy
    // the current object by the time the sequence moves on.
    turn->GetTarget()->SetValue(GameObjectReference::kCurrentObject);
    turn->SetParts(false, true, false);
    turn->Number('ROTA') = ValueReference(45.0);
    EXPECT_STREQ(spawn->GetSummary()->CString(), "Spawn Snippets/Crate.snip");

    // This is the first use of the snippet in this test, so the spawn has to hold the sequence
    // while the file loads.
    EXPECT_GT(PlayUntilIdle(script), 1) << "loaded, spawned and placed over several frames";
    const std::vector<Handle<GameObject>> crates = Named("Crate");
    ASSERT_EQ(crates.size(), 1u);
    const Handle<GameObject>& crate = crates.front();
    EXPECT_NEAR(crate->GetPosition().x, 300.0f, 1e-4f);
    EXPECT_NEAR(crate->GetPosition().y, 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(crate->GetRotation(), 45.0f) << "the next action reached it as the current object";
    ASSERT_EQ(crate->GetChildCount(), 1);
    EXPECT_STREQ(crate->GetLayerPath()->CString(), "");
    // The lid keeps the folder it was saved with, though the crate itself sits at the top level
    // with an empty path.
    EXPECT_STREQ(crate->GetChildren()[0]->GetLayerPath()->CString(), "Parts");
    EXPECT_GT(crate->GetLayer(), ground->GetLayer()) << "in front of every top-level entry";

    // Loaded now and started between frames: the copy joins at once and is placed in the first frame.
    EXPECT_EQ(PlayUntilIdle(script), 1);
    // Playing the same sequence again adds a copy and leaves the first one in place.
    EXPECT_EQ(Named("Crate").size(), 2u);
    // Run inside a frame: spawned there, placed in the next frame, where the sequence goes on.
    Handle<KS::ActionSequence> inFrame = InFrameSequence();
    AppendSpawn(inFrame, kCratePath);
    // Frame 1 ends the wait and spawns the copy; frame 2 places it and lets the sequence finish.
    EXPECT_EQ(PlayUntilIdle(inFrame), 2);
    EXPECT_EQ(Named("Crate").size(), 3u);
}

TEST_F(SpawnAndDestroyActionsTest, SpawnsInLayerFoldersAndBehindAReference)
{
    Handle<GameObject> wall = mGame.Add("Wall");
    Handle<GameObject> sky = mGame.Add("Sky");
    // With the sky at 0 and the wall at 1, "behind the wall" has to mean directly behind it: a
    // copy sent to the very back would fail the check against the sky.
    sky->SetLayer(0);
    wall->SetLayer(1);
    struct Case {
        bool inFolder;
        const char* folderName;
        const char* wantPrefix;
    };
    const Case cases[] = {
        {true, "Enemies", "Enemies "},
        // Named after the snippet's path, whose folder part is a folder of its own that the move leaves.
        {true, "", "Crate.snip "},
        {false, "", ""},
    };
    for (const Case& c : cases) {
        Handle<KS::ActionSequence> script = mGame.NewSequence();
        Handle<SpawnSnippetAction> spawn = AppendSpawn(script, kCratePath);
        spawn->SetSpawnInLayerFolder(c.inFolder);
        spawn->GetNewFolderName()->Set(c.folderName);
        spawn->GetLayerReference().reference->SetValue(wall->GetIdentifier());
        spawn->SetLayerOrder(SpawnSnippetAction::kBehind);
        // Only the root's own flag is cleared. The lid keeps its flag set, as the last two checks
        // of the loop confirm.
        spawn->SetSpawnDisabled(true);
        ASSERT_GT(PlayUntilIdle(script), 0);
        const Handle<GameObject> crate = Named("Crate").back();
        const std::string path = crate->GetLayerPath()->CString();
        const std::string lidPath = crate->GetChildren()[0]->GetLayerPath()->CString();
        // The copy passes through a temporary folder while it is being spawned. The lid stores a
        // path of its own, so it has to be cleaned as well as the crate's.
        EXPECT_EQ(path.find(SpawnSnippetAction::kTemporaryFolder), std::string::npos) << path;
        EXPECT_EQ(lidPath.find(SpawnSnippetAction::kTemporaryFolder), std::string::npos) << lidPath;
        if (c.inFolder) {
            // Searching with rfind from position 0 can match only at the start, so this is a
            // prefix test. It is fatal because the number is parsed from what follows the prefix.
            ASSERT_EQ(path.rfind(c.wantPrefix, 0), 0u) << path;
            // For a path such as "Enemies 42", the prefix "Enemies " is 8 characters long, so
            // substr(8) gives "42". The lid's path would then be "Enemies 42/Parts".
            const int number = std::stoi(path.substr(std::string(c.wantPrefix).size()));
            EXPECT_GE(number, 0);
            EXPECT_LE(number, 10000);
            EXPECT_EQ(lidPath, path + "/Parts");
        } else {
            EXPECT_EQ(path, "");
            EXPECT_EQ(lidPath, "Parts");
        }
        EXPECT_LT(crate->GetLayer(), wall->GetLayer()) << "behind the wall";
        EXPECT_GT(crate->GetLayer(), sky->GetLayer());
        EXPECT_FALSE(crate->GetEnabledFlag());
        EXPECT_TRUE(crate->GetChildren()[0]->GetEnabledFlag());
    }
}

// Placed beside a reference inside a layer folder, the copy moves into that
// folder and keeps no trace of the temporary one.
TEST_F(SpawnAndDestroyActionsTest, SpawnedBesideAReferenceInAFolderTheCopyHasACleanPath)
{
    Handle<GameObject> wall = mGame.Add("Wall");
    wall->SetLayerPath("Scenery/Walls");
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    Handle<SpawnSnippetAction> spawn = AppendSpawn(script, kCratePath);
    // No layer folder is asked for here, so the folder comes from the reference alone, and the
    // lid's "Parts" is appended to it.
    spawn->GetLayerReference().reference->SetValue(wall->GetIdentifier());
    ASSERT_GT(PlayUntilIdle(script), 0);
    const Handle<GameObject> crate = Named("Crate").back();
    EXPECT_STREQ(crate->GetLayerPath()->CString(), "Scenery/Walls");
    EXPECT_STREQ(crate->GetChildren()[0]->GetLayerPath()->CString(), "Scenery/Walls/Parts");
}

// A copy removed in the frame it was spawned leaves nothing to place: the
// action ends with a designer line instead of waiting for good.
TEST_F(SpawnAndDestroyActionsTest, ACopyRemovedInItsSpawnFrameEndsTheSpawn)
{
    Handle<KS::ActionSequence> warmUp = mGame.NewSequence();
    // Loads the snippet beforehand. A spawn that still had to load would not make its copy in the
    // frame in which the destroyer runs.
    AppendSpawn(warmUp, kCratePath);
    ASSERT_GT(PlayUntilIdle(warmUp), 0) << "the snippet is loaded";
    const size_t before = Named("Crate").size();
    // Two sequences of one invocation: the second sees the spawn's copy as its current object.
    Handle<KS::ActionSequence> spawner = InFrameSequence();
    AppendSpawn(spawner, kCratePath);
    Handle<KS::ActionSequence> destroyer = InFrameSequence();
    PlayedActionScene::Append<KS::DestroyObjectAction>(destroyer)->GetTarget()->SetValue(
        GameObjectReference::kCurrentObject);
    const KS::ActionContext context = KS::ActionContext::MakeDefault();
    // Order matters: the spawner starts first so that its copy exists when the destroyer acts in
    // the same frame. Both get the same context, since the current object is passed through it.
    mGame.Monitor().RunActionWithCustomContext(spawner, "", context);
    mGame.Monitor().RunActionWithCustomContext(destroyer, "", context);
    mGame.TakeMessages();
    // PlayUntilIdle would start the spawner by itself with Start, so the frames are stepped here
    // by hand, under the same limit.
    for (int frame = 0; frame < kFrameLimit && !spawner->IsIdle(); ++frame) {
        mGame.Frame();
    }
    EXPECT_TRUE(spawner->IsIdle());
    EXPECT_EQ(Named("Crate").size(), before);
    const std::vector<std::string> messages = mGame.TakeMessages();
    // Exactly one line is expected: the spawn reports its lost copy once, and the destroyer adds
    // nothing.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("was removed before it was placed"), std::string::npos) << messages[0];
}

TEST_F(SpawnAndDestroyActionsTest, ManySpawnsInOneFrameAreEachPlacedAndCleaned)
{
    constexpr int kCount = 50;
    Handle<KS::ActionSequence> warmUp = mGame.NewSequence();
    AppendSpawn(warmUp, kCratePath);
    ASSERT_GT(PlayUntilIdle(warmUp), 0) << "the snippet is loaded";
    const std::vector<Handle<GameObject>> before = Named("Crate");
    std::vector<Handle<KS::ActionSequence>> scripts;
    for (int i = 0; i < kCount; ++i) {
        scripts.push_back(InFrameSequence());
        // Gives the copies x positions from 1 to 50, so that they are not all placed at the same
        // point.
        AppendSpawn(scripts.back(), kCratePath, float(i + 1), 0);
        // Runs only after its own spawn has been placed, which is one frame later. Each sequence
        // must keep its own current object, or some copies would be destroyed twice and others
        // left behind.
        PlayedActionScene::Append<KS::DestroyObjectAction>(scripts.back())
            ->GetTarget()
            ->SetValue(GameObjectReference::kCurrentObject);
        mGame.Start(scripts.back());
    }
    mGame.Frame();
    std::vector<Handle<GameObject>> crates = Named("Crate");
    // The warm-up crate is still there, so the count is 50 + 1 = 51.
    EXPECT_EQ(crates.size(), size_t(kCount) + before.size()) << "all spawned in one frame";
    // Each instance got layers of its own above the scene: no two blocks interleave.
    std::vector<std::pair<int32_t, int32_t>> blocks;
    for (const Handle<GameObject>& crate : crates) {
        const int32_t lid = crate->GetChildren()[0]->GetLayer();
        // Stores each copy as its lowest and highest layer, whichever of the crate and the lid is
        // in front.
        blocks.emplace_back(std::min(crate->GetLayer(), lid), std::max(crate->GetLayer(), lid));
    }
    std::sort(blocks.begin(), blocks.end());
    for (size_t i = 1; i < blocks.size(); ++i) {
        // Once sorted by lowest layer, comparing neighbours is enough. Blocks {0,1} and {2,3} pass
        // because 1 < 2; {0,2} and {1,3} would fail because 2 < 1 is false.
        EXPECT_LT(blocks[i - 1].second, blocks[i].first) << i;
    }
    mGame.Frame();
    EXPECT_EQ(Named("Crate").size(), before.size()) << "placed, then destroyed as the current object";
    // Destroying a crate has to take its lid along; the warm-up copy's lid is the one that stays.
    EXPECT_EQ(Named("Lid").size(), before.size());
    for (const Handle<KS::ActionSequence>& script : scripts) {
        EXPECT_TRUE(script->IsIdle());
    }
}

TEST_F(SpawnAndDestroyActionsTest, AFailedLoadTellsTheDesignerAndTheSequenceGoesOn)
{
    ASSERT_TRUE(mGame.WriteBytes("Snippets/Broken.snip", "not an archive"));
    // Covers two ways to fail: a file that does not exist, and one that exists but cannot be read
    // as a snippet. Both must give the same message with the path in it.
    for (const char* path : {"Snippets/Missing.snip", "Snippets/Broken.snip"}) {
        Handle<KS::ActionSequence> script = mGame.NewSequence();
        AppendSpawn(script, path);
        Handle<KS::SetObjectTransformAction> after = PlayedActionScene::Append<KS::SetObjectTransformAction>(script);
        Handle<GameObject> marker = mGame.Add("Marker");
        after->GetTarget()->SetValue(marker->GetIdentifier());
        after->SetParts(true, false, false);
        // A new marker is added each round, so reaching x = 9 shows that this round's sequence
        // went on past the failed spawn.
        after->Number('POSX') = ValueReference(9.0);
        mGame.TakeMessages();
        EXPECT_GT(PlayUntilIdle(script), 0) << path;
        const std::vector<std::string> messages = mGame.TakeMessages();
        ASSERT_EQ(messages.size(), 1u) << path;
        EXPECT_NE(messages[0].find(std::string("** Spawn Snippet could not load the snippet '") + path), std::string::npos)
            << messages[0];
        EXPECT_FLOAT_EQ(marker->GetPosition().x, 9.0f) << "the next action ran";
        EXPECT_TRUE(Named("Crate").empty());
    }
}

TEST_F(SpawnAndDestroyActionsTest, ReadsItsEntryAndANoneSnippetFinishesAtOnce)
{
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    Handle<SpawnSnippetAction> spawn = AppendSpawn(script, kCratePath, 5, 6);
    spawn->SetSpawnInLayerFolder(true);
    spawn->GetNewFolderName()->Set("Boxes");
    // Another kind of reference than in the tests above, which set only the referenced object. The
    // copy must read back both the kind and the folder path.
    spawn->GetLayerReference().kind = KS::LayerReference::kFolderPath;
    spawn->GetLayerReference().folderPath->Set("Back");
    spawn->SetLayerOrder(SpawnSnippetAction::kBehind);
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = spawn->Serialize(archive, -1, false);
    Handle<SpawnSnippetAction> copy = mGame.Make<SpawnSnippetAction>();
    copy->Deserialize(archive, entry);
    EXPECT_STREQ(copy->GetSnippetPath()->CString(), kCratePath);
    // Reading the path must lead to the same snippet asset that the first action holds, not to a
    // second one for the same file.
    EXPECT_TRUE(copy->GetSnippet().Equal(spawn->GetSnippet()));
    EXPECT_EQ(copy->GetPositionY().Get(mGame.Pool()), 6.0);
    EXPECT_STREQ(copy->GetNewFolderName()->CString(), "Boxes");
    EXPECT_EQ(copy->GetLayerReference().kind, KS::LayerReference::kFolderPath);
    EXPECT_STREQ(copy->GetLayerReference().folderPath->CString(), "Back");
    EXPECT_EQ(copy->GetLayerOrder(), SpawnSnippetAction::kBehind);

    Handle<KS::Archive> none = mGame.Make<KS::Archive>();
    const int32_t bare = KS::ActionArchive::AddEntry(none, 'ATSS', -1);
    // The text "none" stands for no snippet. Reading it must leave the path empty and not be taken
    // for a file of that name.
    KS::ActionArchive::WriteText(*none, 'SNPH', bare, "none");
    Handle<KS::ActionSequence> idle = mGame.NewSequence();
    Handle<SpawnSnippetAction> empty = PlayedActionScene::Append<SpawnSnippetAction>(idle);
    empty->Deserialize(none, bare);
    EXPECT_FALSE(empty->GetSnippet().Valid());
    EXPECT_STREQ(empty->GetSnippetPath()->CString(), "");
    mGame.Start(idle);
    // No frame has been played, so the action cannot have waited for a load or for placing.
    EXPECT_TRUE(idle->IsIdle()) << "finished within the start";
}

} // namespace
