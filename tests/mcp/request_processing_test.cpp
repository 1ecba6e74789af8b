// Request processing: the initialisation handshake, the session gate, and
// failures inside methods answered as JSON-RPC errors.
#include "mcp/mcp_exception.h"
#include "mcp/request.h"
#include "support/mcp_test_fixture.h"

namespace mcp_test {
namespace {

// Follows a request from the initialize handshake through the session gate to its method and back
// as a reply. Some tests call process_request directly with parsed text; those that need a session
// id or an HTTP status post through the fixture's client. A session is opened in two steps,
// initialize and then the notifications/initialized notification, and other methods are refused
// until both are done, ping excepted. Failures inside a method come back as JSON-RPC errors and
// leave a log line, which the fixture's log lets the tests check.
mcp::request parsed(const std::string& text) { return mcp::request::from_json(mcp::json::parse(text)); }

class RequestProcessingTest : public mcp_server_test {};

TEST_F(RequestProcessingTest, InitializeEchoesTheKnownVersionsAndAnswersOthersWithItsOwn) {
    struct row {
        std::string params;
        std::string reply;
        std::size_t warnings;
    };
    // The common end of every successful reply. Instructions come last, after serverInfo.
    const std::string rest = R"(,"capabilities":{"tools":{}},"serverInfo":{"version":"2.5","name":"Test Server"},)"
                             R"("instructions":"Use the tools."}})";
    // Four versions are echoed as asked. An unknown one, 2024-10-07, is no error: the server
    // answers with 2025-06-18, which is not the newest it accepts, and logs a warning. A version
    // that is no string, or params that cannot hold one, give code -32602.
    const row rows[] = {
        {R"({"protocolVersion":"2024-11-05"})", R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2024-11-05")" + rest, 0},
        {R"({"protocolVersion":"2025-03-26"})", R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-03-26")" + rest, 0},
        {R"({"protocolVersion":"2025-06-18"})", R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18")" + rest, 0},
        {R"({"protocolVersion":"2025-11-25"})", R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-11-25")" + rest, 0},
        {R"({"protocolVersion":"2024-10-07"})", R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":"2025-06-18")" + rest, 1},
        {R"({"protocolVersion":20250618})",
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Expected string for 'protocolVersion' parameter"}})", 0},
        {"null",
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Expected string for 'protocolVersion' parameter"}})", 0},
        {R"(["2025-06-18"])",
         R"({"jsonrpc":"2.0","id":1,"error":{"code":-32602,"message":"Expected string for 'protocolVersion' parameter"}})", 0},
    };
    for (const row& each : rows) {
        // Cleared for each row, so the counts below belong to this request alone.
        log.clear();
        // The params are spliced in as raw JSON text, so the row "null" becomes a JSON null and
        // not a string.
        const auto message = parsed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)" + each.params + "}");
        EXPECT_EQ(server->process_request(message, "").dump(), each.reply) << each.params;
        EXPECT_EQ(log.matching("[WARNING]").size(), each.warnings) << each.params;
        // Derived from the expected reply: only the rows that expect an error may log one.
        const bool refused = each.reply.find("\"error\"") != std::string::npos;
        EXPECT_EQ(log.matching("[ERROR]\x1b[0m Missing or invalid protocolVersion parameter").size(), refused ? 1u : 0u);
    }
}

TEST_F(RequestProcessingTest, UnknownVersionWarningAndClientLines) {
    server->process_request(parsed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-10-07"}})"), "");
    EXPECT_EQ(message_of(log.matching("[WARNING]").at(0)),
              "Client requested unknown protocol version: 2024-10-07, responding with server version: 2025-06-18");
    // Without clientInfo both the name and the version fall back to placeholders.
    EXPECT_EQ(log.matching("Client connected: UnknownClient UnknownVersion").size(), 1u);
    log.clear();
    server->process_request(parsed(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)"
                                   R"({"protocolVersion":"2025-06-18","clientInfo":{"name":"agent","version":"9"}}})"),
                            "");
    std::vector<std::string> messages;
    for (const std::string& line : log.lines()) {
        messages.push_back(message_of(line));
    }
    // Compares the whole log, so an extra line or a changed order fails as well.
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Processing method call: initialize", "Client requested protocol version: 2025-06-18",
                            "Client connected: agent 9",
                            "Initialization successful, waiting for notifications/initialized notification"}));
}

TEST(RequestProcessingAloneTest, InstructionsLastOrAbsentAndCapabilitiesNeverNull) {
    log_capture quiet;
    mcp::server bare("127.0.0.1", 0, "Bare", "0.1", "/sse", "/message", "/mcp");
    const auto message = parsed(R"({"jsonrpc":"2.0","id":"i","method":"initialize","params":{"protocolVersion":"2025-06-18"}})");
    // With nothing configured, capabilities is an empty object and not null, and the instructions
    // key is absent.
    EXPECT_EQ(bare.process_request(message, "").dump(),
              R"({"jsonrpc":"2.0","id":"i","result":{"protocolVersion":"2025-06-18","capabilities":{},)"
              R"("serverInfo":{"version":"0.1","name":"Bare"}}})");
    // The setters act on a server that has already answered, so the same message now gives a
    // different reply.
    bare.set_server_info("Named", "3");
    bare.set_capabilities({{"tools", mcp::json::object()}, {"resources", mcp::json::object()}});
    bare.set_instructions("Read this.");
    EXPECT_EQ(bare.process_request(message, "").dump(),
              R"({"jsonrpc":"2.0","id":"i","result":{"protocolVersion":"2025-06-18","capabilities":{"tools":{},)"
              R"("resources":{}},"serverInfo":{"version":"3","name":"Named"},"instructions":"Read this."}})");
}

TEST_F(RequestProcessingTest, SessionGateOpensOnlyWithTheInitializedNotification) {
    const auto initialized = post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    ASSERT_TRUE(initialized);
    const std::string session = initialized->get_header_value("Mcp-Session-Id");
    // The id is fixed at 2, so every request compared with this text has to use that id.
    const std::string not_initialized =
        R"({"jsonrpc":"2.0","id":2,"error":{"code":-32600,"message":"Session not initialized"}})";

    EXPECT_EQ(post(call(2, "tools/list", nullptr), session)->body, not_initialized);
    EXPECT_EQ(log.matching("[WARNING]\x1b[0m Session not initialized: " + session).size(), 1u);
    // Sent with an id it is a request, not the notification: the gate stays shut.
    const auto as_request = post(call(2, "notifications/initialized", nullptr), session);
    EXPECT_EQ(as_request->body, not_initialized);
    EXPECT_FALSE(server->is_session_initialized(session));
    EXPECT_EQ(post(call(2, "tools/list", nullptr), session)->body, not_initialized);
    // A ping gets through the shut gate.
    EXPECT_EQ(post(call(2, "ping", nullptr), session)->body, R"({"jsonrpc":"2.0","id":2,"result":{}})");

    // A notification has no JSON-RPC reply, so over HTTP it is only acknowledged with 202.
    EXPECT_EQ(post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", session)->status, 202);
    EXPECT_TRUE(server->is_session_initialized(session));
    const auto listed = post(call(3, "tools/list", nullptr), session);
    // The fixture's five tools are listed, which shows that the request got past the gate to its
    // method.
    EXPECT_EQ(mcp::json::parse(listed->body)["result"]["tools"].size(), 5u);
    // The same message with an id was stopped by the gate before. Now it passes and fails one step
    // later, at the method lookup, with -32601 in place of -32600.
    EXPECT_EQ(post(call(4, "notifications/initialized", nullptr), session)->body,
              R"({"jsonrpc":"2.0","id":4,"error":{"code":-32601,"message":"Method not found: notifications/initialized"}})");
    // Initialising again leaves the flag set.
    EXPECT_EQ(post(call(5, "initialize", {{"protocolVersion", "2025-06-18"}}), session)->status, 200);
    EXPECT_TRUE(server->is_session_initialized(session));
}

TEST_F(RequestProcessingTest, NotificationsOfAnyNameAnswerNothingAndLogNothing) {
    const std::string session = open_session();
    // Opening the session writes lines of its own, which would spoil the check for an empty log.
    log.clear();
    for (const char* method : {"initialize", "ping", "tools/list", "notifications/cancelled"}) {
        // The id is left at its default of null, which is what makes this a notification whatever
        // its method is. Even initialize and ping, which answer when they carry an id, give an
        // empty object here.
        mcp::request notification;
        notification.method = method;
        EXPECT_EQ(server->process_request(notification, session).dump(), "{}") << method;
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(RequestProcessingTest, MethodFailuresBecomeErrorsWithTheirCodes) {
    const std::string session = open_session();
    server->register_method("throws/mcp", [](const mcp::json&, const std::string&) -> mcp::json {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "bad 'x'");
    });
    // A code outside the predefined ones must reach the client unchanged.
    server->register_method("throws/other_code", [](const mcp::json&, const std::string&) -> mcp::json {
        throw mcp::mcp_exception(-32001, "custom");
    });
    server->register_method("throws/runtime", [](const mcp::json&, const std::string&) -> mcp::json {
        throw std::runtime_error("disk full");
    });
    // An int is no std::exception and has no text to report, so the reply falls back to a general
    // message.
    server->register_method("throws/int", [](const mcp::json&, const std::string&) -> mcp::json { throw 7; });
    // The type error is thrown by the JSON library, not by the method. It is handled like any
    // other std::exception: code -32603 and its text after "Internal error: ".
    server->register_method("reads/wrong_type", [](const mcp::json& params, const std::string&) -> mcp::json {
        return params.at("n").get<int>();
    });
    // Returns what it was handed, which proves that both the params and the session id reach a
    // method. The 36 in its row is the length of that id.
    server->register_method("echo/params", [](const mcp::json& params, const std::string& id) -> mcp::json {
        return {{"params", params}, {"session", id.size()}};
    });
    struct row {
        const char* method;
        mcp::json params;
        std::string reply;
        const char* logged;
    };
    // Each row pairs the exact reply with a piece of the one log line it must cause. An unknown
    // method is logged as a warning and an exception as an error.
    const row rows[] = {
        {"throws/mcp", nullptr, R"({"jsonrpc":"2.0","id":9,"error":{"code":-32602,"message":"bad 'x'"}})",
         "[ERROR]\x1b[0m MCP exception: bad 'x', code: -32602"},
        {"throws/other_code", nullptr, R"({"jsonrpc":"2.0","id":9,"error":{"code":-32001,"message":"custom"}})",
         "MCP exception: custom, code: -32001"},
        {"throws/runtime", nullptr,
         R"({"jsonrpc":"2.0","id":9,"error":{"code":-32603,"message":"Internal error: disk full"}})",
         "[ERROR]\x1b[0m Exception while processing request: disk full"},
        {"throws/int", nullptr, R"({"jsonrpc":"2.0","id":9,"error":{"code":-32603,"message":"Unknown internal error"}})",
         "[ERROR]\x1b[0m Unknown exception while processing request"},
        {"reads/wrong_type", {{"n", "x"}},
         R"({"jsonrpc":"2.0","id":9,"error":{"code":-32603,"message":"Internal error: [json.exception.type_error.302] type must be number, but is string"}})",
         "Exception while processing request: [json.exception.type_error.302]"},
        {"no/such", nullptr, R"({"jsonrpc":"2.0","id":9,"error":{"code":-32601,"message":"Method not found: no/such"}})",
         "[WARNING]\x1b[0m Method not found: no/such"},
        {"echo/params", {{"k", 1}}, R"({"jsonrpc":"2.0","id":9,"result":{"params":{"k":1},"session":36}})",
         "[INFO]\x1b[0m Method call successful: echo/params"},
    };
    for (const row& each : rows) {
        log.clear();
        const auto answer = post(call(9, each.method, each.params), session);
        ASSERT_TRUE(answer);
        // JSON-RPC errors travel in the body, so the HTTP status stays 200 even when the method
        // failed.
        EXPECT_EQ(answer->status, 200) << each.method;
        EXPECT_EQ(answer->body, each.reply) << each.method;
        EXPECT_EQ(log.matching(each.logged).size(), 1u) << each.method;
    }
}

// The later handler wins without an error, so registering a name that is in use silently drops the
// earlier one.
TEST_F(RequestProcessingTest, RegisteringAMethodAgainReplacesIt) {
    const std::string session = open_session();
    server->register_method("m", [](const mcp::json&, const std::string&) { return mcp::json("first"); });
    server->register_method("m", [](const mcp::json&, const std::string&) { return mcp::json("second"); });
    EXPECT_EQ(post(call(1, "m", nullptr), session)->body, R"({"jsonrpc":"2.0","id":1,"result":"second"})");
}

class NoToolsTest : public mcp_server_test {
protected:
    // The empty override leaves the server without a single tool.
    void add_tools(mcp::server&) override {}
};

// The session is fully open, so the gate is not what refuses these calls. tools/list and
// tools/call are simply unknown here, and the client gets -32601 instead of an empty list.
TEST_F(NoToolsTest, ToolMethodsAreUnknownOnAServerWithoutTools) {
    const std::string session = open_session();
    EXPECT_EQ(post(call(1, "tools/list", nullptr), session)->body,
              R"({"jsonrpc":"2.0","id":1,"error":{"code":-32601,"message":"Method not found: tools/list"}})");
    EXPECT_EQ(post(call(2, "tools/call", {{"name", "echo"}}), session)->body,
              R"({"jsonrpc":"2.0","id":2,"error":{"code":-32601,"message":"Method not found: tools/call"}})");
}

} // namespace
} // namespace mcp_test
