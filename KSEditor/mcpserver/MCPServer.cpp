/*
 * Runs the protocol server's life on the main thread and gives waiting request threads their turn
 * there. Start opens the dispatch queue before the server listens, and Stop closes it before the
 * server stops, so a request thread is not left waiting for a main thread that waits for it.
 * Update and WaitForCalls run posted calls with mRunningCalls set; a Restart asked for by such a
 * call is held and carried out by FinishCalls once the calls have ended.
 */
#include "mcpserver/MCPServer.h"

#include <chrono>
#include <exception>

#include "core/Log.h"
#include "mcp/server.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/InjectedInput.h"
#include "mcpserver/MainThreadDispatch.h"
#include "mcpserver/ScreenshotHandoff.h"
#include "mcpserver/ServerIdentity.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolSchema.h"
#include "shell/EditorUI.h"

namespace KS {

MCPServer::MCPServer(EditorUI& editor, Catalogue catalogue) : mEditor(editor), mCatalogue(catalogue) {}

MCPServer::~MCPServer()
{
    if (mServer != nullptr) {
        Stop();
    }
    ServerThread::Forget(&mEditor);
}

bool MCPServer::Start(int32_t port)
{
    Stop();
    DispatchQueue::Open();
    ServerThread::Record(&mEditor);
    try {
        auto server = std::make_unique<mcp::server>(
            ServerIdentity::kHost, port, ServerIdentity::kConstructionName, ServerIdentity::kConstructionVersion,
            ServerIdentity::kSseEndpoint, ServerIdentity::kMessageEndpoint, ServerIdentity::kMcpEndpoint);
        server->set_server_info(ServerIdentity::kName, ServerIdentity::kVersion);
        server->set_instructions(ServerIdentity::Instructions());
        server->set_capabilities(ServerIdentity::Capabilities());
        // A null catalogue starts the server without registering anything.
        if (mCatalogue != nullptr) {
            mCatalogue(*server, CatalogueDescriptions::Build());
        }
        // An exception from the check reaches the catch below before the server listens, so the
        // port stays unopened.
        for (const mcp::tool& tool : server->get_tools()) {
            ValidateToolSchema(tool.name, "schema", tool.input_schema);
        }
        if (!server->start(false)) {
            KS_LOG("MCP: port %d could not be opened; the MCP server is not running", port);
            mUnopenedPort = port;
            return false;
        }
        // Read back from the server, since port 0 lets the system pick the number.
        mPort = server->get_port();
        mServer = std::move(server);
    } catch (const std::exception& error) {
        KS_LOG("MCP: the MCP server on port %d could not start: %s", port, error.what());
        mUnopenedPort = port;
        return false;
    }
    return true;
}

void MCPServer::Stop()
{
    // First: stopping the protocol server waits for the request threads,
    // which wait for these calls and for the screenshot.
    DispatchQueue::Close();
    ScreenshotHandoff::Release();
    // Cleared even when no server runs, so a Stop also forgets the port of an earlier failed
    // Start.
    mUnopenedPort = 0;
    if (mServer == nullptr) {
        return;
    }
    try {
        mServer->stop();
    } catch (const std::exception& error) {
        KS_LOG("MCP: stopping the MCP server failed: %s", error.what());
    }
    mServer.reset();
    mPort = 0;
}

void MCPServer::Update()
{
    mRunningCalls = true;
    DispatchQueue::RunQueued();
    InjectedInputQueue::Deliver(mEditor.IsPlaying());
    FinishCalls();
}

void MCPServer::WaitForCalls(uint64_t nanoseconds)
{
    mRunningCalls = true;
    DispatchQueue::WaitAndRun(std::chrono::nanoseconds(nanoseconds));
    FinishCalls();
}

void MCPServer::Restart(int32_t port)
{
    if (mRunningCalls) {
        // Stopping now would wait for the request thread that waits for the very call running.
        mRestartHeld = true;
        mHeldPort = port;
        return;
    }
    Stop();
    // Port 0 means stop and stay stopped here, unlike in Start.
    if (port != 0) {
        Start(port);
    }
}

bool MCPServer::HasActiveClients() const
{
    return mServer != nullptr && mServer->has_clients();
}

void MCPServer::FinishCalls()
{
    // Cleared before Restart is called, which would otherwise hold the request again.
    mRunningCalls = false;
    if (mRestartHeld) {
        mRestartHeld = false;
        Restart(mHeldPort);
    }
}

} // namespace KS
