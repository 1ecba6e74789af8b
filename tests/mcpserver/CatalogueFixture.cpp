/*
 * Brings up the editor on a temporary copy of the sample project, with the MCP server listening,
 * and sends it tool calls as a client would. A request leaves from another thread and is run only
 * while this thread pumps the server, so waiting on its future without pumping would get no
 * answer. Request and Call do both; the Later variants leave the pumping to the test.
 */
#include "mcpserver/CatalogueFixture.h"

#include <chrono>
#include <filesystem>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ProjectSettingsCommands.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "mcpserver/McpTestClient.h"
#include "mcpserver/ToolCatalogue.h"
#include "platform/FileSystem_Linux.h"

namespace KS {

namespace {

constexpr std::chrono::seconds kAnswerBound{20};

} // namespace

// A constructor can't use ASSERT macros, which return from the function, so a failed step is
// recorded and the setup goes on. The editor owns the server and mServer only borrows it. Starting
// on port 0 lets the system pick a free port, which is read back afterwards.
CatalogueFixture::CatalogueFixture() : mProject(mTemp.Path() + "/Sample/")
{
    std::filesystem::copy(KS_SAMPLE_PROJECT, mProject, std::filesystem::copy_options::recursive);
    RefreshListing();
    EXPECT_TRUE(LoadProject((mProject + "Sample.ksp").c_str()));
    GetEditorRoot(false)->Get<AssetDatabase>()->SetSynchronous(true);
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    SetWindowSize(width, height);
    // Frames advance by a fixed 1/30 second however fast the machine is, so 30 of them make one
    // second of game time.
    SetFixedDelta(1.0f / 30.0f);
    EXPECT_TRUE(LoadScene((mProject + "Title.sne").c_str()));
    mEditor.SetLocalDataFolder(mTemp.Path());
    auto server = std::make_unique<MCPServer>(mEditor, ToolCatalogue::Register);
    mServer = server.get();
    mEditor.SetMCPServer(std::move(server));
    EXPECT_TRUE(mServer->Start(0));
    mPort = mServer->GetPort();
}

// Play is ended and the server stopped while the engine still exists; disposing of it comes last.
CatalogueFixture::~CatalogueFixture()
{
    if (mEditor.IsPlaying()) {
        mEditor.Run_Stop();
    }
    mServer->Stop();
    DisposeEngine();
}

void CatalogueFixture::RefreshListing()
{
    FileSystem_Linux files;
    // mProject ends in a slash, which is cut off here but kept for the listing: "/x/Sample/" is
    // set as "/x/Sample".
    files.SetProjectDirectory(mProject.substr(0, mProject.size() - 1));
    files.GetDirectoryListing(mProject, mEditor.GetProjectListing());
}

std::future<mcp::json> CatalogueFixture::RequestLater(const std::string& method, const mcp::json& params)
{
    return McpTestClient::RequestLater(mPort, method, params);
}

std::future<mcp::json> CatalogueFixture::CallLater(const std::string& tool, const mcp::json& arguments)
{
    return RequestLater("tools/call", {{"name", tool}, {"arguments", arguments}});
}

bool CatalogueFixture::PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    // The condition is tested before the deadline, so one that already holds succeeds without
    // running a call.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        mServer->WaitForCalls(1000000);
    }
    return true;
}

mcp::json CatalogueFixture::PumpUntilAnswered(std::future<mcp::json>& answer)
{
    // A wait of zero only polls, leaving this thread free to run the call being waited for. Taking
    // the answer uses up the future; after a timeout it is left untouched.
    const bool answered =
        PumpUntil([&answer] { return answer.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return answered ? answer.get() : mcp::json();
}

mcp::json CatalogueFixture::Request(const std::string& method, const mcp::json& params)
{
    std::future<mcp::json> answer = RequestLater(method, params);
    return PumpUntilAnswered(answer);
}

mcp::json CatalogueFixture::Call(const std::string& tool, const mcp::json& arguments)
{
    return Request("tools/call", {{"name", tool}, {"arguments", arguments}});
}

void CatalogueFixture::Update(int count)
{
    for (int i = 0; i < count; ++i) {
        mServer->Update();
        RunFrame();
    }
}

std::string CatalogueFixture::Text(const mcp::json& reply)
{
    return McpTestClient::ResultText(reply);
}

bool CatalogueFixture::IsError(const mcp::json& reply)
{
    return McpTestClient::IsError(reply);
}

} // namespace KS
