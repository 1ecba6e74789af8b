/*
 * Builds a fresh render system around each test and gives tests the steps of a frame: make quads
 * and records, send them through the engine's callbacks, read the image back. SetUp goes from
 * context to root to render system, and TearDown undoes it in reverse.
 */
#include "rendersystem/RenderSystemFixture.h"

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "platform/FileSystem_Base.h"

void RenderSystemFixture::SetUp()
{
    std::string error;
    mContext = KS::EGLHeadlessContext::Create(error);
    // The skip returns from SetUp at once, but TearDown still runs, with no root made and no pool
    // pushed.
    if (mContext == nullptr) {
        GTEST_SKIP() << "no headless OpenGL here: " << error;
    }
    mRoot = std::make_unique<TestRoot>(1);
    KS::PushCurrentPool(mRoot->Pool());
    SetWindowSize(kSize, kSize);
    KS::gFileSystem->SetSearchDirectory(KS_EDITOR_RESOURCE_DIR);
    KS::gRenderSystem = &mRender;
    ASSERT_TRUE(mRender.Initialize(mContext.get(), kSize, kSize));
}

void RenderSystemFixture::TearDown()
{
    // The render system goes first, while the context its graphics objects belong to still exists.
    mRender.Shutdown();
    KS::gRenderSystem = nullptr;
    // The pool was pushed only if the root was made, so the pop depends on the same condition.
    if (mRoot != nullptr) {
        KS::PopCurrentPool();
    }
    mRoot.reset();
    mContext.reset();
}

void RenderSystemFixture::Quad(std::vector<Vertex>& vertices)
{
    // Two counter-clockwise triangles. v is 1 at the lower edge and 0 at the upper one, so a
    // texture's first row lies at the top.
    const float h = 0.5f;
    const Vertex quad[6] = {{-h, -h, 0, 1, 1, 1, 1, 1}, {h, -h, 1, 1, 1, 1, 1, 1}, {h, h, 1, 0, 1, 1, 1, 1},
                            {-h, -h, 0, 1, 1, 1, 1, 1}, {h, h, 1, 0, 1, 1, 1, 1},  {-h, h, 0, 0, 1, 1, 1, 1}};
    // Quads are appended, so a quad's vertexOffset is the array's size before the call.
    vertices.insert(vertices.end(), quad, quad + 6);
}

Mesh RenderSystemFixture::Record(int vertexOffset, int textureId, float x, float y, float size, const float* tint,
                                 int blendMode)
{
    Mesh mesh;
    mesh.vertexOffset = vertexOffset;
    mesh.vertexCount = 6;
    mesh.textureId = textureId;
    mesh.x = x;
    mesh.y = y;
    mesh.scaleX = size;
    mesh.scaleY = size;
    for (int i = 0; i < 4; ++i) {
        mesh.tintColor[i] = tint[i];
    }
    mesh.uvOffsetScale[2] = 1.0f;
    mesh.uvOffsetScale[3] = 1.0f;
    mesh.blendMode = blendMode;
    return mesh;
}

void RenderSystemFixture::DrawFrame(int context, const std::vector<Vertex>& vertices, const std::vector<Mesh>& meshes)
{
    mRender.BeginFrame(false);
    const float* data = reinterpret_cast<const float*>(vertices.data());
    int bytes = int(vertices.size() * sizeof(Vertex));
    KS::RenderSystem_Base::KS_Callback_UpdateVertexBuffer(context, 0, data, bytes);
    KS::RenderSystem_Base::KS_Callback_DrawMeshes(context, meshes.data(), int(meshes.size()), data, bytes);
    mRender.EndFrame();
}

std::vector<uint8_t> RenderSystemFixture::ReadImage(int context)
{
    KS::PlayerRenderState* state = mRender.GetPlayerRenderState(context);
    std::vector<uint8_t> pixels(size_t(state->width) * state->height * 4);
    gfx::GraphicsDevice& device = mRender.GetDevice();
    // The answer is the frame at which the pixels are ready; the check below wants it already
    // reached, as no further frame is run before they are returned.
    uint32_t ready = device.ReadTexture(device.GetTexture(state->frameBuffer), pixels.data());
    EXPECT_GE(device.Frame(), ready);
    return pixels;
}

int RenderSystemFixture::Texture(int width, int height, int bytesPerPixel, const std::vector<uint8_t>& pixels,
                                 bool hasMips)
{
    return KS::RenderSystem_Base::KS_Callback_RegisterTexture(0, pixels.data(), width, height, bytesPerPixel, hasMips);
}
