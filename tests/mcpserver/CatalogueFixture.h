#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>

#include "core/TempFolder.h"
#include "mcp/json.h"
#include "mcpserver/MCPServer.h"
#include "shell/EditorUI.h"

namespace KS {

// The editor's whole catalogue on an ephemeral port of 127.0.0.1, the
// host's editor root on a copy of the sample with its title scene open and
// the copy's listing held by the editor, as an agent finds it. Calls come over HTTP from another thread while this
// thread runs the client's loop.
class CatalogueFixture : public ::testing::Test {
protected:
    CatalogueFixture();
    ~CatalogueFixture() override;

    // A request on a session of its own, answered while the loop runs: the JSON-RPC reply.
    mcp::json Request(const std::string& method, const mcp::json& params = mcp::json::object());
    mcp::json Call(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // The same request sent from another thread and left to be answered: pump it with PumpUntil.
    std::future<mcp::json> RequestLater(const std::string& method, const mcp::json& params = mcp::json::object());
    std::future<mcp::json> CallLater(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // Runs the calls that arrive until done() holds or the answer bound has passed; false then.
    bool PumpUntil(const std::function<bool()>& done);
    // The reply once answered while the calls run; null when none came within the bound.
    mcp::json PumpUntilAnswered(std::future<mcp::json>& answer);
    // The loop's update and one engine frame, as a pass of the client's main loop.
    void Update(int count = 1);
    // The copy's listing read again, as the client refreshes it after a change on disk.
    void RefreshListing();

    static std::string Text(const mcp::json& reply);
    static bool IsError(const mcp::json& reply);

    TempFolder mTemp;
    std::string mProject;  // the sample's copy, ending in "/"
    EditorUI mEditor;
    MCPServer* mServer = nullptr;
    int mPort = 0;
};

} // namespace KS
