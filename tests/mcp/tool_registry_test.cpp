// tools/list and tools/call on serialised bytes: listing order, replacement,
// argument forms, the undeclared-argument refusal and failures as results.
#include "mcp/mcp_exception.h"
#include "mcp/tool_builder.h"
#include "support/mcp_test_fixture.h"

#include <atomic>

namespace mcp_test {
namespace {

// Registers tools that cover the registry's cases and opens a session for each test. The tools
// built on show_arguments send back what the handler received and count their runs, so a test can
// tell a call refused beforehand from one that reached the handler.
class ToolRegistryTest : public mcp_server_test {
protected:
    void add_tools(mcp::server& target) override {
        const auto show_arguments = [this](const mcp::json& arguments, const std::string&) {
            ++calls;
            return text_content(arguments.dump());
        };
        // Registered out of alphabetical order, so that a listing in registration order would be
        // noticed.
        for (const char* name : {"save_scene", "open_scene", "get_log"}) {
            target.register_tool(mcp::tool_builder(name).build(), show_arguments);
        }
        // "a" is marked required, yet the rows below call this tool without it and still reach the
        // handler: the server checks for undeclared names, not for absent ones.
        target.register_tool(mcp::tool_builder("T")
                                 .with_number_param("a", "A.", true)
                                 .with_number_param("b", "B.", false)
                                 .build(),
                             show_arguments);
        // The same name is registered twice on purpose; the later description and handler must
        // both win.
        target.register_tool(mcp::tool_builder("replaced").with_description("first").build(),
                             [](const mcp::json&, const std::string&) { return text_content("first"); });
        target.register_tool(mcp::tool_builder("replaced").with_description("second").build(),
                             [](const mcp::json&, const std::string&) { return text_content("second"); });
        target.register_tool(mcp::tool_builder("object_content").build(),
                             [](const mcp::json&, const std::string&) { return mcp::json{{"text", "x"}}; });
        target.register_tool(mcp::tool_builder("string_content").build(),
                             [](const mcp::json&, const std::string&) { return mcp::json("x"); });
        target.register_tool(mcp::tool_builder("internal").build(), [](const mcp::json&, const std::string&) -> mcp::json {
            throw mcp::mcp_exception(mcp::error_code::internal_error, "INTERNAL_ERROR: broken.");
        });
        target.register_tool(mcp::tool_builder("runtime").build(), [](const mcp::json&, const std::string&) -> mcp::json {
            throw std::runtime_error("plain failure");
        });
        // An int is not a std::exception, so this takes a different path from "runtime" and ends
        // as a JSON-RPC error, not as a tool result.
        target.register_tool(mcp::tool_builder("not_standard").build(),
                             [](const mcp::json&, const std::string&) -> mcp::json { throw 3; });
    }

    void SetUp() override {
        mcp_server_test::SetUp();
        session = open_session();
    }

    // Returns the raw body, so that key order and escapes are compared too. The id is fixed at 1,
    // which text_result() and error() rely on. A missing answer becomes a plain string and shows
    // up as a failed comparison instead of a null dereference.
    std::string call_bytes(const mcp::json& params) {
        const auto answer = post(call(1, "tools/call", params), session);
        return answer ? answer->body : "no answer";
    }

    std::string session;
    // Atomic because a handler can run on a thread other than the test's.
    std::atomic<int> calls{0};
};

// The doubled backslashes leave a literal \n in the string, as the line break appears inside the
// JSON reply. Only the first undeclared name is reported: with "c" and "d" both passed, the
// message speaks of "c".
const char* const undeclared_c =
    "USER_ERROR: 'T' has no parameter 'c'.\\nWhy: an undeclared argument is ignored, so the call would look like it "
    "succeeded while doing something other than what you asked.\\nFix: use one of: a, b.";

// The text is pasted in without escaping, so callers pass it already escaped, as in
// {\"b\":2,\"a\":1}.
std::string text_result(const std::string& text, bool is_error) {
    return R"({"jsonrpc":"2.0","id":1,"result":{"isError":)" + std::string(is_error ? "true" : "false") +
           R"(,"content":[{"type":"text","text":")" + text + R"("}]}})";
}
std::string error(int code, const std::string& message) {
    return R"({"jsonrpc":"2.0","id":1,"error":{"code":)" + std::to_string(code) + R"(,"message":")" + message + "\"}}";
}

TEST_F(ToolRegistryTest, ListsEveryToolOnceInNameOrder) {
    // The cursor matches nothing the server gave out; the full list must come back all the same.
    const auto listed = mcp::json::parse(post(call(1, "tools/list", {{"cursor", "x"}}), session)->body);
    std::vector<std::string> names;
    for (const auto& entry : listed["result"]["tools"]) {
        names.push_back(entry["name"]);
    }
    // The order is by character code, which puts the upper-case "T" ahead of the lower-case names.
    EXPECT_EQ(names, (std::vector<std::string>{"T", "get_log", "internal", "not_standard", "object_content",
                                               "open_scene", "replaced", "runtime", "save_scene", "string_content"}));
    // Index 6 is "replaced" in the order above, counting from "T" at 0.
    EXPECT_EQ(listed["result"]["tools"][6].dump(),
              R"({"name":"replaced","description":"second","inputSchema":{"type":"object"}})");
    // "tools" is the only key, so the answer offers no further page.
    EXPECT_EQ(listed["result"].size(), 1u);
    std::vector<std::string> copied;
    for (const mcp::tool& each : server->get_tools()) {
        copied.push_back(each.name);
    }
    EXPECT_EQ(copied, names);
}

TEST_F(ToolRegistryTest, CallsAnswerAsTheRegistryFixes) {
    struct row {
        const char* what;
        mcp::json params;
        std::string reply;
        // Expected runs of show_arguments alone. A row such as "a replaced tool" has 0 although
        // its tool answers, because that tool has its own handler.
        int calls;
    };
    // Failures come in two shapes. A missing or unknown tool name gives a JSON-RPC error, while
    // undeclared arguments, content that is not an array and standard exceptions give a result
    // with isError true. Arguments sent as a string are parsed first and then checked like an
    // object; absent ones reach the handler as {}.
    const row rows[] = {
        {"object arguments", {{"name", "T"}, {"arguments", {{"b", 2}, {"a", 1}}}},
         text_result(R"({\"b\":2,\"a\":1})", false), 1},
        {"the same arguments as a string", {{"name", "T"}, {"arguments", R"({"b":2,"a":1})"}},
         text_result(R"({\"b\":2,\"a\":1})", false), 1},
        {"no arguments", {{"name", "T"}}, text_result("{}", false), 1},
        {"arguments that are an array go unchecked", {{"name", "T"}, {"arguments", {1, 2}}},
         text_result("[1,2]", false), 1},
        {"a tool without parameters takes any", {{"name", "get_log"}, {"arguments", {{"zzz", 1}}}},
         text_result(R"({\"zzz\":1})", false), 1},
        {"undeclared arguments", {{"name", "T"}, {"arguments", {{"a", 1}, {"c", 2}, {"d", 3}}}},
         text_result(undeclared_c, true), 0},
        {"undeclared in a string", {{"name", "T"}, {"arguments", R"({"a":1,"c":2,"d":3})"}},
         text_result(undeclared_c, true), 0},
        {"an argument differing in case", {{"name", "T"}, {"arguments", {{"A", 1}}}},
         text_result("USER_ERROR: 'T' has no parameter 'A'.\\nWhy: an undeclared argument is ignored, so the call "
                     "would look like it succeeded while doing something other than what you asked.\\nFix: use one "
                     "of: a, b.",
                     true),
         0},
        {"no name", {{"arguments", mcp::json::object()}}, error(-32602, "Missing 'name' parameter"), 0},
        {"params that are not an object", {1}, error(-32602, "Missing 'name' parameter"), 0},
        {"an unknown tool", {{"name", "x"}}, error(-32602, "Tool not found: x"), 0},
        {"a name that is not a string", {{"name", 5}},
         error(-32603, "Internal error: [json.exception.type_error.302] type must be string, but is number"), 0},
        {"a replaced tool", {{"name", "replaced"}}, text_result("second", false), 0},
        {"object content", {{"name", "object_content"}},
         text_result("INTERNAL_ERROR: tool 'object_content' returned content that is not an array", true), 0},
        {"string content", {{"name", "string_content"}},
         text_result("INTERNAL_ERROR: tool 'string_content' returned content that is not an array", true), 0},
        {"a -32603 throw", {{"name", "internal"}}, text_result("INTERNAL_ERROR: broken.", true), 0},
        {"a standard exception", {{"name", "runtime"}}, text_result("plain failure", true), 0},
        {"a throw that is no exception", {{"name", "not_standard"}}, error(-32603, "Unknown internal error"), 0},
    };
    for (const row& each : rows) {
        // The rows share one fixture, so the count has to start afresh for each.
        calls = 0;
        EXPECT_EQ(call_bytes(each.params), each.reply) << each.what;
        EXPECT_EQ(calls.load(), each.calls) << each.what;
    }
}

TEST_F(ToolRegistryTest, StringArgumentsThatAreNotJsonAreRefused) {
    // In turn: broken JSON, an empty string, a second value after the first, and a comment, which
    // the parser does not accept either.
    for (const char* text : {"{oops", "", "{} {}", "// c\n{}"}) {
        const auto reply = mcp::json::parse(call_bytes({{"name", "T"}, {"arguments", text}}));
        EXPECT_EQ(reply["error"]["code"], -32602) << text;
        // rfind() with position 0 tests for a prefix, which leaves the parser's own details after
        // it open.
        EXPECT_EQ(reply["error"]["message"].get<std::string>().rfind("Invalid JSON arguments: [json.exception.parse_error.", 0),
                  0u)
            << reply.dump();
    }
    EXPECT_EQ(calls.load(), 0);
}

// The method is registered before the first tool, and register_tool() must not overwrite it. The
// tool must still be callable, so "tools/call" has to be set up even though "tools/list" was
// taken.
TEST(ToolRegistryAloneTest, AToolsMethodRegisteredFirstStaysInPlace) {
    log_capture quiet;
    // Port 0 lets the system choose a free port, which get_port() gives once the server has
    // started.
    mcp::server bare("127.0.0.1", 0, "Bare", "0.1", "/sse", "/message", "/mcp");
    bare.register_method("tools/list", [](const mcp::json&, const std::string&) { return mcp::json("mine"); });
    bare.register_tool(mcp::tool_builder("t").build(), [](const mcp::json&, const std::string&) { return mcp::json::array(); });
    // With false, start() returns while the server runs, so this same thread can go on to send
    // requests.
    ASSERT_TRUE(bare.start(false));
    httplib::Client client("127.0.0.1", bare.get_port());
    const auto opened = client.Post("/mcp", R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
                                    "application/json");
    ASSERT_TRUE(opened);
    // The session id comes from the reply to "initialize" and goes with the later requests as a
    // header.
    const httplib::Headers session = {{"Mcp-Session-Id", opened->get_header_value("Mcp-Session-Id")}};
    client.Post("/mcp", session, R"({"jsonrpc":"2.0","method":"notifications/initialized"})", "application/json");
    EXPECT_EQ(client.Post("/mcp", session, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})", "application/json")->body,
              R"({"jsonrpc":"2.0","id":2,"result":"mine"})");
    // The handler's empty array is valid content and comes back as such, with isError false.
    EXPECT_EQ(client.Post("/mcp", session, R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"t"}})",
                          "application/json")
                  ->body,
              R"({"jsonrpc":"2.0","id":3,"result":{"isError":false,"content":[]}})");
}

} // namespace
} // namespace mcp_test
