// Only programs on this machine are answered: Host and Origin checks before
// every route, no wildcard in any CORS header, and bounded bodies.
#include "mcp/json.h"
#include "mcp/loopback_origin.h"
#include "support/mcp_test_fixture.h"

namespace mcp_test {
namespace {

// Checks who gets an answer and how large a request may be. The two loopback predicates are tried
// on a table of plain strings, then the same rule is seen at work over HTTP, where a foreign Host
// or Origin gets a 403 before its method runs. Accepted origins are echoed in the CORS header. The
// remaining tests bound the size of a body and the nesting of JSON, both through the server and on
// parse_json directly.
TEST(LoopbackOriginTest, HostsAndOriginsOfThisMachineOnly) {
    struct row {
        const char* value;
        bool host;
        bool origin;
    };
    // A host carries no scheme and an origin must have one, so no value passes both checks. Near
    // misses make up the rest: an empty, non-numeric or six-digit port, an IPv6 address without
    // brackets, a trailing slash, and a local name that is only the start of a longer one.
    const row rows[] = {
        {"localhost", true, false},
        {"LocalHost:8080", true, false},
        {"127.0.0.1", true, false},
        {"127.0.0.1:55555", true, false},
        {"[::1]", true, false},
        {"[::1]:80", true, false},
        {"http://localhost:5173", false, true},
        {"https://127.0.0.1", false, true},
        {"http://[::1]:9000", false, true},
        {"evil.example.com", false, false},
        {"localhost.evil.example.com", false, false},
        {"127.0.0.1.nip.io", false, false},
        {"localhost:", false, false},
        {"localhost:80x", false, false},
        {"localhost:123456", false, false},
        {"127.0.0.2", false, false},
        {"::1", false, false},
        {"", false, false},
        {"http://evil.example.com", false, false},
        {"http://localhost.evil.example.com", false, false},
        {"http://localhost/", false, false},
        {"http://localhost@evil.example.com", false, false},
        {"ftp://localhost", false, false},
        {"null", false, false},
        {"http://", false, false},
    };
    for (const row& each : rows) {
        EXPECT_EQ(mcp::is_loopback_host(each.value), each.host) << each.value;
        EXPECT_EQ(mcp::is_loopback_origin(each.value), each.origin) << each.value;
    }
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class LoopbackServerTest : public mcp_server_test {};

TEST_F(LoopbackServerTest, ForeignHostsAndOriginsAreRefusedOnEveryRouteAndRunNothing) {
    const std::string session = open_session();
    // Headers is a multimap, so the last entry really sends two Origin lines. One local origin
    // does not make up for a foreign one beside it.
    const httplib::Headers foreign[] = {
        {{"Host", "evil.example.com"}},
        {{"Host", "evil.example.com:" + std::to_string(port())}},
        {{"Origin", "http://evil.example.com"}},
        {{"Origin", "null"}},
        {{"Origin", "http://localhost:5173"}, {"Origin", "http://evil.example.com"}},
    };
    for (const httplib::Headers& headers : foreign) {
        httplib::Headers with_session = headers;
        // The session is a valid one, so a refusal can only come from the Host or Origin.
        with_session.emplace("Mcp-Session-Id", session);
        const httplib::Result answers[] = {
            client->Post("/mcp", with_session, call(1, "tools/call", {{"name", "echo"}, {"arguments", {{"text", "x"}}}}),
                         json_type),
            client->Delete("/mcp", with_session),
            client->Get("/mcp", with_session),
            client->Options("/mcp", with_session),
        };
        for (const auto& answer : answers) {
            // A Result is false when no response arrived, and it must not be dereferenced then.
            ASSERT_TRUE(answer);
            EXPECT_EQ(answer->status, 403) << headers.begin()->second;
            EXPECT_EQ(answer->body, R"({"error":"Forbidden"})");
            EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));
        }
    }
    // Five sets of headers times four requests give 20 refusals, each logged once.
    EXPECT_EQ(log.matching("[WARNING]\x1b[0m Refused a request from another host or origin: ").size(), 20u);
    EXPECT_TRUE(log.matching("Processing method call: tools/call").empty());
    EXPECT_TRUE(log.matching("\"DELETE ").empty());
    // The DELETEs ran nothing: the session is still open.
    EXPECT_EQ(post(call(2, "tools/list", nullptr), session)->status, 200);
}

// Written to the socket as raw text because the HTTP client would add a Host header by itself.
// HTTP/1.0 allows a request without one, so the 403 comes from the host check: a missing Host
// counts as foreign. The Content-Length of 40 is the exact size of the ping body.
TEST_F(LoopbackServerTest, ARequestWithoutAHostIsRefused) {
    const std::string answer = raw_exchange("POST /mcp HTTP/1.0\r\nContent-Type: application/json\r\n"
                                            "Content-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}");
    // Searching backwards from position 0 can match only there, which makes this a test for a
    // prefix.
    EXPECT_EQ(answer.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << answer;
    EXPECT_NE(answer.find(R"({"error":"Forbidden"})"), std::string::npos);
}

TEST_F(LoopbackServerTest, CorsHeadersNameTheRequestsOwnOriginAndNeverAWildcard) {
    const httplib::Headers local = {{"Origin", "http://localhost:5173"}};
    const auto preflight = client->Options("/mcp", local);
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
    const auto opened = post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}), "", local);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->get_header_value("Access-Control-Allow-Origin"), "http://localhost:5173");
    const std::string session = opened->get_header_value("Mcp-Session-Id");

    std::vector<httplib::Result> answers;
    // The eight requests run once with a local origin and once with none. They cover successes as
    // well as an unknown session, a body that is no request object and an unknown path, since a
    // wildcard could slip in on any of these replies.
    for (const httplib::Headers& headers : {local, httplib::Headers{}}) {
        answers.push_back(client->Options("/anything", headers));
        answers.push_back(post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}), "", headers));
        answers.push_back(post(call(2, "tools/list", nullptr), session, headers));
        answers.push_back(post(call(3, "tools/list", nullptr), "unknown", headers));
        answers.push_back(post("[]", session, headers));
        answers.push_back(client->Get("/mcp", headers));
        answers.push_back(client->Get("/elsewhere", headers));
        answers.push_back(client->Delete("/mcp", headers));
    }
    // A different origin from the one used above shows that the header follows the request and is
    // no fixed value. This DELETE names the session, so it comes after the requests that use it.
    answers.push_back(client->Delete("/mcp", {{"Mcp-Session-Id", session}, {"Origin", "http://127.0.0.1:1"}}));
    answers.back()->get_header_value("Access-Control-Allow-Origin") == "http://127.0.0.1:1"
        ? SUCCEED()
        : ADD_FAILURE() << "DELETE does not name its origin";
    for (const auto& answer : answers) {
        ASSERT_TRUE(answer);
        for (const auto& [name, value] : answer->headers) {
            EXPECT_EQ(value.find('*'), std::string::npos) << name << ": " << value;
        }
    }
}

TEST_F(LoopbackServerTest, BodiesAndNestingAreBounded) {
    const std::string session = open_session();
    const auto large = post(std::string(9 * 1024 * 1024, ' '), session);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->status, 413);
    EXPECT_EQ(large->body, R"({"error":"Request too large"})");

    // Deep enough to overflow a request thread's stack were it copied or dumped.
    const auto deep = post(std::string(100000, '[') + std::string(100000, ']'), session);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->status, 400);
    EXPECT_EQ(deep->body, R"({"error":"Invalid JSON"})");
    EXPECT_EQ(log.matching("Failed to parse JSON request: JSON nested deeper than 64 levels").size(), 1u);

    // The innermost object counts as a level, so nested(3) is [[{"a":1}]]. Wrapped in
    // {"deep":...}, nested(63) is 64 levels deep and passes, while nested(64) is 65 and is
    // refused.
    const auto nested = [](int levels) {
        return std::string(levels - 1, '[') + "{\"a\":1}" + std::string(levels - 1, ']');
    };
    // String arguments are parsed on their own, within the same bound.
    mcp::json allowed = mcp::json::parse(
        post(call(4, "tools/call", {{"name", "no_params"}, {"arguments", "{\"deep\":" + nested(63) + "}"}}), session)
            ->body);
    EXPECT_EQ(allowed["result"]["isError"], false) << allowed.dump();
    mcp::json refused = mcp::json::parse(
        post(call(5, "tools/call", {{"name", "no_params"}, {"arguments", "{\"deep\":" + nested(64) + "}"}}), session)
            ->body);
    EXPECT_EQ(refused["error"]["message"], "Invalid JSON arguments: JSON nested deeper than 64 levels");

    // The server still answers on the same session after the oversized and the overly deep bodies.
    const auto next = post(call(6, "ping", nullptr), session);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->body, R"({"jsonrpc":"2.0","id":6,"result":{}})");
}

TEST(JsonTextTest, ParsesStrictlyWithinTheDepthBound) {
    struct row {
        std::string text;
        bool parsed;
    };
    // Besides the bound of 64, the table holds the strict cases: empty text, text after the value,
    // comments and a byte that is not valid UTF-8 are all refused.
    const row rows[] = {
        {std::string(64, '[') + std::string(64, ']'), true},
        {std::string(65, '[') + std::string(65, ']'), false},
        {R"({"a":[1,{"b":null}]})", true},
        {"", false},
        {"{} x", false},
        {"/* c */ {}", false},
        {"\"\xff\"", false},
    };
    for (const row& each : rows) {
        mcp::json value;
        std::string error;
        EXPECT_EQ(mcp::parse_json(each.text, value, error), each.parsed) << each.text.substr(0, 20);
        // The error text is filled exactly when parsing fails, so a caller can rely on either
        // sign.
        EXPECT_EQ(error.empty(), each.parsed) << error;
    }
}

} // namespace
} // namespace mcp_test
