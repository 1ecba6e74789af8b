// A protocol server on an ephemeral 127.0.0.1 port with the test tools, the
// lines it logs, and an HTTP client that talks to it as an MCP client does.
#pragma once

#include "mcp/server.h"
#include "support/test_tools.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mcp_test {

// Collects the logger's lines while it lives; standard error gets them again afterwards.
class log_capture {
public:
    log_capture();
    ~log_capture();

    std::vector<std::string> lines() const;
    // The lines that hold text, in order.
    std::vector<std::string> matching(const std::string& text) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The message of a line: what follows its timestamp and tag.
std::string message_of(const std::string& line);

class mcp_server_test : public ::testing::Test {
protected:
    static constexpr const char* json_type = "application/json";

    // The server is built and started by SetUp unless a test asks otherwise.
    void SetUp() override;
    void TearDown() override;

    // Builds the server with add_tools; register further tools or methods before start_server.
    void make_server();
    // The test tools by default.
    virtual void add_tools(mcp::server& target) { tools.register_on(target); }
    void start_server();
    int port() const { return server->get_port(); }

    std::unique_ptr<httplib::Client> new_client() const;
    // POST /mcp with the body and, when not empty, the session header.
    httplib::Result post(const std::string& body, const std::string& session_id = "",
                         const httplib::Headers& extra = {});
    // "initialize" then "notifications/initialized": the id of a ready session.
    std::string open_session();
    // A JSON-RPC request's body.
    static std::string call(int id, const std::string& method, const mcp::json& params);
    // Sends text as it is on a new connection and reads until the server closes it (or 10 s pass).
    std::string raw_exchange(const std::string& text) const;
    // The "result" of a tools/call on the session, as serialised bytes.
    std::string call_tool(const std::string& session_id, const std::string& name, const mcp::json& arguments);

    log_capture log;
    test_tools tools;
    std::unique_ptr<mcp::server> server;
    std::unique_ptr<httplib::Client> client;
    bool start_in_setup = true;
};

} // namespace mcp_test
