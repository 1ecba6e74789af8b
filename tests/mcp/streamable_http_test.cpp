// The streamable HTTP endpoint as a client meets it: status, exact body,
// content type and the lines logged for each kind of POST, DELETE, GET and OPTIONS.
#include "mcp/logger.h"
#include "support/mcp_test_fixture.h"

#include <regex>

namespace mcp_test {
namespace {

// Adds a tool whose reply cannot be serialised as JSON, to show that such a failure still reaches
// the client as a well-formed JSON-RPC error.
class StreamableHttpTest : public mcp_server_test {
protected:
    // Called by make_server before the server starts, so the extra tool is there for the first
    // request.
    void add_tools(mcp::server& target) override {
        tools.register_on(target);
        // A reply holding bytes that are not UTF-8.
        target.register_tool(mcp::tool{"bad_bytes", "", {{"type", "object"}}},
                             [](const mcp::json&, const std::string&) { return text_content("\xff\xfe"); });
    }

    // The access line written for the last routed request.
    std::string last_access_line() const {
        const auto lines = log.matching(" HTTP/1.1\" ");
        return lines.empty() ? "" : message_of(lines.back());
    }
};

// Sends each row's body in turn over one client and one ready session, and compares the whole
// visible result: status, body, headers and log lines. No row closes the session, so later rows
// can still use it.
TEST_F(StreamableHttpTest, PostFailuresAndSuccessesAnswerAsTheEndpointFixes) {
    const std::string session = open_session();
    // Which session id a row sends: the open one, one the server never issued, or none, in which
    // case post leaves the header out.
    enum class naming { none, ready, unknown };
    struct row {
        const char* what;
        std::string body;
        naming session;
        int status;
        std::string answer;
        const char* content_type;
        const char* logged; // besides the access line; "" for none
    };
    // Answers are compared byte for byte, so key order counts: "jsonrpc" comes before "id". The
    // rows also fix what needs a session: ping is answered with none or an unknown one, while
    // tools/list and notifications get 404. Failures inside a tool call keep status 200 and carry
    // the error in the body.
    const row rows[] = {
        {"an empty body", "", naming::ready, 400, R"({"error":"Invalid JSON"})", json_type,
         "[ERROR]\x1b[0m Failed to parse JSON request: "},
        {"trailing text", R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)", naming::ready, 400,
         R"({"error":"Invalid JSON"})", json_type, "Failed to parse JSON request: "},
        {"a batch of two",
         "[" + call(1, "tools/call", {{"name", "echo"}, {"arguments", {{"text", "a"}}}}) + "," + call(2, "ping", nullptr) +
             "]",
         naming::ready, 400,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected a single JSON-RPC message"}})",
         json_type, ""},
        {"a scalar", "7", naming::ready, 400,
         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Expected a single JSON-RPC message"}})",
         json_type, ""},
        {"no method", R"({"jsonrpc":"2.0","id":1})", naming::ready, 400, R"({"error":"Invalid request format"})",
         json_type, "[ERROR]\x1b[0m Failed to create request object: "},
        {"a method that is a number", R"({"jsonrpc":"2.0","id":1,"method":3})", naming::ready, 400,
         R"({"error":"Invalid request format"})", json_type, "Failed to create request object: "},
        {"tools/list without a session", call(1, "tools/list", nullptr), naming::none, 404,
         R"({"error":"Session not found"})", json_type, "[ERROR]\x1b[0m Session not found: "},
        {"tools/list on an unknown session", call(1, "tools/list", nullptr), naming::unknown, 404,
         R"({"error":"Session not found"})", json_type, "Session not found: no-such-session"},
        {"ping without a session", call(1, "ping", nullptr), naming::none, 200,
         R"({"jsonrpc":"2.0","id":1,"result":{}})", json_type, ""},
        {"ping on an unknown session", call(5, "ping", nullptr), naming::unknown, 200,
         R"({"jsonrpc":"2.0","id":5,"result":{}})", json_type, ""},
        {"a notification", R"({"jsonrpc":"2.0","method":"notifications/progress"})", naming::ready, 202, "", "", ""},
        {"a notification on an unknown session", R"({"jsonrpc":"2.0","method":"notifications/progress"})",
         naming::unknown, 404, R"({"error":"Session not found"})", json_type, "Session not found: "},
        {"a request on a ready session", call(3, "tools/call", {{"name", "echo"}, {"arguments", {{"text", "hi"}}}}),
         naming::ready, 200,
         R"({"jsonrpc":"2.0","id":3,"result":{"isError":false,"content":[{"type":"text","text":"hi"}]}})",
         json_type, ""},
        {"a reply that is not UTF-8", call(4, "tools/call", {{"name", "bad_bytes"}}), naming::ready, 200,
         R"({"jsonrpc":"2.0","id":4,"error":{"code":-32603,"message":"Failed to serialize response: )"
         R"([json.exception.type_error.316] invalid UTF-8 byte at index 0: 0xFF"}})",
         json_type, ""},
    };
    // The client's port differs from run to run, so any digits match; the one captured group is
    // the status.
    const std::regex access(R"(^127\.0\.0\.1:\d+ - "POST /mcp HTTP/1\.1" (\d+)$)");
    for (const row& each : rows) {
        // Cleared for each row so that the counts below see only the lines of its own request.
        log.clear();
        const std::string id = each.session == naming::ready     ? session
                               : each.session == naming::unknown ? "no-such-session"
                                                                 : "";
        const auto answer = post(each.body, id);
        // Stops the test here because the lines below dereference the answer, which is empty when
        // the connection failed.
        ASSERT_TRUE(answer) << each.what;
        EXPECT_EQ(answer->status, each.status) << each.what;
        EXPECT_EQ(answer->body, each.answer) << each.what;
        // A missing header reads as an empty string, so the accepted notification's "" means that
        // no content type was sent.
        EXPECT_EQ(answer->get_header_value("Content-Type"), each.content_type) << each.what;
        EXPECT_EQ(answer->get_header_value("Access-Control-Expose-Headers"), "Mcp-Session-Id") << each.what;
        std::smatch fields;
        const std::string line = last_access_line();
        ASSERT_TRUE(std::regex_match(line, fields, access)) << each.what << ": " << line;
        EXPECT_EQ(fields[1], std::to_string(each.status)) << each.what;
        const auto lines = log.lines();
        // An empty text would be found in every line, so rows that expect no further line skip
        // this search.
        if (*each.logged != '\0') {
            EXPECT_EQ(log.matching(each.logged).size(), 1u) << each.what;
        }
        // Refused bodies run nothing.
        if (each.status == 400) {
            EXPECT_TRUE(log.matching("Processing method call").empty()) << each.what;
            // The access line is always one of them. An empty body logs a parse error too, making
            // 2, while the refused batch logs nothing more and leaves 1.
            EXPECT_EQ(lines.size(), *each.logged != '\0' ? 2u : 1u) << each.what;
        }
    }
}

// The query still reaches the endpoint, which answers as usual, but "/mcp?debug=1&x=2" is logged
// as plain "/mcp".
TEST_F(StreamableHttpTest, AccessLineShowsThePathWithoutItsQuery) {
    const auto answer = client->Post("/mcp?debug=1&x=2", call(1, "ping", nullptr), json_type);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_NE(last_access_line().find(" - \"POST /mcp HTTP/1.1\" 200"), std::string::npos) << last_access_line();
}

// The second initialize names the first session in its header. It must neither reuse nor close it,
// which the two successful deletes at the end prove.
TEST_F(StreamableHttpTest, EveryInitializeOpensANewSessionWhateverTheHeaderSays) {
    const auto first = post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    ASSERT_TRUE(first);
    const std::string first_id = first->get_header_value("Mcp-Session-Id");
    const auto second = post(call(2, "initialize", {{"protocolVersion", "2025-06-18"}}), first_id);
    ASSERT_TRUE(second);
    const std::string second_id = second->get_header_value("Mcp-Session-Id");
    // The id form is 32 hexadecimal digits and 4 hyphens, 36 characters; a missing header would
    // give 0.
    EXPECT_EQ(first_id.size(), 36u);
    EXPECT_EQ(second_id.size(), 36u);
    EXPECT_NE(first_id, second_id);
    // Both stay open until deleted.
    for (const std::string& id : {first_id, second_id}) {
        const auto deleted = client->Delete("/mcp", {{"Mcp-Session-Id", id}});
        ASSERT_TRUE(deleted);
        EXPECT_EQ(deleted->status, 200);
    }
    // With both ids deleted nothing may remain, so the two calls opened no session beyond those
    // they reported.
    EXPECT_FALSE(server->has_clients());
}

// The missing version is reported as a JSON-RPC error, -32602 for invalid parameters, inside an
// HTTP 200. The session exists all the same and its id is in the header, so a client has something
// to delete.
TEST_F(StreamableHttpTest, InitializeWithoutAVersionStillOpensItsSession) {
    const auto answer = post(call(1, "initialize", mcp::json::object()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->get_header_value("Mcp-Session-Id").size(), 36u);
    EXPECT_EQ(answer->body, R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,)"
                            R"("message":"Expected string for 'protocolVersion' parameter"}})");
    EXPECT_TRUE(server->has_clients());
}

// Sends the same DELETE twice and then one without a header: 200, 404, 404. The order of the rows
// matters, since the first ends the session that the second no longer finds.
TEST_F(StreamableHttpTest, DeleteEndsASessionOnce) {
    const std::string session = open_session();
    struct row {
        httplib::Headers headers;
        int status;
        const char* body;
    };
    const row rows[] = {
        {{{"Mcp-Session-Id", session}}, 200, ""},
        {{{"Mcp-Session-Id", session}}, 404, R"({"error":"Session not found"})"},
        {{}, 404, R"({"error":"Session not found"})"},
    };
    for (const row& each : rows) {
        log.clear();
        const auto answer = client->Delete("/mcp", each.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, each.status);
        EXPECT_EQ(answer->body, each.body);
        // A DELETE that finds no session is answered with 404 but logs no error, unlike a POST
        // naming an unknown session.
        EXPECT_TRUE(log.matching("[ERROR]").empty());
        EXPECT_EQ(log.matching(" - \"DELETE /mcp HTTP/1.1\" " + std::to_string(each.status)).size(), 1u);
    }
    // The id stays dead for requests too: a method that needs a session now gets 404.
    const auto after = post(call(2, "tools/list", nullptr), session);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 404);
}

// GET gets 405 with the methods that /mcp does accept, while OPTIONS is answered with 204 and the
// same headers even on a path with no endpoint.
TEST_F(StreamableHttpTest, GetIsRefusedAndOptionsAnswersOnAnyPath) {
    const auto get = client->Get("/mcp");
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->get_header_value("Allow"), "POST, DELETE");
    EXPECT_EQ(get->body, "");
    EXPECT_FALSE(get->has_header("Access-Control-Allow-Origin"));

    for (const char* path : {"/mcp", "/anything/else"}) {
        const auto preflight = client->Options(path);
        ASSERT_TRUE(preflight);
        EXPECT_EQ(preflight->status, 204) << path;
        EXPECT_EQ(preflight->body, "") << path;
        EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST, DELETE, OPTIONS");
        EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"),
                  "Content-Type, Mcp-Session-Id, MCP-Protocol-Version");
        EXPECT_EQ(preflight->get_header_value("Access-Control-Expose-Headers"), "Mcp-Session-Id");
        // No origin was sent, so none is allowed.
        EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin"));
    }
    // Neither writes an access line.
    EXPECT_TRUE(log.matching("\"GET ").empty());
    // The leading quote ties the search to the place where an access line names its method.
    EXPECT_TRUE(log.matching("\"OPTIONS ").empty());
}

} // namespace
} // namespace mcp_test
