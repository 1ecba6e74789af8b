#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actions/ActionArchive.h"
#include "actions/DestroyObjectAction.h"
#include "actions/PlayedActionScene.h"
#include "actions/SetObjectTransformAction.h"
#include "actions/SpawnSnippetAction.h"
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
constexpr int kFrameLimit = 10;

class SpawnAndDestroyActionsTest : public ::testing::Test {
protected:
    // A crate snippet: "Crate" with a child "Lid" in its own layer folder "Parts".
    void SetUp() override
    {
        Handle<GameObject> crate = mGame.Make<GameObject>();
        crate->GetName()->Set("Crate");
        Handle<GameObject> lid = mGame.Make<GameObject>();
        lid->GetName()->Set("Lid");
        lid->SetLayerPath("Parts");
        lid->SetParent(crate, -1);
        ASSERT_TRUE(mGame.WriteObjects(kCratePath, {crate}));
        crate->BreakFromHierarchy();
        lid->BreakFromHierarchy();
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
        for (int frame = 1; frame <= kFrameLimit; ++frame) {
            mGame.Frame();
            if (script->IsIdle()) {
                return frame;
            }
        }
        return -1;
    }
    std::vector<Handle<GameObject>> Named(const char* name) const
    {
        std::vector<Handle<GameObject>> found;
        for (const Handle<GameObject>& object : mGame.Current()->GetObjects()) {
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
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    for (int i = 0; i < 2; ++i) {
        PlayedActionScene::Append<KS::DestroyObjectAction>(script)->GetTarget()->SetValue(box->GetIdentifier());
    }
    Handle<KS::DestroyObjectAction> unset = PlayedActionScene::Append<KS::DestroyObjectAction>(script);
    EXPECT_STREQ(script->GetAction(0)->GetSummary()->CString(), "Destroy Box");
    EXPECT_EQ(PlayUntilIdle(script), 1);
    EXPECT_EQ(mGame.Current()->GetObjectCount(), before - 2);
    EXPECT_EQ(mGame.Current()->GetObjects().count(inside), 0u);
    EXPECT_EQ(mGame.Current()->GetObjects().count(other), 1u);
    EXPECT_FALSE(box->GetScene().Valid());

    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = script->GetAction(0)->Serialize(archive, -1, false);
    unset->Deserialize(archive, entry);
    EXPECT_EQ(unset->GetTarget()->GetValue(), box->GetIdentifier());
}

TEST_F(SpawnAndDestroyActionsTest, SpawnWaitsForTheLoadPlacesTheCopyAndMakesItCurrent)
{
    Handle<GameObject> ground = mGame.Add("Ground");
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    Handle<SpawnSnippetAction> spawn = AppendSpawn(script, kCratePath, 300, 40);
    Handle<KS::SetObjectTransformAction> turn = PlayedActionScene::Append<KS::SetObjectTransformAction>(script);
    turn->GetTarget()->SetValue(GameObjectReference::kCurrentObject);
    turn->SetParts(false, true, false);
    turn->Number('ROTA') = ValueReference(45.0);
    EXPECT_STREQ(spawn->GetSummary()->CString(), "Spawn Snippets/Crate.snip");

    EXPECT_GT(PlayUntilIdle(script), 1) << "loaded, spawned and placed over several frames";
    const std::vector<Handle<GameObject>> crates = Named("Crate");
    ASSERT_EQ(crates.size(), 1u);
    const Handle<GameObject>& crate = crates.front();
    EXPECT_NEAR(crate->GetPosition().x, 300.0f, 1e-4f);
    EXPECT_NEAR(crate->GetPosition().y, 40.0f, 1e-4f);
    EXPECT_FLOAT_EQ(crate->GetRotation(), 45.0f) << "the next action reached it as the current object";
    ASSERT_EQ(crate->GetChildCount(), 1);
    EXPECT_STREQ(crate->GetLayerPath()->CString(), "");
    EXPECT_STREQ(crate->GetChildren()[0]->GetLayerPath()->CString(), "Parts");
    EXPECT_GT(crate->GetLayer(), ground->GetLayer()) << "in front of every top-level entry";

    // Loaded now and started between frames: the copy joins at once and is placed in the first frame.
    EXPECT_EQ(PlayUntilIdle(script), 1);
    EXPECT_EQ(Named("Crate").size(), 2u);
}

TEST_F(SpawnAndDestroyActionsTest, SpawnsInLayerFoldersAndBehindAReference)
{
    Handle<GameObject> wall = mGame.Add("Wall");
    Handle<GameObject> sky = mGame.Add("Sky");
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
        spawn->SetSpawnDisabled(true);
        ASSERT_GT(PlayUntilIdle(script), 0);
        const Handle<GameObject> crate = Named("Crate").back();
        const std::string path = crate->GetLayerPath()->CString();
        const std::string lidPath = crate->GetChildren()[0]->GetLayerPath()->CString();
        EXPECT_EQ(path.find(SpawnSnippetAction::kTemporaryFolder), std::string::npos) << path;
        EXPECT_EQ(lidPath.find(SpawnSnippetAction::kTemporaryFolder), std::string::npos) << lidPath;
        if (c.inFolder) {
            ASSERT_EQ(path.rfind(c.wantPrefix, 0), 0u) << path;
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

TEST_F(SpawnAndDestroyActionsTest, ManySpawnsInOneFrameAreEachPlacedAndCleaned)
{
    constexpr int kCount = 50;
    std::vector<Handle<KS::ActionSequence>> scripts;
    for (int i = 0; i < kCount; ++i) {
        scripts.push_back(mGame.NewSequence());
        AppendSpawn(scripts.back(), kCratePath, float(i), 0);
        PlayedActionScene::Append<KS::DestroyObjectAction>(scripts.back())
            ->GetTarget()
            ->SetValue(GameObjectReference::kCurrentObject);
    }
    Handle<KS::SnippetAsset> snippet = KS::HandleCast<SpawnSnippetAction>(scripts.front()->GetAction(0))->GetSnippet();
    ASSERT_TRUE(snippet.Valid());
    mGame.Start(scripts.front());
    for (int frame = 0; frame < kFrameLimit && !snippet->Loaded(); ++frame) {
        mGame.Frame();
    }
    mGame.Frame();
    mGame.Frame();
    ASSERT_TRUE(scripts.front()->IsIdle());
    for (const Handle<KS::ActionSequence>& script : scripts) {
        mGame.Start(script);
    }
    EXPECT_EQ(Named("Crate").size(), size_t(kCount)) << "all spawned before the frame";
    // Spawn i stands at x = i: each lies above the one spawned before it.
    std::vector<Handle<GameObject>> crates = Named("Crate");
    std::sort(crates.begin(), crates.end(),
              [](const auto& a, const auto& b) { return a->GetPosition().x < b->GetPosition().x; });
    for (size_t i = 1; i < crates.size(); ++i) {
        EXPECT_GT(crates[i]->GetLayer(), crates[i - 1]->GetChildren()[0]->GetLayer()) << i;
    }
    mGame.Frame();
    EXPECT_TRUE(Named("Crate").empty()) << "placed, then destroyed as the current object";
    EXPECT_TRUE(Named("Lid").empty());
    for (const Handle<KS::ActionSequence>& script : scripts) {
        EXPECT_TRUE(script->IsIdle());
    }
}

TEST_F(SpawnAndDestroyActionsTest, AFailedLoadTellsTheDesignerAndTheSequenceGoesOn)
{
    ASSERT_TRUE(mGame.WriteBytes("Snippets/Broken.snip", "not an archive"));
    for (const char* path : {"Snippets/Missing.snip", "Snippets/Broken.snip"}) {
        Handle<KS::ActionSequence> script = mGame.NewSequence();
        AppendSpawn(script, path);
        Handle<KS::SetObjectTransformAction> after = PlayedActionScene::Append<KS::SetObjectTransformAction>(script);
        Handle<GameObject> marker = mGame.Add("Marker");
        after->GetTarget()->SetValue(marker->GetIdentifier());
        after->SetParts(true, false, false);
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
    spawn->GetLayerReference().kind = KS::LayerReference::kFolderPath;
    spawn->GetLayerReference().folderPath->Set("Back");
    spawn->SetLayerOrder(SpawnSnippetAction::kBehind);
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = spawn->Serialize(archive, -1, false);
    Handle<SpawnSnippetAction> copy = mGame.Make<SpawnSnippetAction>();
    copy->Deserialize(archive, entry);
    EXPECT_STREQ(copy->GetSnippetPath()->CString(), kCratePath);
    EXPECT_TRUE(copy->GetSnippet().Equal(spawn->GetSnippet()));
    EXPECT_EQ(copy->GetPositionY().Get(mGame.Pool()), 6.0);
    EXPECT_STREQ(copy->GetNewFolderName()->CString(), "Boxes");
    EXPECT_EQ(copy->GetLayerReference().kind, KS::LayerReference::kFolderPath);
    EXPECT_STREQ(copy->GetLayerReference().folderPath->CString(), "Back");
    EXPECT_EQ(copy->GetLayerOrder(), SpawnSnippetAction::kBehind);

    Handle<KS::Archive> none = mGame.Make<KS::Archive>();
    const int32_t bare = KS::ActionArchive::AddEntry(none, 'ATSS', -1);
    KS::ActionArchive::WriteText(*none, 'SNPH', bare, "none");
    Handle<KS::ActionSequence> idle = mGame.NewSequence();
    Handle<SpawnSnippetAction> empty = PlayedActionScene::Append<SpawnSnippetAction>(idle);
    empty->Deserialize(none, bare);
    EXPECT_FALSE(empty->GetSnippet().Valid());
    EXPECT_STREQ(empty->GetSnippetPath()->CString(), "");
    mGame.Start(idle);
    EXPECT_TRUE(idle->IsIdle()) << "finished within the start";
}

} // namespace
