#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "KSBuildPaths.h"
#include "client/EditorClient_Linux.h"
#include "core/TempFolder.h"

namespace KS {

// The editor client in this process, headless, on a copy of the sample with a
// settings folder of the test's own and its watch acting at once. Each
// Update runs one frame and writes its picture to "shot.png" in the folder.
class SampleClientFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy(KS_SAMPLE_PROJECT, mProject, std::filesystem::copy_options::recursive);
        setenv("XDG_CONFIG_HOME", (mFolder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mFolder / "data").c_str(), 1);
        EditorClientOptions options;
        options.projectFolder = mProject.string();
        options.screenshot = (mFolder / "shot.png").string();
        options.frames = 1;
        options.theme = 0;
        options.watchLatencySeconds = 0.0;
        ASSERT_TRUE(mClient.Initialize(options));
    }

    void TearDown() override
    {
        mClient.Shutdown();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::filesystem::path mProject{mFolder / "Sample"};
    EditorClient_Linux mClient;
};

} // namespace KS
