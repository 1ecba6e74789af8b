#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../core/TempFolder.h"
#include "LocalHttpServer.h"
#include "OnlineTestRoot.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "online/AnalyticsLoader.h"
#include "online/AnalyticsManager.h"
#include "online/OnlineServiceSettings.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

namespace {

// A made-up key of the service's length; the build's own key never goes out from a test.
constexpr const char* kTestKey = "phc_test0000000000000000000000000000000000000000";

// The event names the service received, sorted: asynchronous posts race.
std::vector<std::string> ReceivedNames(const LocalHttpServer& server)
{
    std::vector<std::string> names;
    for (const LocalHttpServer::Received& request : server.Requests()) {
        const std::string key = "\"event\":\"";
        const size_t start = request.body.find(key);
        if (start != std::string::npos) {
            const size_t from = start + key.size();
            names.push_back(request.body.substr(from, request.body.find('"', from) - from));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class UsageEventGateTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        KS::AnalyticsManager::ResetProcessStateForTests();
        mServer.Route("POST", "/i/v0/e/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
        ASSERT_TRUE(mServer.Start());
        KS::OnlineServiceSettings::SetAnalytics(mServer.BaseAddress().c_str(), kTestKey);
        mRoot.Root().Get<KS::NetworkManager>()->SetLimits(OnlineTestRoot::TestLimits());
        ASSERT_TRUE(mRoot.SelectEmptyScene());
    }
    void TearDown() override
    {
        KS::AnalyticsManager::ResetProcessStateForTests();
        KS::OnlineServiceSettings::Reset();
    }
    // Frames until every post has been answered.
    bool Settle() const
    {
        const KS::AnalyticsLoader& loader = *mRoot.Root().Get<KS::AnalyticsManager>()->GetLoader();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!loader.GetPendingRequests().empty() && std::chrono::steady_clock::now() < end) {
            mRoot.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return loader.GetPendingRequests().empty();
    }
    // What the commands send: at once, with a number, and deferred to a save.
    static void SendEveryKind()
    {
        Undo();
        LogEventInt("Object_add", 3);
        for (int i = 0; i < 3; ++i) {
            KS::Command::DeferredEvent("Project_set_info");
        }
        KS::Command::FlushDeferredEvents();
    }

    LocalHttpServer mServer;
    EditorTestRoot mRoot;
};

// The project's analytics byte as stored; only 1 lets events go, and only once a client id is set.
TEST_P(UsageEventGateTest, EventsGoOnlyAtFlagOneAndAfterAClientId)
{
    mRoot.Root().Get<KS::Project>()->mAnalyticsEnabled = uint8_t(GetParam());
    // Deferred names noted before the client id are dropped at the next save.
    KS::Command::DeferredEvent("Early_deferred");
    SendEveryKind();
    SetClientID("1234567890.0987654321");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mServer.RequestCount(), 0u) << "sent before a client id";

    SendEveryKind();
    ASSERT_TRUE(Settle());
    const std::vector<std::string> expected =
        GetParam() == 1 ? std::vector<std::string>{"Edit_Undo", "Object_add", "Project_set_info"}
                        : std::vector<std::string>{};
    EXPECT_EQ(ReceivedNames(mServer), expected);
}

// A save sends its own event, then the settings edits noted before it, once;
// a settings edit keeps the analytics byte it read, so 0 and 2 stay silent.
TEST_P(UsageEventGateTest, ASaveSendsItsEventAndTheSettingsEditsBeforeItOnce)
{
    mRoot.Root().Get<KS::Project>()->mAnalyticsEnabled = uint8_t(GetParam());
    SetClientID("1234567890.0987654321");
    for (const char* title : {"L", "La", "Lake"}) {
        ProjectInfo info{};
        GetProjectInfo(&info);
        info.title = title;
        SetProjectInfo(&info);
    }
    TempFolder folder;
    ASSERT_TRUE(SaveProject((folder / "Game.ksp").c_str()));
    ASSERT_TRUE(Settle());
    const std::vector<std::string> expected =
        GetParam() == 1 ? std::vector<std::string>{"Project_save", "Project_set_info"} : std::vector<std::string>{};
    EXPECT_EQ(ReceivedNames(mServer), expected);
}

INSTANTIATE_TEST_SUITE_P(AnalyticsByte, UsageEventGateTest, ::testing::Values(0, 2, 1));

// While a game runs the current root has no analytics manager: nothing goes.
TEST(UsageEventGateInGameTest, ARunningGameSendsNothing)
{
    KS::AnalyticsManager::ResetProcessStateForTests();
    EditorTestRoot editor;
    editor.Root().Get<KS::Project>()->mAnalyticsEnabled = 1;
    SetClientID("1234567890.0987654321");
    TestRootBuilder game(KS::AppRoot::kModePlayer);
    KS::PushCurrentPool(game.Pool());
    EXPECT_FALSE(KS::UsageEventGate().Valid());
    KS::PopCurrentPool();
    EXPECT_TRUE(KS::UsageEventGate().Valid());
    KS::AnalyticsManager::ResetProcessStateForTests();
}

} // namespace
