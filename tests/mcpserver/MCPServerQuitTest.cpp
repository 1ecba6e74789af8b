#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "core/TempFolder.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/McpServerFixture.h"
#include "mcpserver/McpTestClient.h"

namespace KS {

namespace {

constexpr auto kQuitBound = std::chrono::seconds(2);

// Everything an editor may have going on with agents as it quits: a call
// waiting for a screenshot, three calls waiting for the main thread, a client
// that posts as fast as it is answered and, when asked, idle keep-alive
// connections (each holds its request thread a second as the server stops).
class AgentLoad {
public:
    using Caller = std::function<std::future<mcp::json>(const char*)>;

    explicit AgentLoad(Caller call) : mCall(std::move(call)) { mScreenshot = mCall("screenshot"); }

    // Once the screenshot's main-thread step has run.
    void Crowd(int port, bool idleConnections)
    {
        for (int n = 0; n < 3; ++n) {
            mWaiting.push_back(mCall("echo"));
        }
        for (int n = 0; idleConnections && n < 2; ++n) {
            auto idle = std::make_unique<httplib::Client>("127.0.0.1", port);
            idle->set_keep_alive(true);
            idle->Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"ping"})", "application/json");
            mIdle.push_back(std::move(idle));
        }
        mPoster = std::async(std::launch::async, [port] {
            McpTestClient client(port);
            if (client.Connect().is_null()) {
                return 0;
            }
            int answered = 0;
            while (!client.Call("echo", {{"text", "again"}}).is_null()) {
                ++answered;
            }
            return answered;
        });
    }

    // Each call answered or its connection closed.
    bool AllEnded()
    {
        const auto deadline = std::chrono::steady_clock::now() + McpServerFixture::kAnswerBound;
        bool ended = mScreenshot.wait_until(deadline) == std::future_status::ready &&
                     mPoster.wait_until(deadline) == std::future_status::ready;
        for (std::future<mcp::json>& call : mWaiting) {
            ended = ended && call.wait_until(deadline) == std::future_status::ready;
        }
        return ended;
    }

private:
    Caller mCall;
    std::future<mcp::json> mScreenshot;
    std::vector<std::future<mcp::json>> mWaiting;
    std::vector<std::unique_ptr<httplib::Client>> mIdle;
    std::future<int> mPoster;
};

class McpQuitTest : public McpServerFixture {
protected:
    std::unique_ptr<AgentLoad> Load(bool idleConnections)
    {
        auto load = std::make_unique<AgentLoad>([this](const char* tool) { return CallLater(tool); });
        // The screenshot's main-thread step; then it waits on its own thread.
        EXPECT_TRUE(WaitForQueued(1));
        mServer.Update();
        load->Crowd(mPort, idleConnections);
        EXPECT_TRUE(WaitForQueued(3));
        return load;
    }
};

} // namespace

TEST_F(McpQuitTest, ShutdownReturnsWithinTwoSecondsWithAgentsWaitingAndPosting)
{
    std::unique_ptr<AgentLoad> load = Load(true);
    TempFolder preferences;
    mEditor.SetPreferencesDirectory(preferences.Path() + "/");

    const auto start = std::chrono::steady_clock::now();
    mEditor.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kQuitBound);

    EXPECT_FALSE(mServer.IsRunning());
    EXPECT_TRUE(load->AllEnded());
}

TEST_F(McpQuitTest, FiftyStartsAndStopsUnderTheSameLoadEachEndInTime)
{
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // Idle connections cost each stop a second: one round in ten has them.
        std::unique_ptr<AgentLoad> load = Load(round % 10 == 0);
        const auto start = std::chrono::steady_clock::now();
        mServer.Stop();
        EXPECT_LT(std::chrono::steady_clock::now() - start, kQuitBound);
        ASSERT_TRUE(load->AllEnded());
        ASSERT_TRUE(mServer.Start(0));
        mPort = mServer.GetPort();
    }
}

} // namespace KS
