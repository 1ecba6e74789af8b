#pragma once

#include <cstdint>
#include <memory>

#include "shell/MCPServerHost.h"

namespace mcp {
class server;
} // namespace mcp

namespace KS {

class EditorUI;
struct CatalogueDescriptions;

// The editor's one MCP server: the protocol server for the open project on
// 127.0.0.1, its catalogue, and the pump that runs every call's body on the
// main thread between frames. Main thread only.
class MCPServer : public MCPServerHost {
public:
    // Registers the tools and resource methods on a server being started,
    // with the descriptions joined for this start.
    using Catalogue = void (*)(mcp::server& server, const CatalogueDescriptions& descriptions);

    MCPServer(EditorUI& editor, Catalogue catalogue);
    ~MCPServer() override;
    MCPServer(const MCPServer&) = delete;
    MCPServer& operator=(const MCPServer&) = delete;

    // Restarts the server on port (0: an ephemeral one, see GetPort). False,
    // with one log line and the holder stopped, when the port cannot be
    // opened or the server cannot be made; nothing is thrown.
    bool Start(int32_t port);
    void Stop() override;
    // The dispatch phase, then the input phase; a restart a call asked for comes after.
    void Update() override;
    void WaitForCalls(uint64_t nanoseconds) override;
    void Restart(int32_t port) override;
    bool IsRunning() const override { return mServer != nullptr; }
    bool HasActiveClients() const override;
    int32_t GetUnopenedPort() const override { return mUnopenedPort; }
    // The port listened on; 0 while stopped.
    int32_t GetPort() const { return mPort; }
    // The protocol server while running (tests move its session clock); null while stopped.
    mcp::server* GetProtocolServer() const { return mServer.get(); }

private:
    // After calls ran: the restart one of them asked for.
    void FinishCalls();

    EditorUI& mEditor;
    Catalogue mCatalogue;
    std::unique_ptr<mcp::server> mServer;  // null while stopped
    int32_t mPort = 0;                     // 0 while stopped
    int32_t mUnopenedPort = 0;
    bool mRunningCalls = false;  // inside a dispatch phase: restarts wait for its end
    bool mRestartHeld = false;
    int32_t mHeldPort = 0;
};

} // namespace KS
