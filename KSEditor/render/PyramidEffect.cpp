/*
 * Builds the chain of halved buffers and points the downsample, upsample and combine views at
 * them, for derived effects to draw through.
 */
#include "render/PyramidEffect.h"

namespace KS {

void PyramidEffect::CreateBuffers()
{
    FullScreenEffect::CreateBuffers();
    // Released before the size test, so a target that became too small keeps no buffers of its
    // former size.
    ReleaseMemory();
    // A target under 16 pixels on a side has no sixteenth level: no buffers, and Render skips.
    if ((mTargetWidth >> kLevels) < 1 || (mTargetHeight >> kLevels) < 1) {
        return;
    }
    for (int level = 1; level <= kLevels; ++level) {
        mBuffers[level - 1] = MakeBuffer(mTargetWidth >> level, mTargetHeight >> level, gfx::TextureFormat::RGBA32F);
    }
    for (int level = 1; level <= kLevels; ++level) {
        PrepareView(kDownsampleView + level - 1, Buffer(level), mTargetWidth >> level, mTargetHeight >> level);
    }
    // The way back up runs in reverse view order: level 3 is written by view 4 and level 1 by view
    // 6. Level 4 is only a source here.
    for (int level = 1; level < kLevels; ++level) {
        PrepareView(UpsampleViewInto(level), Buffer(level), mTargetWidth >> level, mTargetHeight >> level);
    }
    PrepareView(kCombineView, gfx::FrameBufferHandle(), mTargetWidth, mTargetHeight);
}

void PyramidEffect::ReleaseMemory()
{
    for (gfx::FrameBufferHandle& buffer : mBuffers) {
        DestroyBuffer(buffer);
    }
}

void PyramidEffect::SetPixelSize(gfx::UniformHandle uniform, int level)
{
    // For an 800 x 600 target, level 2 is 200 x 150 and gives 1/200 and 1/150.
    SetVec4(uniform, 1.0f / float(mTargetWidth >> level), 1.0f / float(mTargetHeight >> level));
}

} // namespace KS
