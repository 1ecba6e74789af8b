// What the benchmarks drawing at 1280 x 720 on headless OpenGL share: the
// renderer, a player root's image drawn into, a pixel read back to end each
// frame, and the floor, quads written into one vertex buffer and drawn with
// one call on the same graphics layer into the same image. A stage may also
// be drawn in a window, whose frames end with the image presented and the
// buffers swapped instead of the read-back.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "core/Archive.h"
#include "render/RenderContext.h"
#include "render/RenderProgram.h"
#include "render/SceneRenderer.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

namespace KSBench {

// Gives the root a scene manager whose current scene is built from a file
// holding nothing but its version, as a host's scene switch builds one.
inline KS::Handle<KS::Scene> SelectEmptyScene(const TestRootBuilder& builder)
{
    KS::SceneManager& manager = *builder.Add<KS::SceneManager>();
    KS::Handle<KS::SceneAsset> asset = builder.Make<KS::SceneAsset>();
    KS::Handle<KS::Archive> file = builder.Make<KS::Archive>();
    const uint8_t version[4] = {1, 0, 0, 0};
    file->Add('SVER', -1, version, sizeof(version), true);
    KS::ByteBuffer bytes = file->Encode();
    asset->DecodeRawData(bytes);
    manager.ConstructScene(asset);
    manager.SelectScene(asset);
    return manager.GetCurrentScene();
}

class HeadlessStage {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // The engine's unit quad: corners at +-0.5, the texture's top row at v = 0.
    static constexpr KS::RenderContext::Vertex kQuad[6] = {
        {-0.5f, -0.5f, 0, 1, 1, 1, 1, 1}, {0.5f, -0.5f, 1, 1, 1, 1, 1, 1}, {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},
        {-0.5f, -0.5f, 0, 1, 1, 1, 1, 1}, {0.5f, 0.5f, 1, 0, 1, 1, 1, 1},  {-0.5f, 0.5f, 0, 0, 1, 1, 1, 1}};

    // Null with the reason when there is no headless OpenGL.
    static std::unique_ptr<HeadlessStage> Create(std::string& error)
    {
        std::unique_ptr<KS::SceneRenderer> renderer = KS::SceneRenderer::CreateHeadless(kWidth, kHeight, error);
        return renderer != nullptr ? std::unique_ptr<HeadlessStage>(new HeadlessStage(std::move(renderer))) : nullptr;
    }
    // The same in the window of a renderer made on a window's context.
    static std::unique_ptr<HeadlessStage> InWindow(std::unique_ptr<KS::SceneRenderer> renderer)
    {
        std::unique_ptr<HeadlessStage> stage(new HeadlessStage(std::move(renderer)));
        int width = 0, height = 0;
        stage->mRenderer->GetContext().GetDrawableSize(width, height);
        stage->mWindowed = width > 0 && height > 0;
        return stage;
    }

    // Draws the player image of the pool, which is current while frames are drawn.
    bool Attach(int32_t pool)
    {
        SetWindowSize(kWidth, kHeight);
        mRenderer->SetImageSize(pool, kWidth, kHeight);
        mImage = Render().GetPlayerRenderState(pool);
        if (mImage == nullptr) {
            return false;
        }
        mRenderer->SetShownContext(pool);
        gfx::GraphicsDevice& device = Device();
        mReadBack = device.CreateTexture2D(1, 1, false, 1, gfx::TextureFormat::RGBA8,
                                           gfx::kTextureReadBack | gfx::kTextureBlitDestination);
        // Registered and never pushed: it runs after every view drawn in the frame.
        mSyncView = Render().TakeViewId();
        Render().RegisterView(mSyncView);
        mLayout.Begin().Add(gfx::Attrib::Position, 2).Add(gfx::Attrib::TexCoord0, 2).Add(gfx::Attrib::Color0, 4).End();
        mProgram = static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource("shaders/simple.prog"));
        mSampler = device.CreateUniform("s_texColor", gfx::UniformType::Sampler);
        mResolution = device.CreateUniform("u_resolutionScale", gfx::UniformType::Vec4);
        mOrigin = device.CreateUniform("u_originRotation", gfx::UniformType::Vec4);
        mTint = device.CreateUniform("u_tintColor", gfx::UniformType::Vec4);
        mUV = device.CreateUniform("u_uvOffsetScale", gfx::UniformType::Vec4);
        return true;
    }

    KS::RenderSystem_Base& Render() { return mRenderer->GetRenderSystem(); }

    void BeginFrame() { mRenderer->BeginFrame(); }

    // The floor's frame: place(i, x, y) gives quad i's centre in pixels; the
    // quads of width x height pixels, textured with the texture id, are drawn by one call.
    template <typename Place>
    bool FloorFrame(int64_t count, float width, float height, int textureId, Place place)
    {
        return FloorVertices(count * 6, textureId, [&](KS::RenderContext::Vertex* out) {
            for (int64_t i = 0; i < count; ++i) {
                float x, y;
                place(i, x, y);
                for (const KS::RenderContext::Vertex& corner : kQuad) {
                    *out = corner;
                    out->x = corner.x * width + x;
                    out->y = corner.y * height + y;
                    ++out;
                }
            }
        });
    }

    // The same for any vertices: fill(out) writes vertexCount vertices in
    // pixels, textured with the texture id, which one call draws.
    template <typename Fill>
    bool FloorVertices(int64_t vertexCount, int textureId, Fill fill)
    {
        gfx::GraphicsDevice& device = Device();
        BeginFrame();
        Render().SetupPlayerView(mImage, false);
        gfx::TransientVertexBuffer buffer;
        if (!device.AllocTransientVertexBuffer(&buffer, uint32_t(vertexCount), mLayout)) {
            return false;
        }
        fill(reinterpret_cast<KS::RenderContext::Vertex*>(buffer.data));
        const float resolution[4] = {kWidth, kHeight, 1, 1}, origin[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1},
                    identity[4] = {0, 0, 1, 1};
        device.SetVertexBuffer(&buffer);
        device.SetTexture(0, mSampler, Render().FindTexture(textureId)->handle, gfx::kSamplerClamp);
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

    // Headless, copies one pixel of the image out after the frame's draws;
    // reading it as the frame ends waits for the GPU to finish them. In a
    // window the swap of the presented image waits for them.
    void EndFrame()
    {
        if (!mWindowed) {
            gfx::GraphicsDevice& device = Device();
            device.Blit(mSyncView, mReadBack, 0, 0, device.GetTexture(mImage->frameBuffer), 0, 0, 1, 1);
            device.ReadTexture(mReadBack, mPixel);
        }
        mRecorded = Clock::now();
        mRenderer->EndFrame();
    }

    // When the last frame was recorded, just before the device ran it.
    Clock::time_point RecordedAt() const { return mRecorded; }

    // The player image as the last frame left it, RGBA8 with the top row first.
    bool ReadImage(int32_t pool, std::vector<uint8_t>& rgba)
    {
        int width = 0, height = 0;
        return mRenderer->ReadImage(pool, rgba, width, height) && width == kWidth && height == kHeight;
    }

private:
    explicit HeadlessStage(std::unique_ptr<KS::SceneRenderer> renderer) : mRenderer(std::move(renderer)) {}
    gfx::GraphicsDevice& Device() { return Render().GetDevice(); }

    std::unique_ptr<KS::SceneRenderer> mRenderer;
    bool mWindowed = false;
    KS::PlayerRenderState* mImage = nullptr;
    gfx::TextureHandle mReadBack;
    gfx::ViewId mSyncView = 0;
    uint8_t mPixel[4] = {};
    Clock::time_point mRecorded;
    gfx::VertexLayout mLayout;
    KS::RenderProgram* mProgram = nullptr;
    gfx::UniformHandle mSampler, mResolution, mOrigin, mTint, mUV;
};

// While it lives, times the render system's draw callback: its share of a
// frame, from the draw list to the device's records. On the steady clock:
// the thread's CPU clock is a system call of about a microsecond here, which
// only the path's frame would pay.
class DrawCallbackTimer {
public:
    DrawCallbackTimer()
    {
        sSeconds = 0.0;
        sCalls = 0;
        SetDrawMeshesCallback(&Timed);
    }
    ~DrawCallbackTimer() { SetDrawMeshesCallback(&KS::RenderSystem_Base::KS_Callback_DrawMeshes); }
    DrawCallbackTimer(const DrawCallbackTimer&) = delete;
    DrawCallbackTimer& operator=(const DrawCallbackTimer&) = delete;

    // Seconds per call.
    double MeanSeconds() const { return sCalls > 0 ? sSeconds / double(sCalls) : 0.0; }

private:
    static void Timed(int context, const Mesh* meshes, int count, const float* vertices, int vertexBytes)
    {
        const HeadlessStage::Clock::time_point start = HeadlessStage::Clock::now();
        KS::RenderSystem_Base::KS_Callback_DrawMeshes(context, meshes, count, vertices, vertexBytes);
        sSeconds += std::chrono::duration<double>(HeadlessStage::Clock::now() - start).count();
        ++sCalls;
    }
    static inline double sSeconds = 0.0;
    static inline int64_t sCalls = 0;
};

// Runs the path's and the floor's frames by turns, each going first every
// other time, so a busy machine and the order of the frames weigh on both
// alike. The benchmark's time is the path's frame; the counters give both
// frames, their ratio and the time until each was handed to the device
// (*_record_ms). floorFrame returns false when it cannot draw.
template <typename PathFrame, typename FloorFrame>
void MeasureBesideFloor(benchmark::State& state, const HeadlessStage& stage, PathFrame pathFrame, FloorFrame floorFrame)
{
    using Clock = HeadlessStage::Clock;
    // The first frames upload the vertices and make the buffers; the measure is of the frames after.
    for (int frame = 0; frame < 3; ++frame) {
        pathFrame();
        if (!floorFrame()) {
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
            if (floorTurn && !floorFrame()) {
                state.SkipWithError("no transient room for the floor's quads");
                return;
            }
            if (!floorTurn) {
                pathFrame();
            }
            double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (floorTurn ? floorSeconds : pathSeconds) = seconds;
            (floorTurn ? floorRecord : pathRecord) += std::chrono::duration<double>(stage.RecordedAt() - start).count();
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

} // namespace KSBench
