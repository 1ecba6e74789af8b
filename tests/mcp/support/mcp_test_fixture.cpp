/*
 * Runs a real server and talks to it over loopback, while the logger's output is collected in
 * memory for the tests to inspect. SetUp builds the server, registers its tools and starts it, and
 * only then makes the client, because the port is not known earlier. Requests go through post,
 * which open_session and call_tool build on; raw_exchange bypasses the HTTP client for text it
 * would not send. Log lines can arrive from server threads, so access to them is under a mutex.
 */
#include "support/mcp_test_fixture.h"

#include "mcp/logger.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mcp_test {

// The sink holds this object's address, so the capture must stay in place until its destructor
// takes the sink away.
log_capture::log_capture() {
    mcp::logger::instance().set_sink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

log_capture::~log_capture() { mcp::logger::instance().set_sink(nullptr); }

std::vector<std::string> log_capture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::vector<std::string> log_capture::matching(const std::string& text) const {
    std::vector<std::string> found;
    // Searches a copy taken by lines(), which locks for itself; holding the mutex here as well
    // would deadlock, as it is not recursive.
    for (const std::string& line : lines()) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

void log_capture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

std::string message_of(const std::string& line) {
    // The tag ends with ESC "[0m ".
    const std::size_t tag_end = line.find("\x1b[0m ");
    // The marker is five characters long: ESC, "[", "0", "m" and a space. A line without it is
    // returned whole.
    return tag_end == std::string::npos ? line : line.substr(tag_end + 5);
}

void mcp_server_test::SetUp() {
    make_server();
    // A test class that wants to register more first must clear the flag before SetUp runs, for
    // example in its constructor, and call start_server itself.
    if (start_in_setup) {
        start_server();
    }
}

void mcp_server_test::TearDown() {
    // Comes first so that no handler is still held in a "wait" call when the server is destroyed.
    tools.release_waits();
    client.reset();
    server.reset();
}

void mcp_server_test::make_server() {
    server = std::make_unique<mcp::server>("127.0.0.1", 0, "Test Server", "2.5", "/sse", "/message", "/mcp");
    server->set_capabilities({{"tools", mcp::json::object()}});
    server->set_instructions("Use the tools.");
    add_tools(*server);
}

void mcp_server_test::start_server() {
    // A failed assertion returns from this function only, leaving client null.
    ASSERT_TRUE(server->start(false));
    client = new_client();
}

std::unique_ptr<httplib::Client> mcp_server_test::new_client() const {
    auto made = std::make_unique<httplib::Client>("127.0.0.1", port());
    made->set_keep_alive(true);
    made->set_tcp_nodelay(true);
    return made;
}

httplib::Result mcp_server_test::post(const std::string& body, const std::string& session_id,
                                      const httplib::Headers& extra) {
    httplib::Headers headers = extra;
    if (!session_id.empty()) {
        // The headers are a multimap, so this adds to a session header already in extra and does
        // not replace it.
        headers.emplace("Mcp-Session-Id", session_id);
    }
    return client->Post("/mcp", headers, body, json_type);
}

std::string mcp_server_test::call(int id, const std::string& method, const mcp::json& params) {
    mcp::json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // Null leaves "params" out altogether, while an empty object is sent as {}.
    if (!params.is_null()) {
        message["params"] = params;
    }
    return message.dump();
}

std::string mcp_server_test::open_session() {
    const auto initialized = post(call(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    // The ASSERT macros need a function returning void, so failure is recorded here and an empty
    // id returned.
    EXPECT_TRUE(initialized);
    if (!initialized) {
        return "";
    }
    const std::string id = initialized->get_header_value("Mcp-Session-Id");
    const auto notified = post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})", id);
    EXPECT_TRUE(notified);
    EXPECT_EQ(notified ? notified->status : 0, 202);
    return id;
}

std::string mcp_server_test::raw_exchange(const std::string& text) const {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a connection
            // closed by the server into an error instead of a SIGPIPE that would end the test
            // process.
            const ssize_t wrote = send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(wrote);
        }
        pollfd readable{sock, POLLIN, 0};
        char buffer[4096];
        // The ten seconds apply to each wait, so they start again after every piece received.
        while (poll(&readable, 1, 10000) > 0) {
            const ssize_t got = recv(sock, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            answer.append(buffer, static_cast<std::size_t>(got));
        }
    }
    close(sock);
    return answer;
}

std::string mcp_server_test::call_tool(const std::string& session_id, const std::string& name,
                                       const mcp::json& arguments) {
    mcp::json params = {{"name", name}};
    if (!arguments.is_null()) {
        params["arguments"] = arguments;
    }
    const auto answer = post(call(7, "tools/call", params), session_id);
    if (!answer) {
        return "no answer";
    }
    const mcp::json reply = mcp::json::parse(answer->body);
    // A JSON-RPC error has no "result", so the whole reply is returned and a failed comparison
    // shows the error.
    return reply.contains("result") ? reply["result"].dump() : reply.dump();
}

} // namespace mcp_test
