// The editor's MCP server with a catalogue, on an editor root of its own, and
// an agent's session over one keep-alive connection: what the editor's MCP
// benchmarks stand on. The editor and the root are set up before Start.
#pragma once

#include <memory>

#include "McpBenchSession.h"
#include "mcpserver/MCPServer.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

class EditorMcpBench {
public:
    explicit EditorMcpBench(KS::MCPServer::Catalogue catalogue) : mServer(mEditor, catalogue) {}
    ~EditorMcpBench()
    {
        mAgent.reset();
        mServer.Stop();
    }
    EditorMcpBench(const EditorMcpBench&) = delete;
    EditorMcpBench& operator=(const EditorMcpBench&) = delete;

    // The server on an ephemeral port, and the agent's session on it.
    void Start()
    {
        mServer.Start(0);
        mAgent = std::make_unique<McpAgentSession>(mServer.GetPort());
    }

    EditorTestRoot& Root() { return mRoot; }
    KS::EditorUI& Editor() { return mEditor; }
    KS::MCPServer& Server() { return mServer; }
    McpAgentSession& Agent() { return *mAgent; }

private:
    QuietMcpLog mQuiet;
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    KS::MCPServer mServer;
    std::unique_ptr<McpAgentSession> mAgent;
};
