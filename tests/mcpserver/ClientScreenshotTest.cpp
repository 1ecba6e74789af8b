#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/ImageDecoder.h"
#include "core/EngineUtilities.h"
#include "mcpserver/ClientToolsFixture.h"
#include "mcpserver/McpTestClient.h"
#include "render/ImageReadInstruction.h"
#include "render/RenderSystem_Base.h"

namespace KS {

namespace {

constexpr std::chrono::seconds kAnswerBound{20};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The client's own read-back of the stage, as the render system hands its captures over.
Picture sReadBack;
void KeepReadBack(ImageReadInstruction_t& image)
{
    sReadBack.width = image.width;
    sReadBack.height = image.height;
    sReadBack.rgba.assign(image.data.begin(), image.data.begin() + ptrdiff_t(image.width) * image.height * 4);
}

// take_screenshot in the editor client headless on EGL, its capture taken by the
// render system of the client's frames.
class ClientScreenshotTest : public ClientToolsFixture {
protected:
    // The call answered while the client runs its frames.
    mcp::json Screenshot()
    {
        return McpTestClient::RequestWhilePumping(mServer->GetPort(), "tools/call",
                                                  {{"name", "take_screenshot"}, {"arguments", mcp::json::object()}},
                                                  [this] { Frames(1); }, kAnswerBound);
    }
    // The stage as the client reads it back itself, at the next frames.
    Picture ReadBack()
    {
        sReadBack = Picture();
        // The render system takes one capture at a time: the next once it has put the camera back after the tool's.
        bool taken = false;
        for (int frame = 0; frame < 5 && !(taken = gRenderSystem->RequestScreenShot(&KeepReadBack)); ++frame) {
            Frames(1);
        }
        EXPECT_TRUE(taken);
        for (int frame = 0; frame < 20 && taken && sReadBack.rgba.empty(); ++frame) {
            Frames(1);
        }
        return sReadBack;
    }
    // The reply's one PNG image item decoded; empty when it is not one.
    static Picture Decoded(const mcp::json& reply)
    {
        Picture picture;
        EXPECT_FALSE(IsError(reply)) << reply.dump().substr(0, 400);
        const mcp::json& content = reply["result"]["content"];
        if (content.size() != 1 || content[0].value("type", "") != "image" ||
            content[0].value("mimeType", "") != "image/png") {
            ADD_FAILURE() << "no one PNG image item";
            return picture;
        }
        const std::string data = content[0]["data"];
        const std::string png = Base64Decode(data.data(), data.size());
        ImageDecoder::Result image = ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        if (image.pixels == nullptr) {
            ADD_FAILURE() << "the data is no PNG";
            return picture;
        }
        picture.width = image.width;
        picture.height = image.height;
        picture.rgba.assign(image.pixels, image.pixels + size_t(image.width) * size_t(image.height) * 4);
        std::free(image.pixels);
        return picture;
    }
};

} // namespace

// The stage holds still in edit mode and while the game is paused, so the
// frame the tool captured and the one read back after it are the same.
TEST_F(ClientScreenshotTest, ThePictureIsTheStageAsTheClientReadsItBackInEditModeAndInPlay)
{
    // The stage takes its pane's size in the first frames.
    Frames(3);
    for (const bool play : {false, true}) {
        SCOPED_TRACE(play ? "play" : "edit");
        if (play) {
            ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
            Frames(30);
            ASSERT_EQ(Text(Call("play_pause")), "Player paused.");
            Frames(3);
        }
        const Picture shot = Decoded(Screenshot());
        const Picture stage = ReadBack();
        ASSERT_FALSE(stage.rgba.empty()) << "the client read nothing back";
        EXPECT_NE(std::adjacent_find(stage.rgba.begin(), stage.rgba.end(), std::not_equal_to<>()), stage.rgba.end())
            << "the stage shows something";
        EXPECT_EQ(shot.width, stage.width);
        EXPECT_EQ(shot.height, stage.height);
        EXPECT_TRUE(shot.rgba == stage.rgba) << "the picture is the stage's, pixel for pixel";
    }
}

// Full screen play widens the stage pane to the dock space as the game starts,
// and the stage's image follows a few frames later: a picture asked for at
// once is of the image as it is when taken, the stage laid out for the wider
// pane, not squeezed into the edit-mode size between black bars.
TEST_F(ClientScreenshotTest, APictureAskedForAsFullScreenPlayStartsIsOfTheWidenedStage)
{
    Frames(3);
    ASSERT_TRUE(mClient.GetEditor().GetPlayInFullScreen());
    int editWidth = 0, editHeight = 0;
    GetWindowSize(&editWidth, &editHeight);
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    const Picture shot = Decoded(Screenshot());
    int width = 0, height = 0;
    GetWindowSize(&width, &height);
    ASSERT_FALSE(width == editWidth && height == editHeight) << "the pane kept its edit-mode size";
    EXPECT_EQ(shot.width, width);
    EXPECT_EQ(shot.height, height);
}

} // namespace KS
