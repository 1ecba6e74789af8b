/*
 * Plays scripts made of a scene change and a counting marker, frame by frame, and checks in which
 * frame the current scene is swapped and the marker runs. The fixture writes a scene with two
 * objects before a test begins; Script then builds a fresh sequence, which the test starts and
 * steps onward. The scene before and after is told apart by unique IDs or a handle taken ahead of
 * the change. Further tests cover failed loads, the stored form with its editor cells, and a
 * camera action that does nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/CameraAction.h"
#include "actions/ChangeSceneAction.h"
#include "actions/PlayedActionScene.h"
#include "assets/AssetDatabase.h"
#include "core/ObjectTracker.h"
#include "input/InputManager.h"
#include "scene/SceneAsset.h"

namespace {

using KS::ChangeSceneAction;
using KS::GameObject;
using KS::Handle;

// Bounds the wait for a switch, so a change that never comes ends in a failed assertion rather
// than an endless loop.
constexpr int kFrameLimit = 12;

class ChangeSceneActionTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // scene file.
    void SetUp() override { ASSERT_TRUE(mGame.WriteScene("Scenes/Harbour.sne", {"Boat", "Pier"})); }

    // A sequence of a change to path, then a marker action noting the frame it ran in.
    Handle<ChangeSceneAction> Script(const char* path)
    {
        // Both mScript and mAfter are replaced on each call, so a test that calls Script
        // repeatedly counts the runs of the newest marker alone.
        mScript = mGame.NewSequence();
        Handle<ChangeSceneAction> change = PlayedActionScene::Append<ChangeSceneAction>(mScript);
        change->SetScenePath(path);
        mAfter = mGame.Game().Script(mScript, "after");
        return change;
    }
    bool Named(const Handle<KS::Scene>& scene, const char* name) const
    {
        for (const Handle<GameObject>& object : scene->GetObjects()) {
            if (std::string(object->GetName()->CString()) == name) {
                return true;
            }
        }
        return false;
    }

    // Declared ahead of the handles and therefore destroyed after them.
    PlayedActionScene mGame;
    Handle<KS::ActionSequence> mScript;
    Handle<ActionTest::CountingAction> mAfter;
};

TEST_F(ChangeSceneActionTest, SwitchesOnceLoadedAndLeavesNothingOfTheOldScene)
{
    Handle<GameObject> owner = mGame.Add("Owner");
    // A script of the old scene that never ends, and an exclusive mouse receiver.
    Handle<KS::ActionSequence> endless = owner->AddComponent<ActionTest::SequenceHolder>()->mSequence;
    mGame.Game().Script(endless, "endless", -1);
    mGame.Start(endless, owner);
    KS::RootServices(mGame.Pool()).Get<KS::InputManager>()->AddExclusiveMouseReceiver(owner.GetUniqueID());
    // Plain IDs outlive the handles cleared below; the test then holds no handle of its own to the
    // owner or its sequence when it later asks whether they are gone.
    const uint64_t oldScene = mGame.Current().GetUniqueID();
    const uint64_t oldOwner = owner.GetUniqueID();
    owner.Clear();
    endless.Clear();

    Handle<ChangeSceneAction> change = Script("Scenes/Harbour.sne");
    EXPECT_STREQ(change->GetSummary()->CString(), "Change scene to Scenes/Harbour.sne");
    mGame.Start(mScript);
    int switched = -1;
    for (int frame = 1; frame <= kFrameLimit && switched < 0; ++frame) {
        // Sampled before the frame is stepped, so a count one higher places the marker's run in
        // this very frame. As every waiting frame demands 0, the count has to go from 0 to 1 at
        // the switch.
        const int32_t runsBefore = mAfter->mRuns;
        mGame.Frame();
        if (mGame.Current().GetUniqueID() != oldScene) {
            switched = frame;
            EXPECT_EQ(mAfter->mRuns, runsBefore + 1) << "the sequence went on in the frame of the switch";
        } else {
            EXPECT_EQ(mAfter->mRuns, 0) << "waiting, frame " << frame;
        }
    }
    // A switch that never happened leaves -1 and fails here too. With 3, frames 1 and 2 were both
    // seen waiting with the marker at 0.
    ASSERT_GE(switched, 3) << "load, build and selection each take a frame";
    EXPECT_TRUE(Named(mGame.Current(), "Boat"));
    EXPECT_TRUE(Named(mGame.Current(), "Pier"));
    // The old objects are checked after one further frame, not within the frame of the switch.
    mGame.Frame();
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(oldScene));
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(oldOwner));
    EXPECT_FALSE(KS::RootServices(mGame.Pool()).Get<KS::InputManager>()->IsExclusiveReceiver(oldOwner));
    for (const KS::ActionMonitor::ActionWithContext& running : mGame.Monitor().GetRunningActions()) {
        EXPECT_NE(running.context.ownerObjectID, 0u) << "no sequence of the old scene runs on";
    }
    // Covers the endless script, which could not have finished by itself, as well as the sequence
    // that made the change.
    EXPECT_TRUE(mGame.Monitor().GetRunningActions().empty());
}

TEST_F(ChangeSceneActionTest, WithoutWaitingTheSequenceGoesOnAndAnUnloadedSceneStaysAway)
{
    Handle<ChangeSceneAction> change = Script("Scenes/Harbour.sne");
    change->SetWait(false);
    const uint64_t oldScene = mGame.Current().GetUniqueID();
    mGame.Start(mScript);
    // No frame has been stepped yet: the marker already ran inside Start.
    EXPECT_EQ(mAfter->mRuns, 1) << "in the frame of the run";
    mGame.Frame();
    EXPECT_EQ(mGame.Current().GetUniqueID(), oldScene) << "not loaded by the end of that frame";

    // Loaded now: the switch happens at the end of the next frame.
    mGame.Frames(2);
    // The asset had time to load during the frames above, so this second start needs a single
    // frame to reach the new scene, while the waiting form needs at least three.
    mGame.Start(mScript);
    mGame.Frame();
    EXPECT_TRUE(Named(mGame.Current(), "Boat"));
}

TEST_F(ChangeSceneActionTest, TheCurrentSceneIsSelectedAgainWithoutRebuilding)
{
    Handle<ChangeSceneAction> change = Script("Scenes/Harbour.sne");
    mGame.Start(mScript);
    mGame.Frames(kFrameLimit);
    ASSERT_TRUE(Named(mGame.Current(), "Boat"));
    const Handle<KS::Scene> harbour = mGame.Current();
    // The scene file holds only Boat and Pier. A scene built anew from it would lack Gull, so
    // finding Gull afterwards shows that the same objects are still in use.
    Handle<GameObject> gull = mGame.Add("Gull");
    mGame.Start(mScript);
    mGame.Frames(2);
    EXPECT_TRUE(mGame.Current().Equal(harbour));
    EXPECT_TRUE(Named(harbour, "Gull")) << "its objects keep their state";
    EXPECT_TRUE(mScript->IsIdle());
}

TEST_F(ChangeSceneActionTest, AFailedLoadTellsTheDesignerAndTheSequenceGoesOn)
{
    ASSERT_TRUE(mGame.WriteBytes("Scenes/Broken.sne", "damaged"));
    const uint64_t oldScene = mGame.Current().GetUniqueID();
    for (const char* path : {"Scenes/Missing.sne", "Scenes/Broken.sne", ""}) {
        Handle<ChangeSceneAction> change = Script(path);
        // Called for its side effect: messages left from earlier are dropped, so the single one
        // expected below belongs to this run.
        mGame.TakeMessages();
        mGame.Start(mScript);
        mGame.Frames(3);
        EXPECT_TRUE(mScript->IsIdle()) << path;
        EXPECT_EQ(mAfter->mRuns, 1) << path;
        const std::vector<std::string> messages = mGame.TakeMessages();
        ASSERT_EQ(messages.size(), 1u) << path;
        // For the first path the message has to contain "** Change Scene to 'Scenes/Missing.sne'".
        EXPECT_NE(messages[0].find(std::string("** Change Scene to '") + path + "'"), std::string::npos)
            << messages[0];
        EXPECT_EQ(mGame.Current().GetUniqueID(), oldScene);
    }
}

TEST_F(ChangeSceneActionTest, StoresThePathAsPayloadAndWaitAsAChild)
{
    Handle<ChangeSceneAction> change = Script("text:harbour");
    change->SetWait(false);
    // A path of this kind stays unresolved after being set, whereas the ordinary project path
    // loaded further down yields a valid asset straight away.
    EXPECT_FALSE(change->GetSceneAsset().Valid()) << "looked up when it runs";
    EXPECT_STREQ(change->GetSummary()->CString(), "Change scene to text:harbour");
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = change->Serialize(archive, -1, false);
    EXPECT_STREQ(static_cast<const char*>(archive->GetByID(entry)), "text:harbour");
    Handle<ChangeSceneAction> copy = mGame.Make<ChangeSceneAction>();
    copy->Deserialize(archive, entry);
    EXPECT_STREQ(copy->GetScenePath()->CString(), "text:harbour");
    EXPECT_FALSE(copy->GetWait());

    // An older entry without the 'WAIT' child waits; one without payload changes nothing.
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    // The length counts the terminating zero: 18 characters and one more byte make 19.
    const int32_t plain = old->Add('ATCS', -1, "Scenes/Harbour.sne", 19, true);
    const int32_t bare = old->Add('ATCS', -1, nullptr, 0, true);
    copy->Deserialize(old, plain);
    EXPECT_TRUE(copy->GetWait());
    ASSERT_TRUE(copy->GetSceneAsset().Valid());
    EXPECT_STREQ(copy->GetSceneAsset()->GetPath(), "Scenes/Harbour.sne");
    // Set to the opposite of what the previous load left, so a bare entry that switched waiting
    // back on would be noticed.
    copy->SetWait(false);
    copy->Deserialize(old, bare);
    EXPECT_FALSE(copy->GetWait());
    EXPECT_STREQ(copy->GetScenePath()->CString(), "Scenes/Harbour.sne");

    Handle<ChangeSceneAction> never = mGame.Make<ChangeSceneAction>();
    EXPECT_STREQ(never->GetSummary()->CString(), "Change scene to ????");
    // Cell 0 holds the wait flag and cell 1 the path. These cells are released with DestroyFields
    // at the end.
    KS::FieldInstance* cells = never->GetInfo(true);
    EXPECT_STREQ(cells[1].value.text, "(none)");
    // Written back unedited, the placeholder is no path; an edited cell gives a project-relative one.
    never->UpdateInfo(cells);
    EXPECT_STREQ(never->GetScenePath()->CString(), "");
    const std::string absolute = KS::RootServices(mGame.Pool()).Get<KS::AssetDatabase>()->mRootFolder + "Scenes/Harbour.sne";
    // The cell stores a bare pointer into the string, so absolute must stay alive and unchanged
    // until UpdateInfo has read it.
    cells[1].value.text = absolute.c_str();
    cells[0].value.boolValue = 0;
    never->UpdateInfo(cells);
    EXPECT_STREQ(never->GetScenePath()->CString(), "Scenes/Harbour.sne");
    EXPECT_FALSE(never->GetWait());
    ASSERT_TRUE(never->GetSceneAsset().Valid());
    KS::DestroyFields(cells, never->Describe());
}

TEST_F(ChangeSceneActionTest, TheCameraActionIsInert)
{
    Handle<KS::ActionSequence> script = mGame.NewSequence();
    Handle<KS::CameraAction> camera = PlayedActionScene::Append<KS::CameraAction>(script);
    Handle<ActionTest::CountingAction> after = mGame.Game().Script(script, "after");
    mGame.Start(script);
    // The marker ran within Start, so the camera action does not hold up its sequence even for a
    // frame.
    EXPECT_EQ(after->mRuns, 1);
    EXPECT_STREQ(camera->GetSummary()->CString(), "Does nothing. Use Camera component instead.");
    KS::FieldInstance* cells = camera->GetInfo(true);
    EXPECT_STREQ(cells[0].value.text,
                 "This action is no longer used.  Use the Camera component to animate the camera instead.");
    KS::DestroyFields(cells, camera->Describe());
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = camera->Serialize(archive, -1, false);
    EXPECT_EQ(archive->GetLength(entry), 1u);
    // Neither this payload nor its child has the one-byte length that Serialize writes for the
    // action; reading them must still leave a usable action with the same summary.
    const int32_t odd = archive->Add('ATCM', -1, "xyz", 3, true);
    archive->Add('CMWS', odd, "abc", 3, true);
    Handle<KS::CameraAction> copy = mGame.Make<KS::CameraAction>();
    copy->Deserialize(archive, odd);
    EXPECT_STREQ(copy->GetSummary()->CString(), "Does nothing. Use Camera component instead.");
}

} // namespace
