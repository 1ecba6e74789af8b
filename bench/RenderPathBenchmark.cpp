// N = 1,000, 10,000 and 50,000 moving images of one 16 x 16 texture drawn at
// 1280 x 720, headless: through the render path (the mesh records of an
// engine render context, its submission, the render system and the graphics
// layer) beside the floor, the same quads written into one vertex buffer and
// drawn with one call on the same graphics layer into the same image. The two
// take turns frame by frame (see MeasureBesideFloor); every frame ends by
// reading a pixel of the image back after its draws, so the GPU's work
// counts on both sides.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessStage.h"
#include "core/TimeManager.h"
#include "input/Device.h"
#include "render/RenderContext.h"
#include "support/TestRootBuilder.h"

namespace {

using KSBench::HeadlessStage;

constexpr float kSide = 16.0f;
constexpr int kTextureSide = 16;

// Where image i stands in a frame: a small circle around its own home.
void Place(int64_t i, int64_t frame, float& x, float& y)
{
    float homeX = float((i * 37) % (HeadlessStage::kWidth - 16)) + 8.0f;
    float homeY = float((i * 53) % (HeadlessStage::kHeight - 16)) + 8.0f;
    float angle = float(frame) * 0.05f + float(i) * 0.01f;
    x = homeX + 4.0f * std::cos(angle);
    y = homeY + 4.0f * std::sin(angle);
}

// The headless stage, a player root with a render context drawn into it and the images' texture.
class Bench {
public:
    Bench(benchmark::State& state, int64_t count) : mCount(count)
    {
        std::string error;
        mStage = HeadlessStage::Create(error);
        if (mStage == nullptr) {
            state.SkipWithError(("no headless OpenGL: " + error).c_str());
            return;
        }
        mRoot = std::make_unique<TestRootBuilder>(KS::AppRoot::kModePlayer);
        mRoot->Add<KS::TimeManager>();
        mRoot->Add<KS::Device>();
        mRoot->Add<KS::RenderContext>();
        KS::PushCurrentPool(mRoot->Pool());
        mAttached = mStage->Attach(mRoot->Pool());

        std::vector<uint8_t> pixels(kTextureSide * kTextureSide * 4);
        for (size_t at = 0; at < pixels.size(); at += 4) {
            pixels[at] = uint8_t(at);
            pixels[at + 1] = 128;
            pixels[at + 2] = uint8_t(255 - at / 4);
            pixels[at + 3] = 255;
        }
        mTextureId = KS::RenderSystem_Base::KS_Callback_RegisterTexture(0, pixels.data(), kTextureSide, kTextureSide,
                                                                        4, false);
        MakeRecords();
    }
    ~Bench()
    {
        if (mRoot != nullptr) {
            KS::PopCurrentPool();
        }
        mRoot.reset();
    }

    bool Valid() const { return mStage != nullptr && mAttached; }
    const HeadlessStage& Stage() const { return *mStage; }

    // The render path: the records' positions move, as an image processor
    // refreshes them; their vertices were written once.
    void PathFrame()
    {
        KS::RenderContext& context = *mRoot->Root().Get<KS::RenderContext>();
        mStage->BeginFrame();
        context.StartFrame();
        for (int64_t i = 0; i < mCount; ++i) {
            Mesh& mesh = mRecords[size_t(i)];
            Place(i, mFrame, mesh.x, mesh.y);
            context.DrawMesh(mesh);
        }
        context.SubmitFrame();
        mStage->EndFrame();
        ++mFrame;
    }

    // The floor: the moved quads written into one buffer, one draw.
    bool FloorFrame()
    {
        const int64_t frame = mFrame++;
        return mStage->FloorFrame(mCount, kSide, kSide, mTextureId,
                                  [frame](int64_t i, float& x, float& y) { Place(i, frame, x, y); });
    }

private:
    void MakeRecords()
    {
        KS::RenderContext& context = *mRoot->Root().Get<KS::RenderContext>();
        mRecords.resize(size_t(mCount));
        for (int64_t i = 0; i < mCount; ++i) {
            int32_t offset = context.AllocateVerts(6);
            std::copy(HeadlessStage::kQuad, HeadlessStage::kQuad + 6, context.GetVertices() + offset);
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

    int64_t mCount;
    std::unique_ptr<HeadlessStage> mStage;
    std::unique_ptr<TestRootBuilder> mRoot;
    bool mAttached = false;
    int mTextureId = -1;
    std::vector<Mesh> mRecords;
    int64_t mFrame = 0;
};

void BM_MovingImagesBesideOneDrawCall(benchmark::State& state)
{
    Bench bench(state, state.range(0));
    if (!bench.Valid()) {
        return;
    }
    KSBench::MeasureBesideFloor(
        state, bench.Stage(), [&bench] { bench.PathFrame(); }, [&bench] { return bench.FloorFrame(); });
}

} // namespace

BENCHMARK(BM_MovingImagesBesideOneDrawCall)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
