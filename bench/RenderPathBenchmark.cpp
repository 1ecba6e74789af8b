// N = 1,000, 10,000 and 50,000 moving images of one 16 x 16 texture drawn at
// 1280 x 720, headless: through the render path (the mesh records of an
// engine render context, its submission, the render system and the graphics
// layer) beside the floor, the same quads written into one vertex buffer and
// drawn with one call on the same graphics layer into the same image. The two
// take turns frame by frame, each going first every other time, so a busy
// machine and the order of the frames weigh on both alike. Every frame
// ends by reading a pixel of the image back after its draws, so the GPU's
// work counts on both sides. The benchmark's time is the render path's frame;
// the counters give both frames and their ratio, and the CPU's share of each
// frame: the time until the frame is handed to the device (*_record_ms).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "core/TimeManager.h"
#include "input/Device.h"
#include "render/RenderContext.h"
#include "render/RenderProgram.h"
#include "render/SceneRenderer.h"
#include "render/Texture.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr float kSide = 16.0f;
constexpr int kTextureSide = 16;

using Clock = std::chrono::steady_clock;

// The engine's unit quad: corners at +-0.5, the texture's top row at v = 0.
const KS::RenderContext::Vertex kQuad[6] = {{-0.5f, -0.5f, 0, 1, 1, 1, 1, 1}, {0.5f, -0.5f, 1, 1, 1, 1, 1, 1},
                                            {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},   {-0.5f, -0.5f, 0, 1, 1, 1, 1, 1},
                                            {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},   {-0.5f, 0.5f, 0, 0, 1, 1, 1, 1}};

// Where image i stands in a frame: a small circle around its own home.
void Place(int64_t i, int64_t frame, float& x, float& y)
{
    float homeX = float((i * 37) % (kWidth - 16)) + 8.0f;
    float homeY = float((i * 53) % (kHeight - 16)) + 8.0f;
    float angle = float(frame) * 0.05f + float(i) * 0.01f;
    x = homeX + 4.0f * std::cos(angle);
    y = homeY + 4.0f * std::sin(angle);
}

// The headless renderer, a player root with a render context drawn into a
// 1280 x 720 image, the images' texture and what the floor draws with.
class Bench {
public:
    Bench(benchmark::State& state, int64_t count) : mCount(count)
    {
        std::string error;
        mRenderer = KS::SceneRenderer::CreateHeadless(kWidth, kHeight, error);
        if (mRenderer == nullptr) {
            state.SkipWithError(("no headless OpenGL: " + error).c_str());
            return;
        }
        mRoot = std::make_unique<TestRootBuilder>(KS::AppRoot::kModePlayer);
        mRoot->Add<KS::TimeManager>();
        mRoot->Add<KS::Device>();
        mRoot->Add<KS::RenderContext>();
        KS::PushCurrentPool(mRoot->Pool());
        SetWindowSize(kWidth, kHeight);
        mRenderer->SetImageSize(mRoot->Pool(), kWidth, kHeight);
        mImage = Render().GetPlayerRenderState(mRoot->Pool());

        std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4);
        for (size_t at = 0; at < pixels.size(); at += 4) {
            pixels[at] = uint8_t(at);
            pixels[at + 1] = 128;
            pixels[at + 2] = uint8_t(255 - at / 4);
            pixels[at + 3] = 255;
        }
        mTextureId = KS::RenderSystem_Base::KS_Callback_RegisterTexture(0, pixels.data(), kTextureSide, kTextureSide,
                                                                        4, false);
        gfx::GraphicsDevice& device = Device();
        mReadBack = device.CreateTexture2D(1, 1, false, 1, gfx::TextureFormat::RGBA8,
                                           gfx::kTextureReadBack | gfx::kTextureBlitDestination);
        // Registered and never pushed: it runs after every view drawn in the frame.
        mSyncView = Render().TakeViewId();
        Render().RegisterView(mSyncView);
        MakeRecords();
        MakeFloor();
    }
    ~Bench()
    {
        if (mRoot != nullptr) {
            KS::PopCurrentPool();
        }
        mRoot.reset();
    }

    bool Valid() const { return mRenderer != nullptr && mImage != nullptr; }
    // When the last frame was recorded, just before the device ran it.
    Clock::time_point RecordedAt() const { return mRecorded; }

    // The render path: the records' positions move, as an image processor
    // refreshes them; their vertices were written once.
    void PathFrame()
    {
        KS::RenderContext& context = *mRoot->Root().Get<KS::RenderContext>();
        Render().BeginFrame(true);
        context.StartFrame();
        for (int64_t i = 0; i < mCount; ++i) {
            Mesh& mesh = mRecords[size_t(i)];
            Place(i, mFrame, mesh.x, mesh.y);
            context.DrawMesh(mesh);
        }
        context.SubmitFrame();
        EndFrame();
    }

    // The floor: the moved quads written into one buffer, one draw.
    bool FloorFrame()
    {
        gfx::GraphicsDevice& device = Device();
        Render().BeginFrame(true);
        Render().SetupPlayerView(mImage, false);
        gfx::TransientVertexBuffer buffer;
        if (!device.AllocTransientVertexBuffer(&buffer, uint32_t(mCount * 6), mLayout)) {
            return false;
        }
        auto* out = reinterpret_cast<KS::RenderContext::Vertex*>(buffer.data);
        for (int64_t i = 0; i < mCount; ++i) {
            float x, y;
            Place(i, mFrame, x, y);
            for (const KS::RenderContext::Vertex& corner : kQuad) {
                *out = corner;
                out->x = corner.x * kSide + x;
                out->y = corner.y * kSide + y;
                ++out;
            }
        }
        const float resolution[4] = {kWidth, kHeight, 1, 1}, origin[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1},
                    identity[4] = {0, 0, 1, 1};
        device.SetVertexBuffer(&buffer);
        device.SetTexture(0, mSampler, Render().FindTexture(mTextureId)->handle, gfx::kSamplerClamp);
        device.SetUniform(mResolution, resolution);
        device.SetUniform(mOrigin, origin);
        device.SetUniform(mTint, white);
        device.SetUniform(mUV, identity);
        device.SetState(gfx::kStateWriteRGB |
                        gfx::StateBlendFunc(gfx::BlendFactor::SrcAlpha, gfx::BlendFactor::InvSrcAlpha));
        device.Submit(mImage->view, mProgram->GetHandle());
        EndFrame();
        return true;
    }

private:
    KS::RenderSystem_Base& Render() { return mRenderer->GetRenderSystem(); }
    gfx::GraphicsDevice& Device() { return Render().GetDevice(); }

    void MakeRecords()
    {
        KS::RenderContext& context = *mRoot->Root().Get<KS::RenderContext>();
        mRecords.resize(size_t(mCount));
        for (int64_t i = 0; i < mCount; ++i) {
            int32_t offset = context.AllocateVerts(6);
            std::copy(kQuad, kQuad + 6, context.GetVertices() + offset);
            context.RegisterMesh(uint64_t(i + 1), offset, 6);
            Mesh& mesh = mRecords[size_t(i)];
            mesh.vertexOffset = offset;
            mesh.vertexCount = 6;
            mesh.textureId = mTextureId;
            mesh.scaleX = kSide;
            mesh.scaleY = kSide;
            std::fill(mesh.tintColor, mesh.tintColor + 4, 1.0f);
            mesh.uvOffsetScale[2] = 1.0f;
            mesh.uvOffsetScale[3] = 1.0f;
            mesh.blendMode = 1;
        }
    }

    void MakeFloor()
    {
        gfx::GraphicsDevice& device = Device();
        mLayout.Begin().Add(gfx::Attrib::Position, 2).Add(gfx::Attrib::TexCoord0, 2).Add(gfx::Attrib::Color0, 4).End();
        mProgram = static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource("shaders/simple.prog"));
        mSampler = device.CreateUniform("s_texColor", gfx::UniformType::Sampler);
        mResolution = device.CreateUniform("u_resolutionScale", gfx::UniformType::Vec4);
        mOrigin = device.CreateUniform("u_originRotation", gfx::UniformType::Vec4);
        mTint = device.CreateUniform("u_tintColor", gfx::UniformType::Vec4);
        mUV = device.CreateUniform("u_uvOffsetScale", gfx::UniformType::Vec4);
    }

    // Copies one pixel of the image out after the frame's draws; reading it
    // as the frame ends waits for the GPU to finish them.
    void EndFrame()
    {
        gfx::GraphicsDevice& device = Device();
        device.Blit(mSyncView, mReadBack, 0, 0, device.GetTexture(mImage->frameBuffer), 0, 0, 1, 1);
        device.ReadTexture(mReadBack, mPixel);
        mRecorded = Clock::now();
        Render().EndFrame();
        ++mFrame;
    }

    int64_t mCount;
    std::unique_ptr<KS::SceneRenderer> mRenderer;
    std::unique_ptr<TestRootBuilder> mRoot;
    KS::PlayerRenderState* mImage = nullptr;
    int mTextureId = -1;
    std::vector<Mesh> mRecords;
    gfx::TextureHandle mReadBack;
    gfx::ViewId mSyncView = 0;
    uint8_t mPixel[4] = {};
    int64_t mFrame = 0;
    Clock::time_point mRecorded;
    gfx::VertexLayout mLayout;
    KS::RenderProgram* mProgram = nullptr;
    gfx::UniformHandle mSampler, mResolution, mOrigin, mTint, mUV;
};

void BM_MovingImagesBesideOneDrawCall(benchmark::State& state)
{
    Bench bench(state, state.range(0));
    if (!bench.Valid()) {
        return;
    }
    // The first frames upload the vertices and make the buffers; the measure is of the frames after.
    for (int frame = 0; frame < 3; ++frame) {
        bench.PathFrame();
        if (!bench.FloorFrame()) {
            state.SkipWithError("no transient room for the floor's quads");
            return;
        }
    }
    double path = 0.0, floor = 0.0, pathRecord = 0.0, floorRecord = 0.0;
    bool floorFirst = true;
    for (auto _ : state) {
        double floorSeconds = 0.0, pathSeconds = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            bool floorTurn = (turn == 0) == floorFirst;
            Clock::time_point start = Clock::now();
            if (floorTurn && !bench.FloorFrame()) {
                state.SkipWithError("no transient room for the floor's quads");
                return;
            }
            if (!floorTurn) {
                bench.PathFrame();
            }
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (floorTurn ? floorSeconds : pathSeconds) = seconds;
            (floorTurn ? floorRecord : pathRecord) += std::chrono::duration<double>(bench.RecordedAt() - start).count();
        }
        floorFirst = !floorFirst;
        floor += floorSeconds;
        path += pathSeconds;
        state.SetIterationTime(pathSeconds);
    }
    double frames = double(state.iterations());
    state.counters["path_ms"] = path / frames * 1000.0;
    state.counters["floor_ms"] = floor / frames * 1000.0;
    state.counters["ratio"] = floor > 0.0 ? path / floor : 0.0;
    state.counters["path_record_ms"] = pathRecord / frames * 1000.0;
    state.counters["floor_record_ms"] = floorRecord / frames * 1000.0;
}

} // namespace

BENCHMARK(BM_MovingImagesBesideOneDrawCall)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
