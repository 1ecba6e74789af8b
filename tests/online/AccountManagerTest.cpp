/*
 * Drives the account manager's device-flow sign-in against a hub on a local HTTP server, with the
 * poll clock moved by hand. HubServer plays back scripted answers, and the fixture points the
 * online settings at it before it makes the manager. StartLink and Poll each carry one request
 * through to its handled reply, after which a test reads the manager's state and the requests the
 * hub recorded. The clock, the hub address and the root are shared by all the steps of a test, so
 * a poll goes out only once the test has moved the clock to its due time.
 */
#include "online/AccountManager.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "DeviceFlowClock.h"
#include "LocalHttpServer.h"
#include "OnlineTestRoot.h"
#include "core/TimeManager.h"
#include "online/AccountLoader.h"
#include "online/OnlineServiceSettings.h"

namespace {

using namespace std::chrono_literals;
using Error = KS::AccountManager::AccountError;

using DeviceFlow::kDeviceReply;
using DeviceFlow::sNow;
using DeviceFlow::kSecond;

// An empty body means the reply is sent with no content set at all, which the manager has to tell
// apart from a body it cannot parse.
struct Answer {
    int status;
    std::string body;
};

// The hub's two device-flow endpoints; each answers from its own list in
// turn, the last answer repeating. Setting a list replaces what is left.
class HubServer {
public:
    // The handlers capture this and pick their queue when a request arrives, so a test may replace
    // the answers while the server is already running.
    HubServer()
    {
        mServer.Route("POST", "/auth/device", [this](const httplib::Request&, httplib::Response& response) {
            Reply(mDevice, response);
        });
        mServer.Route("POST", "/auth/device/token", [this](const httplib::Request&, httplib::Response& response) {
            Reply(mToken, response);
        });
    }
    void AnswerDevice(std::deque<Answer> answers) { Replace(mDevice, std::move(answers)); }
    void AnswerToken(std::deque<Answer> answers) { Replace(mToken, std::move(answers)); }
    LocalHttpServer& Server() { return mServer; }
    // Counts recorded requests whose path is exactly the given one, whatever they were answered
    // with, so "/auth/device" does not take in "/auth/device/token".
    size_t Count(const char* path)
    {
        size_t count = 0;
        for (const LocalHttpServer::Received& received : mServer.Requests()) {
            count += received.path == path ? 1 : 0;
        }
        return count;
    }

private:
    void Replace(std::deque<Answer>& queue, std::deque<Answer> answers)
    {
        // Requests are answered while the test goes on running, so a queue may be swapped just as
        // a handler reads it. Both sides take the same mutex.
        std::lock_guard<std::mutex> lock(mMutex);
        queue = std::move(answers);
    }
    void Reply(std::deque<Answer>& queue, httplib::Response& response)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Copied rather than referenced, because the pop below destroys the front element. With no
        // answer scripted the hub replies 500 without a body.
        Answer answer = queue.empty() ? Answer{500, ""} : queue.front();
        // The last answer is never popped. With {428, 200} the first request gets 428 and removes
        // it, and the second and every later one get 200.
        if (queue.size() > 1) {
            queue.pop_front();
        }
        response.status = answer.status;
        if (!answer.body.empty()) {
            response.set_content(answer.body, "application/json");
        }
    }

    std::mutex mMutex;
    std::deque<Answer> mDevice;
    std::deque<Answer> mToken;
    LocalHttpServer mServer;  // last: stopped before the queues go
};

class AccountManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting at 100 s rather than 0 keeps a due time worked out from the clock distinct from
        // the 0 that Logout leaves behind.
        sNow = 100 * kSecond;
        KS::TimeManager::SetNanosecondsSourceForTests(&DeviceFlow::Now);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a server that did not start. The base address is read only after this.
        ASSERT_TRUE(mHub.Server().Start());
        KS::OnlineServiceSettings::SetHubBaseAddress(mHub.Server().BaseAddress().c_str());
        mAccount = mRoot.Builder().Add<KS::AccountManager>();
    }
    void TearDown() override
    {
        // The clock source and the service settings are set through static calls and would outlast
        // the fixture, so both are put back for the tests that follow.
        KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
        KS::OnlineServiceSettings::Reset();
    }

    // Waits until no request of the loader is awaiting its reply.
    bool Settle()
    {
        // The loader keeps device-code requests and polls in separate lists, and both must be
        // empty before the state is worth reading. The lists are fetched anew on each pass of the
        // pump.
        const KS::AccountLoader& loader = *mAccount->GetLoader();
        return mRoot.PumpUntil(
            [&] { return loader.GetAuthorizationRequests().empty() && loader.GetPollRequests().empty(); });
    }
    // Starts a link and lets the device-code reply arrive.
    void StartLink(Answer device)
    {
        // A list of one answer repeats, so it also serves any later device request until it is
        // replaced.
        mHub.AnswerDevice({std::move(device)});
        mAccount->BeginLink();
        // A fatal assertion in a helper leaves only the helper. The calling test goes on, and its
        // own expectations then fail too.
        ASSERT_TRUE(Settle());
    }
    // Moves the clock to the next due poll, sends it and lets its reply arrive.
    void Poll()
    {
        // Needs a link that has received its code, since only then is there a due time to jump to.
        // The clock lands exactly on that time, which is enough for the poll to go out.
        sNow = mAccount->GetNextPollTime();
        mAccount->Update();
        ASSERT_TRUE(Settle());
    }

    // Members are destroyed in reverse order: the account handle goes first, then the hub with its
    // server, and the root last.
    OnlineTestRoot mRoot;
    HubServer mHub;
    KS::Handle<KS::AccountManager> mAccount;
};

// Follows one link from the first request to the sign-in, checking at each step both what the
// manager exposes and what went over the wire.
TEST_F(AccountManagerTest, DeviceFlowFromCodeToToken)
{
    mHub.AnswerDevice({{200, kDeviceReply}});
    mAccount->BeginLink();
    mAccount->BeginLink();  // ignored: a link is under way
    EXPECT_TRUE(mAccount->AwaitingLogin());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mHub.Count("/auth/device"), 1u);
    EXPECT_STREQ(mAccount->GetUserCode()->CString(), "WXYZ-1234");
    EXPECT_STREQ(mAccount->GetVerificationURL()->CString(), "https://hub.test/a?c=WXYZ");
    EXPECT_STREQ(mAccount->GetDeviceCode()->CString(), "dev-1");
    EXPECT_EQ(mAccount->GetPollInterval(), 3);
    // The reply was handled with the clock at 100 s, and its interval is 3 s, so the first poll is
    // due at 103 s.
    EXPECT_EQ(mAccount->GetNextPollTime(), 103 * kSecond);

    // Only one request has been sent so far, so the front one is the device-code request.
    LocalHttpServer::Received device = mHub.Server().Requests().front();
    EXPECT_EQ(device.body, "{\"client_name\":\"Kestrine Editor 0.2.24\"}");
    EXPECT_EQ(device.headers.find("Content-Type")->second, "application/json");
    EXPECT_EQ(device.headers.find("User-Agent")->second, "Kestrine-Editor/0.2.24");
    // There is no token before the sign-in, so the request must not carry an Authorization header.
    EXPECT_EQ(device.headers.count("Authorization"), 0u);

    // Not due yet: nothing goes out.
    sNow = 103 * kSecond - 1;
    mAccount->Update();
    // Gives a request sent by mistake time to reach the hub. Without the pump the count below
    // could be 0 merely because it was read too early.
    mRoot.PumpFor(50ms);
    EXPECT_EQ(mHub.Count("/auth/device/token"), 0u);

    // Pending: the next poll is due one interval after the reply, not the request.
    mHub.AnswerToken({{428, "{\"error\":\"authorization_pending\"}"},
                      {200, "{\"token\":\"secret-token-1\",\"email\":\"maker@example.org\"}"}});
    sNow = 103 * kSecond;
    mAccount->Update();
    EXPECT_TRUE(mAccount->PollInFlight());
    mAccount->Update();  // one poll in flight at most
    // The poll left at 103 s and its reply is handled at 110 s. The next one is therefore due at
    // 113 s; counting from the request would give 106 s.
    sNow = 110 * kSecond;
    ASSERT_TRUE(Settle());
    EXPECT_EQ(mHub.Count("/auth/device/token"), 1u);
    EXPECT_EQ(mHub.Server().Requests().back().body, "{\"device_code\":\"dev-1\"}");
    EXPECT_TRUE(mAccount->AwaitingLogin());
    EXPECT_FALSE(mAccount->PollInFlight());
    EXPECT_EQ(mAccount->GetNextPollTime(), 113 * kSecond);

    // Takes the second scripted answer, the 200 holding the token.
    Poll();
    EXPECT_EQ(mHub.Count("/auth/device/token"), 2u);
    EXPECT_TRUE(mAccount->LoggedIn());
    EXPECT_FALSE(mAccount->AwaitingLogin());
    EXPECT_FALSE(mAccount->LastLoginFailed());
    EXPECT_STREQ(mAccount->GetToken()->CString(), "secret-token-1");
    EXPECT_STREQ(mAccount->GetEmail()->CString(), "maker@example.org");
    // The codes served only this link, so signing in empties them while the token and e-mail are
    // filled.
    EXPECT_STREQ(mAccount->GetDeviceCode()->CString(), "");
    EXPECT_STREQ(mAccount->GetUserCode()->CString(), "");

    // Signed in: Update sends nothing more.
    sNow += 100 * kSecond;
    mAccount->Update();
    mRoot.PumpFor(50ms);
    EXPECT_EQ(mHub.Count("/auth/device/token"), 2u);
}

// Runs a fresh link for each reply and checks how a single poll ends it.
TEST_F(AccountManagerTest, PollRepliesEndTheLinkAsTheServiceSays)
{
    struct Case {
        const char* name;
        Answer answer;
        bool loggedIn;
        Error error;
        const char* email;
    };
    // A 200 signs in only with a JSON object whose token is a string free of control characters;
    // the e-mail is optional and reads as empty if it is not a string. Of the refusals, "denied"
    // and "expired" have their own errors and the rest give Other. A 200 with no body also gives
    // Other, while a 200 with an unusable body gives InvalidResponse. The row of 200000 open
    // brackets checks that deep nesting is turned down without exhausting the stack.
    const Case cases[] = {
        {"token without e-mail", {200, "{\"token\":\"t\"}"}, true, Error::None, ""},
        {"e-mail not a string", {200, "{\"token\":\"t\",\"email\":7}"}, true, Error::None, ""},
        {"denied", {403, "{\"error\":\"denied\"}"}, false, Error::Denied, ""},
        {"expired", {400, "{\"error\":\"expired\"}"}, false, Error::Expired, ""},
        {"another refusal", {400, "{\"error\":\"slow_down\"}"}, false, Error::Other, ""},
        {"refusal code not a string", {400, "{\"error\":4}"}, false, Error::Other, ""},
        {"refusal not JSON", {500, "<html>busy</html>"}, false, Error::Other, ""},
        {"empty refusal", {502, ""}, false, Error::Other, ""},
        {"200 and empty", {200, ""}, false, Error::Other, ""},
        {"200 and not JSON", {200, "token=t"}, false, Error::InvalidResponse, ""},
        {"200 and an array", {200, "[\"t\"]"}, false, Error::InvalidResponse, ""},
        {"200 and a token not a string", {200, "{\"token\":12}"}, false, Error::InvalidResponse, ""},
        {"200 and cut-off JSON", {200, "{\"token\":\"t"}, false, Error::InvalidResponse, ""},
        {"200 and nested past any stack", {200, std::string(200000, '[')}, false, Error::InvalidResponse, ""},
        // The token goes into a header line: one that could end it is no sign-in.
        {"a token holding a line break", {200, "{\"token\":\"t\\r\\nX-Injected: 1\",\"email\":\"m@x\"}"}, false,
         Error::InvalidResponse, ""},
        {"a token holding DEL", {200, "{\"token\":\"t\\u007f\",\"email\":\"m@x\"}"}, false, Error::InvalidResponse,
         ""},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Starts each case with empty texts and no error. A failed attempt alone would not do
        // that: it leaves the earlier e-mail in place, as CancelAndLogout shows.
        mAccount->Logout();
        StartLink({200, kDeviceReply});
        // The answer can be set after the link has started, because no poll is sent until Poll
        // moves the clock to the due time.
        mHub.AnswerToken({test.answer});
        Poll();
        EXPECT_EQ(mAccount->LoggedIn(), test.loggedIn);
        EXPECT_EQ(mAccount->LastLoginFailed(), !test.loggedIn);
        EXPECT_EQ(mAccount->GetError(), test.error);
        EXPECT_FALSE(mAccount->AwaitingLogin());
        EXPECT_STREQ(mAccount->GetEmail()->CString(), test.email);
        EXPECT_STREQ(mAccount->GetDeviceCode()->CString(), "");
        // Only failed cases must have an empty token; the accepted ones hold "t".
        if (!test.loggedIn) {
            EXPECT_STREQ(mAccount->GetToken()->CString(), "");
        }
    }
}

TEST_F(AccountManagerTest, DeviceCodeRepliesStartTheLinkOrFailIt)
{
    struct Case {
        const char* name;
        Answer answer;
        bool started;
        int32_t interval;
        Error error;
    };
    // The three members a link needs, shared by the cases that vary only the interval or the
    // status.
    const std::string members =
        "\"device_code\":\"d\",\"user_code\":\"u\",\"verification_uri_complete\":\"https://hub.test/v\"";
    // An interval counts only if it is a positive whole number that fits int32; otherwise 5 s is
    // used. 4294967296 is 2 to the power 32, which cut to 32 bits would become 0. The status is
    // not decisive: a 500 holding all the members still starts the link. An empty body is
    // NoResponse, and any other unusable one is InvalidResponse.
    const Case cases[] = {
        {"interval given", {200, "{" + members + ",\"interval\":9}"}, true, 9, Error::None},
        {"no interval", {200, "{" + members + "}"}, true, 5, Error::None},
        {"interval 0", {200, "{" + members + ",\"interval\":0}"}, true, 5, Error::None},
        {"negative interval", {200, "{" + members + ",\"interval\":-4}"}, true, 5, Error::None},
        {"fractional interval", {200, "{" + members + ",\"interval\":2.5}"}, true, 5, Error::None},
        {"interval as text", {200, "{" + members + ",\"interval\":\"7\"}"}, true, 5, Error::None},
        {"interval past int32", {200, "{" + members + ",\"interval\":4294967296}"}, true, 5, Error::None},
        {"error status with the members", {500, "{" + members + "}"}, true, 5, Error::None},
        {"user code missing", {200, "{\"device_code\":\"d\",\"verification_uri_complete\":\"v\"}"}, false, 5,
         Error::InvalidResponse},
        {"device code not a string", {200, "{\"device_code\":1,\"user_code\":\"u\",\"verification_uri_complete\":\"v\"}"},
         false, 5, Error::InvalidResponse},
        {"not JSON", {200, "device_code=d"}, false, 5, Error::InvalidResponse},
        {"empty body", {200, ""}, false, 5, Error::NoResponse},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        mAccount->Logout();
        StartLink(test.answer);
        EXPECT_EQ(mAccount->AwaitingLogin(), test.started);
        EXPECT_EQ(mAccount->LastLoginFailed(), !test.started);
        EXPECT_EQ(mAccount->GetError(), test.error);
        if (test.started) {
            EXPECT_STREQ(mAccount->GetUserCode()->CString(), "u");
            EXPECT_EQ(mAccount->GetPollInterval(), test.interval);
            // This test never moves the clock, so sNow is still the time of the reply. For an
            // interval of 9 the due time is 100 s + 9 s = 109 s. In nanoseconds 9 s is already
            // past 32 bits, hence the 64-bit product.
            EXPECT_EQ(mAccount->GetNextPollTime(), sNow + uint64_t(test.interval) * kSecond);
        }
    }
}

// The hub's code holds a quote, a backslash, a control character and text shaped like a further
// member. It must be decoded on receipt and escaped again when it is sent back, or the poll body
// would gain a member "x".
TEST_F(AccountManagerTest, ADeviceCodeHoldingQuotesStaysOneJsonString)
{
    StartLink({200, "{\"device_code\":\"a\\\"b\\\\c\\u0001\\\",\\\"x\\\":\\\"y\",\"user_code\":\"u\","
                    "\"verification_uri_complete\":\"v\"}"});
    // Checks the decoded form first, so that a mismatch in the poll body below can only come from
    // the encoding side.
    ASSERT_STREQ(mAccount->GetDeviceCode()->CString(), "a\"b\\c\x01\",\"x\":\"y");
    mHub.AnswerToken({{428, ""}});
    Poll();
    EXPECT_EQ(mHub.Server().Requests().back().body, "{\"device_code\":\"a\\\"b\\\\c\\u0001\\\",\\\"x\\\":\\\"y\"}");
}

TEST_F(AccountManagerTest, AnUnreachableServiceEndsTheLinkWithNoResponse)
{
    // During polling: the service goes away after handing out the code.
    StartLink({200, kDeviceReply});
    // The code has been received by now, so it is the poll that finds nobody listening.
    mHub.Server().Stop();
    Poll();
    EXPECT_TRUE(mAccount->Disconnected());
    EXPECT_EQ(mAccount->GetError(), Error::NoResponse);
    EXPECT_FALSE(mAccount->AwaitingLogin());

    // From the start.
    std::string closed = "http://127.0.0.1:" + std::to_string(LocalHttpServer::ClosedPort());
    KS::OnlineServiceSettings::SetHubBaseAddress(closed.c_str());
    mAccount->BeginLink();
    // Beginning a link clears the earlier NoResponse, so the Disconnected checked after Settle
    // belongs to this second attempt.
    EXPECT_FALSE(mAccount->Disconnected());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(mAccount->Disconnected());
    EXPECT_TRUE(mAccount->LastLoginFailed());
}

TEST_F(AccountManagerTest, CancelAndLogout)
{
    // Set once for the three links that follow; the single answer repeats until it is replaced by
    // the refusal.
    mHub.AnswerToken({{200, "{\"token\":\"tok\",\"email\":\"e@x\"}"}});
    StartLink({200, kDeviceReply});
    mAccount->CancelLink();
    EXPECT_FALSE(mAccount->AwaitingLogin());
    EXPECT_FALSE(mAccount->LoggedIn());
    EXPECT_STREQ(mAccount->GetUserCode()->CString(), "");
    // 60 s is far past the 3 s interval, so a link still alive would certainly poll at the next
    // Update.
    sNow += 60 * kSecond;
    mAccount->Update();  // cancelled: no poll
    mRoot.PumpFor(50ms);
    EXPECT_EQ(mHub.Count("/auth/device/token"), 0u);

    // A token reply that arrives after a cancel still signs in.
    StartLink({200, kDeviceReply});
    sNow = mAccount->GetNextPollTime();
    mAccount->Update();
    // The poll is already on its way. Cancelling does not withdraw it, and its reply is still
    // taken.
    mAccount->CancelLink();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(mAccount->LoggedIn());

    // Cancelling a second link keeps the account that was linked.
    StartLink({200, kDeviceReply});
    mAccount->CancelLink();
    EXPECT_TRUE(mAccount->LoggedIn());
    EXPECT_STREQ(mAccount->GetToken()->CString(), "tok");

    // A failed attempt signs the editor out; the old texts stay.
    mHub.AnswerToken({{403, "{\"error\":\"denied\"}"}});
    StartLink({200, kDeviceReply});
    Poll();
    EXPECT_FALSE(mAccount->LoggedIn());
    EXPECT_STREQ(mAccount->GetEmail()->CString(), "e@x");

    mAccount->Logout();
    EXPECT_FALSE(mAccount->LoggedIn());
    EXPECT_FALSE(mAccount->LastLoginFailed());
    EXPECT_EQ(mAccount->GetError(), Error::None);
    EXPECT_STREQ(mAccount->GetEmail()->CString(), "");
    EXPECT_STREQ(mAccount->GetToken()->CString(), "");
    // Logout takes the due time back to 0 as well, so nothing of the last link's schedule is left.
    EXPECT_EQ(mAccount->GetNextPollTime(), 0u);
}

TEST_F(AccountManagerTest, AccountInfoCarriesTheSameStrings)
{
    mHub.AnswerToken({{200, "{\"token\":\"tok\",\"email\":\"e@x\"}"}});
    StartLink({200, kDeviceReply});
    Poll();
    KS::AccountManager::AccountInfo info = mAccount->GetAccountInfo();
    EXPECT_TRUE(info.mLoggedIn);
    EXPECT_TRUE(info.mToken.Equal(mAccount->GetToken()));

    // A second manager beside the fixture's own takes over the sign-in from the info alone,
    // without a link of its own.
    KS::Handle<KS::AccountManager> next = mRoot.Builder().Make<KS::AccountManager>();
    next->SetAccountInfo(info);
    EXPECT_TRUE(next->LoggedIn());
    EXPECT_STREQ(next->GetToken()->CString(), "tok");
    // Null strings become empty ones, so Logout has something to empty.
    next->SetAccountInfo(KS::AccountManager::AccountInfo{true, {}, {}});
    next->Logout();
    EXPECT_STREQ(next->GetToken()->CString(), "");
}

TEST_F(AccountManagerTest, TheTokenNeverReachesTheLog)
{
    // A distinctive text, so a match in the captured output can hardly be a coincidence.
    const char* token = "tok-9f8e7d6c5b4a";
    mHub.AnswerToken({{200, std::string("{\"token\":\"") + token + "\",\"email\":\"e@x\"}"}});
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    // Both output streams are captured before the link begins, so the search below covers the
    // device request, the token reply and the logout.
    StartLink({200, kDeviceReply});
    Poll();
    mAccount->Logout();
    std::string logged = ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(logged.find(token), std::string::npos) << logged;
}

TEST_F(AccountManagerTest, OtherClientsCompletionsChangeNothing)
{
    StartLink({200, kDeviceReply});
    // A reply meant for another client of the root, well-formed as it is.
    mHub.AnswerDevice({{200, "{\"device_code\":\"dev-2\",\"user_code\":\"u2\",\"verification_uri_complete\":\"v2\"}"}});
    // Sent through the network manager directly, so the account's loader does not hold this id
    // among its requests. The body would pass as a device-code reply, which leaves the id as the
    // way to tell the two apart.
    int32_t other = mRoot.Network().MakeAsyncRequest((mHub.Server().BaseAddress() + "/auth/device").c_str(), {},
                                                     KS::StringObject::CreateFromCString("{}", 0));
    ASSERT_TRUE(mRoot.PumpUntil([&] { return mRoot.Network().IsRequestComplete(other); }));
    // Runs a little past completion, so a handler that wrongly took the reply would have had its
    // turn before the codes are checked.
    mRoot.PumpFor(20ms);
    EXPECT_TRUE(mAccount->AwaitingLogin());
    EXPECT_STREQ(mAccount->GetDeviceCode()->CString(), "dev-1");
    EXPECT_STREQ(mAccount->GetUserCode()->CString(), "WXYZ-1234");
    // The other client's request is its own to read and clear.
    EXPECT_EQ(mRoot.Network().GetRequestStatusCode(other), 200);
    EXPECT_GT(mRoot.Network().GetRequestDataSize(other), 0u);
}

TEST_F(AccountManagerTest, RepliesAfterTheManagerHasGoneReachNothing)
{
    mHub.AnswerDevice({{200, kDeviceReply}});
    KS::Handle<KS::AccountManager> early = mRoot.Builder().Make<KS::AccountManager>();
    early->BeginLink();
    // The id has to be read now, because the loader can no longer be reached through the handle
    // once it is cleared.
    int32_t id = early->GetLoader()->GetAuthorizationRequests().front();
    early.Clear();  // its loader is still subscribed while the request runs
    ASSERT_TRUE(mRoot.PumpUntil([&] { return mRoot.Network().IsRequestComplete(id); }));
    mRoot.PumpFor(20ms);
    // The fixture's manager lives in the same root and must not adopt the reply to a link that
    // another manager began.
    EXPECT_FALSE(mAccount->AwaitingLogin());
    EXPECT_STREQ(mAccount->GetDeviceCode()->CString(), "");
}

// Without a network manager in the root the request cannot be made and its id is -1. The link
// still counts as under way, but with no device code Update has nothing to poll with. Cancelling
// ends it without recording a failure.
TEST(AccountManagerWithoutNetworkTest, StaysRequestingACodeUntilCancelled)
{
    TestRootBuilder builder(KS::AppRoot::kModeEditor);
    KS::Handle<KS::AccountManager> account = builder.Add<KS::AccountManager>();
    account->BeginLink();
    EXPECT_TRUE(account->AwaitingLogin());
    EXPECT_EQ(account->GetLoader()->BeginDeviceAuthorization(), -1);
    account->Update();
    EXPECT_TRUE(account->GetLoader()->GetPollRequests().empty());
    account->CancelLink();
    EXPECT_FALSE(account->AwaitingLogin());
    EXPECT_FALSE(account->LastLoginFailed());
}

} // namespace
