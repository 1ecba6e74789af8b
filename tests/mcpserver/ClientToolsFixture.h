#pragma once

#include <filesystem>
#include <string>

#include "client/SampleClientFixture.h"
#include "mcp/json.h"
#include "mcpserver/MCPServer.h"

namespace KS {

// The editor client headless on a copy of the sample, with the whole
// catalogue on an ephemeral port of 127.0.0.1 in place of the project's own
// server. Calls come over HTTP from another thread while this thread runs
// the client's loop; frames run only when the test asks.
class ClientToolsFixture : public SampleClientFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A tools/call on a session of its own: the JSON-RPC reply, null when none came.
    mcp::json Call(const std::string& tool, const mcp::json& arguments = mcp::json::object());
    // The reply's text, and whether it is an error.
    static std::string Text(const mcp::json& reply);
    static bool IsError(const mcp::json& reply);
    // A change's call: the answer's whole text, and then the project file as
    // a fresh load reads it equal to the editor's settings, or, refused, its bytes unchanged.
    void Expect(const char* tool, const mcp::json& arguments, const std::string& answer);
    // The identifier of the item a create call answered.
    std::string Created(const char* tool, const mcp::json& arguments);
    // The client's loop, one frame each.
    void Frames(int count);
    // The project file's bytes as they are on disk.
    std::string ProjectBytes() const;
    static std::string Read(const std::filesystem::path& file);
    // The settings as a fresh load of the project file written reads them back.
    std::string SettingsFromDisk();
    // The project file becomes a folder no save can rename over, whoever runs
    // the test; Unblock puts its bytes back.
    void BlockProjectFile();
    void UnblockProjectFile();

    static constexpr const char* kNotWritten =
        "STATE_ERROR: The change was made, but the project file could not be written.\nWhy: The project file or its "
        "folder cannot be written, so the change lives only in the editor.\nFix: Make the project file writable, then "
        "repeat the call to write it.";

    std::filesystem::path mProjectFile{mProject / "Sample.ksp"};
    MCPServer* mServer = nullptr;
    std::string mBlockedBytes;
};

} // namespace KS
