#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "assets/ImageDecoder.h"
#include "client/EditorClient_Linux.h"
#include "core/TempFolder.h"
#include "support/GoldenImage.h"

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

    // One frame of the loop, with the commands queued during it.
    void Frame() { ASSERT_TRUE(mClient.Update()); }
    ModalDialog& Alert() { return mClient.GetEditor().GetModalDialog(); }
    FileDialog& Dialog() { return mClient.GetFileDialog(); }

    // The scene's first object without a parent; 0 for none.
    static uint64_t FirstObject()
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        for (int index = 0; index < count; ++index) {
            if (records[index].parentId == 0) {
                return records[index].id;
            }
        }
        return 0;
    }

    // An undoable change to the scene.
    void Edit()
    {
        const uint64_t object = FirstObject();
        ASSERT_NE(object, 0u);
        ::ObjectInfo info{};
        DescribeObject(&info, object);
        info.x += 25.0f;
        UpdateObjectInfo(object, info);
        ASSERT_TRUE(mClient.HasUnsavedChanges());
    }

    // The last frame's picture against a golden of the client tests' folder.
    testing::AssertionResult ShotMatches(const char* golden)
    {
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = Pixels(mFolder / "shot.png", width, height);
        if (rgba.empty()) {
            return testing::AssertionFailure() << "no picture";
        }
        return GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR "/client/golden/") + golden, rgba, width, height);
    }

    // A PNG file's pixels, RGBA, the top row first; empty when it does not decode.
    static std::vector<uint8_t> Pixels(const std::filesystem::path& png, int& width, int& height)
    {
        std::ifstream in(png, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ImageDecoder::Result image = ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (image.pixels == nullptr) {
            return {};
        }
        width = image.width;
        height = image.height;
        std::vector<uint8_t> rgba(image.pixels, image.pixels + size_t(width) * height * 4);
        std::free(image.pixels);
        return rgba;
    }

    TempFolder mTemp;
    std::filesystem::path mFolder{mTemp.Path()};
    std::filesystem::path mProject{mFolder / "Sample"};
    EditorClient_Linux mClient;
};

} // namespace KS
