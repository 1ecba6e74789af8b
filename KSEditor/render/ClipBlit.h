#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// The capture of a clipped view: meshes at or below its layer are drawn a
// second time, unzoomed and centred on the focal point, into its capture
// target, which the view's own mesh then samples. Taken from the effect pool
// like any effect, so a capture no view asks for any more is freed with its
// views once it has lain unused long enough.
class ClipBlit : public FullScreenEffect {
public:
    static constexpr int kCaptureView = 0;
    static constexpr int kAfterView = 1;
    static constexpr int kDrawView = 2;
    // Sizes within this many pixels of the stored one keep the target.
    static constexpr int kResizeSlack = 8;

    using FullScreenEffect::FullScreenEffect;

    void Render() override {}
    bool CanRenderEffect(RenderCommands code) const override { return code == CLIP_CAPTURE; }

    void Configure(int width, int height, float centreX, float centreY, int layer);
    gfx::FrameBufferHandle GetCaptureTarget() const { return mCapture; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    float GetCentreX() const { return mCentreX; }
    float GetCentreY() const { return mCentreY; }
    int GetLayer() const { return mLayer; }

protected:
    int ViewCount() const override { return 3; }
    const char* ViewName(int index) const override;
    void ReleaseMemory() override;

private:
    gfx::FrameBufferHandle mCapture;  // RGBA8
    int mWidth = 0, mHeight = 0;
    float mCentreX = 0.0f, mCentreY = 0.0f;
    int mLayer = 0;
};

} // namespace KS
