/*
 * Checks a headless OpenGL device by the pixels it leaves behind. A typical test points a view at
 * a small frame buffer with Target, queues work with DrawQuad or direct device calls, then calls
 * Read, which runs the frame and hands the pixels back for comparison. Results therefore exist
 * only after a frame, and the state, uniforms and buffers of a draw have to be set before its
 * Submit. View settings carry over from one frame to the next, and Touch lets a view without draws
 * still run its clear. Pixel rows come back bottom row first, while texel rows and scissors count
 * from the top.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/GraphicsFixture.h"

namespace {

using gfx::BlendEquation;
using gfx::BlendFactor;

class GraphicsDeviceTest : public GraphicsFixture {};

// Opaque green. The targets it is drawn over are cleared to colours without green, so a pixel's
// green channel alone tells whether the quad covered it.
constexpr float kGreen[4] = {0, 1, 0, 1};

// Makes a texture with one level and one layer, filled at creation. The vector is a by-value
// parameter that ends with the call, so this relies on the device being done with bytes.data() by
// then.
gfx::TextureHandle Texels(gfx::GraphicsDevice& device, uint16_t width, uint16_t height,
                          std::vector<uint8_t> bytes, gfx::TextureFormat format = gfx::TextureFormat::RGBA8)
{
    return device.CreateTexture2D(width, height, false, 1, format, 0, bytes.data(), uint32_t(bytes.size()));
}

// Clear colours are packed with red in the top byte and alpha in the lowest: 0x336699cc has to
// read back as (0x33, 0x66, 0x99, 0xcc). No quad is drawn, so the pixels come from the clear that
// Target queues with Touch.
TEST_F(GraphicsDeviceTest, ViewsClearTheirFrameBufferToTheirColour)
{
    // 0x000000ff and 0xff000000 differ only in which end is set, and 0x01020304 has four different
    // bytes, so a swapped channel order cannot pass.
    const uint32_t colours[] = {0x000000ff, 0xff000000, 0x336699cc, 0xffffffff, 0x01020304};
    for (uint32_t rgba : colours) {
        SCOPED_TRACE(rgba);
        gfx::FrameBufferHandle target = Target(1, 3, 2, rgba);
        for (RGBA pixel : Read(target, 3, 2)) {
            EXPECT_EQ(pixel, (RGBA{uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), uint8_t(rgba)}));
        }
        // Target hands the frame buffer to its caller, so each round of the loop gives its own
        // back.
        mDevice.Destroy(target);
    }
}

// Clears the target to the destination colour, draws one quad in the source colour over all of it,
// and compares the blended result. The expected values are worked out by hand from source × source
// factor combined with destination × destination factor.
TEST_F(GraphicsDeviceTest, BlendFunctionsEquationsAndWriteMasksCombineSourceAndDestination)
{
    struct Case {
        const char* name;
        uint64_t state;
        RGBA source;
        uint32_t destination;
        RGBA expected;
    };
    const uint64_t rgba = gfx::kStateWriteRGBA;
    // In "alpha" the source weight is 128/255, about 0.502: red is 255 × 0.502 = 128, blue 255 ×
    // 0.498 = 127, and alpha 128 × 0.502 + 255 × 0.498 = 191. "Screen" gives red 128 + 128 × (1 -
    // 128/255) = 192. In "max" only the colour takes the larger value; alpha is added, 10 + 200 =
    // 210. In "inverse" alpha is left out of the write mask, so the cleared 255 stays.
    const Case cases[] = {
        {"no blending", rgba, {10, 20, 30, 40}, 0x808080ff, {10, 20, 30, 40}},
        {"alpha", rgba | gfx::StateBlendFunc(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha), {255, 0, 0, 128},
         0x0000ffff, {128, 0, 127, 191}},
        {"additive saturates", rgba | gfx::StateBlendFunc(BlendFactor::One, BlendFactor::One), {200, 100, 0, 255},
         0x646464ff, {255, 200, 100, 255}},
        {"separate alpha", rgba | gfx::StateBlendFuncSeparate(BlendFactor::One, BlendFactor::Zero, BlendFactor::Zero,
                                                             BlendFactor::One),
         {10, 20, 30, 40}, 0x000000c8, {10, 20, 30, 200}},
        {"min", rgba | gfx::StateBlendFunc(BlendFactor::One, BlendFactor::One) |
                    gfx::StateBlendEquationSeparate(BlendEquation::Min, BlendEquation::Min),
         {100, 200, 50, 255}, 0x966464ff, {100, 100, 50, 255}},
        {"max", rgba | gfx::StateBlendFunc(BlendFactor::One, BlendFactor::One) |
                    gfx::StateBlendEquationSeparate(BlendEquation::Max, BlendEquation::Add),
         {100, 200, 50, 10}, 0x966464c8, {150, 200, 100, 210}},
        {"multiply", rgba | gfx::StateBlendFunc(BlendFactor::DstColor, BlendFactor::Zero), {128, 255, 0, 255},
         0xc86432ff, {100, 100, 0, 255}},
        {"inverse, colour only", gfx::kStateWriteRGB | gfx::StateBlendFunc(BlendFactor::InvDstColor, BlendFactor::Zero),
         {255, 255, 255, 255}, 0xc86432ff, {55, 155, 205, 255}},
        {"red only", gfx::kStateWriteR, {255, 255, 255, 255}, 0x00000000, {255, 0, 0, 0}},
        {"screen", rgba | gfx::StateBlendFunc(BlendFactor::One, BlendFactor::InvSrcColor), {128, 0, 255, 255},
         0x808080ff, {192, 128, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::FrameBufferHandle target = Target(2, 2, 2, c.destination);
        // Dividing by 255 gives the float that an 8-bit target stores as the same byte again, so
        // the table can be written in bytes.
        const float colour[4] = {c.source.r / 255.0f, c.source.g / 255.0f, c.source.b / 255.0f, c.source.a / 255.0f};
        DrawQuad(2, c.state, -1, -1, 1, 1, colour);
        // The quad covers the whole target in one colour, so one pixel stands for the other three.
        // Near allows one step of rounding in a channel, since blending may land between two
        // bytes.
        EXPECT_TRUE(Near(Read(target, 2, 2)[0], c.expected));
        mDevice.Destroy(target);
    }
}

// With a scale of 2 over four pixels, the pixel centres sample u at 0.25, 0.75, 1.25 and 1.75.
// Wrapping drops the whole part and gives red, green, red, green; clamping holds the last two at
// the right edge, which is green.
TEST_F(GraphicsDeviceTest, ClampHoldsTheEdgeTexelWhereWrapRepeats)
{
    // Two texels, red then green, stretched over twice their width.
    gfx::TextureHandle texture = Texels(mDevice, 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    const RGBA red{255, 0, 0, 255}, green{0, 255, 0, 255};
    struct Case {
        uint32_t flags;
        RGBA expected[4];
    };
    const Case cases[] = {
        {gfx::kSamplerPoint, {red, green, red, green}},
        {gfx::kSamplerPoint | gfx::kSamplerClamp, {red, green, green, green}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        gfx::FrameBufferHandle target = Target(1, 4, 1, 0x000000ff);
        // The scale is applied to v as well as u, which does not show here because the texture has
        // a single row of texels.
        DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, c.flags, 2.0f);
        std::vector<RGBA> pixels = Read(target, 4, 1);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(pixels[x], c.expected[x]) << "pixel " << x;
        }
        mDevice.Destroy(target);
    }
}

// Over three pixels the middle centre lies at u = 0.5, exactly on the border of the two texels.
// Point sampling must return one of them whole, while linear filtering takes half of each.
TEST_F(GraphicsDeviceTest, PointSamplingPicksOneTexelWhereLinearMixesThem)
{
    gfx::TextureHandle texture = Texels(mDevice, 2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    // The middle one of three pixels samples the border between the texels.
    gfx::FrameBufferHandle target = Target(1, 3, 1, 0x000000ff);
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint | gfx::kSamplerClamp);
    RGBA point = Read(target, 3, 1)[1];
    // Either texel is accepted, because rounding decides which side of the border the sample falls
    // on. A mixture fails.
    EXPECT_TRUE((point == RGBA{255, 0, 0, 255}) || (point == RGBA{0, 255, 0, 255}));

    Target(1, 3, 1, 0x000000ff);
    // The Target call above gives view 1 its clear again but also points it at a new frame buffer,
    // so the view has to be turned back to the one that is read below.
    mDevice.SetViewFrameBuffer(1, target);
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerClamp);
    // Half of 255 is 127.5, and filtering precision differs between drivers, hence the wider
    // tolerance of 2.
    EXPECT_TRUE(Near(Read(target, 3, 1)[1], {128, 128, 0, 255}, 2));
}

// Uses a clear and a draw on one target to make the order of two views visible. Where the draw of
// view 6 comes last the left pixel is green; where the clear of view 5 comes last it is red.
TEST_F(GraphicsDeviceTest, ViewsRunInTheOrderGivenAndUnorderedViewsAfterwards)
{
    // View 5 clears to red; view 6 draws green on the left half of the same target.
    gfx::FrameBufferHandle target = Target(5, 2, 1, 0xff0000ff);
    // View 6 gets a target and a rectangle but no clear of its own, so it adds to what view 5
    // left.
    mDevice.SetViewFrameBuffer(6, target);
    mDevice.SetViewRect(6, 0, 0, 2, 1);
    DrawQuad(6, gfx::kStateWriteRGBA, -1, -1, 0, 1, kGreen);
    std::vector<RGBA> natural = Read(target, 2, 1);
    EXPECT_EQ(natural[0], (RGBA{0, 255, 0, 255}));
    EXPECT_EQ(natural[1], (RGBA{255, 0, 0, 255}));

    // View 6 now draws its green first and the clear of view 5 wipes it out, so the left pixel
    // ends red.
    const gfx::ViewId reversed[] = {6, 5};
    mDevice.SetViewOrder(5, 2, reversed);
    // View 5 has no draw in this frame. The touch makes it run, and with it the clear that the
    // test depends on.
    mDevice.Touch(5);
    DrawQuad(6, gfx::kStateWriteRGBA, -1, -1, 0, 1, kGreen);
    std::vector<RGBA> swapped = Read(target, 2, 1);
    EXPECT_EQ(swapped[0], (RGBA{255, 0, 0, 255})) << "the clear ran after the draw";

    // A view named twice runs once, at its first place; the views left out still run, by id.
    const gfx::ViewId twice[] = {6, 6};
    mDevice.SetViewOrder(5, 2, twice);
    mDevice.Touch(5);
    DrawQuad(6, gfx::kStateWriteRGBA, -1, -1, 0, 1, kGreen);
    std::vector<RGBA> repeated = Read(target, 2, 1);
    EXPECT_EQ(repeated[0], (RGBA{255, 0, 0, 255}));
    EXPECT_EQ(repeated[1], (RGBA{255, 0, 0, 255}));

    // A null order restores running by id: view 5 clears, then view 6 draws, as in the first
    // frame.
    mDevice.SetViewOrder(5, 2, nullptr);
    mDevice.Touch(5);
    DrawQuad(6, gfx::kStateWriteRGBA, -1, -1, 0, 1, kGreen);
    EXPECT_EQ(Read(target, 2, 1)[0], (RGBA{0, 255, 0, 255}));
}

// Sets each view up once and then runs three frames on it. The second shows a draw reaching the
// kept target, and the third, with nothing but a touch, shows the kept clear colour replacing the
// green of the frame before.
TEST_F(GraphicsDeviceTest, ViewSettingsPersistAcrossFramesAndViewsFarPast256Run)
{
    // Ids far above 256, with large gaps between them, show that views are not tied to a small
    // fixed table.
    const gfx::ViewId views[] = {300, 1000, 40000};
    for (gfx::ViewId view : views) {
        SCOPED_TRACE(view);
        gfx::FrameBufferHandle target = Target(view, 1, 1, 0x0000ffff);
        // Ends the frame in which the view was set up. The pixels do not matter here.
        Read(target, 1, 1);
        // No settings again: the clear and the target stay.
        DrawQuad(view, gfx::kStateWriteRGBA, -1, -1, 1, 1, kGreen);
        EXPECT_EQ(Read(target, 1, 1)[0], (RGBA{0, 255, 0, 255}));
        mDevice.Touch(view);
        // Blue after the green of the previous frame can only come from the clear, so the setting
        // outlived two frames.
        EXPECT_EQ(Read(target, 1, 1)[0], (RGBA{0, 0, 255, 255}));
        mDevice.Destroy(target);
    }
}

// The view's scissor keeps x below 2 and the draw's keeps the upper two rows, so the green quad
// may show only in the 2 x 2 block at the top left. In read-back order that is rows 2 and 3.
TEST_F(GraphicsDeviceTest, ViewAndDrawScissorsIntersect)
{
    gfx::FrameBufferHandle target = Target(1, 4, 4, 0x000000ff);
    mDevice.SetViewScissor(1, 0, 0, 2, 4);  // left half
    mDevice.SetScissor(0, 0, 4, 2);         // top half, y from the top
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, kGreen);
    std::vector<RGBA> pixels = Read(target, 4, 4);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x) {
            bool inside = x < 2 && row >= 2;  // rows count from the bottom
            EXPECT_EQ(pixels[row * 4 + x].g, inside ? 255 : 0) << x << ", " << row;
        }
    }
    // The scissor was the draw's: the next draw covers the view's scissor.
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, kGreen);
    // Pixel 0 is the bottom left one, which the earlier draw's scissor had cut off. Pixel 3, at
    // the right end of the same row, stays outside the view's scissor.
    EXPECT_EQ(Read(target, 4, 4)[0].g, 255);
    EXPECT_EQ(Read(target, 4, 4)[3].g, 0);
}

// Draws one quad four times, with position, size and colour taken from a record per instance. The
// same records come once from transient memory and once from a dynamic buffer, and both have to
// give the same picture.
TEST_F(GraphicsDeviceTest, InstancesReadTheirOwnRecordsFromTransientOrDynamicBuffers)
{
    // i_data0 holds the lower left corner of the cell in xy and its size in zw; i_data1 holds its
    // colour. The corners in a_position run from 0 to 1, so the multiplication stretches them to
    // the size of the cell.
    const char* vertex = R"(#version 330 core
in vec2 a_position;
in vec4 i_data0;
in vec4 i_data1;
out vec4 v_colour;
void main()
{
    v_colour = i_data1;
    gl_Position = vec4(i_data0.xy + a_position * i_data0.zw, 0.0, 1.0);
}
)";
    const char* fragment = R"(#version 330 core
in vec4 v_colour;
out vec4 o_colour;
void main() { o_colour = v_colour; }
)";
    gfx::ProgramHandle program = Program(vertex, fragment);
    ASSERT_TRUE(program.Valid());
    gfx::VertexLayout corners;
    corners.Begin().Add(gfx::Attrib::Position, 2).End();
    // Four corners in triangle strip order, which is why the state below asks for
    // kStatePtTriStrip.
    const float strip[] = {0, 0, 0, 1, 1, 0, 1, 1};
    gfx::VertexBufferHandle quad = mDevice.CreateVertexBuffer(strip, sizeof(strip), corners);

    // Four one-pixel cells in the corners of a 4 x 4 target, each a record of eight floats.
    const float cell = 0.5f;
    std::vector<float> records;
    // Cells start at -1 and at 0.5 on both axes, which puts them in the first and last column and
    // row.
    for (float y : {-1.0f, 0.5f}) {
        for (float x : {-1.0f, 0.5f}) {
            records.insert(records.end(), {x, y, cell, cell, 0, 1, 0, 1});
        }
    }
    // The dynamic buffer holds a record before them that the start skips.
    std::vector<float> offsetRecords(8, 0.0f);
    offsetRecords.insert(offsetRecords.end(), records.begin(), records.end());
    // Room for five records: the skipped one and the four drawn. mLayout is eight floats, 32
    // bytes, the same size as a record, so it serves as the layout here.
    gfx::DynamicVertexBufferHandle dynamic = mDevice.CreateDynamicVertexBuffer(5, mLayout, 0);
    mDevice.Update(dynamic, 0, offsetRecords.data(), uint32_t(offsetRecords.size() * sizeof(float)));

    for (bool transient : {true, false}) {
        SCOPED_TRACE(transient ? "transient" : "dynamic");
        gfx::FrameBufferHandle target = Target(1, 4, 4, 0x000000ff);
        gfx::InstanceDataBuffer instances;
        if (transient) {
            // Four instances of 32 bytes each; the memcpy below fills exactly these 128 bytes.
            ASSERT_TRUE(mDevice.AllocInstanceDataBuffer(&instances, 4, 32));
            memcpy(instances.data, records.data(), records.size() * sizeof(float));
            mDevice.SetInstanceDataBuffer(&instances);
        } else {
            mDevice.SetInstanceDataBuffer(dynamic, 1, 4);
        }
        mDevice.SetVertexBuffer(quad);
        mDevice.SetState(gfx::kStateWriteRGBA | gfx::kStatePtTriStrip);
        mDevice.Submit(1, program);
        std::vector<RGBA> pixels = Read(target, 4, 4);
        int lit = 0;
        for (RGBA pixel : pixels) {
            lit += pixel.g == 255 ? 1 : 0;
        }
        // The count and the corner checks belong together: four lit pixels, and the four corners
        // among them, mean that no other pixel was touched.
        EXPECT_EQ(lit, 4);
        // In a 4 x 4 read-back, 0 and 3 are the ends of the bottom row, 12 and 15 those of the top
        // row.
        for (int at : {0, 3, 12, 15}) {
            EXPECT_EQ(pixels[at].g, 255) << "pixel " << at;
        }
        mDevice.Destroy(target);
    }
}

// Uploads a single texel in each format and draws it over the whole target without blending, so
// the pixel shows what the shader received for each channel.
TEST_F(GraphicsDeviceTest, TextureFormatsSampleAsTheirChannelsSay)
{
    struct Case {
        const char* name;
        gfx::TextureFormat format;
        std::vector<uint8_t> bytes;
        RGBA expected;
    };
    // BGRA8 stores blue first, so the bytes 10, 20, 30 come out as red 30, green 20, blue 10. A8
    // fills alpha and leaves the colour black. The RGB8 case passes a fourth byte, 40, which must
    // not show up as alpha.
    const Case cases[] = {
        {"RGBA8", gfx::TextureFormat::RGBA8, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"BGRA8", gfx::TextureFormat::BGRA8, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {"A8 is alpha alone", gfx::TextureFormat::A8, {128}, {0, 0, 0, 128}},
        {"RGB8 is opaque", gfx::TextureFormat::RGB8, {10, 20, 30, 40}, {10, 20, 30, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gfx::TextureHandle texture = Texels(mDevice, 1, 1, c.bytes, c.format);
        // Cleared to white, which none of the cases expects, so a draw that does nothing fails.
        gfx::FrameBufferHandle target = Target(1, 1, 1, 0xffffffff);
        DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint);
        EXPECT_EQ(Read(target, 1, 1)[0], c.expected);
        mDevice.Destroy(target);
        mDevice.Destroy(texture);
    }
}

// A full chain for 4 x 4 has three levels: 4, 2 and 1 texels wide. With the last one not uploaded,
// sampling that asks for it must stop at level 1 instead of reading a level without data.
TEST_F(GraphicsDeviceTest, AMipChainThatStopsEarlySamplesItsLastLevel)
{
    // Levels 0 (red, 4 x 4) and 1 (green, 2 x 2) arrive; level 2 never does.
    gfx::TextureHandle texture = mDevice.CreateTexture2D(4, 4, true, 1, gfx::TextureFormat::RGBA8, 0);
    // Four bytes a texel: 64 bytes for level 0 and 16 for level 1. Different colours tell which
    // level was sampled.
    std::vector<uint8_t> red(4 * 4 * 4), green(2 * 2 * 4);
    for (size_t at = 0; at < red.size(); at += 4) {
        red[at] = 255;
        red[at + 3] = 255;
    }
    for (size_t at = 0; at < green.size(); at += 4) {
        green[at + 1] = 255;
        green[at + 3] = 255;
    }
    mDevice.UpdateTexture2D(texture, 0, 0, 0, 0, 4, 4, red.data(), uint32_t(red.size()));
    mDevice.UpdateTexture2D(texture, 0, 1, 0, 0, 2, 2, green.data(), uint32_t(green.size()));
    // Four texels to a pixel asks for level 2.
    gfx::FrameBufferHandle small = Target(1, 1, 1, 0x000000ff);
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint);
    EXPECT_EQ(Read(small, 1, 1)[0], (RGBA{0, 255, 0, 255}));
    // Magnified it shows level 0.
    gfx::FrameBufferHandle large = Target(2, 8, 8, 0x000000ff);
    DrawQuad(2, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint);
    EXPECT_EQ(Read(large, 8, 8)[0], (RGBA{255, 0, 0, 255}));
}

// Changes the lower right texel of a white 2 x 2 texture, then makes an update that has to be
// refused, and checks that the other three texels are still white.
TEST_F(GraphicsDeviceTest, ASubRectangleUpdateChangesOnlyItsTexels)
{
    gfx::TextureHandle texture = Texels(mDevice, 2, 2, std::vector<uint8_t>(16, 255));
    const uint8_t blue[] = {0, 0, 255, 255};
    mDevice.UpdateTexture2D(texture, 0, 0, 1, 1, 1, 1, blue, sizeof(blue));
    // Too few bytes for the rectangle: dropped, and said so.
    mDevice.UpdateTexture2D(texture, 0, 0, 0, 0, 2, 2, blue, sizeof(blue));
    // Checked before a frame runs, so the message has to come from the update call itself.
    EXPECT_FALSE(sErrors.empty());
    gfx::FrameBufferHandle target = Target(1, 2, 2, 0x000000ff);
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint);
    std::vector<RGBA> pixels = Read(target, 2, 2);
    // Texel row 1 is the lower row of the image, pixel row 0 from the bottom.
    EXPECT_EQ(pixels[1], (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixels[0], (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixels[2], (RGBA{255, 255, 255, 255}));
    EXPECT_EQ(pixels[3], (RGBA{255, 255, 255, 255}));
}

// Reshaping swaps the storage behind a handle while the handle itself stays valid. The test
// follows the texture count, the new contents, a read still waiting for the old storage, and the
// requests that have to be refused.
TEST_F(GraphicsDeviceTest, AReshapedTextureKeepsItsHandleAndTakesItsNewSize)
{
    const uint32_t before = mDevice.TextureCount();
    gfx::TextureHandle texture = Texels(mDevice, 1, 1, {255, 0, 0, 255});
    // A read queued for the old size must not fill its buffer from the new one.
    std::vector<uint8_t> small(4, 9);
    mDevice.ReadTexture(texture, small.data());
    ASSERT_TRUE(mDevice.ReshapeTexture2D(texture, 2, 2, false, gfx::TextureFormat::RGBA8));
    EXPECT_EQ(mDevice.TextureCount(), before + 1) << "the same texture, not another";
    // Texel row 0 is blue, green and row 1 is green, blue. The two rows differ, so a flipped or
    // half-filled texture shows.
    std::vector<uint8_t> quarters = {0, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255};
    mDevice.UpdateTexture2D(texture, 0, 0, 0, 0, 2, 2, quarters.data(), uint32_t(quarters.size()));
    gfx::FrameBufferHandle target = Target(1, 2, 2, 0x000000ff);
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, nullptr, texture, gfx::kSamplerPoint);
    std::vector<RGBA> pixels = Read(target, 2, 2);
    EXPECT_EQ(pixels[0], (RGBA{0, 255, 0, 255})) << "the lower row holds texel row 1";
    EXPECT_EQ(pixels[1], (RGBA{0, 0, 255, 255}));
    EXPECT_EQ(pixels[2], (RGBA{0, 0, 255, 255}));
    // Read has run a frame by now, so a read still queued would have been carried out.
    EXPECT_EQ(small, std::vector<uint8_t>(4, 9)) << "the read of the old texture is dropped";

    // A frame buffer's texture, a handle not live and no size are refused.
    EXPECT_FALSE(mDevice.ReshapeTexture2D(mDevice.GetTexture(target), 4, 4, false, gfx::TextureFormat::RGBA8));
    EXPECT_FALSE(mDevice.ReshapeTexture2D(gfx::TextureHandle(), 4, 4, false, gfx::TextureFormat::RGBA8));
    EXPECT_FALSE(mDevice.ReshapeTexture2D(texture, 0, 4, false, gfx::TextureFormat::RGBA8));
    mDevice.Destroy(texture);
    mDevice.Destroy(target);
    mDevice.Frame();
    // The count returns to its first value only if neither the reshaped texture nor the target
    // left one behind.
    EXPECT_EQ(mDevice.TextureCount(), before);
}

// An 8-bit target would clamp 2.0 to 1.0; a float target has to keep it.
TEST_F(GraphicsDeviceTest, FloatTargetsKeepValuesBeyondOne)
{
    gfx::FrameBufferHandle target = Target(1, 1, 1, 0x000000ff, gfx::TextureFormat::RGBA32F);
    const float colour[4] = {0.25f, 0.5f, 2.0f, 1.0f};
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, colour);
    float pixel[4] = {};
    // Reads into floats directly, since Read expects four bytes a pixel and one pixel here takes
    // sixteen.
    uint32_t ready = mDevice.ReadTexture(mDevice.GetTexture(target), pixel);
    EXPECT_GE(mDevice.Frame(), ready);
    // These values are exact in binary floating point, so the comparison needs no tolerance.
    EXPECT_EQ(pixel[0], 0.25f);
    EXPECT_EQ(pixel[1], 0.5f);
    EXPECT_EQ(pixel[2], 2.0f);
}

// Writes six vertices into a buffer made for three. With kBufferAllowResize both triangles of the
// quad appear; without it only the first does.
TEST_F(GraphicsDeviceTest, DynamicBuffersGrowOnlyWhenAllowedTo)
{
    const Vertex quad[6] = {{-1, -1, 0, 0, 0, 1, 0, 1}, {1, -1, 0, 0, 0, 1, 0, 1}, {1, 1, 0, 0, 0, 1, 0, 1},
                            {-1, -1, 0, 0, 0, 1, 0, 1}, {1, 1, 0, 0, 0, 1, 0, 1},  {-1, 1, 0, 0, 0, 1, 0, 1}};
    for (uint16_t flags : {gfx::kBufferAllowResize, uint16_t(0)}) {
        SCOPED_TRACE(flags);
        gfx::DynamicVertexBufferHandle buffer = mDevice.CreateDynamicVertexBuffer(3, mLayout, flags);
        // The second triangle lands past the first three vertices.
        mDevice.Update(buffer, 0, quad, sizeof(quad));
        gfx::FrameBufferHandle target = Target(1, 2, 2, 0x000000ff);
        // Asks for all six vertices in both rounds, even when the buffer has kept its room for
        // three.
        mDevice.SetVertexBuffer(buffer, 0, 6);
        // Mode 0 makes the fragment shader use the vertex colour, so no texture is needed.
        float mode[4] = {0, 0, 0, 0};
        mDevice.SetUniform(mMode, mode);
        mDevice.SetState(gfx::kStateWriteRGBA);
        mDevice.Submit(1, mProgram);
        std::vector<RGBA> pixels = Read(target, 2, 2);
        // Pixel (0, top row) lies only in the second triangle.
        EXPECT_EQ(pixels[2].g, flags != 0 ? 255 : 0);
        EXPECT_EQ(pixels[1].g, 255);
        mDevice.Destroy(buffer);
        mDevice.Destroy(target);
    }
}

TEST_F(GraphicsDeviceTest, TransientMemoryHasALimitPerFrame)
{
    // At 32 bytes a vertex this asks for 3.2 billion bytes, more than a frame has to give.
    EXPECT_LT(mDevice.GetAvailTransientVertexBuffer(100000000, mLayout), 100000000u);
    gfx::TransientVertexBuffer buffer;
    EXPECT_FALSE(mDevice.AllocTransientVertexBuffer(&buffer, 100000000, mLayout));
    // A refused request must not use up the frame's memory: a modest one still fits afterwards.
    EXPECT_TRUE(mDevice.AllocTransientVertexBuffer(&buffer, 1000, mLayout));
    gfx::TransientVertexBuffer second;
    ASSERT_TRUE(mDevice.AllocTransientVertexBuffer(&second, 1000, mLayout));
    EXPECT_GE(second.data, buffer.data + buffer.size) << "two allocations of one frame overlap";
}

// The shader uses a name that was not declared. The failure has to come back as an invalid handle
// and a message, and a program built from that handle has to be invalid too.
TEST_F(GraphicsDeviceTest, AShaderThatDoesNotCompileGivesNoProgramAndSaysWhy)
{
    const char* broken = "#version 330 core\nvoid main() { gl_Position = nonsense; }\n";
    gfx::ShaderHandle shader = mDevice.CreateShader(gfx::ShaderStage::Vertex, broken, uint32_t(strlen(broken)));
    EXPECT_FALSE(shader.Valid());
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(sErrors.empty());
    EXPECT_NE(sErrors.back().find("did not compile"), std::string::npos);
    EXPECT_FALSE(mDevice.CreateProgram(shader, shader, true).Valid());
}

// View 1 clears the source to red and the blit is queued on view 2, which runs later, so the copy
// must already see the red.
TEST_F(GraphicsDeviceTest, ABlitCopiesBetweenTexturesBeforeTheViewDraws)
{
    gfx::FrameBufferHandle source = Target(1, 2, 2, 0xff0000ff);
    gfx::TextureHandle copy = mDevice.CreateTexture2D(2, 2, false, 1, gfx::TextureFormat::RGBA8,
                                                      gfx::kTextureBlitDestination | gfx::kTextureReadBack);
    mDevice.Blit(2, copy, 0, 0, mDevice.GetTexture(source), 0, 0, 2, 2);
    std::vector<RGBA> pixels(4);
    // Reads the copy itself, not the source. Read takes a frame buffer, so the queue and frame
    // steps are written out here.
    uint32_t ready = mDevice.ReadTexture(copy, pixels.data());
    EXPECT_GE(mDevice.Frame(), ready);
    for (RGBA pixel : pixels) {
        EXPECT_EQ(pixel, (RGBA{255, 0, 0, 255}));
    }
}

// GPU times arrive some frames after the work they measure, so the first two frames are run
// without checking them.
TEST_F(GraphicsDeviceTest, FramesReportTheirGpuTimeOnceTheGpuHasIt)
{
    EXPECT_EQ(mDevice.GetStats().gpuTimerFreq, 0) << "no frame has run";
    gfx::FrameBufferHandle target = Target(1, 64, 64, 0x000000ff);
    int64_t previousEnd = 0;
    // A read-back ends each frame, so the GPU has finished it before the next.
    for (int frame = 0; frame < 6; ++frame) {
        DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, kGreen);
        Read(target, 64, 64);
        const gfx::Stats& stats = mDevice.GetStats();
        if (frame < 2) {
            continue;
        }
        // A frequency of 1,000,000,000 means that the times are in nanoseconds.
        ASSERT_EQ(stats.gpuTimerFreq, 1000000000) << "frame " << frame;
        EXPECT_LE(stats.gpuTimeBegin, stats.gpuTimeEnd);
        // For whole numbers this is the same as begin >= previousEnd, so a frame may start at the
        // very tick at which the last one ended.
        EXPECT_GT(stats.gpuTimeBegin, previousEnd - 1) << "later frames report later times";
        previousEnd = stats.gpuTimeEnd;
    }
    mDevice.Destroy(target);
}

} // namespace

// Feeds the shader colours as normalised bytes instead of floats. Green is what proves the
// scaling: 128 read as 128/255 returns as 128, while an unscaled 128.0 would be clamped to 255.
TEST_F(GraphicsDeviceTest, ColoursOfFourBytesReadAsZeroToOne)
{
    // Two floats of position, two of texture coordinates, four colour bytes: 20 bytes a vertex.
    struct ByteVertex {
        float x, y, u, v;
        uint8_t r, g, b, a;
    };
    gfx::VertexLayout layout;
    layout.Begin()
        .Add(gfx::Attrib::Position, 2)
        .Add(gfx::Attrib::TexCoord0, 2)
        .Add(gfx::Attrib::Color0, 4, gfx::AttribType::Uint8Normalized)
        .End();
    // The vertices are copied in as raw memory, so the layout's stride must match the struct.
    // Otherwise every vertex after the first would be read from the wrong place.
    ASSERT_EQ(layout.stride, sizeof(ByteVertex));
    const ByteVertex quad[6] = {{-1, -1, 0, 0, 255, 128, 0, 255}, {1, -1, 0, 0, 255, 128, 0, 255},
                                {1, 1, 0, 0, 255, 128, 0, 255},   {-1, -1, 0, 0, 255, 128, 0, 255},
                                {1, 1, 0, 0, 255, 128, 0, 255},   {-1, 1, 0, 0, 255, 128, 0, 255}};
    gfx::FrameBufferHandle target = Target(1, 2, 2, 0x000000ff);
    gfx::TransientVertexBuffer buffer;
    ASSERT_TRUE(mDevice.AllocTransientVertexBuffer(&buffer, 6, layout));
    memcpy(buffer.data, quad, sizeof(quad));
    mDevice.SetVertexBuffer(&buffer);
    const float mode[4] = {0, 0, 0, 0};
    mDevice.SetUniform(mMode, mode);
    mDevice.SetState(gfx::kStateWriteRGBA);
    mDevice.Submit(1, mProgram);
    EXPECT_TRUE(Near(Read(target, 2, 2)[0], RGBA{255, 128, 0, 255}));
}

// Creating a uniform under a name that exists returns the same handle and counts another owner, so
// one Destroy must leave it usable for the fixture.
TEST_F(GraphicsDeviceTest, AUniformCreatedTwiceLivesUntilDestroyedTwice)
{
    // The fixture made "u_mode"; a second owner of the name lets it go again.
    gfx::UniformHandle again = mDevice.CreateUniform("u_mode", gfx::UniformType::Vec4);
    EXPECT_EQ(again, mMode);
    mDevice.Destroy(again);
    gfx::TextureHandle texture = Texels(mDevice, 1, 1, {0, 0, 255, 255});
    gfx::FrameBufferHandle target = Target(1, 1, 1, 0x000000ff);
    // Still bound by name: mode 1 samples the blue texel.
    DrawQuad(1, gfx::kStateWriteRGBA, -1, -1, 1, 1, kGreen, texture);
    EXPECT_EQ(Read(target, 1, 1)[0], (RGBA{0, 0, 255, 255}));
}
