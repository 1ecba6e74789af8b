#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TestRoot.h"
#include "platform/EGLHeadlessContext.h"
#include "render/Mesh.h"
#include "render/RenderSystem_Base.h"

// A render system on a headless context, the engine's window and viewport
// answered by a small root of its own, and helpers that build draw lists.
class RenderSystemFixture : public ::testing::Test {
public:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };

protected:
    static constexpr int kSize = 64;

    void SetUp() override;
    void TearDown() override;

    // An opaque white quad of side 1 centred on its origin: 6 vertices at offset.
    static void Quad(std::vector<Vertex>& vertices);
    static Mesh Record(int vertexOffset, int textureId, float x, float y, float size, const float* tint,
                       int blendMode = 1);
    // Sends the vertices and draws the list into context's image, then runs the frame.
    void DrawFrame(int context, const std::vector<Vertex>& vertices, const std::vector<Mesh>& meshes);
    // The context's image, RGBA8, row 0 at the bottom.
    std::vector<uint8_t> ReadImage(int context);
    int Texture(int width, int height, int bytesPerPixel, const std::vector<uint8_t>& pixels, bool hasMips = false);

    std::unique_ptr<KS::EGLHeadlessContext> mContext;
    std::unique_ptr<TestRoot> mRoot;
    KS::RenderSystem_Base mRender;
};
