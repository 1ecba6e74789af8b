#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "actions/AdjustWindowAction.h"
#include "actions/LogicActionScene.h"
#include "actions/OpenURLAction.h"
#include "actions/QuitAction.h"
#include "actions/ShowAdAction.h"
#include "actions/WaitAction.h"
#include "core/HostCallbacks.h"
#include "core/JobManager.h"
#include "core/Platform.h"

namespace {

using KS::Handle;

std::vector<std::string> sOpened;
std::vector<int32_t> sModes;
int sQuits = 0;

// The host services the actions reach, recorded; none installed again afterwards.
class PlatformActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sOpened.clear();
        sModes.clear();
        sQuits = 0;
    }
    void TearDown() override
    {
        KS::HostCallbacks::Set(&KS::HostCallbacks::openURL, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::quit, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::setWindowMode, nullptr);
    }
    static void InstallHost()
    {
        KS::HostCallbacks::Set(&KS::HostCallbacks::openURL, [](const char* address) { sOpened.emplace_back(address); });
        KS::HostCallbacks::Set(&KS::HostCallbacks::quit, [] { ++sQuits; });
        KS::HostCallbacks::Set(&KS::HostCallbacks::setWindowMode, [](int32_t mode) { sModes.push_back(mode); });
    }
};

TEST_F(PlatformActionsTest, OnlyWebAddressesAreOpenedAndOthersAreRefusedInTheDesignerLog)
{
    InstallHost();
    struct Case {
        const char* address;
        bool opened;
        const char* logged;  // null: nothing
    };
    const Case cases[] = {
        {"HTTPS://example.org/page", true, nullptr},
        {"http://example.org", true, nullptr},
        {"mailto:someone@example.org", false,
         "Error: ** Open URL refused: \"mailto:someone@example.org\" is not an http or https address."},
        {"file:///etc/passwd", false,
         "Error: ** Open URL refused: \"file:///etc/passwd\" is not an http or https address."},
        {"", false, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.address);
        sOpened.clear();
        LogicActionScene scene(KS::AppRoot::kModePlayer, true);
        Handle<KS::ActionSequence> sequence = scene.NewSequence();
        Handle<KS::OpenURLAction> open = LogicActionScene::Append<KS::OpenURLAction>(sequence);
        open->SetAddress(test.address);
        Handle<KS::Action> next = scene.AppendSet(sequence, "after", "1");
        scene.Start(sequence);
        scene.RunFrame();
        EXPECT_EQ(sOpened, test.opened ? std::vector<std::string>{test.address} : std::vector<std::string>());
        std::vector<std::string> log = scene.TakeLog();
        std::erase_if(log, [](const std::string& line) { return line.rfind("Error: ", 0) != 0; });
        EXPECT_EQ(log, test.logged != nullptr ? std::vector<std::string>{test.logged} : std::vector<std::string>());
        EXPECT_EQ(scene.ValueOf("after"), 1.0) << "an open URL action never waits";
    }
}

TEST_F(PlatformActionsTest, QuitAsksTheHostOnceAndNothingAfterItRuns)
{
    InstallHost();
    LogicActionScene scene;
    Handle<KS::ActionSequence> sequence = scene.NewSequence();
    LogicActionScene::Append<KS::QuitAction>(sequence);
    scene.AppendSet(sequence, "after", "1");
    scene.Start(sequence);
    scene.RunFrames(8);
    EXPECT_EQ(sQuits, 1);
    EXPECT_EQ(scene.ValueOf("after"), 0.0);
}

TEST_F(PlatformActionsTest, AdjustWindowHandsTheModeToTheHostOrDoesNothingWithoutOne)
{
    struct Case {
        bool host;
        int32_t mode;
        std::vector<int32_t> handed;
    };
    const Case cases[] = {
        {true, 0, {0}}, {true, 1, {1}}, {true, 5, {1}}, {false, 1, {}},
    };
    for (const Case& test : cases) {
        sModes.clear();
        if (test.host) {
            InstallHost();
        } else {
            TearDown();
        }
        LogicActionScene scene;
        Handle<KS::ActionSequence> sequence = scene.NewSequence();
        LogicActionScene::Append<KS::AdjustWindowAction>(sequence)->SetWindowMode(test.mode);
        scene.AppendSet(sequence, "after", "1");
        scene.Start(sequence);
        scene.RunFrame();
        EXPECT_EQ(sModes, test.handed) << "mode " << test.mode;
        EXPECT_EQ(scene.ValueOf("after"), 1.0) << "it completes at once";
    }
}

// A platform that answers later, on a thread of its own, as a real ad service does.
class LateAdPlatform : public KS::Platform {
public:
    void ShowAd(const char* text, void* userData, AdCompletion completion) override
    {
        mPlacement = text;
        mUserData = userData;
        mCompletion = completion;
        ++mRequests;
    }
    // Answers from another thread and waits for it.
    void AnswerFromAnotherThread(bool rewarded)
    {
        std::thread([this, rewarded] { mCompletion(rewarded, mUserData); }).join();
    }

    std::string mPlacement;
    void* mUserData = nullptr;
    AdCompletion mCompletion = nullptr;
    int mRequests = 0;
};

// [show ad {reward: reward = 1} {else: other = 1}, after = 1], with the root's
// job step run at the start of each frame as the root's frame runs it.
struct AdScene {
    explicit AdScene(bool wait) : platform(scene.Make<LateAdPlatform>())
    {
        scene.Root().Set<KS::Platform>(platform);
        KS::Handle<KS::JobManager> jobs = scene.Root().Get<KS::JobManager>();
        scene.EveryFrame([jobs] { jobs->Update(); });
        sequence = scene.NewSequence();
        ad = LogicActionScene::Append<KS::ShowAdAction>(sequence);
        ad->SetPlacement("level-end");
        ad->SetWait(wait);
        scene.AppendSet(ad->GetRewardSequence(), "reward", "1");
        scene.AppendSet(ad->GetElseSequence(), "other", "1");
        scene.AppendSet(sequence, "after", "1");
        scene.Global("reward", 0.0);
        scene.Global("other", 0.0);
        scene.Global("after", 0.0);
    }

    LogicActionScene scene;
    Handle<LateAdPlatform> platform;
    Handle<KS::ActionSequence> sequence;
    Handle<KS::ShowAdAction> ad;
};

TEST_F(PlatformActionsTest, AnAdAnsweredOnAnotherThreadRunsTheRewardOnTheMainThread)
{
    AdScene game(true);
    game.scene.Start(game.sequence);
    game.scene.RunFrames(3);
    EXPECT_EQ(game.platform->mRequests, 1);
    EXPECT_EQ(game.platform->mPlacement, "level-end");
    EXPECT_EQ(game.scene.ValueOf("after"), 0.0) << "the sequence waits while the ad is on screen";

    game.platform->AnswerFromAnotherThread(true);
    EXPECT_EQ(game.scene.ValueOf("reward"), 0.0) << "nothing runs on the answering thread";
    game.scene.RunFrame();
    EXPECT_EQ(game.scene.ValueOf("reward"), 1.0);
    EXPECT_EQ(game.scene.ValueOf("other"), 0.0);
    game.scene.RunFrames(2);
    EXPECT_EQ(game.scene.ValueOf("after"), 1.0);
}

TEST_F(PlatformActionsTest, RunningAgainWhileTheAdIsShownAsksNoSecondTime)
{
    AdScene game(false);
    game.scene.Start(game.sequence);
    game.scene.RunFrame();
    game.ad->Run();
    EXPECT_EQ(game.platform->mRequests, 1);
    EXPECT_EQ(game.scene.ValueOf("after"), 0.0) << "even without wait, an ad on screen holds the sequence";
    game.platform->AnswerFromAnotherThread(false);
    game.scene.RunFrames(2);
    EXPECT_EQ(game.scene.ValueOf("other"), 1.0);
    EXPECT_EQ(game.scene.ValueOf("after"), 1.0);
}

// Without wait, the answer lets the sequence go on while the branch it started still runs.
TEST_F(PlatformActionsTest, WithoutWaitTheSequenceGoesOnOnceTheAdIsAnswered)
{
    AdScene game(false);
    LogicActionScene::Append<KS::WaitAction>(game.ad->GetElseSequence())->SetSeconds(KS::ValueReference(10.0));
    game.ad->GetElseSequence()->MoveAction(1, 0);
    game.scene.Start(game.sequence);
    game.scene.RunFrame();
    EXPECT_EQ(game.scene.ValueOf("after"), 0.0) << "the ad on screen holds the sequence";
    game.platform->AnswerFromAnotherThread(false);
    game.scene.RunFrames(2);
    EXPECT_EQ(game.scene.ValueOf("other"), 0.0) << "the else branch still waits";
    EXPECT_EQ(game.scene.ValueOf("after"), 1.0);
}

TEST_F(PlatformActionsTest, AnAnswerForADestroyedActionReachesNothing)
{
    AdScene game(true);
    game.scene.Start(game.sequence);
    game.scene.RunFrame();
    {
        const std::vector<KS::ActionMonitor::ActionWithContext> running = game.scene.Monitor().GetRunningActions();
        for (const KS::ActionMonitor::ActionWithContext& entry : running) {
            game.scene.Monitor().RemoveAction(entry);
        }
    }
    game.scene.RunFrame();
    const uint64_t adID = game.ad.GetUniqueID();
    game.ad.Clear();
    game.sequence.Clear();
    ASSERT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(adID)) << "the action is gone before the answer";
    game.platform->AnswerFromAnotherThread(true);
    game.scene.RunFrames(2);
    EXPECT_EQ(game.scene.ValueOf("reward"), 0.0);
}

// The engine's own platform answers at once with no reward: the other sequence runs.
TEST_F(PlatformActionsTest, TheEnginesPlatformRunsTheOtherSequence)
{
    AdScene game(true);
    game.scene.Root().Set<KS::Platform>(game.scene.Make<KS::Platform>());
    game.scene.Start(game.sequence);
    game.scene.RunFrames(3);
    EXPECT_EQ(game.scene.ValueOf("reward"), 0.0);
    EXPECT_EQ(game.scene.ValueOf("other"), 1.0);
    EXPECT_EQ(game.scene.ValueOf("after"), 1.0);
}

TEST_F(PlatformActionsTest, SummariesSayWhatTheActionsDo)
{
    LogicActionScene scene;
    Handle<KS::ActionSequence> sequence = scene.NewSequence();
    Handle<KS::OpenURLAction> open = LogicActionScene::Append<KS::OpenURLAction>(sequence);
    EXPECT_STREQ(open->GetSummary()->CString(), "Open ????");
    open->SetAddress("https://example.org");
    EXPECT_STREQ(scene.RoundTrip(open)->GetSummary()->CString(), "Open https://example.org");
    Handle<KS::AdjustWindowAction> window = LogicActionScene::Append<KS::AdjustWindowAction>(sequence);
    EXPECT_STREQ(window->GetSummary()->CString(), "Set the window to full screen mode.");
    window->SetWindowMode(1);
    EXPECT_STREQ(scene.RoundTrip(window)->GetSummary()->CString(), "Set the window to windowed mode.");
    Handle<KS::ShowAdAction> ad = LogicActionScene::Append<KS::ShowAdAction>(sequence);
    EXPECT_STREQ(ad->GetSummary()->CString(), "Show Ad on '????'");
    ad->SetPlacement("end");
    scene.AppendSet(ad->GetRewardSequence(), "reward", "1");
    Handle<KS::ShowAdAction> copy = scene.RoundTrip(ad);
    EXPECT_STREQ(copy->GetSummary()->CString(), "Show Ad on 'end'");
    EXPECT_EQ(copy->GetRewardSequence()->GetActionCount(), 1);
    EXPECT_EQ(copy->GetElseSequence()->GetActionCount(), 0);
}

} // namespace
