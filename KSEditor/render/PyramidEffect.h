#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// An effect over a pyramid of four successively halved buffers (half to
// sixteenth size), so wide kernels cost few samples: four downsample views,
// three upsample views, a combine view and the view above the layer.
class PyramidEffect : public FullScreenEffect {
public:
    static constexpr int kLevels = 4;
    static constexpr int kDownsampleView = 0;  // views 0..3: into B1..B4
    static constexpr int kUpsampleView = 4;    // views 4..6: into B3, B2, B1
    static constexpr int kCombineView = 7;

    PyramidEffect(RenderSystem_Base& system, const char* const* viewNames) : FullScreenEffect(system), mNames(viewNames)
    {
    }

protected:
    int ViewCount() const override { return 9; }
    const char* ViewName(int index) const override { return mNames[index]; }
    void CreateBuffers() override;
    void ReleaseMemory() override;

    // Level 1..4: the buffer of 1 / 2^level size.
    gfx::FrameBufferHandle Buffer(int level) const { return mBuffers[level - 1]; }
    gfx::TextureHandle BufferTexture(int level) const { return TextureOf(Buffer(level)); }
    // 1 / the size of level 0 (the target) .. 4, for "u_pixelSize".
    void SetPixelSize(gfx::UniformHandle uniform, int level);
    bool BuffersReady() const { return mBuffers[kLevels - 1].Valid(); }
    // The upsample view whose buffer is level.
    static int UpsampleViewInto(int level) { return kUpsampleView + 3 - level; }

private:
    const char* const* mNames;
    gfx::FrameBufferHandle mBuffers[kLevels];
};

} // namespace KS
