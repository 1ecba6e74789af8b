/*
 * Drives the account commands of the C interface against a local HTTP server that plays both the
 * sign-in hub and the analytics service. The fixture points the service settings at that server
 * and replaces the time source, so polls fall due when a test moves sNow. A test sets the token
 * answer, begins a link and runs editor frames until it ends, then reads the outcome through the C
 * functions and the traffic from the server's record. Clock, settings and analytics state outlive
 * a single test, so SetUp and TearDown both put them in order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceFlowClock.h"
#include "LocalHttpServer.h"
#include "OnlineTestRoot.h"
#include "api/HostInterface.h"
#include "core/TimeManager.h"
#include "online/AccountManager.h"
#include "online/AnalyticsLoader.h"
#include "online/AnalyticsManager.h"
#include "online/OnlineServiceSettings.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr const char* kTestKey = "phc_test0000000000000000000000000000000000000000";
constexpr const char* kClientID = "1234567890.0987654321";
using DeviceFlow::kDeviceReply;
using DeviceFlow::sNow;

// The hub's device flow and the analytics ingestion on one local server; the
// token endpoint answers what the test last set.
class AccountService {
public:
    AccountService()
    {
        mServer.Route("POST", "/auth/device", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(kDeviceReply, "application/json");
        });
        mServer.Route("POST", "/auth/device/token", [this](const httplib::Request&, httplib::Response& response) {
            // The handler runs on a server thread while the test may be calling AnswerToken, so
            // the lock keeps status and body a matching pair.
            std::lock_guard<std::mutex> lock(mMutex);
            response.status = mTokenStatus;
            response.set_content(mTokenBody, "application/json");
        });
        mServer.Route("POST", "/i/v0/e/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("ok", "text/plain");
        });
    }
    void AnswerToken(int status, std::string body)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mTokenStatus = status;
        mTokenBody = std::move(body);
    }
    // The bodies the analytics service received, in order of arrival.
    std::vector<std::string> EventBodies() const
    {
        std::vector<std::string> bodies;
        // The server records sign-in requests as well, so the path picks out the events.
        for (const LocalHttpServer::Received& request : mServer.Requests()) {
            if (request.path == "/i/v0/e/") {
                bodies.push_back(request.body);
            }
        }
        return bodies;
    }
    LocalHttpServer& Server() { return mServer; }

private:
    std::mutex mMutex;
    // Until AnswerToken is called, a poll gets a server error with an empty body.
    int mTokenStatus = 500;
    std::string mTokenBody;
    LocalHttpServer mServer;  // last: stopped before what it answers from goes
};

// Sign-in as the sign-in pane drives it: the C commands in an editor root,
// the frames doing the polling, the service on 127.0.0.1.
class AccountCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KS::AnalyticsManager::ResetProcessStateForTests();
        // The clock stands at 100 s and moves only when a test changes sNow.
        sNow = 100 * kSecond;
        KS::TimeManager::SetNanosecondsSourceForTests(&DeviceFlow::Now);
        // The server has to run before its address goes into the settings below.
        ASSERT_TRUE(mService.Server().Start());
        KS::OnlineServiceSettings::SetHubBaseAddress(mService.Server().BaseAddress().c_str());
        KS::OnlineServiceSettings::SetAnalytics(mService.Server().BaseAddress().c_str(), kTestKey);
        mRoot.Root().Get<KS::NetworkManager>()->SetLimits(OnlineTestRoot::TestLimits());
        ASSERT_TRUE(mRoot.SelectEmptyScene());
    }
    void TearDown() override
    {
        // The real time source returns here, before the members, and with them the editor root,
        // are destroyed.
        KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
        KS::OnlineServiceSettings::Reset();
        KS::AnalyticsManager::ResetProcessStateForTests();
    }
    // Frames until done holds; bounded in time.
    bool RunUntil(const std::function<bool()>& done) const
    {
        // The deadline uses the real steady clock, since the editor's clock stands still here.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            mRoot.RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met by the last frame still counts. The callback runs
        // before each frame and may have effects, as the one in LinkToTheEnd does.
        return done();
    }
    // Starts a link and lets frames carry it to its end, the clock moved to each due poll.
    void LinkToTheEnd()
    {
        BeginAccountLink();
        EXPECT_TRUE(AwaitingLogin());
        EXPECT_FALSE(LinkDeclined() || LinkExpired() || Disconnected()) << "the failure state is cleared";
        // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(RunUntil([] {
            KS::Handle<KS::AccountManager> account = KS::RootServices::Current().Get<KS::AccountManager>();
            // Jumps to the next due poll and never backwards: at 100 s with a poll due at 105 s
            // the clock becomes 105 s, and with a due time already past it stays. The waits
            // between polls thus cost no real time.
            sNow = std::max(sNow, account->GetNextPollTime());
            return !AwaitingLogin();
        }));
    }
    bool EventsSettled() const
    {
        // Events leave in the background, so the server's record is complete only once the loader
        // has nothing pending.
        return RunUntil([this] { return mRoot.Root().Get<KS::AnalyticsManager>()->GetLoader()->GetPendingRequests().empty(); });
    }
    std::string EventBody(const char* name) const
    {
        // Compared as text, so the order of the fields counts. The session id is read at the time
        // of the call and has to come from the same run as the events.
        return std::string("{\"api_key\":\"") + kTestKey + "\",\"event\":\"" + name + "\",\"distinct_id\":\"" +
               kClientID + "\",\"properties\":{\"$session_id\":\"" + KS::AnalyticsManager::GetSessionID() + "\"}}";
    }

    static constexpr uint64_t kSecond = DeviceFlow::kSecond;
    // Declared before mRoot and so destroyed after it: the server is still there while the editor
    // root goes away.
    AccountService mService;
    EditorTestRoot mRoot;
};

TEST_F(AccountCommandsTest, ALinkEndsAsTheServiceAnswers)
{
    struct Case {
        const char* name;
        int status;
        const char* body;
        bool loggedIn, declined, expired;
    };
    const Case cases[] = {
        {"approved", 200, "{\"token\":\"secret-token-1\",\"email\":\"maker@example.org\"}", true, false, false},
        {"denied", 403, "{\"error\":\"denied\"}", false, true, false},
        {"expired", 400, "{\"error\":\"expired\"}", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before left behind, such as the approved account.
        Logout();
        mService.AnswerToken(c.status, c.body);
        LinkToTheEnd();
        EXPECT_EQ(LoggedIn(), c.loggedIn);
        EXPECT_EQ(LastLoginFailed(), !c.loggedIn);
        EXPECT_EQ(LinkDeclined(), c.declined);
        EXPECT_EQ(LinkExpired(), c.expired);
        EXPECT_FALSE(Disconnected());
        EXPECT_STREQ(GetAccountLinkCode(), "") << "the codes go at the end";
        EXPECT_STREQ(GetAccountEmail(), c.loggedIn ? "maker@example.org" : "");
        // Set to values that the failing cases must not keep, so GetAccountInfo has to write all
        // three. Without an account it gives null pointers, where GetAccountEmail gives an empty
        // string, and EXPECT_STREQ tells the two apart.
        bool linked = true;
        const char* token = "unset";
        const char* email = "unset";
        GetAccountInfo(&linked, &token, &email);
        EXPECT_EQ(linked, c.loggedIn);
        EXPECT_STREQ(token, c.loggedIn ? "secret-token-1" : nullptr);
        EXPECT_STREQ(email, c.loggedIn ? "maker@example.org" : nullptr);
    }
    // The last case ended without an account, so this also covers a Logout with nothing to drop.
    Logout();
    EXPECT_FALSE(LoggedIn());
    EXPECT_STREQ(GetAccountEmail(), "");
}

TEST_F(AccountCommandsTest, TheCodeToTypeArrivesInTheFramesAndCancellingDropsIt)
{
    BeginAccountLink();
    // The clock is not moved while waiting, so time does not bring a poll due before the cancel.
    ASSERT_TRUE(RunUntil([] { return GetAccountLinkCode()[0] != '\0'; }));
    EXPECT_STREQ(GetAccountLinkCode(), "WXYZ-1234");
    EXPECT_STREQ(GetAccountLinkURL(), "https://hub.test/a?c=WXYZ");
    CancelAccountLink();
    EXPECT_FALSE(AwaitingLogin());
    EXPECT_STREQ(GetAccountLinkCode(), "");
    EXPECT_STREQ(GetAccountLinkURL(), "");
    // A poll that is due goes out only while a link waits.
    sNow += 10 * kSecond;
    // Polls directly and then through three frames, so both ways of sending one are covered.
    PollAccountLink();
    mRoot.RunFrames(3);
    size_t polls = 0;
    for (const LocalHttpServer::Received& request : mService.Server().Requests()) {
        polls += request.path == "/auth/device/token" ? 1 : 0;
    }
    EXPECT_EQ(polls, 0u);
}

TEST_F(AccountCommandsTest, AServiceThatDoesNotAnswerLeavesTheEditorDisconnected)
{
    // Replaces the address from SetUp with a port where nothing listens, so the very first request
    // fails.
    KS::OnlineServiceSettings::SetHubBaseAddress(
        ("http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort())).c_str());
    LinkToTheEnd();
    // An unreachable service counts as a failed login, but is kept apart from a refusal or an
    // expiry, which are answers.
    EXPECT_TRUE(Disconnected());
    EXPECT_TRUE(LastLoginFailed());
    EXPECT_FALSE(LoggedIn());
    EXPECT_FALSE(LinkDeclined() || LinkExpired());
}

// The sign-in's usage events, with their exact bodies, only while the project allows them.
TEST_F(AccountCommandsTest, SignInAndOutAreUsageEventsWhenTheProjectAllowsThem)
{
    // Fixes the distinct_id that EventBody expects.
    SetClientID(kClientID);
    mService.AnswerToken(200, "{\"token\":\"t\",\"email\":\"maker@example.org\"}");
    for (uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        mRoot.Root().Get<KS::Project>()->mAnalyticsEnabled = flag;
        // The server keeps the requests of both rounds, so this count marks where the current one
        // starts. The round with flag 0 must add nothing, the round with flag 1 exactly two
        // bodies, login before logout.
        const size_t before = mService.EventBodies().size();
        LinkToTheEnd();
        ASSERT_TRUE(LoggedIn());
        Logout();
        ASSERT_TRUE(EventsSettled());
        const std::vector<std::string> bodies = mService.EventBodies();
        const std::vector<std::string> sent(bodies.begin() + long(before), bodies.end());
        std::vector<std::string> expected;
        if (flag == 1) {
            expected = {EventBody("Account_request_login"), EventBody("Account_request_logout")};
        }
        EXPECT_EQ(sent, expected);
    }

    // While a game runs there is no account service: nothing happens, nothing is sent.
    const size_t before = mService.Server().RequestCount();
    TestRootBuilder game(KS::AppRoot::kModePlayer);
    // The C commands work on the root whose pool is current, so until the pop they reach the
    // player root instead of the editor.
    KS::PushCurrentPool(game.Pool());
    BeginAccountLink();
    EXPECT_FALSE(AwaitingLogin());
    Logout();
    KS::PopCurrentPool();
    EXPECT_FALSE(AwaitingLogin()) << "the editor's account was not asked either";
    ASSERT_TRUE(EventsSettled());
    // Counts every request, sign-in as well as events. The editor project still has analytics
    // enabled from the last round, so its flag is not what keeps the count unchanged.
    EXPECT_EQ(mService.Server().RequestCount(), before);
}

} // namespace
