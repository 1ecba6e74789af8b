#pragma once

// Before X11's headers, whose Success and None macros break httplib's.
#include "support/McpPing.h"

#include <filesystem>
#include <string>

#include "EditorWindowFixture.h"
#include "api/ProjectSettingsCommands.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"
#include "support/LoopbackPort.h"

// The editor under Xvfb on a copy of the sample whose project starts its MCP server on a free port.
class McpWindowFixture : public EditorWindowFixture {
protected:
    std::filesystem::path McpSample(const char* name)
    {
        const std::filesystem::path project = CopySample(name);
        ServeMcp(project / "Sample.ksp");
        return project;
    }
    // The project file's setting that starts the editor's MCP server, on a free port.
    void ServeMcp(const std::filesystem::path& projectFile)
    {
        mPort = FreeLoopbackPort();
        EditorTestRoot root;
        EXPECT_TRUE(root.LoadProject(projectFile.string()));
        SetMCPEnabled(true);
        SetMCPPort(mPort);
        EXPECT_TRUE(root.Root().Get<KS::Project>()->Save(projectFile.c_str(), root.Root().GetStorage(), 0));
    }
    // The editor's window once its server answers and the sample's title scene is open in it; 0 when not.
    Window WaitForTitleScene(EditorProcess& editor)
    {
        const Window window = WaitForEditorWindow();
        if (window == 0 || !WaitUntil([&] { return Answers(); })) {
            ADD_FAILURE() << editor.Log();
            return 0;
        }
        InFileDialog(window, [&](const std::function<bool()>& shown) { return Key("ctrl+o", shown); }, "Title.sne");
        if (!WaitForTitle(window, "Kestrine - Title.sne")) {
            ADD_FAILURE() << Title(window);
            return 0;
        }
        return window;
    }
    std::string Base() const { return "http://localhost:" + std::to_string(mPort); }
    std::string Url() const { return Base() + "/mcp"; }
    bool Answers() const { return AnswersMcpPing(mPort); }

    int mPort = 0;
};
