// A 1280 x 720 frame of a backdrop and 100 images, drawn headless through the
// render system: once plain, once with an outline and drop shadow on every
// image and a bloom and a blur layer above them, in the same run (and each
// half alone). Each frame
// ends with a one-pixel read-back, so the GPU's work is inside the timing.
// The floor copies one 1280 x 720 RGBA image with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/TestRoot.h"
#include "platform/EGLHeadlessContext.h"
#include "platform/FileSystem_Base.h"
#include "render/Mesh.h"
#include "render/RenderSystem_Base.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kImages = 100;
constexpr gfx::ViewId kReadView = 252;

// Eight floats without padding, 32 bytes in all. Frame hands the array over as plain floats with a
// byte count, so a member of another type or size would break that reading.
struct Vertex {
    float x, y, u, v, r, g, b, a;
};

// Start must succeed before List or Frame is called, since they use the texture, vertices and
// device it makes. Stop ends the use and is called by hand, as there is no destructor that does
// it.
class Scene {
public:
    bool Start()
    {
        std::string error;
        mContext = KS::EGLHeadlessContext::Create(error);
        if (mContext == nullptr) {
            return false;
        }
        mRoot = std::make_unique<TestRoot>(1);
        KS::PushCurrentPool(mRoot->Pool());
        SetWindowSize(kWidth, kHeight);
        KS::gFileSystem->SetSearchDirectory(KS_EDITOR_RESOURCE_DIR);
        // The global points at a member of this object, so Stop sets it back to null before the
        // object goes.
        KS::gRenderSystem = &mRender;
        if (!mRender.Initialize(mContext.get(), kWidth, kHeight)) {
            return false;
        }
        // Every byte is 255, an opaque white 64 x 64 image, so a mesh's tint alone decides its
        // colour.
        std::vector<uint8_t> pixels(64 * 64 * 4, 255);
        mTexture = KS::RenderSystem_Base::KS_Callback_RegisterTexture(0, pixels.data(), 64, 64, 4, false);
        const float h = 0.5f;
        const Vertex quad[6] = {{-h, -h, 0, 1, 1, 1, 1, 1}, {h, -h, 1, 1, 1, 1, 1, 1}, {h, h, 1, 0, 1, 1, 1, 1},
                                {-h, -h, 0, 1, 1, 1, 1, 1}, {h, h, 1, 0, 1, 1, 1, 1},  {-h, h, 0, 0, 1, 1, 1, 1}};
        // Vertices 0 to 5 are a unit quad centred on the origin, for the backdrop to scale up.
        // Vertices 6 to 11 are the same two triangles times 40, from -20 to 20, for the images.
        // List chooses between them by the offset 0 or 6.
        mVertices.assign(quad, quad + 6);
        for (const Vertex& v : quad) {
            mVertices.push_back({v.x * 40, v.y * 40, v.u, v.v, v.r, v.g, v.b, v.a});
        }
        mReadBack = mRender.GetDevice().CreateTexture2D(1, 1, false, 1, gfx::TextureFormat::RGBA8,
                                                        gfx::kTextureReadBack | gfx::kTextureBlitDestination);
        return true;
    }
    // Undoes Start from the end backwards: the read-back texture goes while the device still runs,
    // the pool is popped before the root that owns it is reset, and the OpenGL context goes last.
    void Stop()
    {
        mRender.GetDevice().Destroy(mReadBack);
        mRender.Shutdown();
        KS::gRenderSystem = nullptr;
        KS::PopCurrentPool();
        mRoot.reset();
        mContext.reset();
    }

    // Gives 101 meshes for the plain frame, 200 more with outlines and shadows, and 2 more with
    // bloom and blur, so the full list holds 303.
    std::vector<Mesh> List(bool outlines, bool effects) const
    {
        std::vector<Mesh> list;
        Mesh backdrop = Image(0, kWidth / 2.0f, kHeight / 2.0f, 0);
        // The unit quad centred at (640, 360) and scaled to 1280 x 720 covers the frame exactly.
        backdrop.scaleX = kWidth;
        backdrop.scaleY = kHeight;
        backdrop.tintColor[0] = 0.2f;
        list.push_back(backdrop);
        for (int i = 0; i < kImages; ++i) {
            // Each image has a layer of its own, 1 to 100, above the backdrop's 0. Its outline and
            // shadow commands share that layer and the same object id, and stand ahead of it in
            // the list.
            const int layer = 1 + i;
            if (outlines) {
                Mesh outline = Command(OUTLINE, layer, 3.0f, 0.0f, 0.0f);
                // For this command the field carries the layer number, not a registered texture.
                outline.textureId = layer;
                outline.objectId = uint64_t(1000 + i);
                outline.tintColor[0] = 1.0f;
                list.push_back(outline);
                Mesh shadow = Command(DROP_SHADOW, layer, 2.0f, -2.0f, 2.0f);
                shadow.objectId = outline.objectId;
                list.push_back(shadow);
            }
            // Ten columns 120 apart and ten rows 65 apart: image 37 lands at (920, 255) and the
            // last at (1160, 645). At 40 x 40 they neither overlap nor leave the frame.
            list.push_back(Image(6, 80.0f + float(i % 10) * 120.0f, 60.0f + float(i / 10) * 65.0f, layer));
        }
        if (effects) {
            // Layers 500 and 501 stay above the images only while kImages is below 500.
            list.push_back(Command(BLOOM, 500, 1.0f, 0.7f, 1.0f));
            list.push_back(Command(BLUR, 501, 1.0f, 0.0f, 1.0f));
        }
        return list;
    }

    void Frame(const std::vector<Mesh>& list)
    {
        mRender.BeginFrame(false);
        const float* data = reinterpret_cast<const float*>(mVertices.data());
        const int bytes = int(mVertices.size() * sizeof(Vertex));
        KS::RenderSystem_Base::KS_Callback_UpdateVertexBuffer(0, 0, data, bytes);
        KS::RenderSystem_Base::KS_Callback_DrawMeshes(0, list.data(), int(list.size()), data, bytes);
        gfx::GraphicsDevice& device = mRender.GetDevice();
        // Copies one pixel of the player's frame buffer into the read-back texture. It has to
        // follow the draw and come before the read, which fills the four bytes of mPixel.
        device.Blit(kReadView, mReadBack, 0, 0, device.GetTexture(mRender.GetPlayerRenderState(0)->frameBuffer), 0,
                    0, 1, 1);
        device.ReadTexture(mReadBack, mPixel);
        mRender.EndFrame();
    }

private:
    Mesh Image(int offset, float x, float y, int layer) const
    {
        Mesh mesh;
        mesh.vertexOffset = offset;
        mesh.vertexCount = 6;
        mesh.textureId = mTexture;
        mesh.x = x;
        mesh.y = y;
        mesh.scaleX = 1.0f;
        mesh.scaleY = 1.0f;
        mesh.layer = layer;
        mesh.tintColor[0] = mesh.tintColor[1] = mesh.tintColor[2] = mesh.tintColor[3] = 1.0f;
        mesh.uvOffsetScale[2] = mesh.uvOffsetScale[3] = 1.0f;
        mesh.blendMode = 1;
        return mesh;
    }
    // A command travels as a mesh: the vertex offset holds its code instead of a place in the
    // vertices, and the first three UV values hold its parameters.
    static Mesh Command(RenderCommands code, int layer, float p0, float p1, float p2)
    {
        Mesh mesh;
        mesh.vertexOffset = code;
        mesh.vertexCount = 1;
        mesh.layer = layer;
        mesh.tintColor[3] = 1.0f;
        mesh.uvOffsetScale[0] = p0;
        mesh.uvOffsetScale[1] = p1;
        mesh.uvOffsetScale[2] = p2;
        mesh.blendMode = 1;
        return mesh;
    }

    std::unique_ptr<KS::EGLHeadlessContext> mContext;
    std::unique_ptr<TestRoot> mRoot;
    KS::RenderSystem_Base mRender;
    std::vector<Vertex> mVertices;
    int mTexture = -1;
    gfx::TextureHandle mReadBack;
    uint8_t mPixel[4] = {};
};

void RunFrames(benchmark::State& state, bool outlines, bool effects)
{
    Scene scene;
    if (!scene.Start()) {
        state.SkipWithError("no headless OpenGL");
        return;
    }
    // Built once before timing, so the loop measures drawing and not the making of the list.
    const std::vector<Mesh> list = scene.List(outlines, effects);
    scene.Frame(list);  // the first frame makes the effects and the captures
    for (auto _ : state) {
        scene.Frame(list);
    }
    scene.Stop();
}

void BM_FramePlain(benchmark::State& state)
{
    RunFrames(state, false, false);
}
BENCHMARK(BM_FramePlain)->Unit(benchmark::kMillisecond);

void BM_FrameBloomBlurAnd100Outlines(benchmark::State& state)
{
    RunFrames(state, true, true);
}
BENCHMARK(BM_FrameBloomBlurAnd100Outlines)->Unit(benchmark::kMillisecond);

// The two halves of the frame above, apart.
void BM_Frame100Outlines(benchmark::State& state)
{
    RunFrames(state, true, false);
}
BENCHMARK(BM_Frame100Outlines)->Unit(benchmark::kMillisecond);

void BM_FrameBloomAndBlur(benchmark::State& state)
{
    RunFrames(state, false, true);
}
BENCHMARK(BM_FrameBloomAndBlur)->Unit(benchmark::kMillisecond);

void BM_FloorCopyOneImage(benchmark::State& state)
{
    // 1280 x 720 x 4 is 3,686,400 bytes. Both buffers are filled here, so their memory has been
    // touched before the first timed copy.
    std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 7), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorCopyOneImage)->Unit(benchmark::kMillisecond);

} // namespace
