/*
 * Queues key and mouse input and checks which events a subscribed receiver gets, and in which
 * update. The fixture plays the sample project in this process; Updates delivers the queue, runs a
 * frame and counts, so each log line starts with its update number. The queue is reached through
 * static calls and is not part of the fixture, so TearDown empties it before the engine goes away.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/TempFolder.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "mcpserver/InjectedInput.h"
#include "mcpserver/ServerThread.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/RecordingInputReceiver.h"

namespace KS {

namespace {

// The shift is done in 64 bits because key codes of 32 and up would overflow an int. The mask is
// what the logs show: 1, 2 and 4 for A, B and C.
InjectedInput Key(int32_t key)
{
    InjectedInput input;
    input.keyMask = uint64_t(1) << key;
    return input;
}

InjectedInput Mouse(int32_t button, float x, float y)
{
    InjectedInput input;
    input.isMouse = true;
    input.mouseButton = button;
    input.x = x;
    input.y = y;
    return input;
}

// The sample played from its title in play-mode instance 0, its assets loaded
// as asked for. Each update is the server's input phase, then one engine frame.
class InjectedInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerThread::Record(nullptr);
        const std::string folder = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(LoadProject((folder + "/Sample.ksp").c_str()));
        // The debug log and save games go to the temporary folder, which keeps them out of the
        // sample project.
        ASSERT_TRUE(SetDebugLogFile((mFolder.Path() + "/debug").c_str()));
        SetSaveGamePath(mFolder.Path().c_str());
        int width = 0, height = 0;
        GetViewportSize(&width, &height);
        SetWindowSize(width, height);
        // Set on both roots before the player starts, so that the title scene already loads this
        // way.
        for (const Handle<AppRoot>& root : {GetEditorRoot(false), GetEditorPlayerRoot(true, 0)}) {
            ASSERT_TRUE(root.Valid());
            root->Get<AssetDatabase>()->SetSynchronous(true);
        }
        StartPlayerInstance(0, (folder + "/Title.sne").c_str());
        // A fixed step ties game time to the frame count alone: 30 frames are one second.
        SetFixedDelta(1.0f / 30.0f);
        RunFrame();
        ASSERT_EQ(CurrentScene(), "Title.sne");
        mInput = RootServices::Current().Get<InputManager>();
        ASSERT_TRUE(mInput.Valid());
        mReceiver = Handle<RecordingInputReceiver>(
            ObjectTracker::GetInstance()->CreateObject<RecordingInputReceiver>(mInput->GetPool()));
        // The receiver reads the fixture's counter through this pointer, so it must not log once
        // the fixture is gone. The frame run above is not counted.
        mReceiver->mUpdate = &mUpdates;
        mReceiver->mInput = mInput;
        mInput->Subscribe(mReceiver);
    }
    void TearDown() override
    {
        // Delivering with play off clears the queue, so a leftover tap cannot reach the next test.
        InjectedInputQueue::Deliver(false);
        DisposePlayerInstance(0);
        DisposeEngine();
    }

    void Updates(int count, bool playing = true)
    {
        for (int i = 0; i < count; ++i) {
            // Counted before delivery, so the first events are logged under update 1.
            ++mUpdates;
            InjectedInputQueue::Deliver(playing);
            RunFrame();
        }
    }
    static std::string CurrentScene()
    {
        const Handle<SceneAsset>& asset = GetEditorPlayerRoot(false, 0)->Get<SceneManager>()->GetCurrentSceneAsset();
        // Building a std::string from a null pointer is undefined, so a missing asset or path
        // gives an empty name.
        return asset.Valid() && asset->GetPath() != nullptr ? asset->GetPath() : "";
    }
    const std::vector<std::string>& Log() const { return mReceiver->mLog; }

    TempFolder mFolder;
    Handle<InputManager> mInput;
    Handle<RecordingInputReceiver> mReceiver;
    int mUpdates = 0;
};

} // namespace

TEST_F(InjectedInputTest, AKeyTapIsHeldThreeFramesAndTwoTapsKeepTheirOrder)
{
    // The press comes in update 1, is held through 2 and 3, and the release comes in update 4.
    InjectedInputQueue::QueueTap(Key(kKeyA));
    Updates(5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"1 keydown 1 at 0 0", "4 keyup 1 at 0 0"}));

    // Only the log is cleared. The counter runs on, so both taps go down in update 6 and up in 6 +
    // 3 = 9.
    mReceiver->mLog.clear();
    InjectedInputQueue::QueueTap(Key(kKeyB));
    InjectedInputQueue::QueueTap(Key(kKeyC));
    Updates(4);
    EXPECT_EQ(Log(), (std::vector<std::string>{"6 keydown 2 at 0 0", "6 keydown 4 at 0 0", "9 keyup 2 at 0 0",
                                               "9 keyup 4 at 0 0"}));
    EXPECT_TRUE(InjectedInputQueue::IsEmpty());
}

TEST_F(InjectedInputTest, AMouseTapLandsOnTheStagePointGivenHoweverTheCameraIsZoomedAndMoved)
{
    Handle<CameraManager> camera = GetEditorPlayerRoot(false, 0)->Get<CameraManager>();
    camera->SetZoom(2.0f);
    camera->SetPan(camera->GetPan() + Vector2(64.0f, -32.0f));
    InjectedInputQueue::QueueTap(Mouse(kMouseRight, 100.0f, 50.0f));
    Updates(4);
    EXPECT_EQ(Log(), (std::vector<std::string>{"1 down 100 50 1 at 100 50", "4 up 100 50 0 1 at 100 50"}));

    // The title's Start button, where the sample's story test clicks it.
    mReceiver->mLog.clear();
    InjectedInputQueue::QueueTap(Mouse(kMouseLeft, 0.0f, -144.0f));
    Updates(4);
    EXPECT_EQ(mInput->GetMouseDownPosition(), Vector2(0.0f, -144.0f));
    // Allows the scene change up to 300 frames, ten seconds of game time, and stops as soon as it
    // has happened.
    for (int frame = 0; frame < 300 && CurrentScene() != "Meadow.sne"; ++frame) {
        Updates(1);
    }
    EXPECT_EQ(CurrentScene(), "Meadow.sne") << "the tap did not start the story";
}

TEST_F(InjectedInputTest, PlayStoppingMidTapDropsTheReleaseAndLeavesNothingForTheNextPlay)
{
    InjectedInputQueue::QueueTap(Key(kKeyA));
    // Queue passes on a single event, which here is logged as a release; QueueTap makes the press
    // as well.
    InjectedInputQueue::Queue(Key(kKeyB));
    Updates(1);
    InjectedInputQueue::Queue(Key(kKeyC));
    // Play stops while A is held and C is waiting. A's release was due in update 4, so the five
    // updates that follow, 3 to 7, would show it if it had survived.
    Updates(1, false);
    EXPECT_TRUE(InjectedInputQueue::IsEmpty());
    Updates(5);
    EXPECT_EQ(Log(), (std::vector<std::string>{"1 keydown 1 at 0 0", "1 keyup 2 at 0 0"}));
}

} // namespace KS
