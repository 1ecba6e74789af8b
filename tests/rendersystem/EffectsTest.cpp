/*
 * Checks the renderer's screen effects by drawing images whose pixel colours are known, adding
 * effect command records on top, and comparing the pixels read back with worked-out values.
 * Frame() carries the flow: it uploads the vertices, submits the records, notes the order of the
 * pushed views and returns the finished image, which At() and Near() then examine. Lines from the
 * log callback gather in a shared list that is emptied before each test, so tests of skipped
 * effects can count messages. The outline tests build on the same fixture with a second, larger
 * quad, and also look into the outline's target map between frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "render/Blur.h"
#include "render/ClipBlit.h"
#include "render/Outline.h"
#include "render/OutlinePass.h"
#include "render/PlayerRenderState.h"
#include "render/RenderProgram.h"
#include "rendersystem/RenderSystemFixture.h"

namespace {

using KS::RenderSystem_Base;

// Sits at namespace scope because the log callback is a lambda without captures and could not
// reach a fixture member.
std::vector<std::string> sErrors;

// Channels are ints rather than bytes, so differences such as blue minus red can go below zero
// without wrapping.
struct Pixel {
    int r, g, b;
};

// The frame filled with one known image, point sampled, then the commands.
class EffectsTest : public RenderSystemFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes up before the callback is installed, so whatever it logs while
        // starting does not count towards a test's messages.
        RenderSystemFixture::SetUp();
        sErrors.clear();
        KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrors.emplace_back(line); });
    }
    void TearDown() override
    {
        // The callback is taken off before the base fixture shuts down, so lines logged during
        // shutdown no longer reach the list.
        KS::HostCallbacks::SetLog(nullptr, nullptr);
        RenderSystemFixture::TearDown();
    }

    // An image of kSize x kSize whose pixel (x, y), y counted from the bottom, is colour(x, y).
    template <typename Colour>
    int Image(Colour colour)
    {
        std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
        for (int row = 0; row < kSize; ++row) {
            for (int x = 0; x < kSize; ++x) {
                // Texture rows run from the top.
                Pixel p = colour(x, kSize - 1 - row);
                // The first row written holds colour(x, kSize - 1), the top of the picture.
                // Channels are cut to a byte below, so a gradient such as x * 4 is only true while
                // x stays at or below 63.
                uint8_t* at = &pixels[(size_t(row) * kSize + x) * 4];
                at[0] = uint8_t(p.r);
                at[1] = uint8_t(p.g);
                at[2] = uint8_t(p.b);
                at[3] = 255;
            }
        }
        return Texture(kSize, kSize, 4, pixels);
    }
    int Solid(Pixel p)
    {
        return Image([p](int, int) { return p; });
    }
    // A record that fills the frame with the texture at layer 0.
    static Mesh Backdrop(int texture)
    {
        static const float kWhite[4] = {1, 1, 1, 1};
        // Centres the unit quad at the middle of the frame and scales it to kSize, so texel and
        // pixel match one to one. This needs the unit quad to be at vertex 0 of whatever vertices
        // the frame is drawn with.
        Mesh mesh = Record(0, texture, kSize / 2.0f, kSize / 2.0f, float(kSize), kWhite);
        mesh.filterMode = 1;
        return mesh;
    }
    // Builds an effect record out of ordinary mesh fields: the command code goes in vertexOffset,
    // the four parameters in uvOffsetScale, and two more in scaleX and scaleY. The meaning of each
    // parameter depends on the code. Omitted ones are not all zero: p2, p3, sx and sy default to
    // 1, so tests that want an effect's extras off must pass zeros.
    static Mesh Command(RenderCommands code, float p0 = 0, float p1 = 0, float p2 = 1, float p3 = 1, float sx = 1,
                        float sy = 1)
    {
        Mesh mesh;
        mesh.vertexOffset = code;
        mesh.vertexCount = 1;
        // One layer above the backdrop's 0, so the effect works on an image that is already drawn.
        mesh.layer = 1;
        mesh.scaleX = sx;
        mesh.scaleY = sy;
        mesh.tintColor[3] = 1.0f;
        const float p[4] = {p0, p1, p2, p3};
        std::copy(p, p + 4, mesh.uvOffsetScale);
        mesh.blendMode = 1;
        return mesh;
    }
    // Draws the list over the vertices (by default the unit quad) and reads the frame back.
    std::vector<uint8_t> Frame(const std::vector<Mesh>& meshes, std::vector<Vertex> vertices = {})
    {
        // An empty list stands for the default, so a caller cannot draw a frame with no vertices
        // through this method.
        if (vertices.empty()) {
            Quad(vertices);
        }
        mRender.BeginFrame(false);
        const float* data = reinterpret_cast<const float*>(vertices.data());
        int bytes = int(vertices.size() * sizeof(Vertex));
        RenderSystem_Base::KS_Callback_UpdateVertexBuffer(0, 0, data, bytes);
        RenderSystem_Base::KS_Callback_DrawMeshes(0, meshes.data(), int(meshes.size()), data, bytes);
        // Copied while the frame is still open, so PushedViews() can be asked after the frame has
        // ended. The next call replaces it.
        mPushed = mRender.GetViewOrder();
        mRender.EndFrame();
        return ReadImage(0);
    }
    static Pixel At(const std::vector<uint8_t>& image, int x, int y)
    {
        // Row 0 of the image read back is the bottom one, so (x, y) here means the same pixel as
        // in the function given to Image().
        const uint8_t* p = &image[(size_t(y) * kSize + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // The names of the views pushed in the last frame, in order, that start with prefix.
    std::vector<std::string> PushedViews(const std::string& prefix)
    {
        std::vector<std::string> names;
        for (gfx::ViewId view : mPushed) {
            // The name is looked up on the device now, not when the frame was drawn, so ask before
            // another frame can set the views up anew.
            const std::string& name = mRender.GetDevice().GetViewSettings(view).name;
            if (name.compare(0, prefix.size(), prefix) == 0) {
                names.push_back(name);
            }
        }
        return names;
    }

    // View ids in the order they were pushed, as of the last call to Frame().
    std::vector<gfx::ViewId> mPushed;
};

// Compares channel by channel with an inclusive tolerance, so 0 demands an exact match. Returning
// an AssertionResult makes a failure print both colours.
testing::AssertionResult Near(Pixel actual, Pixel expected, int tolerance)
{
    if (std::abs(actual.r - expected.r) > tolerance || std::abs(actual.g - expected.g) > tolerance ||
        std::abs(actual.b - expected.b) > tolerance) {
        return testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << "), wanted ("
                                           << expected.r << ", " << expected.g << ", " << expected.b << ")";
    }
    return testing::AssertionSuccess();
}

// The plain mean of the channels, rounded down, not a weighted brightness.
int Grey(Pixel p)
{
    return (p.r + p.g + p.b) / 3;
}

// ---------------------------------------------------------------------------
// Bloom

TEST_F(EffectsTest, BloomMakesOnlyWhatPassesTheThresholdGlow)
{
    // A white square on the left, a mid-grey one on the right, on black.
    int image = Image([](int x, int y) {
        // Both squares are 8 x 8 on rows 28 to 35: the white one covers columns 8 to 15, the grey
        // one columns 40 to 47.
        bool row = y >= 28 && y < 36;
        if (row && x >= 8 && x < 16) {
            return Pixel{255, 255, 255};
        }
        if (row && x >= 40 && x < 48) {
            return Pixel{128, 128, 128};
        }
        return Pixel{0, 0, 0};
    });
    // Intensity 1 and threshold 0.7. Grey 128 is about 0.5 of full brightness, so it falls below
    // the threshold while white passes.
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(BLOOM, 1.0f, 0.7f)});
    // Column 18 is three pixels past the white square's last column. Column 50 below is equally
    // far from the grey square, so the two checks differ only in the brightness of their source.
    EXPECT_GT(Grey(At(frame, 18, 32)), 8) << "the white square glows beyond its edge";
    EXPECT_GE(Grey(At(frame, 12, 32)), 254) << "and keeps its own colour";
    EXPECT_TRUE(Near(At(frame, 44, 32), {128, 128, 128}, 2)) << "the grey square is below the threshold";
    EXPECT_LE(Grey(At(frame, 50, 32)), 1) << "and casts no glow";
    EXPECT_LE(Grey(At(frame, 4, 60)), 1) << "far corners stay black";

    // A stronger intensity glows more.
    std::vector<uint8_t> strong = Frame({Backdrop(image), Command(BLOOM, 4.0f, 0.7f)});
    EXPECT_GT(Grey(At(strong, 18, 32)), Grey(At(frame, 18, 32)));
}

// ---------------------------------------------------------------------------
// Blur

TEST_F(EffectsTest, BlurSpreadsALineSymmetricallyAndKeepsItsWeight)
{
    // A white line four pixels wide, columns 30 to 33, running the full height of the frame.
    int image = Image([](int x, int) { return x >= 30 && x < 34 ? Pixel{255, 255, 255} : Pixel{0, 0, 0}; });
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(BLUR, 1.0f)});
    int sum = 0;
    for (int x = 0; x < kSize; ++x) {
        sum += At(frame, x, 32).r;
    }
    // Four columns of 255 make 1020 along a row, and the sum after the blur may differ by a fifth
    // of that, 204. A kernel whose weights did not add up to about one would fail here.
    EXPECT_NEAR(sum, 4 * 255, 4 * 255 / 5) << "the light is spread, not lost";
    EXPECT_LT(At(frame, 32, 32).r, 200) << "the line is no longer sharp";
    EXPECT_GT(At(frame, 38, 32).r, 10) << "light reaches six pixels out";
    for (int offset = 0; offset < 12; ++offset) {
        // The line's middle lies between columns 31 and 32, so the mirrored pairs are 33 and 30,
        // then 32 and 31, and so on out to 22 and 41.
        EXPECT_NEAR(At(frame, 33 - offset, 32).r, At(frame, 30 + offset, 32).r, 8) << offset;
        // The 2 levels of slack keep rounding from counting as a rise.
        EXPECT_GE(At(frame, 32 + offset, 32).r + 2, At(frame, 33 + offset, 32).r) << "falls off outwards " << offset;
    }
    for (int y = 4; y < kSize - 4; y += 8) {
        EXPECT_NEAR(At(frame, 32, y).r, At(frame, 32, 32).r, 4) << "an endless line stays even along itself";
    }
}

TEST_F(EffectsTest, ABlurOfAmountZeroLeavesTheImage)
{
    // Red tells the column and green the row, so a shift in either direction would show. The
    // tolerance of 0 below demands a true copy, not a very slight blur.
    int image = Image([](int x, int y) { return Pixel{x * 4, y * 4, 77}; });
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(BLUR, 0.0f)});
    for (int y = 0; y < kSize; y += 7) {
        for (int x = 0; x < kSize; x += 5) {
            ASSERT_TRUE(Near(At(frame, x, y), {x * 4, y * 4, 77}, 0)) << x << ", " << y;
        }
    }
}

// Pins the exact views and their order. An amount of 0.2 uses three levels and so seven views,
// while 0.5 uses four levels and adds two more. The solid image does not matter, since only the
// list of views is examined.
TEST_F(EffectsTest, SmallBlurAmountsSkipTheSixteenthLevel)
{
    int image = Solid({10, 20, 30});
    Frame({Backdrop(image), Command(BLUR, 0.2f)});
    EXPECT_EQ(PushedViews("Blur"),
              (std::vector<std::string>{"Blur Downsample Step 0", "Blur Downsample Step 1", "Blur Downsample Step 2",
                                        "Blur Upsample Step 1", "Blur Upsample Step 2", "Blur Combine",
                                        "Blur Above Layer"}));
    EXPECT_EQ(KS::Blur::LevelsFor(0.2f), 3);
    EXPECT_FLOAT_EQ(KS::Blur::KernelAmountFor(0.2f), 1.6f);
    Frame({Backdrop(image), Command(BLUR, 0.5f)});
    EXPECT_EQ(PushedViews("Blur").size(), 9u) << "four levels: every view";
}

// ---------------------------------------------------------------------------
// Colour adjustment

TEST_F(EffectsTest, ColourAdjustmentModesRecolourAKnownColour)
{
    struct Case {
        const char* what;
        Mesh command;
        Pixel input;
        Pixel expected;
    };
    // Brightness travels in sx and contrast in sy, hue and value in p0 and p2. Brightness 0.2 adds
    // 0.2 * 255 = 51, so 100 becomes 151. Contrast 2 doubles the distance from mid-grey, so 160
    // becomes about 192 and 96 about 65. For desaturation p0 is the saturation, p1 switches to
    // black and white and p2 is the threshold; pure red turns to 76, which is 0.299 * 255.
    const Case cases[] = {
        {"brightness adds", Command(COLOR_CONTROL, 0, 0, 0, 1, 0.2f, 1.0f), {100, 100, 100}, {151, 151, 151}},
        {"contrast spreads from grey", Command(COLOR_CONTROL, 0, 0, 0, 1, 0.0f, 2.0f), {160, 96, 128}, {192, 65, 128}},
        {"a third of a hue turn makes red green", Command(COLOR_CONTROL, 1.0f / 3.0f, 0, 0, 1, 0, 1), {255, 0, 0},
         {0, 255, 0}},
        {"value darkens", Command(COLOR_CONTROL, 0, 0, -0.5f, 1, 0, 1), {255, 0, 0}, {128, 0, 0}},
        {"no saturation is grey", Command(COLOR_DESATURATE, 0.0f, 0, 0.5f), {255, 0, 0}, {76, 76, 76}},
        {"full saturation keeps", Command(COLOR_DESATURATE, 1.0f, 0, 0.5f), {255, 0, 0}, {255, 0, 0}},
        {"above the threshold is white", Command(COLOR_DESATURATE, 0.0f, 1, 0.5f), {200, 200, 200}, {255, 255, 255}},
        {"below the threshold is black", Command(COLOR_DESATURATE, 0.0f, 1, 0.5f), {50, 50, 50}, {0, 0, 0}},
        {"sepia", Command(COLOR_SEPIA), {100, 100, 100}, {135, 120, 94}},
        {"filmic lifts the middle", Command(COLOR_FILMIC), {128, 128, 128}, {157, 157, 157}},
    };
    for (const Case& c : cases) {
        // One colour over the whole frame makes the result independent of where the effect
        // samples, so a single pixel is enough to judge it.
        int image = Solid(c.input);
        std::vector<uint8_t> frame = Frame({Backdrop(image), c.command});
        EXPECT_TRUE(Near(At(frame, 20, 40), c.expected, 2)) << c.what;
    }
}

TEST_F(EffectsTest, ChromaticAberrationSamplesRedAndBlueApart)
{
    int image = Image([](int x, int) { return Pixel{x * 4, x * 4, x * 4}; });
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(COLOR_CHROMATIC_ABERRATION, 0.125f, 0, -0.125f, 0)});
    // The range keeps x - 8 and x + 8 inside the image, from column 4 to 55, so edge handling
    // plays no part.
    for (int x = 12; x < 52; x += 5) {
        Pixel p = At(frame, x, 32);
        // An offset of 0.125 of the frame's width is expected to be 8 pixels. Red is read 8
        // columns to the right and blue 8 to the left, so at column 12 red is 80, green 48 and
        // blue 16.
        EXPECT_NEAR(p.r, (x + 8) * 4, 3) << x;
        EXPECT_NEAR(p.g, x * 4, 3) << x;
        EXPECT_NEAR(p.b, (x - 8) * 4, 3) << x;
    }
}

// ---------------------------------------------------------------------------
// Pixelate, distortion, VHS and noise

TEST_F(EffectsTest, PixelateShowsEveryCellInItsCentreColour)
{
    int image = Image([](int x, int y) { return Pixel{x * 4, y * 4, (x * 7 + y * 3) % 256}; });
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(PIXELATE, 4.0f)});
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // The cell's centre falls between pixels 2 and 3 of the cell; point sampling takes either.
            Pixel p = At(frame, x, y);
            // x - x % 4 is the first column of the cell, so each pixel must equal its cell's
            // corner pixel exactly. For x = 13 the cell starts at 12, and the next check wants red
            // near (12 + 2) * 4 = 56, where 52 and 56 both pass.
            ASSERT_TRUE(Near(p, At(frame, x - x % 4, y - y % 4), 0)) << x << ", " << y;
            ASSERT_NEAR(p.r, (x - x % 4 + 2) * 4, 4) << x << ", " << y;
            ASSERT_NEAR(p.g, (y - y % 4 + 2) * 4, 4) << x << ", " << y;
        }
    }
}

TEST_F(EffectsTest, DistortionsBendTheImageAndNeutralOnesLeaveIt)
{
    int image = Image([](int x, int y) { return Pixel{x * 4, y * 4, 0}; });
    // Strength 0 with the wave's other parameters left at working values, so it is the strength
    // alone that makes it neutral.
    std::vector<uint8_t> still = Frame({Backdrop(image), Command(DISTORT_WAVE, 0.0f, 64, 0.5f)});
    std::vector<uint8_t> flat = Frame({Backdrop(image), Command(DISTORT_SPHERE, 0.0f, 0)});
    for (int x = 3; x < kSize; x += 6) {
        EXPECT_NEAR(At(still, x, 20).r, x * 4, 2) << "a wave of no strength " << x;
        EXPECT_NEAR(At(flat, x, 20).r, x * 4, 2) << "a sphere of no amount " << x;
    }
    // A push-out sphere magnifies the middle: right of the centre shows what lay nearer it.
    std::vector<uint8_t> sphere = Frame({Backdrop(image), Command(DISTORT_SPHERE, 0.5f, 0)});
    // Unbent, column 44 would read 176. Staying below 168 means that the colour came from more
    // than two columns nearer the centre. Column 20 mirrors this on the left.
    EXPECT_LT(At(sphere, 44, 32).r, 44 * 4 - 8);
    EXPECT_GT(At(sphere, 20, 32).r, 20 * 4 + 8);
    EXPECT_NEAR(At(sphere, 32, 32).r, 32 * 4, 4) << "the centre stays";
    std::vector<uint8_t> wave = Frame({Backdrop(image), Command(DISTORT_WAVE, 0.05f, 64, 0.5f)});
    int moved = 0;
    for (int y = 0; y < kSize; ++y) {
        // One column is worth 4 levels of red, so a row counts as moved once it has slid by more
        // than a pixel. Green holds the row, and its staying put shows that nothing moved up or
        // down.
        moved += std::abs(At(wave, 32, y).r - 32 * 4) > 4 ? 1 : 0;
        EXPECT_NEAR(At(wave, 32, y).g, y * 4, 2) << "rows slide sideways only";
    }
    // A wave crosses its rest position, so some rows hardly move; only more than a quarter of the
    // rows must.
    EXPECT_GT(moved, kSize / 4);
}

TEST_F(EffectsTest, VHSWithNothingOnCopiesAndScanLinesDarkenEveryOtherRow)
{
    int image = Solid({200, 200, 200});
    // All six parameters are passed as 0 because the defaults of Command() would leave some of
    // them at 1. The later frame sets just the last, which turns the scan lines on.
    std::vector<uint8_t> plain = Frame({Backdrop(image), Command(VHS, 0, 0, 0, 0, 0, 0)});
    EXPECT_TRUE(Near(At(plain, 10, 10), {200, 200, 200}, 1));
    EXPECT_TRUE(Near(At(plain, 50, 41), {200, 200, 200}, 1));
    std::vector<uint8_t> lines = Frame({Backdrop(image), Command(VHS, 0, 0, 0, 0, 0, 1)});
    std::vector<int> rows;
    // Four neighbouring rows hold both dark and bright ones whichever row the pattern starts on.
    // Sorting them keeps the test free of that choice. The dark value, 170, is 85 per cent of 200.
    for (int y = 20; y < 24; ++y) {
        rows.push_back(At(lines, 30, y).r);
    }
    std::sort(rows.begin(), rows.end());
    EXPECT_NEAR(rows.front(), 170, 2) << "dark rows";
    EXPECT_NEAR(rows.back(), 200, 2) << "bright rows";
}

TEST_F(EffectsTest, NoiseCoversByItsAlphaAndBlendsByItsIndex)
{
    int black = Solid({0, 0, 0});
    std::vector<uint8_t> none = Frame({Backdrop(black), Command(NOISE, 0.0f, 0, 0, 0)});
    EXPECT_TRUE(Near(At(none, 30, 30), {0, 0, 0}, 0)) << "no alpha, no noise";
    // p0 is the alpha, p1 chooses black and white, and p2 is the blend index. The three frames
    // share the last parameter and differ only in mode.
    std::vector<uint8_t> mono = Frame({Backdrop(black), Command(NOISE, 1.0f, 1, 0, 2.5f)});
    std::vector<uint8_t> colour = Frame({Backdrop(black), Command(NOISE, 1.0f, 0, 0, 2.5f)});
    std::vector<uint8_t> darken = Frame({Backdrop(black), Command(NOISE, 1.0f, 0, 3, 2.5f)});
    // lo and hi start at the opposite ends so that the first sample replaces both. Together they
    // show that the noise spans a wide range and is not a flat grey.
    int lo = 255, hi = 0, tinted = 0;
    for (int y = 0; y < kSize; y += 3) {
        for (int x = 0; x < kSize; x += 3) {
            Pixel m = At(mono, x, y);
            EXPECT_TRUE(m.r == m.g && m.g == m.b) << "black and white noise is grey";
            lo = std::min(lo, m.r);
            hi = std::max(hi, m.r);
            Pixel c = At(colour, x, y);
            // Counts samples where red and green differ, which grey noise could not produce.
            tinted += c.r != c.g ? 1 : 0;
            // Darken keeps the lower value of each channel, and nothing is lower than black, so
            // even noise at full alpha must leave no trace.
            EXPECT_TRUE(Near(At(darken, x, y), {0, 0, 0}, 0)) << "darken over black stays black";
        }
    }
    EXPECT_LT(lo, 60);
    EXPECT_GT(hi, 200);
    EXPECT_GT(tinted, 100);
}

// ---------------------------------------------------------------------------
// Pooling, views and failures

TEST_F(EffectsTest, EachEffectOfAFrameHasItsOwnViewsAfterTheViewsItFollows)
{
    int image = Solid({10, 20, 30});
    Frame({Backdrop(image), Command(BLUR, 1.0f), Command(BLUR, 1.0f)});
    std::vector<std::string> names = PushedViews("Blur");
    ASSERT_EQ(names.size(), 18u) << "two blurs, nine views each";
    // Index 8 is the last view of the first blur and index 9 the first of the second, so the
    // second blur starts after the first has finished and can work on its result.
    EXPECT_EQ(names[8], "Blur Above Layer");
    EXPECT_EQ(names[9], "Blur Downsample Step 0");
    // The pool is asked once a new frame has begun, when both blurs of the frame before are
    // expected back in it.
    mRender.BeginFrame(false);
    EXPECT_EQ(mRender.GetEffects().PooledCount(), 2u);
    mRender.EndFrame();
}

TEST_F(EffectsTest, EffectViewsComeBackOnceTheirLayersAreGone)
{
    // Taken before an effect is drawn, so what the test adds can be told from the views the
    // renderer holds anyway.
    const size_t baseline = mRender.GetRegisteredViews().size();
    int image = Solid({10, 20, 30});
    std::vector<Mesh> many{Backdrop(image)};
    for (int i = 0; i < 40; ++i) {
        many.push_back(Command(PIXELATE, 2.0f));
    }
    Frame(many);
    // Forty effects at three views each add 120 registered views.
    EXPECT_EQ(mRender.GetRegisteredViews().size(), baseline + 40 * 3);
    // The bound is inclusive, so this draws kIdleFrames + 2 frames without an effect, enough to
    // outlast the idle time.
    for (int frame = 0; frame <= KS::EffectPool::kIdleFrames + 1; ++frame) {
        Frame({Backdrop(image)});
    }
    EXPECT_EQ(mRender.GetRegisteredViews().size(), baseline);
    Frame(many);
    EXPECT_EQ(mRender.GetRegisteredViews().size(), baseline + 40 * 3) << "the ids given back are taken again";
}

TEST_F(EffectsTest, ATargetTooSmallSkipsTheEffectWithOneLineAndALargerOneRunsIt)
{
    mRender.ResizeFrameBuffer(0, 8, 8);
    int image = Image([](int x, int) { return x >= 30 && x < 34 ? Pixel{255, 255, 255} : Pixel{0, 0, 0}; });
    // Three frames rather than one, because a message repeated per frame would give three lines
    // instead of one.
    for (int frame = 0; frame < 3; ++frame) {
        Frame({Backdrop(image), Command(BLUR, 1.0f)});
    }
    EXPECT_EQ(sErrors.size(), 1u) << "skipped without spam";
    mRender.ResizeFrameBuffer(0, kSize, kSize);
    // The same command must work again after the resize, so a skip at the small size must not
    // switch the effect off for good.
    std::vector<uint8_t> frame = Frame({Backdrop(image), Command(BLUR, 1.0f)});
    EXPECT_GT(At(frame, 38, 32).r, 10) << "the blur follows the new size";
}

TEST_F(EffectsTest, AMissingProgramSkipsTheEffectWithOneLine)
{
    // An empty program of that name is what a missing file loads as.
    KS::RenderProgram::mResourceManager.CreateResource("shaders/pixelate.prog");
    int image = Image([](int x, int y) { return Pixel{x * 4, y * 4, 9}; });
    std::vector<uint8_t> frame;
    for (int i = 0; i < 3; ++i) {
        frame = Frame({Backdrop(image), Command(PIXELATE, 8.0f)});
    }
    EXPECT_EQ(sErrors.size(), 1u);
    // Pixel (13, 21) tells a skipped effect from one that ran. With cells of 8 its cell spans
    // columns 8 to 15, whose centre would give red 44 or 48, not 52.
    EXPECT_TRUE(Near(At(frame, 13, 21), {13 * 4, 21 * 4, 9}, 0)) << "the image is left as drawn";
}

TEST_F(EffectsTest, AClipCaptureKeepsItsTargetWithinEightPixels)
{
    mRender.BeginFrame(false);
    // The cast holds because the effect is asked for by CLIP_CAPTURE; the null check must come
    // before the first use.
    auto* clip = static_cast<KS::ClipBlit*>(mRender.GetEffect(mRender.GetPlayerRenderState(0), CLIP_CAPTURE));
    ASSERT_NE(clip, nullptr);
    clip->Configure(100, 100, 5, 6, 2);
    gfx::FrameBufferHandle first = clip->GetCaptureTarget();
    // 106 and 95 lie within eight pixels of 100, so the target and its size stay, while the centre
    // and the layer still take their new values.
    clip->Configure(106, 95, 7, 8, 3);
    EXPECT_EQ(clip->GetCaptureTarget(), first);
    EXPECT_EQ(clip->GetWidth(), 100);
    EXPECT_EQ(clip->GetHeight(), 100);
    EXPECT_FLOAT_EQ(clip->GetCentreX(), 7);
    EXPECT_EQ(clip->GetLayer(), 3);
    // The width is measured against the 100 the target kept, not the 106 last asked for. 109 is
    // nine away, so the target gets a new size.
    clip->Configure(109, 100, 7, 8, 3);
    EXPECT_EQ(clip->GetWidth(), 109);
    mRender.EndFrame();
}

// ---------------------------------------------------------------------------
// Outlines and drop shadows

class OutlineTest : public EffectsTest {
protected:
    // The base set-up must run first, since Solid() needs a working renderer to make the texture.
    void SetUp() override
    {
        EffectsTest::SetUp();
        mWhite = Solid({255, 255, 255});
        // The unit quad, then a quad of 8 units at scale 1, as an image's mesh is.
        Quad(mVertices);
        // The unit quad takes vertices 0 to 5 and this one 6 to 11. Only the second is enlarged,
        // to span -4 to 4, so Backdrop() still finds its unit quad at the front.
        Quad(mVertices);
        for (size_t i = 6; i < 12; ++i) {
            mVertices[i].x *= 8.0f;
            mVertices[i].y *= 8.0f;
        }
    }
    // A white 8 x 8 square centred at (32, 32) on layer 2, its outline and shadow records before it, then others.
    std::vector<uint8_t> Outlined(float width, const float* colour, const Mesh* shadow = nullptr,
                                  const std::vector<Mesh>& others = {})
    {
        static const float kWhite[4] = {1, 1, 1, 1};
        Mesh square = Record(6, mWhite, 32, 32, 1, kWhite);
        square.layer = 2;
        // The width is p0 and the colour goes in tintColor. The objectId set below, 77, is the key
        // under which the tests find this outline's target, and Shadow() uses the same one so that
        // the two records belong together.
        Mesh outline = Command(OUTLINE, width, 0, 0, 0, 0, 0);
        outline.layer = 2;
        outline.textureId = 2;
        outline.objectId = 77;
        std::copy(colour, colour + 4, outline.tintColor);
        std::vector<Mesh> list{outline};
        if (shadow != nullptr) {
            list.push_back(*shadow);
        }
        list.push_back(square);
        list.insert(list.end(), others.begin(), others.end());
        // No backdrop is drawn here, so pixels left untouched show kBackground.
        return Frame(list, mVertices);
    }
    // The offset goes in p0 and p1, with negative y pointing down, and the softness in p2. Must
    // carry the same layer and objectId as the outline in Outlined().
    static Mesh Shadow(float dx, float dy, float softness, const float* colour)
    {
        Mesh shadow = Command(DROP_SHADOW, dx, dy, softness, 0, 0, 0);
        shadow.layer = 2;
        shadow.objectId = 77;
        std::copy(colour, colour + 4, shadow.tintColor);
        shadow.blendMode = 0;
        return shadow;
    }
    int mWhite = 0;
    std::vector<Vertex> mVertices;
    // The colour expected where nothing was drawn.
    static constexpr Pixel kBackground{150, 150, 150};
    static constexpr float kRed[4] = {1, 0, 0, 1};
    static constexpr float kBlue[4] = {0, 0, 1, 1};
};

TEST_F(OutlineTest, TheOutlineCoversItsWidthAroundTheMeshes)
{
    std::vector<uint8_t> frame = Outlined(3.0f, kRed);
    // The square covers pixels 28..35.
    EXPECT_TRUE(Near(At(frame, 32, 32), {255, 255, 255}, 0)) << "the mesh is drawn over its outline";
    // With a width of 3 the outline fills columns 36 to 38 on the right and 25 to 27 on the left,
    // and the same rows above and below.
    for (int d = 1; d <= 3; ++d) {
        EXPECT_TRUE(Near(At(frame, 35 + d, 32), {255, 0, 0}, 2)) << "right, " << d;
        EXPECT_TRUE(Near(At(frame, 28 - d, 32), {255, 0, 0}, 2)) << "left, " << d;
        EXPECT_TRUE(Near(At(frame, 32, 35 + d), {255, 0, 0}, 2)) << "top, " << d;
        EXPECT_TRUE(Near(At(frame, 32, 28 - d), {255, 0, 0}, 2)) << "bottom, " << d;
    }
    EXPECT_TRUE(Near(At(frame, 35 + 5, 32), kBackground, 2)) << "beyond the width";
    // Three pixels out along both axes is 3 * 1.41, about 4.2 pixels from the corner, which is
    // more than the width of 3.
    EXPECT_TRUE(Near(At(frame, 35 + 3, 35 + 3), kBackground, 2)) << "a round corner: the diagonal is farther";
}

TEST_F(OutlineTest, AShadowWithoutOutlineFollowsItsOffset)
{
    // The colour is opaque red, so it is the width of 0, not transparency, that must keep the
    // outline away.
    const float none[4] = {1, 0, 0, 1};
    // Moves the square's shape from 28..35 to columns 33..40 and rows 23..30. Pixel (36, 32) is
    // beside the square but above the shadow, so red there could only come from an outline.
    Mesh shadow = Shadow(5.0f, -5.0f, 0.0f, kBlue);
    std::vector<uint8_t> frame = Outlined(0.0f, none, &shadow);
    EXPECT_TRUE(Near(At(frame, 37, 25), {0, 0, 255}, 2)) << "right and below the square";
    EXPECT_TRUE(Near(At(frame, 40, 24), {0, 0, 255}, 2)) << "the moved square's far corner";
    EXPECT_TRUE(Near(At(frame, 41, 32), kBackground, 2)) << "past the moved square";
    EXPECT_TRUE(Near(At(frame, 36, 32), kBackground, 2)) << "no outline beside the square";
    EXPECT_TRUE(Near(At(frame, 30, 36), kBackground, 2)) << "nothing above";
    EXPECT_TRUE(Near(At(frame, 32, 32), {255, 255, 255}, 0));
}

TEST_F(OutlineTest, ASoftShadowFadesOutwards)
{
    const float none[4] = {1, 0, 0, 1};
    Mesh shadow = Shadow(0.0f, -12.0f, 6.0f, kBlue);
    std::vector<uint8_t> frame = Outlined(0.0f, none, &shadow);
    // The moved square covers rows 16..23; below it the shadow fades.
    EXPECT_TRUE(Near(At(frame, 32, 20), {0, 0, 255}, 2));
    int previous = 255;
    for (int y = 15; y >= 10; --y) {
        // Over the grey background red and blue are equal, so blue minus red comes from the shadow
        // alone: blue blended at strength a gives about 255 * a. The loop needs this never to rise
        // on the way out.
        Pixel p = At(frame, 32, y);
        EXPECT_LE(p.b - p.r, previous) << y;
        previous = p.b - p.r;
    }
    EXPECT_GT(At(frame, 32, 13).b - At(frame, 32, 13).r, 10) << "softened, not cut";
    EXPECT_TRUE(Near(At(frame, 32, 8), kBackground, 2)) << "past the softness";
}

TEST_F(OutlineTest, AnOutlineWithoutMembersDrawsNothingAndKeepsNoTarget)
{
    // Layer 9 holds no mesh, the backdrop being on layer 0, so the record finds nothing to wrap.
    Mesh outline = Command(OUTLINE, 3.0f, 0, 0, 0, 0, 0);
    outline.layer = 9;
    outline.objectId = 5;
    int image = Solid({40, 40, 40});
    std::vector<uint8_t> frame = Frame({Backdrop(image), outline});
    EXPECT_TRUE(Near(At(frame, 30, 30), {40, 40, 40}, 0));
    const KS::Outline::TargetMap* targets = mRender.GetOutline()->GetTargets(mRender.GetPlayerRenderState(0));
    ASSERT_NE(targets, nullptr);
    EXPECT_TRUE(targets->empty());
}

TEST_F(OutlineTest, CapturesAreReusedUntilAMemberChangesAndDroppedWhenTheRecordGoes)
{
    // The texture went up in the frame of the first capture, so the next frame captures once more.
    Outlined(3.0f, kRed);
    Outlined(3.0f, kRed);
    // The pointer is kept over the following frames, so the checks below read the map as each
    // frame leaves it.
    const KS::Outline::TargetMap* targets = mRender.GetOutline()->GetTargets(mRender.GetPlayerRenderState(0));
    ASSERT_EQ(targets->size(), 1u);
    const int captured = targets->at(77).captureFrame;
    std::vector<uint8_t> again = Outlined(3.0f, kRed);
    EXPECT_EQ(targets->at(77).captureFrame, captured) << "nothing changed: no new capture";
    EXPECT_TRUE(Near(At(again, 37, 32), {255, 0, 0}, 2)) << "the cached capture still draws";
    Outlined(5.0f, kRed);
    EXPECT_GT(targets->at(77).captureFrame, captured) << "a wider outline needs a wider spread";
    // This frame has no outline record, so the target for 77 must leave the map at once, without
    // an idle period.
    Frame({Backdrop(Solid({1, 2, 3}))});
    EXPECT_TRUE(targets->empty());
}

// A member naming vertices the context never sent is refused as the draw
// refuses it: the outline wraps the other members alone.
TEST_F(OutlineTest, AMemberPastTheVerticesIsLeftOutOfTheOutline)
{
    // Twelve vertices are sent, 0 to 11. An offset of 10 starts inside them but ends at 16, and a
    // count of 1 << 30 has a size in bytes that no longer fits a 32-bit int, so a careless bounds
    // check could wrap and accept it.
    struct Case {
        const char* name;
        int vertexOffset;
        int vertexCount;
    };
    const Case cases[] = {
        {"just past the end", 12, 6},
        {"running past the end", 10, 6},
        {"far past the end", 1 << 24, 6},
        {"a count past the end", 6, 1 << 30},
    };
    static const float kWhite[4] = {1, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh stray = Record(c.vertexOffset, mWhite, 32, 32, 1, kWhite);
        stray.vertexCount = c.vertexCount;
        // The same layer as the outline, so the stray would be a member if its vertices were
        // accepted.
        stray.layer = 2;
        std::vector<uint8_t> frame = Outlined(3.0f, kRed, nullptr, {stray});
        const KS::Outline::TargetMap* targets = mRender.GetOutline()->GetTargets(mRender.GetPlayerRenderState(0));
        ASSERT_EQ(targets->size(), 1u);
        const KS::Outline::OutlineTarget& target = targets->at(77);
        EXPECT_EQ(target.members.size(), 1u);
        // These are the extents of the 8-unit quad alone. A stray that slipped in could widen
        // them, and the outline with them.
        EXPECT_FLOAT_EQ(target.bounds[0], -4.0f);
        EXPECT_FLOAT_EQ(target.bounds[3], 4.0f);
        EXPECT_TRUE(Near(At(frame, 37, 32), {255, 0, 0}, 2)) << "the square's outline";
        EXPECT_TRUE(Near(At(frame, 40, 32), kBackground, 2)) << "nothing wider";
    }
}

// A frame with nothing to draw, whether the list comes as no records or as
// no pointer at all, lets the outline targets of the frame before go.
TEST_F(OutlineTest, AnEmptyFrameDropsTheOutlineTargets)
{
    for (bool noPointer : {false, true}) {
        SCOPED_TRACE(noPointer ? "no pointer" : "no records");
        Outlined(3.0f, kRed);
        const KS::Outline::TargetMap* targets = mRender.GetOutline()->GetTargets(mRender.GetPlayerRenderState(0));
        ASSERT_EQ(targets->size(), 1u);
        // The handle is copied because the map entry that holds it is gone after the next frame.
        const gfx::FrameBufferHandle captured = targets->at(77).frameBuffer;
        ASSERT_TRUE(mRender.GetDevice().GetTexture(captured).Valid());
        const Mesh none;
        mRender.BeginFrame(false);
        // Called directly rather than through Frame(), which always sends vertices and so cannot
        // produce a call without them.
        RenderSystem_Base::KS_Callback_DrawMeshes(0, noPointer ? nullptr : &none, 0, nullptr, 0);
        mRender.EndFrame();
        EXPECT_TRUE(targets->empty());
        EXPECT_FALSE(mRender.GetDevice().GetTexture(captured).Valid()) << "its image is destroyed";
    }
}

TEST(OutlinePassKernel, TheKernelCoversTheRadiusAndOnePixel)
{
    struct Case {
        float radius;
        int index;
    };
    // The kernels reach 8, 16, 32, 64 and 128 pixels, and the first that holds the radius plus one
    // is taken. Radius 7 needs 8 and gets index 0; 7.5 needs 8.5 and gets index 1; 64 needs 65 and
    // gets index 4.
    const Case cases[] = {{0, 0}, {7, 0}, {7.5f, 1}, {15, 1}, {31, 2}, {63, 3}, {64, 4}, {127, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(KS::OutlinePass::KernelIndexFor(c.radius), c.index) << c.radius;
    }
}

TEST_F(OutlineTest, ManyOutlinesInAFrameGiveTheirViewsBackLater)
{
    const size_t baseline = mRender.GetRegisteredViews().size();
    static const float kWhite[4] = {1, 1, 1, 1};
    int white = Solid({255, 255, 255});
    std::vector<Mesh> list;
    for (int i = 0; i < 30; ++i) {
        Mesh outline = Command(OUTLINE, 1.0f, 0, 0, 0, 0, 0);
        // Each outline has a layer and an objectId of its own, with one square on that layer, so
        // none can share a target with another.
        outline.layer = 10 + i;
        outline.textureId = 10 + i;
        outline.objectId = uint64_t(100 + i);
        list.push_back(outline);
        Mesh square = Record(0, white, float(2 + 2 * i), 32, 1, kWhite);
        square.layer = 10 + i;
        list.push_back(square);
    }
    Frame(list);
    // A lower bound, since an outline may push further views beyond its capture pass. The exact
    // check is the return to the baseline below.
    EXPECT_GE(mRender.GetRegisteredViews().size(), baseline + 30 * 3) << "a capture pass for each";
    for (int frame = 0; frame <= KS::EffectPool::kIdleFrames + 1; ++frame) {
        // No records at all, though Frame() still uploads the unit quad. The idle count must go on
        // in empty frames too, or the views would never come back.
        Frame({});
    }
    EXPECT_EQ(mRender.GetRegisteredViews().size(), baseline);
}

} // namespace
