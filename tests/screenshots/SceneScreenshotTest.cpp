#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/EventManager.h"
#include "core/TimeManager.h"
#include "input/CameraManager.h"
#include "input/Device.h"
#include "input/InputManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"
#include "scene/SceneManager.h"
#include "scene/SceneTestSupport.h"
#include "support/SceneScreenshotFixture.h"
#include "screenshots/DrawingRoot.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;

using ScreenshotTest::kHeight;
using ScreenshotTest::kWidth;
using ScreenshotTest::DrawingRoot;

// A unit square centred on its origin, written once into the context's array under id.
int32_t SquareMesh(KS::RenderContext& context, uint64_t id)
{
    int32_t offset = context.GetVertexOffsetForMesh(id);
    if (offset >= 0) {
        return offset;
    }
    offset = context.AllocateVerts(6);
    const float h = 0.5f;
    const KS::RenderContext::Vertex square[6] = {{-h, -h, 0, 1, 1, 1, 1, 1}, {h, -h, 1, 1, 1, 1, 1, 1},
                                                 {h, h, 1, 0, 1, 1, 1, 1},   {-h, -h, 0, 1, 1, 1, 1, 1},
                                                 {h, h, 1, 0, 1, 1, 1, 1},   {-h, h, 0, 0, 1, 1, 1, 1}};
    std::copy(square, square + 6, context.GetVertices() + offset);
    context.RegisterMesh(id, offset, 6);
    return offset;
}

Mesh Record(int32_t offset, int32_t texture, float x, float y, float width, float height, int32_t layer,
            const std::vector<float>& tint)
{
    Mesh mesh;
    mesh.vertexOffset = offset;
    mesh.vertexCount = 6;
    mesh.textureId = texture;
    mesh.x = x;
    mesh.y = y;
    mesh.scaleX = width;
    mesh.scaleY = height;
    mesh.layer = layer;
    std::copy(tint.begin(), tint.end(), mesh.tintColor);
    mesh.uvOffsetScale[2] = 1.0f;
    mesh.uvOffsetScale[3] = 1.0f;
    mesh.blendMode = 1;
    return mesh;
}

using SceneScreenshotTest = SceneScreenshotFixture;

TEST_F(SceneScreenshotTest, MeshRecordsWrittenInTheDrawingPhaseReachTheImageSortedAndMoving)
{
    DrawingRoot root;
    UseRoot(root.Pool(), kWidth, kHeight);
    KS::RenderContext& context = root.Context();
    root.DrawEveryFrame([&] {
        int32_t texture = context.GetTextureHandle(context.GetWhiteImage());
        int32_t square = SquareMesh(context, 1);
        // A red square moving right at 40 units a second, above a green bar
        // drawn after it on a lower layer; a rotated blue square at the top left.
        context.DrawMesh(Record(square, texture, 12.0f + 40.0f * root.Seconds(), 24, 12, 12, 1, {1, 0, 0, 1}));
        context.DrawMesh(Record(square, texture, 32, 24, 64, 6, 0, {0, 0.8f, 0, 1}));
        Mesh turned = Record(square, texture, 12, 38, 10, 10, 0, {0.2f, 0.4f, 1, 1});
        turned.rotation = 45.0f;
        context.DrawMesh(turned);
    });
    RunFrames(3, 0.25f);

    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    ASSERT_EQ(ImageHeight(), kHeight);
    // Three frames of a quarter second: the square stands at x 42. Rows count from the top.
    EXPECT_EQ(Pixel(image, 42, 24), (std::vector<int>{255, 0, 0, 255})) << "the square, over the bar";
    EXPECT_EQ(Pixel(image, 12, 24), (std::vector<int>{0, 204, 0, 255})) << "the bar where the square started";
    EXPECT_EQ(Pixel(image, 42, 12), (std::vector<int>{0, 0, 0, 255})) << "a game's image is cleared black";
    EXPECT_EQ(Pixel(image, 12, 10), (std::vector<int>{51, 102, 255, 255})) << "the blue square, near the top";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "hand_written_meshes.png")));
}

TEST_F(SceneScreenshotTest, AProjectSceneIsDrawnAtTheStageSize)
{
    const std::string project = std::string(KS_TEST_SOURCE_DIR) + "/../examples/Sample/Sample.ksp";
    EXPECT_FALSE(LoadScene(project, "Missing.sne"));
    ASSERT_TRUE(LoadScene(project, "Start.sne"));
    // Its images load in the background: frames run until the picture holds still.
    std::vector<uint8_t> image;
    std::vector<uint8_t> previous;
    for (int frame = 0; frame < 600 && (image.empty() || image != previous || Pixel(image, 0, 0)[2] == 0); ++frame) {
        previous = image;
        RunFrames(1);
        image = Image();
    }
    int width = 0, height = 0;
    GetViewportSize(&width, &height);
    ASSERT_EQ(ImageWidth(), width);
    ASSERT_EQ(ImageHeight(), height);
    // The start scene's backdrop covers the stage: its sky at the top, its ground at the bottom.
    EXPECT_EQ(Pixel(image, width / 2, 4), (std::vector<int>{60, 70, 140, 255}));
    EXPECT_EQ(Pixel(image, width / 2, height - 4), (std::vector<int>{40, 34, 52, 255}));
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "start_scene.png")));
}

} // namespace
