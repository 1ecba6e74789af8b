/*
 * Blurs the target by drawing it down a chain of smaller buffers and back up over itself. Render
 * picks the number of levels and the kernel from amount, which SetParameters takes from the draw
 * command. The last pass reads level 1 and not the target, so no copy of the target is needed.
 */
#include "render/Blur.h"

#include "render/RenderProgram.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"Blur Downsample Step 0", "Blur Downsample Step 1", "Blur Downsample Step 2",
                                  "Blur Downsample Step 3", "Blur Upsample Step 0",   "Blur Upsample Step 1",
                                  "Blur Upsample Step 2",   "Blur Combine",           "Blur Above Layer"};

} // namespace

Blur::Blur(RenderSystem_Base& system) : PyramidEffect(system, kViewNames) {}

void Blur::Init()
{
    PyramidEffect::Init();
    mDownsample = LoadProgram("shaders/blur_downsample.prog");
    mUpsample = LoadProgram("shaders/blur_upsample.prog");
    mPixelSize = Uniform("u_pixelSize");
    mAmount = Uniform("u_amount");
    amount = 1.0f;
}

void Blur::SetParameters(const Mesh& command, const float*)
{
    amount = command.uvOffsetScale[0];
}

void Blur::Render()
{
    if (amount <= 0.0f || !ReadyToRender({mDownsample, mUpsample}, BuffersReady())) {
        return;
    }
    // An amount of 0.2 uses 3 levels and a kernel of 1.6; 0.5 uses 4 levels and a kernel of 0.5.
    const int levels = LevelsFor(amount);
    const float kernel = KernelAmountFor(amount);
    for (int step = 0; step < levels; ++step) {
        SetPixelSize(mPixelSize, step);
        SetVec4(mAmount, kernel);
        SubmitPass(kDownsampleView + step, step == 0 ? TargetTexture() : BufferTexture(step), mDownsample, kOpaque);
    }
    // Each step replaces the next larger level; the chain ends in B1.
    for (int source = levels; source > 1; --source) {
        SetPixelSize(mPixelSize, source);
        SetVec4(mAmount, kernel);
        SubmitPass(UpsampleViewInto(source - 1), BufferTexture(source), mUpsample, kOpaque);
    }
    SetPixelSize(mPixelSize, 1);
    SetVec4(mAmount, kernel);
    SubmitPass(kCombineView, BufferTexture(1), mUpsample, kOpaque);
}

} // namespace KS
