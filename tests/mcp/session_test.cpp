// Client sessions on an injected clock: idle expiry, the session limit,
// initialising closed ids, and the ids themselves.
#include "support/mcp_test_fixture.h"

#include <atomic>
#include <regex>
#include <set>

namespace mcp_test {
namespace {

// Runs the server on a clock that stands still unless a test moves it, so an hour of idleness
// takes no real time and limits can be checked to the nanosecond.
class SessionTest : public mcp_server_test {
protected:
    void SetUp() override {
        mcp_server_test::SetUp();
        // Installed after the base class has started the server but before a test opens a session,
        // so session times come from this clock. The lambda holds this; TearDown destroys the
        // server while the fixture is still alive.
        server->set_clock([this] { return start_time + std::chrono::nanoseconds(offset.load()); });
    }

    void advance(std::chrono::nanoseconds by) { offset += by.count(); }

    const mcp::server::clock::time_point start_time = mcp::server::clock::now();
    // Atomic because the server may read the clock on its own threads while the test moves it.
    std::atomic<long long> offset{0};
};

// The POST at 1000 s restarts the idle time. At 4600 s the session has been idle for exactly 3600
// s and stays; one nanosecond more closes it, so the limit itself is still allowed.
TEST_F(SessionTest, ASessionIdleForMoreThanAnHourIsClosedByTheNextCheck) {
    const std::string session = open_session();
    advance(std::chrono::seconds(1000));
    // A POST naming the session is a sign of life.
    ASSERT_EQ(post(call(1, "tools/list", nullptr), session)->status, 200);
    advance(std::chrono::seconds(3600));
    server->check_inactive_sessions();
    EXPECT_TRUE(server->has_clients());
    EXPECT_TRUE(log.matching("Closing inactive session").empty());

    advance(std::chrono::nanoseconds(1));
    server->check_inactive_sessions();
    EXPECT_FALSE(server->has_clients());
    const auto closing = log.matching("Closing inactive session: ");
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_EQ(message_of(closing[0]), "Closing inactive session: " + session);
    EXPECT_EQ(post(call(2, "tools/list", nullptr), session)->status, 404);
}

// The first session is idle for 3000 + 601 = 3601 s at the check. Had the ping or the other
// session's DELETE counted for it, it would be only 601 s idle and has_clients() would stay true.
TEST_F(SessionTest, PingsAndDeletesOfOtherSessionsAreNoSignOfLife) {
    const std::string session = open_session();
    const std::string other = open_session();
    advance(std::chrono::seconds(3000));
    post(call(1, "ping", nullptr), "");
    client->Delete("/mcp", {{"Mcp-Session-Id", other}});
    advance(std::chrono::seconds(601));
    server->check_inactive_sessions();
    EXPECT_FALSE(server->has_clients());
}

// The first session opens at 0 s and the other max_sessions - 1 at 1 s, which fills the limit
// exactly and closes nothing. The next initialize needs room, and the one second gap leaves no tie
// over which session is idle longest.
TEST_F(SessionTest, InitializeBeyondTheLimitClosesTheSessionIdleLongest) {
    const std::string oldest = open_session();
    advance(std::chrono::seconds(1));
    for (std::size_t index = 1; index < mcp::server::max_sessions; ++index) {
        ASSERT_TRUE(post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}})));
    }
    EXPECT_TRUE(log.matching("Closing inactive session").empty());
    const std::string newest = open_session();
    EXPECT_EQ(log.matching("Closing inactive session: " + oldest).size(), 1u);
    EXPECT_EQ(post(call(1, "tools/list", nullptr), oldest)->status, 404);
    EXPECT_EQ(post(call(1, "tools/list", nullptr), newest)->status, 200);
}

// Marking an id as initialised must not bring a deleted session back; both calls only log a
// warning.
TEST_F(SessionTest, InitialisingAClosedOrEmptyIdWarnsAndCreatesNothing) {
    const std::string session = open_session();
    ASSERT_EQ(client->Delete("/mcp", {{"Mcp-Session-Id", session}})->status, 200);
    log.clear();
    server->set_session_initialized(session, true);
    server->set_session_initialized("", true);
    EXPECT_FALSE(server->is_session_initialized(session));
    EXPECT_FALSE(server->has_clients());
    const auto warnings = log.matching("[WARNING]");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(message_of(warnings[0]), "Cannot set initialization state for non-existent session: " + session);
    EXPECT_EQ(message_of(warnings[1]), "Cannot set initialization state for empty session_id");
}

TEST(SessionIdTest, TenThousandIdsOfTheFormWithoutARepeat) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int index = 0; index < 10000; ++index) {
        const std::string id = mcp::server::generate_session_id();
        ASSERT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // A set keeps one copy of equal ids, so a repeat would leave fewer than 10000.
    EXPECT_EQ(seen.size(), 10000u);
}

} // namespace
} // namespace mcp_test
