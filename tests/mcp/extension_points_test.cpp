// The registration points beyond methods and tools, as a program embedding
// the server would use them: resources, notification and clean-up
// handlers, an authorisation check and a static mount.
#include "support/mcp_test_fixture.h"

#include <filesystem>
#include <fstream>

namespace mcp_test {
namespace {

class named_resource : public mcp::resource {
public:
    explicit named_resource(std::string uri) : uri_(std::move(uri)) {}
    mcp::json metadata() const override { return {{"uri", uri_}, {"name", uri_.substr(7)}}; }
    mcp::json contents() const override { return {{"uri", uri_}, {"text", "about " + uri_}}; }

private:
    std::string uri_;
};

// Leaves the server built but not started, so that each test can register its handlers, resources
// or mounts first and then call start_server itself.
class ExtensionPointsTest : public mcp_server_test {
protected:
    void SetUp() override {
        // Set before the base SetUp runs, because a value set afterwards could not influence it.
        start_in_setup = false;
        mcp_server_test::SetUp();
        make_server();
    }
    // The result of a request on a new session, or its error.
    mcp::json ask(const std::string& method, const mcp::json& params) {
        // Each call opens a session of its own, so no row depends on what an earlier one did. The
        // request id is fixed at 2, which is why every expected reply carries "id":2. A request
        // that got no answer becomes a JSON null, which fails the comparison in the caller instead
        // of dereferencing an empty result.
        const std::string session_id = open_session();
        const auto answer = post(call(2, method, params), session_id);
        return answer ? mcp::json::parse(answer->body) : mcp::json();
    }
};

TEST_F(ExtensionPointsTest, ResourcesAnswerTheFourResourceMethods) {
    server->register_method("resources/templates/list",
                            [](const mcp::json&, const std::string&) { return mcp::json{{"mine", true}}; });
    // Registered as b then a, while the expected lists have a first: the order comes from the URI
    // and not from the registration.
    server->register_resource("file://b", std::make_shared<named_resource>("file://b"));
    server->register_resource("file://a", std::make_shared<named_resource>("file://a"));
    start_server();
    struct row {
        const char* method;
        mcp::json params;
        const char* reply;
    };
    const row rows[] = {
        {"resources/list", mcp::json::object(),
         R"({"jsonrpc":"2.0","id":2,"result":{"resources":[{"uri":"file://a","name":"a"},{"uri":"file://b","name":"b"}]}})"},
        {"resources/list", {{"cursor", nullptr}},
         R"({"jsonrpc":"2.0","id":2,"result":{"resources":[{"uri":"file://a","name":"a"},{"uri":"file://b","name":"b"}],"nextCursor":""}})"},
        {"resources/read", {{"uri", "file://a"}},
         R"({"jsonrpc":"2.0","id":2,"result":{"contents":[{"uri":"file://a","text":"about file://a"}]}})"},
        {"resources/read", {{"uri", "file://A"}},
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Resource not found: file://A"}})"},
        {"resources/read", mcp::json::object(),
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Missing 'uri' parameter"}})"},
        {"resources/subscribe", {{"uri", "file://b"}}, R"({"jsonrpc":"2.0","id":2,"result":{}})"},
        {"resources/subscribe", {{"uri", "file://c"}},
         R"({"jsonrpc":"2.0","id":2,"error":{"code":-32602,"message":"Resource not found: file://c"}})"},
        // Registered before the first resource: it stays.
        {"resources/templates/list", mcp::json::object(), R"({"jsonrpc":"2.0","id":2,"result":{"mine":true}})"},
    };
    for (const row& r : rows) {
        // Replies are compared as text, so the order of the keys counts as well as their values.
        // The method and parameters are printed because the rows share one assertion.
        EXPECT_EQ(ask(r.method, r.params).dump(), r.reply) << r.method << " " << r.params.dump();
    }
}

TEST_F(ExtensionPointsTest, TheTemplatesListIsEmptyWhateverItIsAsked) {
    server->register_resource("file://a", std::make_shared<named_resource>("file://a"));
    start_server();
    // The unknown parameter must be ignored, not refused, and with no handler registered for the
    // method the built-in empty list answers.
    EXPECT_EQ(ask("resources/templates/list", {{"any", 1}}).dump(),
              R"({"jsonrpc":"2.0","id":2,"result":{"resourceTemplates":[]}})");
}

TEST_F(ExtensionPointsTest, ANotificationReachesItsHandlerAfterTheInitialisedStep) {
    // Guards seen, which the handlers fill while serving requests and the test body reads at the
    // end.
    std::mutex mutex;
    std::vector<std::string> seen;
    server->register_notification("notifications/initialized", [&](const mcp::json&, const std::string& session_id) {
        std::lock_guard<std::mutex> lock(mutex);
        // The handler asks the server for the session's state at the moment it runs, so the
        // recorded word tells whether the session was marked before or after the handler was
        // called.
        seen.push_back(std::string(server->is_session_initialized(session_id) ? "initialised " : "not yet ") +
                       session_id);
    });
    server->register_notification("notifications/cancelled", [&](const mcp::json& params, const std::string&) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back("cancelled " + params.dump());
        // Thrown after the entry is recorded, so the test can tell a handler that ran and failed
        // from one that was never called.
        throw std::runtime_error("handler trouble");
    });
    start_server();
    const std::string session_id = open_session();
    const auto answer =
        post(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":4}})", session_id);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 202) << "a handler's failure is logged, the reply unchanged";
    EXPECT_EQ(log.matching("Notification handler failed: notifications/cancelled, handler trouble").size(), 1u);
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(seen, (std::vector<std::string>{"initialised " + session_id, R"(cancelled {"requestId":4})"}));
}

TEST_F(ExtensionPointsTest, ACleanupHandlerRunsOnlyWhenItsOwnSessionCloses) {
    start_server();
    const std::string first = open_session();
    const std::string second = open_session();
    std::vector<std::string> ran;
    // Both handlers write to the same list under different words, so an entry shows which handler
    // ran and also which session id it was given.
    server->register_session_cleanup(first, [&](const std::string& id) { ran.push_back("first " + id); });
    server->register_session_cleanup(second, [&](const std::string& id) { ran.push_back("second " + id); });
    ASSERT_EQ(client->Delete("/mcp", {{"Mcp-Session-Id", second}})->status, 200);
    EXPECT_EQ(ran, (std::vector<std::string>{"second " + second}));
    // The session is already gone through the DELETE, so this second close must find no handler
    // left to run.
    server->close_session(second);
    EXPECT_EQ(ran.size(), 1u) << "dropped once run";
    ASSERT_EQ(client->Delete("/mcp", {{"Mcp-Session-Id", first}})->status, 200);
    EXPECT_EQ(ran, (std::vector<std::string>{"second " + second, "first " + first}));
}

TEST_F(ExtensionPointsTest, TheAuthHandlerSeesTheHeaderAndSessionOfEveryMcpRouteButThePreflight) {
    std::mutex mutex;
    std::vector<std::string> asked;
    server->set_auth_handler([&](const std::string& authorization, const std::string& session_id) {
        std::lock_guard<std::mutex> lock(mutex);
        // The bar separates the two arguments, so an empty one stays visible: an initialize with a
        // good token and no session is recorded as "Bearer good|".
        asked.push_back(authorization + "|" + session_id);
        return authorization == "Bearer good";
    });
    start_server();
    const auto refused = client->Post("/mcp", {{"Authorization", "Bearer bad"}},
                                      call(1, "initialize", {{"protocolVersion", "2025-06-18"}}), json_type);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_EQ(refused->body, R"({"error":"Unauthorized"})");
    // The accepted requests start on a connection of their own, not on the one that was refused.
    client = new_client();
    const httplib::Headers good = {{"Authorization", "Bearer good"}};
    const auto accepted = post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}), "", good);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->status, 200);
    const std::string session_id = accepted->get_header_value("Mcp-Session-Id");
    EXPECT_EQ(post(call(2, "ping", nullptr), session_id, good)->status, 200);
    // On this route the session id comes from the query and not from a header. The handler is
    // given "abc" although no such session was opened, so it must not take the id as proof of a
    // session.
    EXPECT_EQ(client->Post("/message?session_id=abc", good, call(3, "ping", nullptr), json_type)->status, 202);
    EXPECT_EQ(client->Options("/mcp")->status, 204) << "the preflight is never asked";
    std::lock_guard<std::mutex> lock(mutex);
    // Five requests leave four entries, in the order they were sent, and the missing one is the
    // OPTIONS request.
    EXPECT_EQ(asked, (std::vector<std::string>{"Bearer bad|", "Bearer good|", "Bearer good|" + session_id,
                                               "Bearer good|abc"}));
}

TEST_F(ExtensionPointsTest, AMountServesItsFolderBehindTheOriginCheck) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("mcp-mount-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the server is asked for it.
    std::ofstream(folder / "page.txt") << "hello";
    EXPECT_TRUE(server->set_mount_point("/static", folder.string(), {{"X-Served-By", "mount"}}));
    // A folder that does not exist is reported by the return value, and the server still starts
    // with the valid mount.
    EXPECT_FALSE(server->set_mount_point("/nothing", (folder / "missing").string()));
    start_server();
    const auto served = client->Get("/static/page.txt");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, "hello");
    EXPECT_EQ(served->get_header_value("X-Served-By"), "mount");
    // The same path has just been served with 200, so the 403 can only come from the added Origin
    // header.
    const auto foreign = new_client()->Get("/static/page.txt", {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->status, 403);
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace mcp_test
