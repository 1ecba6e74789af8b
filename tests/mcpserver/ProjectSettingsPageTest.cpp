/*
 * Runs the editor's UI on the sample project and clicks the settings page's switch for the MCP
 * server, then checks the setting, the server and what is drawn. OpenOnPort comes first in a test
 * and leaves the server off. Clicks, drawing and the server's update take effect as the driver
 * runs frames, so the checks follow a few frames. For the same reason, a client that waits for an
 * answer needs a thread of its own.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "KSBuildPaths.h"
#include "api/ProjectSettingsCommands.h"
#include "core/TempFolder.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/McpServerFixture.h"
#include "mcpserver/McpTestClient.h"
#include "panes/EditorPanes.h"
#include "shell/EditorColors.h"
#include "shell/EditorUI.h"
#include "shell/StaticWindowPane.h"
#include "support/EditorTestRoot.h"
#include "support/LoopbackPort.h"
#include "support/McpPing.h"
#include "support/UITestDriver.h"
#include "widgets/WidgetServices.h"

namespace KS {

namespace {

// The window's page list and the page it shows.
constexpr const char* kSidebar = "ProjectSidebar";
constexpr const char* kWindow = "ProjectContent";

// The editor's whole UI over the sample in an editor root, with the MCP server
// the client gives it, run as the client runs it: the server's update between frames.
class ProjectSettingsPageTest : public ::testing::Test {
protected:
    ProjectSettingsPageTest()
    {
        mEditor.SetPreferencesDirectory(mPreferences.Path() + "/");
        mEditor.Initialize(MakeEditorPane);
        WidgetServices::SetEditorUI(&mEditor);
        auto server = std::make_unique<MCPServer>(mEditor, McpServerFixture::RegisterTestTools);
        // Kept for the tests before the editor takes ownership on the next line; the pointer is
        // good until the editor lets the server go.
        mServer = server.get();
        mEditor.SetMCPServer(std::move(server));
        mDriver.SetUI([this] { McpServerFixture::ClientFrame(mEditor, mParameters); });
    }
    ~ProjectSettingsPageTest() override
    {
        // The driver's context is made current for the shutdown, and the shared pointer is cleared
        // before mEditor, which it points to, is destroyed.
        mDriver.MakeCurrent();
        mEditor.Shutdown();
        WidgetServices::SetEditorUI(nullptr);
    }

    // The sample open, its MCP server off on port, the page shown.
    void OpenOnPort(int port)
    {
        ASSERT_TRUE(mRoot.LoadProject(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp"));
        // Set before the editor is told of the project, so that it finds the server off and the
        // test's port in place.
        SetMCPEnabled(false);
        SetMCPPort(port);
        mEditor.NotifyProjectLoaded();
        mEditor.InitializePreferences();
        // After the first frames, which lay the panes out as the preferences say.
        mDriver.Frames(3);
        mDriver.MakeCurrent();
        mEditor.File_ProjectSettings();
        mDriver.Frames(2);
        ImRect page;
        ASSERT_TRUE(mDriver.FindItemRect(kSidebar, "\uf1e6  MCP Server", &page));
        mDriver.Click(UITestDriver::Centre(page));
        mDriver.Frames(2);
    }
    void ClickToggle()
    {
        ImRect toggle;
        ASSERT_TRUE(mDriver.FindItemRect(kWindow, "##mcp_enabled", &toggle));
        mDriver.Click(UITestDriver::Centre(toggle));
        mDriver.Frames(2);
    }
    // Error text is recognised by its colour: a count of zero means that no message is drawn.
    int ErrorTextVertices() const
    {
        return mDriver.CountVertices(ImGui::ColorConvertFloat4ToU32(EditorColors::Get(EditorColors::ErrorText)));
    }

    TempFolder mPreferences;
    EditorTestRoot mRoot;
    UITestDriver mDriver;
    EditorUI mEditor;
    MCPServer* mServer = nullptr;
    EditorUIFrameParameters mParameters;
};

} // namespace

TEST_F(ProjectSettingsPageTest, TheToggleStartsTheServerOnTheProjectsPortAndStopsIt)
{
    const int port = FreeLoopbackPort();
    OpenOnPort(port);
    ASSERT_FALSE(mServer->IsRunning());

    ClickToggle();
    EXPECT_TRUE(GetMCPEnabled());
    ASSERT_TRUE(mServer->IsRunning());
    EXPECT_EQ(mServer->GetPort(), port);
    EXPECT_TRUE(AnswersMcpPing(port));
    EXPECT_EQ(ErrorTextVertices(), 0);

    ClickToggle();
    EXPECT_FALSE(GetMCPEnabled());
    EXPECT_FALSE(mServer->IsRunning());
    EXPECT_FALSE(AnswersMcpPing(port));
}

TEST_F(ProjectSettingsPageTest, APortThatCannotBeOpenedIsShownUnderTheToggle)
{
    HeldPort taken;
    // 0 is also what GetMCPUnopenedPort gives when no port has failed, so a held port of 0 would
    // make the comparison below say nothing.
    ASSERT_NE(taken.Port(), 0);
    OpenOnPort(taken.Port());
    EXPECT_EQ(ErrorTextVertices(), 0);

    ClickToggle();
    EXPECT_TRUE(GetMCPEnabled());
    EXPECT_FALSE(mServer->IsRunning());
    EXPECT_EQ(mEditor.GetMCPUnopenedPort(), taken.Port());
    EXPECT_GT(ErrorTextVertices(), 0) << "no \"Not running\" line";

    ClickToggle();
    EXPECT_EQ(mEditor.GetMCPUnopenedPort(), 0);
    EXPECT_EQ(ErrorTextVertices(), 0);
}

TEST_F(ProjectSettingsPageTest, ACallIsAnsweredWhileTheShellsAlertIsOpen)
{
    OpenOnPort(FreeLoopbackPort());
    ClickToggle();
    ASSERT_TRUE(mServer->IsRunning());
    mEditor.ShowModalDialog("Save changes?", "Save", [](const ModalDialog::ReturnValues&) {});
    mDriver.Frames(2);
    ASSERT_NE(mDriver.FindWindow("Alert"), nullptr);
    ASSERT_TRUE(mEditor.GetModalDialog().IsOpen());

    const int port = mServer->GetPort();
    // The server answers from the frames run on this thread, so a client waiting here would block
    // the very update it waits for. The port is copied in, which keeps the worker away from
    // mServer. A failed connection gives a null result, caught by the text comparison.
    std::future<mcp::json> call = std::async(std::launch::async, [port] {
        McpTestClient client(port);
        return client.Connect().is_null() ? mcp::json() : client.Call("echo", {{"text", "while asked"}});
    });
    // Waits up to 5 ms between frames, so at most about 3 seconds of waiting over 600 frames, and
    // stops as soon as the answer is in.
    for (int frame = 0; frame < 600 && call.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready;
         ++frame) {
        mDriver.Frame();
    }
    ASSERT_EQ(call.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(McpTestClient::ResultText(call.get()), "while asked");
    EXPECT_TRUE(mEditor.GetModalDialog().IsOpen());
    EXPECT_TRUE(mDriver.FindWindow("Alert")->Active);
}

} // namespace KS
