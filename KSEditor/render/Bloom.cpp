/*
 * Adds a glow to the target in three stages recorded by Render: downsample passes, additive
 * upsample passes, and a combine pass that joins the result with a copy of the target. Init loads
 * the programs and uniforms, CreateBuffers adds the copy to the buffers of the base class, and
 * SetParameters takes the strength and threshold from a draw command before they are used.
 */
#include "render/Bloom.h"

#include "graphics/GraphicsDevice.h"
#include "render/RenderProgram.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"Bloom Downsample Step 0", "Bloom Downsample Step 1", "Bloom Downsample Step 2",
                                  "Bloom Downsample Step 3", "Bloom Upsample Step 0",   "Bloom Upsample Step 1",
                                  "Bloom Upsample Step 2",   "Bloom Combine",           "Bloom Above Layer"};

} // namespace

Bloom::Bloom(RenderSystem_Base& system) : PyramidEffect(system, kViewNames) {}

void Bloom::Init()
{
    PyramidEffect::Init();
    mDownsample = LoadProgram("shaders/bloom_downsample.prog");
    mUpsample = LoadProgram("shaders/bloom_upsample.prog");
    mCombine = LoadProgram("shaders/bloom_combine.prog");
    mAlbedo = Uniform("s_albedo", gfx::UniformType::Sampler);
    mLight = Uniform("s_light", gfx::UniformType::Sampler);
    mPixelSize = Uniform("u_pixelSize");
    mIntensity = Uniform("u_intensity");
    mThreshold = Uniform("u_threshold");
    // These defaults hold until SetParameters replaces them.
    intensity = 1.0f;
    threshold = 0.7f;
}

void Bloom::SetParameters(const Mesh& command, const float*)
{
    intensity = command.uvOffsetScale[0];
    threshold = command.uvOffsetScale[1];
}

void Bloom::CreateBuffers()
{
    PyramidEffect::CreateBuffers();
    // The copy has the target's size, so the blit in Render needs no scaling. It is made only when
    // the base buffers are ready, and Render checks it separately.
    if (BuffersReady()) {
        mCopy = MakeBuffer(mTargetWidth, mTargetHeight, gfx::TextureFormat::RGBA8);
    }
}

void Bloom::ReleaseMemory()
{
    PyramidEffect::ReleaseMemory();
    DestroyBuffer(mCopy);
}

void Bloom::Render()
{
    if (!ReadyToRender({mDownsample, mUpsample, mCombine}, BuffersReady() && mCopy.Valid())) {
        return;
    }
    gfx::GraphicsDevice& device = Device();
    // Down: only what passes the threshold enters the first level.
    for (int step = 0; step < kLevels; ++step) {
        SetPixelSize(mPixelSize, step);
        // Later steps get threshold 0, as their input has already been cut once.
        SetVec4(mThreshold, step == 0 ? threshold : 0.0f);
        SubmitPass(kDownsampleView + step, step == 0 ? TargetTexture() : BufferTexture(step), mDownsample, kOpaque);
    }
    // Up: each level adds the blurred level below it.
    for (int step = 0; step < kLevels - 1; ++step) {
        // Runs from the smallest level up: if kLevels is 4, the sources are 4, 3 and 2, drawn into
        // 3, 2 and 1. Level 1 then holds the sum that the combine pass reads.
        const int source = kLevels - step;
        SetPixelSize(mPixelSize, source);
        SetVec4(mIntensity, intensity);
        SubmitPass(UpsampleViewInto(source - 1), BufferTexture(source), mUpsample, kAdd);
    }
    device.Blit(GetView(kCombineView), TextureOf(mCopy), 0, 0, TargetTexture(), 0, 0, uint16_t(mTargetWidth),
                uint16_t(mTargetHeight));
    device.SetTexture(0, mAlbedo, TextureOf(mCopy), gfx::kSamplerFromTexture);
    device.SetTexture(1, mLight, BufferTexture(1), gfx::kSamplerFromTexture);
    SetPixelSize(mPixelSize, 1);
    SetVec4(mIntensity, intensity);
    // No source texture is passed, because the two inputs are bound above to units 0 and 1.
    SubmitPass(kCombineView, gfx::TextureHandle(), mCombine, kOpaque);
}

} // namespace KS
