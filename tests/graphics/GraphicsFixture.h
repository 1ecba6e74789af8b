#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/GraphicsDevice.h"
#include "platform/EGLHeadlessContext.h"

// A headless device, and what pixel tests draw with: quads in clip space,
// one colour or one texture each, read back from small frame buffers.
class GraphicsFixture : public ::testing::Test {
public:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct RGBA {
        uint8_t r, g, b, a;
        friend bool operator==(RGBA p, RGBA q) { return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a; }
    };

protected:

    void SetUp() override;
    void TearDown() override;

    // Texture if textured, else the vertex colour; the quad spans the given clip-space box.
    void DrawQuad(gfx::ViewId view, uint64_t state, float left, float bottom, float right, float top, const float* colour,
                  gfx::TextureHandle texture = {}, uint32_t samplerFlags = 0, float uvScale = 1.0f, float uvOffset = 0.0f);
    gfx::FrameBufferHandle Target(gfx::ViewId view, uint16_t width, uint16_t height, uint32_t clearRgba,
                                  gfx::TextureFormat format = gfx::TextureFormat::RGBA8);
    // Runs the frame and answers the target's pixels, row 0 at the bottom.
    std::vector<RGBA> Read(gfx::FrameBufferHandle target, uint16_t width, uint16_t height);
    gfx::ProgramHandle Program(const char* vertex, const char* fragment);

    static std::vector<std::string> sErrors;
    std::unique_ptr<KS::EGLHeadlessContext> mContext;
    gfx::GraphicsDevice mDevice;
    gfx::VertexLayout mLayout;
    gfx::ProgramHandle mProgram;
    gfx::UniformHandle mSampler, mMode, mUV;
};

testing::AssertionResult Near(GraphicsFixture::RGBA actual, GraphicsFixture::RGBA expected, int tolerance = 1);
