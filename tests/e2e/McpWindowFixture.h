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
        mPort = FreeLoopbackPort();
        EditorTestRoot root;
        EXPECT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
        SetMCPEnabled(true);
        SetMCPPort(mPort);
        EXPECT_TRUE(root.Root().Get<KS::Project>()->Save((project / "Sample.ksp").c_str(), root.Root().GetStorage(), 0));
        return project;
    }
    std::string Base() const { return "http://localhost:" + std::to_string(mPort); }
    std::string Url() const { return Base() + "/mcp"; }
    bool Answers() const { return AnswersMcpPing(mPort); }

    int mPort = 0;
};
