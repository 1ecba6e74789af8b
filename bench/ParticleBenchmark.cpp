// One frame of 10,000 live particles: the emitter steps every particle and
// writes its instance records straight into the render context's vertex
// array, the processor appends the one command record, and the frame is
// sorted and handed to a host that does nothing. The floor does the same
// arithmetic and writes the same records with a plain loop over a flat array.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/AppRoot.h"
#include "app/RegisterTypes.h"
#include "components/ParticleComponent.h"
#include "components/ParticleProcessor.h"
#include "core/Handle.h"
#include "core/HostCallbacks.h"
#include "core/ObjectTracker.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"
#include "support/TestRootBuilder.h"

namespace {

constexpr int32_t kParticles = 10000;
constexpr float kStep = 1.0f / 60.0f;

// Holds one emitter with its render context. The constructor does the setup once, so Run covers
// just the work of a frame.
class ParticleFrame {
public:
    ParticleFrame()
    {
        KS::RegisterTypes();
        // These callbacks are set statically rather than on this object, so the destructor clears
        // them again.
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, [](int, const Mesh* meshes, int, const float*, int) {
            benchmark::DoNotOptimize(meshes);
        });
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated,
                               [](int, int, const float* data, int) { benchmark::DoNotOptimize(data); });
        mContext = mRoot.Add<KS::RenderContext>();
        mObject = mRoot.Make<KS::GameObject>();
        mEmitter = mRoot.Make<KS::ParticleComponent>();
        mEmitter->SetMaxParticles(kParticles);
        // As many active particles as the maximum, so the emitter is asked to run full.
        mEmitter->SetActiveParticles(KS::ValueReference(double(kParticles)));
        // The two colour stops and the drag of 0.1 are the same values the floor works with.
        mEmitter->SetGradientColors({KS::Color{1, 0.5f, 0, 1}, KS::Color{0, 0.5f, 1, 1}});
        mEmitter->SetValue(KS::ParticleComponent::kDrag, KS::ValueReference(0.1));
        mEmitter->SetValue(KS::ParticleComponent::kSpin, KS::ValueReference(45.0));
        // Resolved once, after the settings above. Run passes the stored constants to each step,
        // so a setting changed later would not show up in them.
        mEmitter->ResolveConstants({}, &mConstants);
        mFirst = KS::ParticleProcessor::ReserveInstanceBlock(mContext, mEmitter);
        mEmitter->AllocateParticles(mConstants);
    }
    ~ParticleFrame()
    {
        KS::HostCallbacks::Set(&KS::HostCallbacks::drawMeshes, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::vertexBufferUpdated, nullptr);
    }

    // The steps depend on their order: the records are written after StartFrame, then marked as
    // changed and submitted, and SubmitFrame closes the frame.
    void Run()
    {
        mContext->StartFrame();
        // mFirst is added before the cast, so it counts vertices and not floats. The pointer is
        // fetched anew each frame instead of being kept.
        auto* out = reinterpret_cast<float*>(mContext->GetVertices() + mFirst);
        mEmitter->Advance(kStep, mConstants, out);
        // The live count is read after Advance, so it is the count this step left behind.
        mContext->MarkVertexRangeChanged(mFirst, mEmitter->GetLiveCount());
        KS::ParticleProcessor::SubmitParticles(mContext, mEmitter, mObject, mFirst, true);
        mContext->SubmitFrame();
    }
    int32_t Live() const { return mEmitter->GetLiveCount(); }

private:
    // Declared first and so destroyed last, after the handles below have been released.
    TestRootBuilder mRoot{KS::AppRoot::kModePlayer};
    KS::Handle<KS::RenderContext> mContext;
    KS::Handle<KS::GameObject> mObject;
    KS::Handle<KS::ParticleComponent> mEmitter;
    KS::ParticleComponent::EmitterConstants mConstants;
    int32_t mFirst = 0;
};

void BM_ParticlesStepAndDraw(benchmark::State& state)
{
    ParticleFrame frame;
    for (auto _ : state) {
        frame.Run();
    }
    // Reported because the item count below assumes kParticles; a lower figure here would mean
    // that fewer particles were stepped.
    state.counters["live"] = double(frame.Live());
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticlesStepAndDraw);

// inverse is 1 / lifetime, kept to spare a division per step; spin and rate are the changes per
// second of rotation and scale.
struct FlatParticle {
    float x, y, vx, vy, rotation, scale, age, lifetime, inverse, spin, rate;
};

// The same step on a flat array: motion, drag, death test and a two-stop colour blend.
void BM_ParticlesFloor(benchmark::State& state)
{
    std::vector<FlatParticle> particles(kParticles);
    for (int32_t i = 0; i < kParticles; ++i) {
        // Ages are spread from 0 to 0.99, so the particles do not all reach their lifetime of 2 in
        // the same frame. Particle 250 starts at 0.5.
        particles[size_t(i)] = {0, 0, 0, 120, 0, 0.5f, float(i % 100) * 0.01f, 2.0f, 0.5f, 0.7f, 0};
    }
    std::vector<float> records(size_t(kParticles) * 8);
    const float drag = 0.1f;
    for (auto _ : state) {
        float* out = records.data();
        for (FlatParticle& p : particles) {
            p.age += kStep;
            // Death restarts the age alone; position and speed carry on, so the number of
            // particles stays constant.
            if (p.age >= p.lifetime) {
                p.age = 0.0f;
            }
            // Speed is updated before position. In the first step vy goes from 120 to 117.33, drag
            // brings it to about 117.14, and y moves by about 1.95.
            p.vy += -160.0f * kStep;
            p.vx *= 1.0f - drag * kStep;
            p.vy *= 1.0f - drag * kStep;
            p.x += p.vx * kStep;
            p.y += p.vy * kStep;
            p.rotation += p.spin * kStep;
            p.scale += p.rate * kStep;
            // The share of life used up, from 0 to just under 1. At age 0.5 it is 0.25, which
            // gives the colour 0.75, 0.5, 0.25, 1.
            const float f = p.age * p.inverse;
            out[0] = p.x;
            out[1] = p.y;
            out[2] = p.rotation;
            out[3] = p.scale;
            out[4] = 1.0f - f;
            out[5] = 0.5f;
            out[6] = f;
            out[7] = 1.0f;
            out += 8;
        }
        benchmark::DoNotOptimize(records.data());
        // Makes the compiler treat the records as read, so it can't drop the writes of a pass that
        // the next one overwrites.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_ParticlesFloor);

} // namespace
