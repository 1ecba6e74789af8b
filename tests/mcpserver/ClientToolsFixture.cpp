/*
 * Runs the editor client with a tool server attached and gives tests calls that travel through
 * that server to the project file. SetUp brings the client up before it hands the editor a server,
 * and Call starts that server again when it has stopped. Expect joins the pieces: it compares the
 * answer, then holds the file on disk against what the editor reports. mServer is a plain pointer;
 * the server itself is handed to the editor.
 */
#include "mcpserver/ClientToolsFixture.h"

#include <chrono>

#include "mcpserver/McpTestClient.h"
#include "mcpserver/ToolCatalogue.h"

namespace KS {

namespace {

constexpr std::chrono::seconds kAnswerBound{20};

} // namespace

void ClientToolsFixture::SetUp()
{
    SampleClientFixture::SetUp();
    EditorUI& editor = mClient.GetEditor();
    auto server = std::make_unique<MCPServer>(editor, ToolCatalogue::Register);
    mServer = server.get();
    editor.SetMCPServer(std::move(server));
    ASSERT_TRUE(mServer->Start(0));
}

void ClientToolsFixture::TearDown()
{
    // Play is stopped before the base class tears the client down, so a test that ended in
    // mid-play does not carry it into the teardown.
    if (mClient.GetEditor().IsPlaying()) {
        mClient.GetEditor().Run_Stop();
    }
    SampleClientFixture::TearDown();
}

mcp::json ClientToolsFixture::Call(const std::string& tool, const mcp::json& arguments)
{
    // A project reload stops the server after its answer: the agent's next call finds it again.
    if (!mServer->IsRunning() && !mServer->Start(0)) {
        return mcp::json();
    }
    return McpTestClient::RequestWhilePumping(
        mServer->GetPort(), "tools/call", {{"name", tool}, {"arguments", arguments}},
        [this] { mServer->WaitForCalls(1000000); }, kAnswerBound);
}

std::string ClientToolsFixture::Text(const mcp::json& reply)
{
    return McpTestClient::ResultText(reply);
}

bool ClientToolsFixture::IsError(const mcp::json& reply)
{
    return McpTestClient::IsError(reply);
}

void ClientToolsFixture::Expect(const char* tool, const mcp::json& arguments, const std::string& answer)
{
    SCOPED_TRACE(std::string(tool) + " " + arguments.dump());
    const std::string bytes = ProjectBytes();
    const mcp::json reply = Call(tool, arguments);
    EXPECT_EQ(Text(reply), answer);
    if (IsError(reply)) {
        EXPECT_TRUE(ProjectBytes() == bytes) << "a refused change writes nothing";
        return;
    }
    // Read before the reload, which replaces the editor's state with the file's and would hide a
    // change that was not saved.
    const std::string settings = Text(Call("get_project_settings"));
    const std::string reread = SettingsFromDisk();
    EXPECT_EQ(reread, settings) << reread.substr(reread.find("exportTargets")) << "\n" << settings.substr(settings.find("exportTargets"));
}

std::string ClientToolsFixture::Created(const char* tool, const mcp::json& arguments)
{
    // Parsing without exceptions turns an error text into a discarded value, which gives an empty
    // identifier.
    const mcp::json item = mcp::json::parse(Text(Call(tool, arguments)), nullptr, false);
    return item.is_object() && item.contains("identifier") ? item["identifier"].get<std::string>() : "";
}

void ClientToolsFixture::Frames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        mClient.Update();
    }
}

std::string ClientToolsFixture::ProjectBytes() const
{
    return Read(mProjectFile);
}

std::string ClientToolsFixture::Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ClientToolsFixture::SettingsFromDisk()
{
    EXPECT_TRUE(mClient.LoadProjectWithPath(mProject.string(), false));
    return Text(Call("get_project_settings"));
}

void ClientToolsFixture::BlockProjectFile()
{
    mBlockedBytes = ProjectBytes();
    std::filesystem::remove(mProjectFile);
    // The inner folder keeps the outer one from being empty, and a rename cannot replace a folder
    // that holds something.
    std::filesystem::create_directories(mProjectFile / "held");
}

void ClientToolsFixture::UnblockProjectFile()
{
    std::filesystem::remove_all(mProjectFile);
    // The temporary stream closes at the end of the statement, so the bytes are written out before
    // the return.
    std::ofstream(mProjectFile, std::ios::binary) << mBlockedBytes;
}

} // namespace KS
