#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "render/PlayerRenderState.h"
#include "rendersystem/RenderSystemFixture.h"

namespace {

using KS::RenderSystem_Base;

constexpr int kContext = 6;
constexpr uint64_t kViewId = 99;

class ClipCaptureTest : public RenderSystemFixture {
protected:
    // A square region of half size 16 whose texture coordinates span it, v growing upwards.
    static void Region(std::vector<Vertex>& vertices)
    {
        const float h = 16.0f;
        const Vertex corners[6] = {{-h, -h, 0, 0, 1, 1, 1, 1}, {h, -h, 1, 0, 1, 1, 1, 1}, {h, h, 1, 1, 1, 1, 1, 1},
                                   {-h, -h, 0, 0, 1, 1, 1, 1}, {h, h, 1, 1, 1, 1, 1, 1},  {-h, h, 0, 1, 1, 1, 1, 1}};
        vertices.insert(vertices.end(), corners, corners + 6);
    }
    static Mesh Capture(float x, float y, float size, int layer, uint64_t id = kViewId)
    {
        Mesh capture;
        capture.vertexOffset = CLIP_CAPTURE;
        capture.vertexCount = 1;
        capture.x = x;
        capture.y = y;
        capture.scaleX = size;
        capture.scaleY = size;
        capture.layer = layer;
        capture.objectId = id;
        return capture;
    }
    static Mesh Draw(int firstVertex, float x, float y, int layer, uint64_t id = kViewId)
    {
        const float white[4] = {1, 1, 1, 1};
        Mesh draw = Record(CLIP_DRAW, firstVertex, x, y, 1.0f, white);
        draw.textureId = firstVertex;
        draw.uvOffsetScale[2] = 0.0f;
        draw.uvOffsetScale[3] = 0.0f;
        draw.layer = layer;
        draw.objectId = id;
        return draw;
    }
    // A red square above and a green one below the focal point (20, 16), and
    // the view drawn at (48, 48).
    std::vector<Mesh> AroundTheFocalPoint(std::vector<Vertex>& vertices)
    {
        const int white = Texture(1, 1, 4, {255, 255, 255, 255});
        const float red[4] = {1, 0, 0, 1};
        const float green[4] = {0, 1, 0, 1};
        Quad(vertices);
        Region(vertices);
        return {Capture(20, 16, 32, 1), Record(0, white, 16, 20, 6, red), Record(0, white, 24, 12, 6, green),
                Draw(6, 48, 48, 2)};
    }
    static std::vector<int> Pixel(const std::vector<uint8_t>& image, int x, int y)
    {
        const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
        return {image[at], image[at + 1], image[at + 2]};
    }
    static bool Near(const std::vector<int>& actual, const std::vector<int>& expected)
    {
        for (size_t channel = 0; channel < expected.size(); ++channel) {
            if (std::abs(actual[channel] - expected[channel]) > 8) {
                return false;
            }
        }
        return true;
    }
};

// A red square above and a green one below the focal point (20, 16) appear
// in the view drawn at (48, 48) at the same offsets, over what lay there.
TEST_F(ClipCaptureTest, AClipDrawShowsTheSceneAroundTheFocalPoint)
{
    std::vector<Vertex> vertices;
    const std::vector<Mesh> meshes = AroundTheFocalPoint(vertices);
    RenderSystem_Base::KS_Callback_OnContextCreated(kContext);
    DrawFrame(kContext, vertices, meshes);
    const std::vector<uint8_t> image = ReadImage(kContext);

    EXPECT_TRUE(Near(Pixel(image, 16, 20), {255, 0, 0})) << "the scene itself is drawn";
    EXPECT_TRUE(Near(Pixel(image, 44, 52), {255, 0, 0})) << "the red square, above the focal point";
    EXPECT_TRUE(Near(Pixel(image, 52, 44), {0, 255, 0})) << "the green square, below it";
    EXPECT_TRUE(Near(Pixel(image, 44, 44), {0, 0, 0})) << "nothing captured there: transparent";
    EXPECT_TRUE(Near(Pixel(image, 60, 60), {0, 0, 0})) << "outside the view";
    EXPECT_TRUE(mRender.GetPlayerRenderState(kContext)->clipCaptures.empty()) << "the draw used its capture up";
}

// Meshes above the view's layer, or ignoring the camera, stay out of its picture;
// a capture of no size, or a draw without a capture, draws nothing.
TEST_F(ClipCaptureTest, OnlyTheSceneBelowTheViewIsCaptured)
{
    const int white = Texture(1, 1, 4, {255, 255, 255, 255});
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    std::vector<Vertex> vertices;
    Quad(vertices);
    Region(vertices);
    std::vector<Mesh> meshes;
    meshes.push_back(Capture(20, 16, 32, 1));
    Mesh above = Record(0, white, 16, 20, 6, red);
    above.layer = 3;
    meshes.push_back(above);
    Mesh pinned = Record(0, white, 24, 12, 6, blue);
    pinned.ignoreCameraPan = true;
    meshes.push_back(pinned);
    meshes.push_back(Draw(6, 48, 48, 2));
    RenderSystem_Base::KS_Callback_OnContextCreated(kContext);
    DrawFrame(kContext, vertices, meshes);
    std::vector<uint8_t> image = ReadImage(kContext);
    EXPECT_TRUE(Near(Pixel(image, 44, 52), {0, 0, 0}));
    EXPECT_TRUE(Near(Pixel(image, 52, 44), {0, 0, 0}));

    std::vector<Mesh> empty = {Capture(20, 16, 0.5f, 1), Record(0, white, 16, 20, 6, red), Draw(6, 48, 48, 2)};
    DrawFrame(kContext, vertices, empty);
    image = ReadImage(kContext);
    EXPECT_TRUE(Near(Pixel(image, 44, 52), {0, 0, 0}));
}

// Captures follow the views a scene still has: those of views gone for a
// while are freed with their views, and a view that comes later draws as
// the first one did.
TEST_F(ClipCaptureTest, CapturesOfViewsNoLongerDrawnAreFreed)
{
    RenderSystem_Base::KS_Callback_OnContextCreated(kContext);
    std::vector<Vertex> vertices;
    const std::vector<Mesh> scene = AroundTheFocalPoint(vertices);
    DrawFrame(kContext, vertices, {});
    const gfx::GraphicsDevice& device = mRender.GetDevice();
    const uint32_t frameBuffers = device.FrameBufferCount();
    const size_t views = mRender.GetRegisteredViews().size();

    std::vector<Mesh> many;
    for (uint64_t id = 1; id <= 50; ++id) {
        many.push_back(Capture(20, 16, 32, 1, id));
        many.push_back(Draw(6, 48, 48, 2, id));
    }
    DrawFrame(kContext, vertices, many);
    EXPECT_EQ(device.FrameBufferCount(), frameBuffers + 50) << "a capture for each view";
    for (int frame = 0; frame < 100; ++frame) {
        DrawFrame(kContext, vertices, {});
    }
    EXPECT_EQ(device.FrameBufferCount(), frameBuffers);
    EXPECT_EQ(mRender.GetRegisteredViews().size(), views);

    DrawFrame(kContext, vertices, scene);
    const std::vector<uint8_t> image = ReadImage(kContext);
    EXPECT_TRUE(Near(Pixel(image, 44, 52), {255, 0, 0})) << "the red square, above the focal point";
    EXPECT_TRUE(Near(Pixel(image, 52, 44), {0, 255, 0})) << "the green square, below it";
}

} // namespace
