/*
 * Supplies the test tools, starts and stops the server around each test, and provides the helpers
 * that post calls and pump them. A call travels from a CallLater thread over HTTP to a request
 * thread, which waits while Update runs the tool body on the test's thread. The tool bodies are
 * free functions, so they reach the test through static state: sEditor, RunOrder() and
 * DuringRecord(). The constructor resets that state, which means two fixtures must not be alive at
 * once.
 */
#include "mcpserver/McpServerFixture.h"

#include <stdexcept>
#include <thread>

#include "api/ProjectSettingsCommands.h"
#include "mcp/mcp_exception.h"
#include "mcp/server.h"
#include "mcp/tool_builder.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/McpTestClient.h"
#include "mcpserver/ScreenshotHandoff.h"
#include "mcpserver/ToolErrors.h"

namespace KS {

namespace {

// Lets Reload find the editor; set by the constructor before the server starts and cleared by the
// destructor after it stops.
EditorUI* sEditor = nullptr;

mcp::json Text(const std::string& text)
{
    return mcp::json::array({{{"type", "text"}, {"text", text}}});
}

mcp::json Echo(const mcp::json& arguments, const std::string&)
{
    return Text(arguments.value("text", ""));
}

mcp::json Record(const mcp::json& arguments, const std::string&)
{
    const int n = arguments.value("n", 0);
    // The number is recorded before the hook runs, so a hook already sees its own call in
    // RunOrder().
    McpServerFixture::RunOrder().push_back(n);
    if (McpServerFixture::DuringRecord()) {
        McpServerFixture::DuringRecord()();
    }
    return Text(std::to_string(n));
}

mcp::json Fail(const mcp::json& arguments, const std::string&)
{
    return McpServerFixture::FailAs(arguments.value("kind", ""));
}

mcp::json Edit(const mcp::json&, const std::string&)
{
    // Throws in play mode, before any text is returned. The message names "delete_list", although
    // the tool is registered as "edit".
    RequireEditMode("delete_list");
    return Text("edited");
}

mcp::json Reload(const mcp::json&, const std::string&)
{
    sEditor->NotifyProjectLoaded();
    return Text("reloaded");
}

mcp::json Nested(const mcp::json&, const std::string&)
{
    // The body already runs on the main thread, so this call throws and the inner lambda is not
    // reached.
    return ExecuteOnMainThread([] { return Text("never"); });
}

// As the screenshot tool does: one step on the main thread, then the wait on its own thread.
mcp::json Screenshot(const mcp::json&, const std::string&)
{
    // Blocks the request thread until an Update has run Begin, so the wait below cannot start
    // before the hand-off has begun.
    ExecuteOnMainThread([] {
        ScreenshotHandoff::Begin();
        return mcp::json();
    });
    std::string picture;
    if (ScreenshotHandoff::Wait(picture) != ScreenshotHandoff::Outcome::kPicture) {
        throw mcp::mcp_exception(mcp::error_code::internal_error, "no screenshot");
    }
    return Text(picture);
}

} // namespace

mcp::json McpServerFixture::FailAs(const std::string& kind)
{
    if (kind == "bad") {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "bad");
    }
    if (kind == "state") {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "STATE_ERROR: x");
    }
    if (kind == "runtime") {
        throw std::runtime_error("boom");
    }
    // An int is not a std::exception, so it exercises the handling of unknown exceptions. Every
    // kind not matched above, including an empty one, ends here.
    throw 42;
}

std::vector<int>& McpServerFixture::RunOrder()
{
    static std::vector<int> order;
    return order;
}

std::function<void()>& McpServerFixture::DuringRecord()
{
    static std::function<void()> hook;
    return hook;
}

void McpServerFixture::RegisterTestTools(mcp::server& server, const CatalogueDescriptions&)
{
    server.register_tool(mcp::tool_builder("echo").with_string_param("text", "What to answer", false).build(),
                         MainThreadDispatch(Echo));
    server.register_tool(mcp::tool_builder("record").with_number_param("n", "The call's number", true).build(),
                         MainThreadDispatch(Record));
    server.register_tool(mcp::tool_builder("fail").with_string_param("kind", "How to fail", true).build(),
                         MainThreadDispatch(Fail));
    server.register_tool(mcp::tool_builder("edit").build(), MainThreadDispatch(Edit));
    server.register_tool(mcp::tool_builder("reload").build(), MainThreadDispatch(Reload));
    server.register_tool(mcp::tool_builder("nested").build(), MainThreadDispatch(Nested));
    // Registered without MainThreadDispatch, because its wait would otherwise hold up the main
    // thread.
    server.register_tool(mcp::tool_builder("screenshot").build(), Screenshot);
}

MCPServer& McpServerFixture::InstallServer(EditorUI& editor)
{
    auto server = std::make_unique<MCPServer>(editor, RegisterTestTools);
    // The reference is taken before ownership moves to the editor. The server object itself stays
    // where it is on the heap, so the reference holds as long as the editor keeps it.
    MCPServer& installed = *server;
    editor.SetMCPServer(std::move(server));
    return installed;
}

McpServerFixture::McpServerFixture()
{
    sEditor = &mEditor;
    RunOrder().clear();
    DuringRecord() = nullptr;
    DispatchQueue::SetBusyLimit(DispatchQueue::kDefaultBusyLimit);
    // EXPECT rather than ASSERT, since a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(mServer.Start(0));
    mPort = mServer.GetPort();
    EXPECT_GT(mPort, 0);
    // A reload restarts the server on the port it listens on now.
    SetMCPEnabled(true);
    SetMCPPort(mPort);
}

McpServerFixture::~McpServerFixture()
{
    // Stopping first releases calls that still wait, while the editor and sEditor are still valid.
    mServer.Stop();
    DispatchQueue::SetBusyLimit(DispatchQueue::kDefaultBusyLimit);
    sEditor = nullptr;
}

std::future<mcp::json> McpServerFixture::CallLater(const std::string& tool, const mcp::json& arguments)
{
    // Copied on the caller's thread, so a later change of mPort neither races with the new thread
    // nor redirects it.
    const int port = mPort;
    return std::async(std::launch::async, [port, tool, arguments] {
        McpTestClient client(port);
        if (client.Connect().is_null()) {
            return mcp::json();
        }
        return client.Call(tool, arguments);
    });
}

mcp::json McpServerFixture::PumpUntilAnswered(std::future<mcp::json>& call)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    while (call.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() > deadline) {
            // A timeout gives null, for which IsError is false and ResultText is "", so tests need
            // to check the text as well.
            return nullptr;
        }
        mServer.Update();
        mServer.WaitForCalls(1000000);
    }
    return call.get();
}

bool McpServerFixture::WaitForQueued(size_t count)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    // Sleeps instead of updating, which leaves the calls queued. More calls than count also
    // satisfy it.
    while (DispatchQueue::QueuedCount() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void McpServerFixture::ClientFrame(EditorUI& editor, EditorUIFrameParameters& parameters)
{
    // Server calls come first, so commands they queue can run in the same pass, before the frame
    // is drawn.
    editor.UpdateMCPServer();
    editor.RunQueuedCommands();
    parameters = EditorUIFrameParameters();
    editor.BeginFrame(parameters);
    editor.Update(parameters);
    editor.EndFrame();
}

} // namespace KS
