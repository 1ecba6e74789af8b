/*
 * Keeps an off-screen colour buffer, and the view that draws into it, at about the size asked for.
 * Configure remakes the buffer when needed and stores the placement.
 */
#include "render/ClipBlit.h"

#include <cstdlib>

#include "graphics/GraphicsDevice.h"

namespace KS {

const char* ClipBlit::ViewName(int index) const
{
    const char* const names[] = {"Clip Capture", "Clip After", "Clip Draw"};
    return names[index];
}

void ClipBlit::Configure(int width, int height, float centreX, float centreY, int layer)
{
    // The compare is with the size the buffer was made at, which small changes leave alone, so a
    // slow drift still adds up to a remake.
    if (!mCapture.Valid() || std::abs(width - mWidth) > kResizeSlack || std::abs(height - mHeight) > kResizeSlack) {
        DestroyBuffer(mCapture);
        mCapture = MakeBuffer(width, height, gfx::TextureFormat::RGBA8);
        gfx::GraphicsDevice& device = Device();
        const gfx::ViewId view = GetView(kCaptureView);
        device.SetViewFrameBuffer(view, mCapture);
        device.SetViewRect(view, 0, 0, uint16_t(width), uint16_t(height));
        device.SetViewScissor(view);
        device.SetViewClear(view, gfx::kClearColor, 0x00000000, 1.0f, 0);
        device.SetViewMode(view, gfx::ViewMode::Sequential);
        mWidth = width;
        mHeight = height;
    }
    // Placement is stored on each call, even when the buffer is kept.
    mCentreX = centreX;
    mCentreY = centreY;
    mLayer = layer;
}

void ClipBlit::ReleaseMemory()
{
    DestroyBuffer(mCapture);
    mWidth = 0;
    mHeight = 0;
}

} // namespace KS
