// One frame of 10,000 images: every image rebuilds its quad from its bounds
// in its own vertex range, registers it and draws it, and the frame is sorted
// and handed to a host that does nothing; beside it a frame of still images
// that only draw. The floor writes the same vertices and records with plain
// loops into arrays that are already the right size.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "core/Region.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"

namespace {

// Sizes the scene and the floor's arrays alike, and scales the item count in each benchmark, so
// their items per second all mean images per second and can be compared directly.
constexpr int32_t kImageCount = 10000;

// The offset of -1 and count of 0 mark an image that has no vertices yet. Only the rebuild step in
// Frame::Run is handed these two fields to fill; drawing just reads them.
struct Image {
    KS::Region bounds;
    int32_t offset = -1;
    int32_t count = 0;
    int32_t layer = 0;
};

std::vector<Image> MakeImages()
{
    std::vector<Image> images(kImageCount);
    for (int32_t i = 0; i < kImageCount; ++i) {
        // Lays the images out 100 to a row, 20 units apart, so the 16-unit quads leave gaps of 4
        // before rotation. Image 250 is in column 50 of row 2, at x = 1000, y = 40.
        const float x = float(i % 100) * 20.0f;
        const float y = float(i / 100) * 20.0f;
        // The corner order matters: the floor splits each quad into triangles by these indices.
        images[size_t(i)].bounds = KS::Region{{{x, y}, {x, y + 16}, {x + 16, y + 16}, {x + 16, y}}}.ApplyRotation(
            float(i % 360));
        // Neighbouring images differ in layer (image 6 has layer 6, image 7 has layer 0), so draws
        // do not arrive in layer order.
        images[size_t(i)].layer = i % 7;
    }
    return images;
}

class Frame {
public:
    Frame()
    {
        KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
        mContext = tracker->CreateObject<KS::RenderContext>(tracker->CreatePool());
        // The callbacks are set through a static call and cleared by the destructor, so only one
        // Frame should be alive at a time.
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, [](int, const Mesh* meshes, int, const float*, int) {
            benchmark::DoNotOptimize(meshes);
        });
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated,
                               [](int, int, const float* data, int) { benchmark::DoNotOptimize(data); });
        mImages = MakeImages();
    }
    ~Frame()
    {
        // Cleared before Shutdown, so that nothing the context does while closing reaches these
        // lambdas.
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated, nullptr);
        mContext->Shutdown();
    }

    void Run(bool rebuild)
    {
        KS::RenderContext& context = *mContext;
        context.StartFrame();
        for (size_t i = 0; i < mImages.size(); ++i) {
            Image& image = mImages[i];
            if (rebuild) {
                KS::MeshUtils::CreateQuadFromRegion(mContext, image.bounds, 1, image.offset, image.count);
                // Ids start at 1 and stay the same from frame to frame, so an image registers
                // again under its own id.
                context.RegisterMesh(uint64_t(i) + 1, image.offset, image.count);
            }
            Mesh mesh;
            // Read after the rebuild, so the draw uses the range this frame's quad was written to.
            mesh.vertexOffset = image.offset;
            mesh.vertexCount = image.count;
            mesh.layer = image.layer;
            mesh.scaleX = 1.0f;
            mesh.scaleY = 1.0f;
            context.DrawMesh(mesh);
        }
        context.SubmitFrame();
    }

private:
    KS::Handle<KS::RenderContext> mContext;
    std::vector<Image> mImages;
};

void BM_RebuildImageMeshes(benchmark::State& state)
{
    Frame frame;
    // An untimed first frame gives every image its vertex range, leaving the timed frames to
    // measure rebuilding rather than first-time setup.
    frame.Run(true);
    for (auto _ : state) {
        frame.Run(true);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImageCount);
}
BENCHMARK(BM_RebuildImageMeshes)->Unit(benchmark::kMicrosecond);

void BM_DrawStillImages(benchmark::State& state)
{
    Frame frame;
    // Needed before the loop: without one rebuild every image would still draw with offset -1 and
    // count 0.
    frame.Run(true);
    for (auto _ : state) {
        frame.Run(false);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImageCount);
}
BENCHMARK(BM_DrawStillImages)->Unit(benchmark::kMicrosecond);

// The floor: the six vertices of each quad and one record, written by plain loops.
void BM_ImageMeshFloor(benchmark::State& state)
{
    const std::vector<Image> images = MakeImages();
    std::vector<KS::RenderContext::Vertex> vertices(size_t(kImageCount) * 6);
    std::vector<Mesh> records(kImageCount);
    for (auto _ : state) {
        for (size_t i = 0; i < images.size(); ++i) {
            const std::vector<KS::Vector2>& p = images[i].bounds.points;
            // Six vertices per image, so image 2 starts at vertex 12.
            KS::RenderContext::Vertex* out = &vertices[i * 6];
            out[0] = {p[0].x, p[0].y, 0, 1, 1, 1, 1, 1};
            out[1] = {p[1].x, p[1].y, 0, 0, 1, 1, 1, 1};
            out[2] = {p[2].x, p[2].y, 1, 0, 1, 1, 1, 1};
            // Corners 0 and 2 are the shared diagonal: the triangles are 0-1-2 and 0-2-3.
            out[3] = out[0];
            out[4] = out[2];
            out[5] = {p[3].x, p[3].y, 1, 1, 1, 1, 1, 1};
            records[i].vertexOffset = int32_t(i * 6);
            records[i].vertexCount = 6;
            records[i].layer = images[i].layer;
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(records.data());
        // Forces the stores to count as visible on each pass, so the compiler can't drop or merge
        // the repeated identical writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kImageCount);
}
BENCHMARK(BM_ImageMeshFloor)->Unit(benchmark::kMicrosecond);

} // namespace
