/*
 * Sets up the headless OpenGL context and device that the pixel tests share, and the steps they
 * are built from. SetUp makes the context, the device, one program and its uniforms; Target
 * prepares a view, DrawQuad queues a quad on it, and Read runs the frame and collects the pixels.
 * TearDown takes things apart in the opposite order.
 */
#include "graphics/GraphicsFixture.h"

#include <cstdlib>

// Static because the message callback given to Init captures nothing and so cannot reach a member
// of the fixture.
std::vector<std::string> GraphicsFixture::sErrors;

namespace {

// u_uv.x scales and u_uv.y shifts both texture coordinates; positions are already in clip space.
const char* kVertex = R"(#version 330 core
in vec2 a_position;
in vec2 a_texcoord0;
in vec4 a_color0;
uniform vec4 u_uv;
out vec2 v_uv;
out vec4 v_color;
void main()
{
    v_uv = a_texcoord0 * u_uv.x + u_uv.y;
    v_color = a_color0;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

// u_mode.x selects the source of the colour: above 0.5 the texture, otherwise the vertex colour.
const char* kFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D s_tex;
uniform vec4 u_mode;
out vec4 o_colour;
void main()
{
    o_colour = u_mode.x > 0.5 ? texture(s_tex, v_uv) : v_color;
}
)";

} // namespace

void GraphicsFixture::SetUp()
{
    sErrors.clear();
    std::string error;
    mContext = KS::EGLHeadlessContext::Create(error);
    if (mContext == nullptr) {
        // Skipping leaves SetUp here and the test body does not run, but TearDown still does, with
        // a null mContext and a device that was not initialised.
        GTEST_SKIP() << "no headless OpenGL here: " << error;
    }
    ASSERT_TRUE(mDevice.Init(mContext.get(), [](const char* line) { sErrors.emplace_back(line); }));
    // Must match Vertex in order and size, 2 + 2 + 4 floats or 32 bytes, because vertices are
    // copied in as raw memory.
    mLayout.Begin().Add(gfx::Attrib::Position, 2).Add(gfx::Attrib::TexCoord0, 2).Add(gfx::Attrib::Color0, 4).End();
    mProgram = Program(kVertex, kFragment);
    ASSERT_TRUE(mProgram.Valid());
    mSampler = mDevice.CreateUniform("s_tex", gfx::UniformType::Sampler);
    mMode = mDevice.CreateUniform("u_mode", gfx::UniformType::Vec4);
    mUV = mDevice.CreateUniform("u_uv", gfx::UniformType::Vec4);
}

void GraphicsFixture::TearDown()
{
    // The device goes first, since releasing its OpenGL objects needs the context to be alive.
    mDevice.Shutdown();
    mContext.reset();
}

// A shader that fails to compile gives an invalid handle, and the program made from it is invalid
// as well, so callers need to check only the result.
gfx::ProgramHandle GraphicsFixture::Program(const char* vertex, const char* fragment)
{
    gfx::ShaderHandle vs = mDevice.CreateShader(gfx::ShaderStage::Vertex, vertex, uint32_t(strlen(vertex)));
    gfx::ShaderHandle fs = mDevice.CreateShader(gfx::ShaderStage::Fragment, fragment, uint32_t(strlen(fragment)));
    return mDevice.CreateProgram(vs, fs, true);
}

// Queues two triangles for the next frame. A null colour means white, and a valid texture switches
// the shader to sampling.
void GraphicsFixture::DrawQuad(gfx::ViewId view, uint64_t state, float left, float bottom, float right, float top,
                               const float* colour, gfx::TextureHandle texture, uint32_t samplerFlags, float uvScale,
                               float uvOffset)
{
    const float* c = colour;
    static const float kWhite[4] = {1, 1, 1, 1};
    if (c == nullptr) {
        c = kWhite;
    }
    // u runs left to right, v from the top row (0) down.
    Vertex quad[6] = {
        {left, bottom, 0, 1, c[0], c[1], c[2], c[3]}, {right, bottom, 1, 1, c[0], c[1], c[2], c[3]},
        {right, top, 1, 0, c[0], c[1], c[2], c[3]},   {left, bottom, 0, 1, c[0], c[1], c[2], c[3]},
        {right, top, 1, 0, c[0], c[1], c[2], c[3]},   {left, top, 0, 0, c[0], c[1], c[2], c[3]},
    };
    gfx::TransientVertexBuffer buffer;
    // On failure this returns from DrawQuad only; the calling test carries on without the quad.
    ASSERT_TRUE(mDevice.AllocTransientVertexBuffer(&buffer, 6, mLayout));
    memcpy(buffer.data, quad, sizeof(quad));
    mDevice.SetVertexBuffer(&buffer);
    float mode[4] = {texture.Valid() ? 1.0f : 0.0f, 0, 0, 0};
    float uv[4] = {uvScale, uvOffset, 0, 0};
    mDevice.SetUniform(mMode, mode);
    mDevice.SetUniform(mUV, uv);
    if (texture.Valid()) {
        mDevice.SetTexture(0, mSampler, texture, samplerFlags);
    }
    mDevice.SetState(state);
    mDevice.Submit(view, mProgram);
}

// Gives a view a new frame buffer, a rectangle that covers it and a clear colour. The touch makes
// the clear run even if nothing is drawn. The caller destroys the frame buffer.
gfx::FrameBufferHandle GraphicsFixture::Target(gfx::ViewId view, uint16_t width, uint16_t height, uint32_t clearRgba,
                                               gfx::TextureFormat format)
{
    gfx::FrameBufferHandle target = mDevice.CreateFrameBuffer(width, height, format, gfx::kSamplerClamp);
    mDevice.SetViewFrameBuffer(view, target);
    mDevice.SetViewRect(view, 0, 0, width, height);
    mDevice.SetViewClear(view, gfx::kClearColor, clearRgba);
    mDevice.Touch(view);
    return target;
}

std::vector<GraphicsFixture::RGBA> GraphicsFixture::Read(gfx::FrameBufferHandle target, uint16_t width, uint16_t height)
{
    // The odd fill colour makes a read that delivered nothing stand out. RGBA is four bytes, so
    // the target must have an 8-bit format with four channels.
    std::vector<RGBA> pixels(size_t(width) * height, RGBA{1, 2, 3, 4});
    uint32_t ready = mDevice.ReadTexture(mDevice.GetTexture(target), pixels.data());
    EXPECT_NE(ready, 0u);
    // ReadTexture names the frame by which the data will be there. The vector is complete only
    // once Frame has reached that number.
    EXPECT_GE(mDevice.Frame(), ready);
    return pixels;
}

testing::AssertionResult Near(GraphicsFixture::RGBA actual, GraphicsFixture::RGBA expected, int tolerance)
{
    // The bytes are promoted to int before the subtraction, so a negative difference is handled
    // properly.
    if (std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance) {
        return testing::AssertionSuccess();
    }
    // The casts print numbers; a uint8_t would be streamed as a character.
    return testing::AssertionFailure() << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                       << ", " << int(actual.a) << "), wanted (" << int(expected.r) << ", "
                                       << int(expected.g) << ", " << int(expected.b) << ", " << int(expected.a) << ")";
}
