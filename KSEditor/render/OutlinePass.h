#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// The spread of an outline capture: the outlined meshes are drawn into the
// capture buffer, a horizontal pass finds each pixel's nearest covered pixel
// along its row, and a vertical pass turns that into the distance to the
// nearest covered pixel, written with the coverage into the destination.
class OutlinePass : public FullScreenEffect {
public:
    static constexpr int kCaptureView = 0;
    static constexpr int kHorizontalView = 1;
    static constexpr int kVerticalView = 2;
    static constexpr int kKernelCount = 5;
    static constexpr int kKernelSizes[kKernelCount] = {8, 16, 32, 64, 128};

    using FullScreenEffect::FullScreenEffect;

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == OUTLINE; }

    void Configure(int width, int height, float radius, gfx::FrameBufferHandle destination);
    // The smallest kernel whose reach covers radius + 1 pixels.
    static int KernelIndexFor(float radius);
    int GetKernelIndex() const { return mKernel; }

protected:
    int ViewCount() const override { return 3; }
    const char* ViewName(int index) const override;
    void ReleaseMemory() override;

private:
    const RenderProgram* mHorizontal[kKernelCount] = {};
    const RenderProgram* mVertical[kKernelCount] = {};
    gfx::UniformHandle mOutlineParams;
    gfx::FrameBufferHandle mCapture, mSpread;  // RGBA8, width x height
    int mWidth = 0, mHeight = 0;
    int mKernel = 0;
};

} // namespace KS
