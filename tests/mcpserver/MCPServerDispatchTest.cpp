/*
 * Checks how tool calls arriving on other threads are handed to the thread that calls Update(),
 * and what their callers get back. A test starts a call with CallLater or ExecuteLater, waits
 * until the queue shows it, then drives the server from its own thread and inspects the reply and
 * RunOrder(). The test's thread plays the main thread, so a queued body runs only when the test
 * pumps. A test that calls Start itself has to copy the new port into mPort before it calls again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "mcp/mcp_exception.h"
#include "mcp/server.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/McpServerFixture.h"
#include "mcpserver/McpTestClient.h"
#include "mcpserver/ScreenshotHandoff.h"

namespace KS {

namespace {

using Reply = std::future<mcp::json>;

// Waits without pumping, so it suits calls that have already been run, failed or withdrawn. The
// future is not consumed, and asserting on this first keeps a later get() from blocking without a
// bound.
bool Answered(Reply& reply)
{
    return reply.wait_for(McpServerFixture::kAnswerBound) == std::future_status::ready;
}

// What an ExecuteOnMainThread made on another thread threw: code and text; 0 and "" when it returned.
std::future<std::pair<int, std::string>> ExecuteLater(std::function<mcp::json()> work)
{
    // Only mcp_exception is turned into a pair here; any other exception would be stored in the
    // future and rethrown by get().
    return std::async(std::launch::async, [work = std::move(work)] {
        try {
            ExecuteOnMainThread(work);
        } catch (const mcp::mcp_exception& error) {
            return std::make_pair(int(error.code()), std::string(error.what()));
        }
        return std::make_pair(0, std::string());
    });
}

using McpDispatchTest = McpServerFixture;

} // namespace

TEST_F(McpDispatchTest, CallsPostedBeforeOneUpdateRunInPostingOrderAndEachWaiterWakes)
{
    Reply first = CallLater("record", {{"n", 1}});
    // The two clients run on separate threads, so only waiting for the first to be queued before
    // starting the second fixes the posting order.
    ASSERT_TRUE(WaitForQueued(1));
    Reply second = CallLater("record", {{"n", 2}});
    ASSERT_TRUE(WaitForQueued(2));

    mServer.Update();

    ASSERT_TRUE(Answered(first));
    ASSERT_TRUE(Answered(second));
    EXPECT_EQ(McpTestClient::ResultText(first.get()), "1");
    EXPECT_EQ(McpTestClient::ResultText(second.get()), "2");
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2}));
}

TEST_F(McpDispatchTest, ACallPostedWhileAnUpdateRunsItsCallsRunsInTheNextUpdate)
{
    Reply late;
    // The hook runs inside the body of call 1, and returns only once something is queued, so call
    // 2 is posted while the first Update is still busy.
    DuringRecord() = [this, &late] {
        DuringRecord() = nullptr;
        late = CallLater("record", {{"n", 2}});
        ASSERT_TRUE(WaitForQueued(1));
    };
    Reply first = CallLater("record", {{"n", 1}});
    ASSERT_TRUE(WaitForQueued(1));

    mServer.Update();
    ASSERT_TRUE(Answered(first));
    EXPECT_EQ(RunOrder(), (std::vector<int>{1}));
    // Call 2 is still queued and RunOrder() holds only 1: an update takes the calls it found, not
    // those posted by the time it ends.
    EXPECT_EQ(DispatchQueue::QueuedCount(), 1u);

    mServer.Update();
    ASSERT_TRUE(Answered(late));
    EXPECT_EQ(RunOrder(), (std::vector<int>{1, 2}));
}

TEST_F(McpDispatchTest, StopAnswersEveryWaitingCallShuttingDownAndEmptiesTheQueue)
{
    std::vector<Reply> waiting;
    for (int n = 1; n <= 3; ++n) {
        waiting.push_back(CallLater("record", {{"n", n}}));
        // n doubles as the expected queue length: after the third call is posted, three are
        // waiting, since nothing has pumped.
        ASSERT_TRUE(WaitForQueued(size_t(n)));
    }

    mServer.Stop();

    for (Reply& reply : waiting) {
        ASSERT_TRUE(Answered(reply));
        const mcp::json answer = reply.get();
        EXPECT_TRUE(McpTestClient::IsError(answer)) << answer.dump();
        // This text carries no category prefix, unlike the failures that tool bodies throw.
        EXPECT_EQ(McpTestClient::ResultText(answer), "Server is shutting down");
    }
    EXPECT_EQ(DispatchQueue::QueuedCount(), 0u);
    EXPECT_TRUE(RunOrder().empty());
    EXPECT_FALSE(mServer.IsRunning());
    EXPECT_EQ(mServer.GetPort(), 0);
}

TEST_F(McpDispatchTest, ACallBetweenStopAndStartFailsAtOnceAndRunsAfterTheStart)
{
    mServer.Stop();
    // Nothing listens for HTTP after Stop, so the call goes straight to the dispatch. No Update
    // follows, so the refusal has to come without one.
    auto refused = ExecuteLater([] { return mcp::json("ran"); });
    ASSERT_EQ(refused.wait_for(kAnswerBound), std::future_status::ready);
    EXPECT_EQ(refused.get(), std::make_pair(-32603, std::string("Server is shutting down")));

    ASSERT_TRUE(mServer.Start(0));
    // Start(0) asks for an ephemeral port, which may differ from the earlier one, and CallLater
    // connects to mPort.
    mPort = mServer.GetPort();
    Reply accepted = CallLater("echo", {{"text", "after"}});
    const mcp::json answer = PumpUntilAnswered(accepted);
    EXPECT_FALSE(McpTestClient::IsError(answer)) << answer.dump();
    EXPECT_EQ(McpTestClient::ResultText(answer), "after");
}

TEST_F(McpDispatchTest, StartOnARunningServerFailsTheWaitingCallsThenAcceptsNewOnes)
{
    Reply waiting = CallLater("record", {{"n", 1}});
    ASSERT_TRUE(WaitForQueued(1));

    // There is no Stop first: starting again has to release the waiting call by itself, with the
    // same answer Stop gives.
    ASSERT_TRUE(mServer.Start(0));

    ASSERT_TRUE(Answered(waiting));
    EXPECT_EQ(McpTestClient::ResultText(waiting.get()), "Server is shutting down");
    mPort = mServer.GetPort();
    Reply fresh = CallLater("record", {{"n", 2}});
    EXPECT_EQ(McpTestClient::ResultText(PumpUntilAnswered(fresh)), "2");
    // Only 2 appears, so call 1 was failed rather than carried over to the restarted server.
    EXPECT_EQ(RunOrder(), (std::vector<int>{2}));
}

TEST_F(McpDispatchTest, FailuresReachTheClientCategorisedWithTheirCodes)
{
    struct Case {
        const char* kind;
        const char* text;
        int code;
    };
    // "bad" is thrown without a prefix and gains USER_ERROR, while "state" already has its own
    // prefix and keeps it unchanged. The runtime_error keeps its message, but a thrown int has
    // none, so a fixed text stands in.
    const Case cases[] = {
        {"bad", "USER_ERROR: bad", -32602},
        {"state", "STATE_ERROR: x", -32602},
        {"runtime", "INTERNAL_ERROR: boom", -32603},
        {"int", "INTERNAL_ERROR: unknown exception", -32603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reply reply = CallLater("fail", {{"kind", c.kind}});
        const mcp::json answer = PumpUntilAnswered(reply);
        EXPECT_TRUE(McpTestClient::IsError(answer)) << answer.dump();
        EXPECT_EQ(McpTestClient::ResultText(answer), c.text);

        // The code, which the tool result drops, as the dispatch hands it on.
        auto direct = ExecuteLater([kind = std::string(c.kind)] { return McpServerFixture::FailAs(kind); });
        // The HTTP call above has been answered, so the one queued call is the direct one. Update
        // runs its body on this thread, and the exception surfaces on the thread that posted it.
        ASSERT_TRUE(WaitForQueued(1));
        mServer.Update();
        ASSERT_EQ(direct.wait_for(kAnswerBound), std::future_status::ready);
        EXPECT_EQ(direct.get(), std::make_pair(c.code, std::string(c.text)));
    }
}

TEST_F(McpDispatchTest, AnEditingToolIsRefusedWhileTheGameRunsAndRunsOnceItStops)
{
    mEditor.SetPlaying(true);
    Reply refused = CallLater("edit");
    const mcp::json answer = PumpUntilAnswered(refused);
    EXPECT_TRUE(McpTestClient::IsError(answer));
    EXPECT_EQ(McpTestClient::ResultText(answer),
              "STATE_ERROR: delete_list is disabled in play mode.\nWhy: Edits made while the player is running apply "
              "to the running player's state, not the real scene, and are discarded when play stops.\nFix: Call "
              "play_stop first, then retry.");

    mEditor.SetPlaying(false);
    Reply edited = CallLater("edit");
    EXPECT_EQ(McpTestClient::ResultText(PumpUntilAnswered(edited)), "edited");
}

TEST_F(McpDispatchTest, ACallNotTakenWithinTheBusyLimitIsWithdrawnAndNeverRuns)
{
    // 200 ms is what the expected text shows as 0.2 s. Nothing pumps while the reply is awaited,
    // so the limit has to run out.
    DispatchQueue::SetBusyLimit(std::chrono::milliseconds(200));
    Reply busy = CallLater("record", {{"n", 1}});
    ASSERT_TRUE(Answered(busy));
    const mcp::json answer = busy.get();
    EXPECT_TRUE(McpTestClient::IsError(answer));
    EXPECT_EQ(McpTestClient::ResultText(answer),
              "STATE_ERROR: The editor was busy and did not run the call within 0.2 s; nothing changed.\n"
              "Fix: Retry the call.");
    EXPECT_EQ(DispatchQueue::QueuedCount(), 0u);
    // The client was told that nothing changed, so a later update must not find the call and run
    // it after all.
    mServer.Update();
    EXPECT_TRUE(RunOrder().empty());

    // Taken at once, it runs and answers.
    Reply prompt = CallLater("record", {{"n", 2}});
    ASSERT_TRUE(WaitForQueued(1));
    // The 200 ms limit still applies, so the update has to follow the posting promptly.
    mServer.Update();
    ASSERT_TRUE(Answered(prompt));
    EXPECT_EQ(McpTestClient::ResultText(prompt.get()), "2");
    EXPECT_EQ(RunOrder(), (std::vector<int>{2}));
}

TEST_F(McpDispatchTest, ABodyThatReloadsTheProjectAnswersItsCallAndTheServerRestartsAfter)
{
    McpTestClient before(mPort);
    ASSERT_FALSE(before.Connect().is_null());

    Reply reload = CallLater("reload");
    const mcp::json answer = PumpUntilAnswered(reload);
    EXPECT_EQ(McpTestClient::ResultText(answer), "reloaded") << answer.dump();

    EXPECT_TRUE(mServer.IsRunning());
    // The fixture's constructor saved the listening port in the settings, so the restart comes
    // back on mPort instead of a new ephemeral port.
    EXPECT_EQ(mServer.GetPort(), mPort);
    // A new server: the sessions of the old one are gone, new ones are served.
    const mcp::json stale = before.Request("tools/list");
    // Request gives null both for a status other than 200 and for no answer, so either form of
    // refusal passes.
    EXPECT_TRUE(stale.is_null()) << stale.dump();
    Reply after = CallLater("echo", {{"text", "again"}});
    EXPECT_EQ(McpTestClient::ResultText(PumpUntilAnswered(after)), "again");
}

TEST_F(McpDispatchTest, PostingFromTheMainThreadThrowsInsteadOfWaitingForItself)
{
    try {
        // The body could only run in an Update on this same thread, which would be blocked waiting
        // for it.
        ExecuteOnMainThread([] { return mcp::json(); });
        ADD_FAILURE() << "no exception";
    } catch (const mcp::mcp_exception& error) {
        EXPECT_EQ(error.code(), -32603);
    }
    Reply nested = CallLater("nested");
    const mcp::json answer = PumpUntilAnswered(nested);
    EXPECT_TRUE(McpTestClient::IsError(answer));
    // rfind from position 0 matches only at the start, so this pins the category prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(McpTestClient::ResultText(answer).rfind("INTERNAL_ERROR: ", 0), 0u) << answer.dump();
}

TEST_F(McpDispatchTest, StopReleasesACallWaitingForTheScreenshot)
{
    Reply screenshot = CallLater("screenshot");
    ASSERT_TRUE(WaitForQueued(1));
    // This runs only the tool's first step. Its request thread then waits on the hand-off, outside
    // the queue, so emptying the queue would not release it.
    mServer.Update();

    mServer.Stop();

    ASSERT_TRUE(Answered(screenshot));
    const mcp::json answer = screenshot.get();
    EXPECT_TRUE(McpTestClient::IsError(answer));
    EXPECT_EQ(McpTestClient::ResultText(answer), "no screenshot");
}

TEST_F(McpDispatchTest, ActiveClientsFromTheFirstSessionUntilItsIdleExpiry)
{
    // The server reads this variable as its clock, so adding to it ages sessions without sleeping.
    auto now = mcp::server::clock::now();
    mServer.GetProtocolServer()->set_clock([&now] { return now; });
    EXPECT_FALSE(mServer.HasActiveClients());

    McpTestClient client(mPort);
    // Connect blocks this thread, so the handshake has to be answered without an Update.
    ASSERT_FALSE(client.Connect().is_null());
    EXPECT_TRUE(mServer.HasActiveClients());

    // The client goes away without ending its session.
    now += std::chrono::seconds(3600);
    mServer.GetProtocolServer()->check_inactive_sessions();
    // A session idle for exactly 3600 s still counts as active; one second more, 3601 s, expires
    // it.
    EXPECT_TRUE(mServer.HasActiveClients());
    now += std::chrono::seconds(1);
    mServer.GetProtocolServer()->check_inactive_sessions();
    EXPECT_FALSE(mServer.HasActiveClients());

    mServer.Stop();
    EXPECT_FALSE(mServer.HasActiveClients());
}

} // namespace KS
