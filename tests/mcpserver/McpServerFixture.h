#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "mcp/json.h"
#include "mcpserver/MCPServer.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace mcp {
class server;
} // namespace mcp

namespace KS {

struct CatalogueDescriptions;

// The editor's MCP server in an editor root, over a catalogue of the tests'
// own, started on an ephemeral port of 127.0.0.1. Calls come from other
// threads over HTTP, as agents' do; the test's thread is the client's loop.
//
// The test tools: "echo" answers its "text"; "record" appends its "n" to
// RunOrder(); "fail" throws by its "kind" ("bad", "state", "runtime", "int");
// "edit" is an editing tool ("delete_list"); "reload" reloads the project as
// open_project does; "nested" posts a call from the main thread; "screenshot"
// waits on the screenshot hand-off on its request thread and answers its picture.
class McpServerFixture : public ::testing::Test {
public:
    static void RegisterTestTools(mcp::server& server, const CatalogueDescriptions& descriptions);
    // The "n" of every "record" call, in the order the bodies ran.
    static std::vector<int>& RunOrder();
    // The "fail" body: -32602 "bad", -32602 "STATE_ERROR: x", a runtime_error "boom", or an int.
    static mcp::json FailAs(const std::string& kind);
    // Run inside each "record" body, on the main thread; empty for nothing.
    static std::function<void()>& DuringRecord();

    // One pass of the client's loop over the editor's UI: the server's calls, the queued commands, a frame.
    static void ClientFrame(EditorUI& editor, EditorUIFrameParameters& parameters);

    static constexpr std::chrono::seconds kAnswerBound{10};

protected:

    McpServerFixture();
    ~McpServerFixture() override;

    // A call on a thread of its own, with a session of its own.
    std::future<mcp::json> CallLater(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // Updates as the loop does until the call is answered; null after kAnswerBound.
    mcp::json PumpUntilAnswered(std::future<mcp::json>& call);
    // Waits, running nothing, until count calls are queued; false after kAnswerBound.
    static bool WaitForQueued(size_t count);

    // The shell owns the server, as the client hands it over.
    static MCPServer& InstallServer(EditorUI& editor);

    EditorTestRoot mRoot;
    EditorUI mEditor;
    MCPServer& mServer = InstallServer(mEditor);
    int mPort = 0;
};

} // namespace KS
