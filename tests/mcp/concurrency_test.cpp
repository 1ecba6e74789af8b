// Many clients at once on few sessions while sessions are deleted, opened and
// expired, with stop in the middle: every request is answered or its
// connection closed, and stop returns while idle keep-alive connections stay open.
#include "support/mcp_test_fixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

namespace mcp_test {
namespace {

class ConcurrencyTest : public mcp_server_test {
protected:
    void SetUp() override {
        mcp_server_test::SetUp();
        server->set_clock([this] { return start_time + std::chrono::seconds(offset.load()); });
    }

    std::string session_at(std::size_t index) {
        std::lock_guard<std::mutex> lock(sessions_mutex);
        return sessions[index % sessions.size()];
    }

    void replace_session(std::size_t index, const std::string& id) {
        std::lock_guard<std::mutex> lock(sessions_mutex);
        sessions[index % sessions.size()] = id;
    }

    void count_answer() {
        std::lock_guard<std::mutex> lock(progress_mutex);
        ++answered;
        progress.notify_all();
    }

    void fail(const std::string& what) {
        std::lock_guard<std::mutex> lock(progress_mutex);
        failures.push_back(what);
    }

    const mcp::server::clock::time_point start_time = mcp::server::clock::now();
    std::atomic<long long> offset{0};
    std::mutex sessions_mutex;
    std::vector<std::string> sessions;
    std::mutex progress_mutex;
    std::condition_variable progress;
    int answered = 0;
    std::vector<std::string> failures;
    std::atomic<bool> stop_began{false};
    std::atomic<bool> finished{false};
};

TEST_F(ConcurrencyTest, RequestsSessionsAndTheIdleCheckTogetherThenStop) {
    for (int index = 0; index < 8; ++index) {
        sessions.push_back(open_session());
    }
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 32; ++caller) {
        callers.emplace_back([this, caller] {
            auto own = new_client();
            // The request threads serve one connection at a time, so a request may wait for others' turns.
            own->set_read_timeout(std::chrono::seconds(60));
            for (int turn = 0; !finished; ++turn) {
                const std::string text = std::to_string(caller) + "/" + std::to_string(turn);
                const char* tool = turn % 4 == 0 ? "wait" : "echo";
                const std::string body = call(turn, "tools/call", {{"name", tool}, {"arguments", {{"text", text}}}});
                const auto answer = own->Post("/mcp", {{"Mcp-Session-Id", session_at(caller)}}, body, json_type);
                if (!answer) {
                    if (!stop_began) {
                        fail("a connection closed before stop: " + text);
                    }
                    return;
                }
                if (answer->status == 404) {
                    continue; // the session was closed meanwhile
                }
                const mcp::json reply = mcp::json::parse(answer->body, nullptr, false);
                const bool echoed = reply.contains("result") && reply["result"]["content"][0]["text"] == text;
                // A session replaced between the lookup and the call is open but not yet initialised.
                const bool gated = reply.contains("error") && reply["error"]["message"] == "Session not initialized";
                if (answer->status != 200 || !(echoed || gated)) {
                    fail("unexpected answer " + std::to_string(answer->status) + " " + answer->body);
                    return;
                }
                count_answer();
            }
        });
    }
    std::thread churn([this] {
        auto own = new_client();
        for (std::size_t turn = 0; !stop_began; ++turn) {
            own->Delete("/mcp", {{"Mcp-Session-Id", session_at(turn)}});
            const auto opened = own->Post("/mcp", call(1, "initialize", {{"protocolVersion", "2025-06-18"}}), json_type);
            if (!opened) {
                return;
            }
            const std::string id = opened->get_header_value("Mcp-Session-Id");
            own->Post("/mcp", {{"Mcp-Session-Id", id}}, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
                      json_type);
            replace_session(turn, id);
            // Now and then every session has idled out.
            offset += turn % 16 == 15 ? 4000 : 1;
            server->check_inactive_sessions();
        }
    });

    // Held "wait" calls block their request threads until released, as a tool waiting for the editor would.
    tools.wait_until_held(4);
    tools.release_waits();
    {
        std::unique_lock<std::mutex> lock(progress_mutex);
        ASSERT_TRUE(progress.wait_for(lock, std::chrono::seconds(60), [this] { return answered >= 3000; }));
    }
    // Connections that answered once and then stay idle through the stop.
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (int index = 0; index < 4; ++index) {
        idle.push_back(new_client());
        idle.back()->set_read_timeout(std::chrono::seconds(60));
        ASSERT_TRUE(idle.back()->Post("/mcp", call(1, "ping", nullptr), json_type));
    }
    stop_began = true;
    const auto stopping = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(2));
    // The churn calls the server itself, so it ends before the server goes.
    churn.join();
    const auto destroying = std::chrono::steady_clock::now();
    server.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, std::chrono::seconds(2));
    finished = true;
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(failures, std::vector<std::string>{});
}

} // namespace
} // namespace mcp_test
