/*
 * Checks what the analytics manager sends to its capture endpoint, when it stays silent, and how
 * its ids outlive a single manager. A local server answers each event with that event's name, and
 * ReplyReader stores the answers by request id, so a test can recover the sending order whatever
 * the order of arrival. Session ids are built from scripted draws, which makes whole request
 * bodies predictable. The client and session ids belong to the process rather than to a manager,
 * so the fixture resets them both before and after each test.
 */
#include "online/AnalyticsManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "OnlineTestRoot.h"
#include "core/EventManager.h"
#include "online/JsonStackAllocator.h"
#include "core/RootServices.h"
#include "online/AnalyticsLoader.h"
#include "online/NetworkRequestCompletedEvent.h"
#include "online/OnlineServiceSettings.h"

namespace {

using namespace std::chrono_literals;

// A made-up key of the service's length; the build's own key never goes out from a test.
constexpr const char* kTestKey = "phc_test0000000000000000000000000000000000000000";

// Draws for the session id, in turn; rand() is not used by the tests.
std::vector<int> sDraws;
size_t sNextDraw = 0;
int NextDraw()
{
    // Cycles through the list: {1, 0, 0} gives 1, 0, 0, 1 and so on. The empty case returns early
    // because the remainder would otherwise divide by zero.
    return sDraws.empty() ? 0 : sDraws[sNextDraw++ % sDraws.size()];
}

// Reads each analytics reply before the loader clears it: receivers get
// events in creation order, and this one is made before the manager.
class ReplyReader : public KS::EventManager::EventReceiver {
public:
    uint64_t GetEventIdentifier() const override { return KS::NetworkRequestCompletedEvent::kIdentifier; }
    void ReceiveEvent(const KS::Handle<KS::Event>& event) override
    {
        int32_t id = KS::HandleCast<KS::NetworkRequestCompletedEvent>(event)->mRequestID;
        KS::Handle<KS::NetworkManager> network = KS::RootServices::Of<KS::NetworkManager>(GetPool());
        // The bytes are copied here, since the loader clears the request soon afterwards. The
        // length is taken from the request because the data need not end in a null, and a request
        // without data is recorded as an empty text.
        const uint8_t* data = network->GetRequestData(id);
        replies[id] = data != nullptr ? std::string(reinterpret_cast<const char*>(data), network->GetRequestDataSize(id))
                                      : "";
    }
    // An ordered map, because CapturedInSendingOrder relies on walking the ids from the lowest up.
    std::map<int32_t, std::string> replies;  // by request id
};

class AnalyticsManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Ids left over from another test in the same process would make the manager ready before
        // a test sets its client.
        KS::AnalyticsManager::ResetProcessStateForTests();
        // These three draws make the session id "0000000001", which the exact bodies below
        // contain.
        sDraws = {1, 0, 0};
        sNextDraw = 0;
        KS::AnalyticsManager::SetRandomSourceForTests(&NextDraw);
        // The reply names the event it captured.
        mServer.Route("POST", "/i/v0/e/", [this](const httplib::Request& request, httplib::Response& response) {
            KS::JsonDocument body;
            body.Parse(request.body.c_str());
            // The checks run from left to right, so the member is looked up only in an object
            // known to have it. A body that fails them is answered with "?", which then shows up
            // among the captured names.
            bool named = body.IsObject() && body.HasMember("event") && body["event"].IsString();
            // Read for every request, so a test can change the status after the server has
            // started.
            response.status = mStatus;
            response.set_content(named ? body["event"].GetString() : "?", "text/plain");
        });
        ASSERT_TRUE(mServer.Start());
        KS::OnlineServiceSettings::SetAnalytics(mServer.BaseAddress().c_str(), kTestKey);
        mReader = mRoot.Builder().Make<ReplyReader>();
        KS::RootServices::Of<KS::EventManager>(mRoot.Builder().Pool())->Subscribe(mReader);
        mAnalytics = mRoot.Builder().Add<KS::AnalyticsManager>();
    }
    void TearDown() override
    {
        KS::AnalyticsManager::SetRandomSourceForTests(nullptr);
        KS::AnalyticsManager::ResetProcessStateForTests();
        KS::OnlineServiceSettings::Reset();
    }
    bool Settle()
    {
        const KS::AnalyticsLoader& loader = *mAnalytics->GetLoader();
        // An event is settled once the loader has handled its completion, which is later than the
        // moment the server saw the request.
        return mRoot.PumpUntil([&] { return loader.GetPendingRequests().empty(); });
    }
    // The event names the service captured, in the order the editor sent them.
    std::vector<std::string> CapturedInSendingOrder() const
    {
        std::vector<std::string> names;
        // Later requests have higher ids, so ascending keys give the order of sending.
        for (const auto& [id, name] : mReader->replies) {
            names.push_back(name);
        }
        return names;
    }

    OnlineTestRoot mRoot;
    LocalHttpServer mServer;
    int mStatus = 200;
    KS::Handle<ReplyReader> mReader;
    KS::Handle<KS::AnalyticsManager> mAnalytics;
};

TEST_F(AnalyticsManagerTest, NothingGoesOutBeforeTheClientIsSet)
{
    mAnalytics->LogEvent("Scene_save", true);
    mAnalytics->LogEventInt("Scene_save", 2, false);
    mAnalytics->LogEventDeferred("Project_set_info");
    EXPECT_EQ(mAnalytics->GetDeferredEventCount(), 1u);
    // Flushing without a client empties the deferred list and sends nothing, so those events are
    // dropped rather than kept for later.
    mAnalytics->FlushDeferredEvents();
    EXPECT_EQ(mAnalytics->GetDeferredEventCount(), 0u);
    mRoot.PumpFor(50ms);
    EXPECT_TRUE(mAnalytics->GetLoader()->GetPendingRequests().empty());
    EXPECT_EQ(mServer.RequestCount(), 0u);
    EXPECT_FALSE(KS::AnalyticsManager::IsReady());
}

TEST_F(AnalyticsManagerTest, EventsCarryTheExactBodies)
{
    mAnalytics->SetClientParams("1234567890.0987654321");
    // Setting the client parameters also creates the session id, from the draws 1, 0, 0.
    EXPECT_STREQ(KS::AnalyticsManager::GetSessionID(), "0000000001");
    mAnalytics->LogEvent("Scene_save", true);
    ASSERT_TRUE(Settle());
    // The blocking form has reached the service when it returns.
    mAnalytics->LogEventInt("Object_add", -3, false);
    // No pumping happens between the blocking call and this count, so the second request must have
    // arrived during the call itself.
    EXPECT_EQ(mServer.RequestCount(), 2u);
    // The blocking event has been received, but its completion still has to pass through the
    // loader before it leaves the pending list.
    ASSERT_TRUE(Settle());

    std::vector<LocalHttpServer::Received> received = mServer.Requests();
    // Fatal, because the lines below index both elements.
    ASSERT_EQ(received.size(), 2u);
    // Comparing the whole text also fixes the order of the members. A plain event has no param1,
    // while the integer form adds it after the session id.
    EXPECT_EQ(received[0].body, std::string("{\"api_key\":\"") + kTestKey +
                                    "\",\"event\":\"Scene_save\",\"distinct_id\":\"1234567890.0987654321\","
                                    "\"properties\":{\"$session_id\":\"0000000001\"}}");
    EXPECT_EQ(received[1].body, std::string("{\"api_key\":\"") + kTestKey +
                                    "\",\"event\":\"Object_add\",\"distinct_id\":\"1234567890.0987654321\","
                                    "\"properties\":{\"$session_id\":\"0000000001\",\"param1\":-3}}");
    for (const LocalHttpServer::Received& each : received) {
        EXPECT_EQ(each.method, "POST");
        EXPECT_EQ(each.headers.find("Content-Type")->second, "application/json");
        EXPECT_EQ(each.headers.count("User-Agent"), 0u);
    }
    std::vector<int32_t> completed = mAnalytics->GetLoader()->GetCompletedRequests();
    ASSERT_EQ(completed.size(), 2u);
    EXPECT_TRUE(mAnalytics->GetLoader()->IsLogEventRequestComplete(completed[1]));
    // The id after the last one was never completed, so the query must not simply accept any
    // number.
    EXPECT_FALSE(mAnalytics->GetLoader()->IsLogEventRequestComplete(completed[1] + 1));
}

TEST_F(AnalyticsManagerTest, DeferredEventsGoOnceEachInTextOrder)
{
    mAnalytics->SetClientParams("1.2");
    mAnalytics->LogEventDeferred("Variable_set_name");
    mAnalytics->LogEventDeferred("Project_set_info");
    mAnalytics->LogEventDeferred("Snapshot_set_name");
    mAnalytics->LogEventDeferred("Variable_set_name");
    mAnalytics->LogEventDeferred(nullptr);
    // Five calls leave three entries: the repeated "Variable_set_name" is merged with the first
    // and the null is ignored. Flushing sends them sorted by text, so "Project_set_info" goes
    // first although it was logged second.
    EXPECT_EQ(mAnalytics->GetDeferredEventCount(), 3u);
    mAnalytics->FlushDeferredEvents();
    EXPECT_EQ(mAnalytics->GetDeferredEventCount(), 0u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CapturedInSendingOrder(),
              (std::vector<std::string>{"Project_set_info", "Snapshot_set_name", "Variable_set_name"}));
    mAnalytics->FlushDeferredEvents();  // nothing left to send
    mRoot.PumpFor(20ms);
    EXPECT_EQ(mServer.RequestCount(), 3u);
}

TEST_F(AnalyticsManagerTest, InsertedTextsCannotChangeTheDocument)
{
    mAnalytics->SetClientParams("id\"with\\quote");
    // Unescaped, this name would close its string, add a second api_key and end in a backslash
    // that swallows the closing quote.
    const char* name = "Scene_\"save\",\"api_key\":\"other\\";
    mAnalytics->LogEvent(name, true);
    ASSERT_TRUE(Settle());
    KS::JsonDocument body;
    body.Parse(mServer.Requests().back().body.c_str());
    ASSERT_TRUE(body.IsObject());
    EXPECT_STREQ(body["event"].GetString(), name);
    EXPECT_STREQ(body["api_key"].GetString(), kTestKey);
    EXPECT_STREQ(body["distinct_id"].GetString(), "id\"with\\quote");
    // The four are api_key, event, distinct_id and properties. A member slipped in through one of
    // the texts would raise the count.
    EXPECT_EQ(body.MemberCount(), 4u);
}

TEST_F(AnalyticsManagerTest, RefusedAndHostileRepliesLeaveOnlyTheCompletedId)
{
    LocalHttpServer hostile;
    hostile.Route("POST", "/i/v0/e/", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
        response.set_content(std::string(64 * 1024, '{'), "application/json");
    });
    ASSERT_TRUE(hostile.Start());
    KS::NetworkRequestLimits limits = OnlineTestRoot::TestLimits();
    // The hostile reply is 64 KiB against a limit of 1024 bytes, so it is cut off as too large
    // besides having the status 500.
    limits.maxResponseBytes = 1024;
    mRoot.Network().SetLimits(limits);
    KS::OnlineServiceSettings::SetAnalytics(hostile.BaseAddress().c_str(), kTestKey);
    mAnalytics->SetClientParams("1.2");
    mAnalytics->LogEvent("Scene_save", true);
    mStatus = 500;
    // The first event may still be in flight here. It keeps the address it was logged with, which
    // is why each server counts exactly one request in the end.
    KS::OnlineServiceSettings::SetAnalytics(mServer.BaseAddress().c_str(), kTestKey);
    mAnalytics->SetClientParams("1.2");
    mAnalytics->LogEvent("Scene_load", true);
    ASSERT_TRUE(Settle());
    // Failed requests are listed as completed too; the list says that a request has ended, not
    // that the service accepted the event.
    EXPECT_EQ(mAnalytics->GetLoader()->GetCompletedRequests().size(), 2u);
    EXPECT_TRUE(mAnalytics->GetLoader()->GetPendingRequests().empty());
    // Both requests were cleared by the loader once their replies arrived.
    for (int32_t id : mAnalytics->GetLoader()->GetCompletedRequests()) {
        EXPECT_EQ(mRoot.Network().GetRequestData(id), nullptr);
        EXPECT_EQ(mRoot.Network().GetRequestStatusCode(id), 0);
    }
    EXPECT_EQ(hostile.RequestCount(), 1u);
    EXPECT_EQ(mServer.RequestCount(), 1u);
}

TEST_F(AnalyticsManagerTest, ABuildWithoutAProjectKeySendsNothing)
{
    KS::OnlineServiceSettings::SetAnalytics(mServer.BaseAddress().c_str(), "");
    mAnalytics->SetClientParams("1.2");
    mAnalytics->LogEvent("Scene_save", true);
    mAnalytics->LogEventInt("Scene_save", 1, false);
    // The client is set here, so the silence is not the one checked in
    // NothingGoesOutBeforeTheClientIsSet. The pump gives a stray request time to arrive.
    mRoot.PumpFor(50ms);
    EXPECT_EQ(mServer.RequestCount(), 0u);
    EXPECT_TRUE(mAnalytics->GetLoader()->GetPendingRequests().empty());
}

TEST_F(AnalyticsManagerTest, TheSessionSurvivesANewEditorRoot)
{
    mAnalytics->SetClientParams("1234567890123456789012345");
    // The id given has 25 characters and only the first 21 are kept.
    EXPECT_STREQ(KS::AnalyticsManager::GetClientID(), "123456789012345678901");
    // Copied into a string, so the comparisons below are with the text as it was before the second
    // manager was made.
    std::string session = KS::AnalyticsManager::GetSessionID();

    // A project load makes a new manager; it sends with the process's ids.
    KS::Handle<KS::AnalyticsManager> next = mRoot.Builder().Make<KS::AnalyticsManager>();
    next->LogEvent("Project_load", true);
    ASSERT_TRUE(mRoot.PumpUntil([&] { return next->GetLoader()->GetPendingRequests().empty(); }));
    KS::JsonDocument body;
    body.Parse(mServer.Requests().back().body.c_str());
    ASSERT_TRUE(body.IsObject());
    // One side is a std::string, so this compares the texts and not two pointers.
    EXPECT_EQ(body["properties"]["$session_id"].GetString(), session);
    EXPECT_STREQ(body["distinct_id"].GetString(), "123456789012345678901");

    // Only the client id changes with SetClientID.
    KS::AnalyticsManager::SetClientID("abc");
    EXPECT_STREQ(KS::AnalyticsManager::GetClientID(), "abc");
    EXPECT_EQ(KS::AnalyticsManager::GetSessionID(), session);
}

TEST(AnalyticsSessionIDTest, DrawsCombineIntoTenDigits)
{
    struct Case {
        uint32_t a;
        uint32_t b;
        uint32_t c;
        const char* text;
    };
    // The expected texts follow a XOR (b shifted left by 16) XOR (c shifted left by 24), kept to
    // 32 bits and padded with zeros to ten digits. For 65535, 1, 0 that is 65535 XOR 65536 =
    // 131071. In the row of three large draws the parts overlap, so adding them instead would give
    // another number.
    const Case cases[] = {
        {1, 0, 0, "0000000001"},
        {0, 1, 0, "0000065536"},
        {0, 0, 1, "0016777216"},
        {0, 0, 255, "4278190080"},
        {2147483646, 2147483646, 2147483646, "2114060286"},
        {65535, 1, 0, "0000131071"},
    };
    for (const Case& test : cases) {
        // Ten digits hold any 32-bit value, the largest being 4294967295; the capacity has to
        // cover the terminator as well.
        char text[KS::AnalyticsManager::kSessionIDCapacity] = {};
        KS::AnalyticsManager::FormatSessionID(test.a, test.b, test.c, text);
        EXPECT_STREQ(text, test.text) << test.a << " " << test.b << " " << test.c;
    }
}

TEST(AnalyticsSessionIDTest, TheLargestDrawIsDrawnAgain)
{
    TestRootBuilder builder(KS::AppRoot::kModeEditor);
    KS::Handle<KS::AnalyticsManager> analytics = builder.Add<KS::AnalyticsManager>();
    // 2147483647 is thrown away each time it comes up. The first number is therefore 1, the second
    // 0 after another redraw, and the third 0, using up all five entries.
    sDraws = {2147483647, 1, 2147483647, 0, 0};
    sNextDraw = 0;
    KS::AnalyticsManager::SetRandomSourceForTests(&NextDraw);
    analytics->SetClientParams("1.2");
    EXPECT_STREQ(KS::AnalyticsManager::GetSessionID(), "0000000001");
    EXPECT_TRUE(KS::AnalyticsManager::IsReady());
    // This test runs without the fixture, so it must take back the random source and the
    // process-wide ids itself.
    KS::AnalyticsManager::SetRandomSourceForTests(nullptr);
    KS::AnalyticsManager::ResetProcessStateForTests();
}

} // namespace
