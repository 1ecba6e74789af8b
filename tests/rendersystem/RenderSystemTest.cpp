/*
 * Drives a whole render system through the engine's static callbacks and checks the outcome in
 * pixels read back or in its views, textures and statistics. A typical test registers textures,
 * builds a quad and a list of records, passes them to DrawFrame and looks at the image. Texture
 * releases and screenshots take effect in later frames, so those tests run further frames before
 * they judge. Two tests change global state, the current render system or the current pool, and
 * put it back before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include "KSBuildPaths.h"
#include "project/Project.h"
#include "render/PerfStats.h"
#include "render/RenderProgram.h"
#include "render/Texture.h"
#include "rendersystem/RenderSystemFixture.h"
#include "support/GoldenImage.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::RenderSystem_Base;

class RenderSystemTest : public RenderSystemFixture {
protected:
    // The pixel at the centre of the context's image.
    std::vector<uint8_t> Centre(int context)
    {
        std::vector<uint8_t> image = ReadImage(context);
        // For a 64 by 64 image this is (32 * 64 + 32) * 4 = 8320, so it fits only contexts of the
        // fixture's size. Alpha is left out.
        size_t at = (size_t(kSize / 2) * kSize + kSize / 2) * 4;
        return {image[at], image[at + 1], image[at + 2]};
    }
    // White texels leave the tint alone to decide a record's colour.
    int White() { return Texture(1, 1, 4, {255, 255, 255, 255}); }
};

// Compares as many channels as expected holds, so actual must be at least that long. The first
// channel out of tolerance is named in the failure.
testing::AssertionResult Near(const std::vector<uint8_t>& actual, const std::vector<int>& expected, int tolerance)
{
    for (size_t channel = 0; channel < expected.size(); ++channel) {
        if (std::abs(int(actual[channel]) - expected[channel]) > tolerance) {
            return testing::AssertionFailure() << "channel " << channel << " is " << int(actual[channel]) << ", wanted "
                                               << expected[channel];
        }
    }
    return testing::AssertionSuccess();
}

TEST_F(RenderSystemTest, StatesTakeViewOneThenFreshIdsAndGiveThemBack)
{
    EXPECT_EQ(mRender.GetPlayerRenderState(0)->view, 1);
    RenderSystem_Base::KS_Callback_OnContextCreated(7);
    RenderSystem_Base::KS_Callback_OnContextCreated(8);
    // Views 0, 1 and 2 are taken from the start, so the first new context gets 3 and the next 4.
    EXPECT_EQ(mRender.GetPlayerRenderState(7)->view, 3);
    EXPECT_EQ(mRender.GetPlayerRenderState(8)->view, 4);
    EXPECT_EQ(mRender.GetPlayerRenderState(7)->width, kSize) << "a new state takes the editor's size";

    // Players come and go far more often than 65536 times over a long session.
    for (int round = 0; round < 70000; ++round) {
        RenderSystem_Base::KS_Callback_OnContextCreated(9);
        // With 3 and 4 held, 5 is the id free each time. Were it not given back, the second round
        // would already see another. The assertion is fatal so that a failure does not repeat for
        // thousands of rounds.
        ASSERT_EQ(mRender.GetPlayerRenderState(9)->view, 5) << "round " << round;
        RenderSystem_Base::KS_Callback_OnContextDestroyed(9);
        // A frame now and then, 70 in all, mixes the creating and destroying with frames being
        // run.
        if (round % 1000 == 0) {
            mRender.BeginFrame(false);
            mRender.EndFrame();
        }
    }
    RenderSystem_Base::KS_Callback_OnContextDestroyed(7);
    RenderSystem_Base::KS_Callback_OnContextCreated(10);
    // Context 7 gave back view 3, and it is handed out again although context 8 still holds the
    // higher 4.
    EXPECT_EQ(mRender.GetPlayerRenderState(10)->view, 3);
    EXPECT_EQ(mRender.GetRegisteredViews().size(), 5u);  // 0, 1, 2 and the two live states
}

TEST_F(RenderSystemTest, ContextZeroIsTheSystemsOwnAndIgnoredByTheCallbacks)
{
    KS::PlayerRenderState* main = mRender.GetPlayerRenderState(0);
    RenderSystem_Base::KS_Callback_OnContextCreated(0);
    RenderSystem_Base::KS_Callback_OnContextDestroyed(0);
    // The same pointer shows that the state was neither replaced nor removed.
    EXPECT_EQ(mRender.GetPlayerRenderState(0), main);
}

TEST_F(RenderSystemTest, AContextAnnouncedBeforeStartUpGetsItsStateDuringIt)
{
    mRender.Shutdown();
    RenderSystem_Base::KS_Callback_OnContextCreated(5);
    EXPECT_EQ(mRender.GetPlayerRenderState(5), nullptr);
    // The size differs from the fixture's 64 by 64, so the width and height below can only come
    // from this start.
    ASSERT_TRUE(mRender.Initialize(mContext.get(), 32, 16));
    ASSERT_NE(mRender.GetPlayerRenderState(5), nullptr);
    EXPECT_EQ(mRender.GetPlayerRenderState(5)->width, 32);
    EXPECT_EQ(mRender.GetPlayerRenderState(5)->height, 16);
}

TEST_F(RenderSystemTest, TheViewOrderIsBaseViewsPushedViewsThenTheRest)
{
    RenderSystem_Base::KS_Callback_OnContextCreated(3);
    mRender.BeginFrame(false);
    // An empty list is enough to push the context's view, which is 3 as the first fresh id. View
    // 1, of context 0, is not drawn to here and so falls among the rest.
    KS::RenderSystem_Base::KS_Callback_DrawMeshes(3, nullptr, 0, nullptr, 0);
    mRender.EndFrame();
    EXPECT_EQ(mRender.GetViewOrder(), (std::vector<gfx::ViewId>{0, 3, 1, 2}));
}

TEST_F(RenderSystemTest, TheEditorClearsGreyAndPlayersBlack)
{
    RenderSystem_Base::KS_Callback_OnContextCreated(2);
    DrawFrame(0, {}, {});
    DrawFrame(2, {}, {});
    EXPECT_TRUE(Near(Centre(0), {150, 150, 150}, 0));
    EXPECT_TRUE(Near(Centre(2), {0, 0, 0}, 0));
}

// The expected values follow from the two colours. Alpha gives red 0.5 * 0.5 + 0.8 * 0.5 = 0.65,
// or 166; additive weighs the tint by alpha, so green is 1 * 0.5 + 0.4 = 0.9, or 230; invert is
// the tint times one minus what lies below, so red is 0.5 * 0.2 = 0.1, or 26. Sums above 1 end at
// 255.
TEST_F(RenderSystemTest, EachBlendModeCombinesTheMeshWithWhatLiesBelow)
{
    struct Case {
        const char* name;
        int blendMode;
        bool masked;
        bool font;
        std::vector<int> expected;
    };
    // (0.5, 1, 0, 0.5) over (0.8, 0.4, 0.2).
    const Case cases[] = {
        {"0 premultiplied", 0, false, false, {230, 255, 26}}, {"1 alpha", 1, false, false, {166, 179, 26}},
        {"2 additive", 2, false, false, {255, 230, 51}},      {"3 invert", 3, false, false, {26, 153, 0}},
        {"4 multiply", 4, false, false, {102, 102, 0}},       {"5 screen", 5, false, false, {230, 255, 51}},
        {"6 overlay", 6, false, false, {102, 153, 0}},        {"other as 1", 9, false, false, {166, 179, 26}},
        {"masked", 2, true, false, {128, 255, 0}},            {"font ignores the mode", 2, false, true, {166, 179, 26}},
    };
    int white = White();
    // A texture of one byte a pixel is drawn as font coverage; 255 covers fully, which leaves the
    // tint's alpha to do the blending.
    int coverage = Texture(1, 1, 1, {255});
    const float below[4] = {0.8f, 0.4f, 0.2f, 1.0f};
    float tint[4] = {0.5f, 1.0f, 0.0f, 0.5f};
    std::vector<Vertex> vertices;
    Quad(vertices);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tint[3] = c.masked ? 1.0f : 0.5f;  // a mask's progress: fully covered
        Mesh top = Record(0, c.font ? coverage : white, 32, 32, 40, tint, c.blendMode);
        top.masked = c.masked;
        // The lower quad is opaque and fills the image, so the clear colour plays no part. The
        // upper one, 40 wide, covers the centre that is read.
        std::vector<Mesh> meshes{Record(0, white, 32, 32, 64, below, 1), top};
        DrawFrame(0, vertices, meshes);
        EXPECT_TRUE(Near(Centre(0), c.expected, 2));
    }
}

TEST_F(RenderSystemTest, SamplerFlagsClampOnlyForMappingsThatAddUpToTwo)
{
    struct Case {
        float uv[4];
        int filterMode;
        uint32_t expected;
    };
    // The four numbers are summed: 0.5 four times gives 2 and clamps, 0, 0, 2, 2 gives 4 and
    // repeats, and 0.25, 0, 1, 1 gives 2.25 and runs past the texture's edge. Filter mode 1 adds
    // the point flag whatever the sum.
    const Case cases[] = {
        {{0, 0, 1, 1}, 0, gfx::kSamplerClamp},
        {{0.5f, 0.5f, 0.5f, 0.5f}, 0, gfx::kSamplerClamp},
        {{0, 0, 2, 2}, 0, 0},
        {{0, 0, 1, 1}, 1, gfx::kSamplerClamp | gfx::kSamplerPoint},
        {{0.25f, 0, 1, 1}, 1, gfx::kSamplerPoint},
    };
    for (const Case& c : cases) {
        Mesh mesh;
        std::copy(c.uv, c.uv + 4, mesh.uvOffsetScale);
        mesh.filterMode = c.filterMode;
        EXPECT_EQ(mRender.PackSamplerFlags(mesh), c.expected);
    }
}

TEST_F(RenderSystemTest, ADrawListMatchesItsGoldenImage)
{
    // A checker of four texels, a red glyph-less quad, a rotated point-sampled
    // checker, an additive run of three and a tiled quad; drawn into a player's image.
    int checker = Texture(2, 2, 4, {255, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    int white = White();
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float red[4] = {1, 0, 0, 1}, white4[4] = {1, 1, 1, 1}, green[4] = {0, 0.6f, 0, 1}, half[4] = {1, 1, 0, 0.5f};
    std::vector<Mesh> meshes;
    meshes.push_back(Record(0, white, 16, 48, 24, red));
    Mesh rotated = Record(0, checker, 44, 44, 20, white4);
    rotated.rotation = 30.0f;
    rotated.filterMode = 1;
    meshes.push_back(rotated);
    for (int i = 0; i < 3; ++i) {
        // Centres at 12, 22 and 32 with a width of 12 make neighbours overlap by two pixels, where
        // the added green of 0.6 twice reaches full strength.
        meshes.push_back(Record(0, white, 12.0f + 10.0f * i, 16, 12, green, 2));
    }
    Mesh tiled = Record(0, checker, 48, 14, 24, white4);
    // The mapping now adds up to 6, not 2, so the sampler does not clamp and the checker repeats
    // three times each way.
    tiled.uvOffsetScale[2] = 3.0f;
    tiled.uvOffsetScale[3] = 3.0f;
    tiled.filterMode = 1;
    meshes.push_back(tiled);
    meshes.push_back(Record(0, white, 32, 32, 16, half));
    RenderSystem_Base::KS_Callback_OnContextCreated(4);
    DrawFrame(4, vertices, meshes);
    std::vector<uint8_t> image = ReadImage(4);
    // Top row first, as the file holds it.
    std::vector<uint8_t> flipped(image.size());
    for (int row = 0; row < kSize; ++row) {
        // Row 0 of the flipped image comes from row 63 of the one read back, whose rows start at
        // the bottom.
        std::copy_n(image.begin() + (kSize - 1 - row) * kSize * 4, kSize * 4, flipped.begin() + row * kSize * 4);
    }
    EXPECT_TRUE(GoldenImage::Matches(std::string(KS_TEST_SOURCE_DIR) + "/rendersystem/golden/draw_list.png", flipped,
                                     kSize, kSize));
}

TEST_F(RenderSystemTest, TexturesAreFoundByIdRecreatedUnderTheSameIdAndReleasedNextFrame)
{
    int id = Texture(2, 2, 4, std::vector<uint8_t>(16, 255), true);
    ASSERT_GE(id, 0);
    KS::Texture* texture = mRender.FindTexture(id);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->type, KS::Texture::kEngine);
    EXPECT_TRUE(texture->hasMips);

    std::vector<uint8_t> larger(8 * 4 * 4, 7);
    RenderSystem_Base::KS_Callback_UpdateTexture(0, id, 0, larger.data(), 8, 4, 4, false);
    // The update changes size and mips, yet the texture object stays the same, so a pointer
    // obtained earlier still sees the new width.
    EXPECT_EQ(mRender.FindTexture(id), texture);
    EXPECT_EQ(texture->width, 8);
    EXPECT_FALSE(texture->hasMips);

    // Releases may come from any thread; they land at the next frame's start.
    std::thread worker([id] { RenderSystem_Base::KS_Callback_ReleaseTexture(0, id); });
    worker.join();
    // The id is now released a second time before any frame has run. Until the next BeginFrame the
    // texture can still be found, and afterwards the lookup gives null.
    RenderSystem_Base::KS_Callback_ReleaseTexture(0, id);
    EXPECT_NE(mRender.FindTexture(id), nullptr);
    mRender.BeginFrame(false);
    mRender.EndFrame();
    EXPECT_EQ(mRender.FindTexture(id), nullptr);
}

// An image decoded again at another size or form keeps its id: a texture
// registered after it gets another one, the first image still draws its own
// pixels, and releasing both leaves no texture behind.
TEST_F(RenderSystemTest, ATextureRecreatedByAnUpdateKeepsItsIdFromLaterTextures)
{
    struct Case {
        const char* name;
        int size;
        int bytesPerPixel;
        bool hasMips;
        std::vector<int> drawn;  // the first image's colour under a white tint
    };
    const Case cases[] = {
        {"larger", 4, 4, false, {0, 0, 255}},
        {"with mips", 2, 4, true, {0, 0, 255}},
        {"one byte a pixel", 4, 1, false, {255, 255, 255}},
    };
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted before either texture exists, so the comparison at the end of the case covers
        // both of them and whatever the update recreated.
        const uint32_t before = mRender.GetDevice().TextureCount();
        const int first = Texture(2, 2, 4, {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255});
        std::vector<uint8_t> pixels;
        for (int i = 0; i < c.size * c.size; ++i) {
            const std::vector<uint8_t> blue = {0, 0, 255, 255};
            // For one byte a pixel only the last byte of blue, its alpha of 255, is taken. The
            // image is then full coverage and draws white under the white tint.
            pixels.insert(pixels.end(), c.bytesPerPixel == 4 ? blue.begin() : blue.end() - 1, blue.end());
        }
        RenderSystem_Base::KS_Callback_UpdateTexture(0, first, 0, pixels.data(), c.size, c.size, c.bytesPerPixel,
                                                     c.hasMips);
        // A frame runs between the update and the next registration, so the second texture is made
        // after the recreation has been through a frame. That is when a mixed-up id would show, as
        // green at the centre.
        DrawFrame(0, vertices, {});
        const int second = Texture(1, 1, 4, {0, 255, 0, 255});
        EXPECT_NE(second, first);
        DrawFrame(0, vertices, {Record(0, first, 32, 32, 64, white)});
        EXPECT_TRUE(Near(Centre(0), c.drawn, 2)) << "the first image, not the second";

        RenderSystem_Base::KS_Callback_ReleaseTexture(0, first);
        RenderSystem_Base::KS_Callback_ReleaseTexture(0, second);
        // Releases wait for a frame's start, so frames have to run before the textures are
        // counted.
        DrawFrame(0, vertices, {});
        DrawFrame(0, vertices, {});
        EXPECT_EQ(mRender.GetDevice().TextureCount(), before) << "no texture is left behind";
    }
}

TEST_F(RenderSystemTest, TexturesOfImpossibleSizesAreRefused)
{
    // Zero, negative and too large, in width or height. 70000 would also wrap to 4464 if cut to 16
    // bits, while 20000 fits there and has to be refused for its size.
    const int sizes[][2] = {{0, 4}, {4, -1}, {20000, 4}, {4, 70000}};
    for (const auto& size : sizes) {
        EXPECT_EQ(RenderSystem_Base::KS_Callback_RegisterTexture(0, nullptr, size[0], size[1], 4, false), -1);
    }
}

TEST_F(RenderSystemTest, RecordsNamingVerticesTheContextLacksDrawNothing)
{
    int white = White();
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float red[4] = {1, 0, 0, 1};
    Mesh past = Record(3, white, 32, 32, 64, red);  // runs three vertices past the array
    // At 32 bytes a vertex this offset lies 2^35 bytes in, more than 32 bits can hold, so a range
    // check done in narrow arithmetic could take it for a small one.
    Mesh far = Record(1 << 30, white, 32, 32, 64, red);
    Mesh particles = Record(0, white, 0, 0, 8, red);
    // The record asks for 1000 particle vertices although this context was given none. The centre
    // keeps the editor's grey only if all four records are dropped.
    particles.vertexOffset = PARTICLES;
    particles.vertexCount = 1000;
    DrawFrame(0, vertices, {past, far, past, particles});
    EXPECT_TRUE(Near(Centre(0), {150, 150, 150}, 0));
}

// The screenshot callback captures nothing, so it leaves its count and pixels in these two
// variables. The test resets the count before use.
int sShots = 0;
std::vector<uint8_t> sShot;

TEST_F(RenderSystemTest, AScreenshotArrivesAfterTheCountdownWithTheCameraRestored)
{
    sShots = 0;
    int white = White();
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float blue[4] = {0, 0, 1, 1};
    // The lower half blue, so the rows' order shows.
    std::vector<Mesh> meshes{Record(0, white, 32, 16, 64, blue)};
    // Centred at y 16 with a height of 32, the quad covers rows 0 to 31, counted from the bottom.
    meshes[0].scaleY = 32;
    RenderSystem_Base::KS_Callback_ZoomChanged(0, 2.0f);
    auto callback = [](KS::ImageReadInstruction_t& shot) {
        ++sShots;
        sShot = shot.data;
    };
    ASSERT_TRUE(mRender.RequestScreenShot(callback));
    // One request at a time: a second is refused while the first is pending. The accepted one has
    // already reset the camera, as the zoom of 1 shows before any frame is drawn.
    EXPECT_FALSE(mRender.RequestScreenShot(callback));
    EXPECT_EQ(mRender.GetPlayerRenderState(0)->zoom, 1.0f);
    // The bound of eight frames ends the loop if no screenshot comes; the assertion after it then
    // fails.
    for (int frame = 0; frame < 8 && sShots == 0; ++frame) {
        DrawFrame(0, vertices, meshes);
    }
    ASSERT_EQ(sShots, 1);
    // Drawn with the camera reset: at zoom 2 the blue half would fill the image.
    DrawFrame(0, vertices, meshes);
    EXPECT_EQ(mRender.GetPlayerRenderState(0)->zoom, 2.0f);
    ASSERT_EQ(sShot.size(), size_t(kSize) * kSize * 4);
    // Row 0 is the top: grey; the last row is blue.
    EXPECT_TRUE(Near({sShot[0], sShot[1], sShot[2], sShot[3]}, {150, 150, 150, 255}, 0));
    size_t last = (size_t(kSize) * kSize - 1) * 4;
    EXPECT_TRUE(Near({sShot[last], sShot[last + 1], sShot[last + 2], sShot[last + 3]}, {0, 0, 255, 255}, 0));
    EXPECT_TRUE(mRender.RequestScreenShot(callback)) << "a finished request frees the way for the next";
}

TEST_F(RenderSystemTest, PerformanceStatsGiveTheFramesCpuAndGpuTimesInMilliseconds)
{
    PerfStats stats;
    // A value other than zero, so that the query without a render system is seen to clear it.
    stats.gpuFrameTime = 5.0;
    KS::gRenderSystem = nullptr;
    RenderSystem_Base::QueryPerformanceStatsCallback(&stats);
    EXPECT_EQ(stats.gpuFrameTime, 0.0) << "no render system: all zero";
    // The drawing callbacks below need the render system again, as does the rest of the test.
    KS::gRenderSystem = &mRender;

    int white = White();
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float red[4] = {1, 0, 0, 1};
    // Each frame read back, so the GPU reports every frame's time by the next.
    for (int frame = 0; frame < 4; ++frame) {
        DrawFrame(0, vertices, {Record(0, white, 32, 32, 64, red)});
        ReadImage(0);
    }
    RenderSystem_Base::QueryPerformanceStatsCallback(&stats);
    const gfx::Stats& device = mRender.GetDevice().GetStats();
    ASSERT_GT(device.gpuTimerFreq, 0);
    // The device counts in nanoseconds: 5,000,000 of them become 5.0 milliseconds. No frame runs
    // between the query and this read, so both see the same figures.
    EXPECT_NEAR(stats.gpuFrameTime, double(device.gpuTimeEnd - device.gpuTimeBegin) / 1e6, 1e-9);
    EXPECT_NEAR(stats.cpuFrameTime, double(device.cpuTimeFrame) / 1e6, 1e-9);
    EXPECT_GT(stats.cpuFrameTime, 0.0);
    EXPECT_GE(stats.gpuFrameTime, 0.0);
    EXPECT_LT(stats.gpuFrameTime, 10000.0) << "milliseconds, not nanoseconds";
}

TEST_F(RenderSystemTest, AntiAliasingKeepsMagnifiedTexelsSharpWhereLinearFilteringBlendsThem)
{
    struct Case {
        const char* name;
        bool antiAliasing;
        int filterMode;
        std::vector<int> insideBlack;  // a quarter texel before the edge
        std::vector<int> insideWhite;
    };
    // Linear filtering blends texel centres a texel apart: 28% and 78% white there.
    const Case cases[] = {
        {"linear", false, 0, {72, 72, 72}, {199, 199, 199}},
        {"anti-aliased", true, 0, {0, 0, 0}, {255, 255, 255}},
        {"point sampling keeps the plain program", true, 1, {0, 0, 0}, {255, 255, 255}},
    };
    // The setting is the current root's project's.
    TestRootBuilder settings;
    KS::Handle<KS::Project> project = settings.Add<KS::Project>();
    // This pool hides the fixture's own until the pop at the end. The checks in between are not
    // fatal, so that pop is reached even when one fails; an early return would leave TearDown
    // popping the wrong pool.
    KS::PushCurrentPool(settings.Pool());
    int blackWhite = Texture(2, 1, 4, {0, 0, 0, 255, 255, 255, 255, 255});
    std::vector<Vertex> vertices;
    Quad(vertices);
    const float white[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project->mAntiAliasing = c.antiAliasing;
        // Two texels over 32 pixels, the edge between them at x = 32.
        Mesh mesh = Record(0, blackWhite, 32, 32, 32, white);
        mesh.filterMode = c.filterMode;
        DrawFrame(0, vertices, {mesh});
        // The anti-aliased program is chosen only with the setting on and a filter mode other than
        // 1. Comparing handles catches a wrong choice even where the pixels agree.
        EXPECT_EQ(mRender.GetProgramForTexture(mesh, mRender.FindTexture(blackWhite)).idx,
                  static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.FindResourceByName(
                      c.antiAliasing && c.filterMode != 1 ? "shaders/simple_aa.prog" : "shaders/simple.prog"))
                      ->GetHandle()
                      .idx);
        std::vector<uint8_t> image = ReadImage(0);
        size_t row = size_t(kSize / 2) * kSize;
        // The quad spans x 16 to 48, 16 pixels a texel. Pixel 28 has its centre at 28.5, or 0.78
        // texels in, which is 0.28 past the black texel's centre: 0.28 * 255 is about 72. Pixel 36
        // lies at 1.28 texels, so 0.78 white, about 199.
        EXPECT_TRUE(Near({image[(row + 28) * 4], image[(row + 28) * 4 + 1], image[(row + 28) * 4 + 2]},
                         c.insideBlack, 3));
        EXPECT_TRUE(Near({image[(row + 36) * 4], image[(row + 36) * 4 + 1], image[(row + 36) * 4 + 2]},
                         c.insideWhite, 3));
    }
    KS::PopCurrentPool();
}

} // namespace
