/*
 * Spreads an outline capture in two screen-filling passes, the first into mSpread and the second
 * into the frame buffer the caller names. Configure has to run before the meshes are drawn: it
 * makes the buffers, picks the kernel and points all three views. Render then reads the size and
 * kernel that Configure left in the members.
 */
#include "render/OutlinePass.h"

#include <cstdio>

#include "graphics/GraphicsDevice.h"
#include "render/RenderProgram.h"

namespace KS {

void OutlinePass::Init()
{
    FullScreenEffect::Init();
    // Both arrays follow the order of kKernelSizes, so one index from KernelIndexFor selects a
    // matching pair of programs.
    for (int index = 0; index < kKernelCount; ++index) {
        char name[64];
        std::snprintf(name, sizeof(name), "shaders/outline_horizontal_%d.prog", kKernelSizes[index]);
        mHorizontal[index] = LoadProgram(name);
        std::snprintf(name, sizeof(name), "shaders/outline_vertical_%d.prog", kKernelSizes[index]);
        mVertical[index] = LoadProgram(name);
    }
    mOutlineParams = Uniform("u_outlineParams");
    mKernel = 0;
}

const char* OutlinePass::ViewName(int index) const
{
    const char* const names[] = {"Outline Capture", "Outline Horizontal", "Outline Vertical"};
    return names[index];
}

int OutlinePass::KernelIndexFor(float radius)
{
    // Radius 7 gives a reach of 8 and kernel 8, while 7.5 gives 8.5 and kernel 16. Past radius 127
    // the largest kernel is used however far the reach goes.
    const float reach = radius + 1.0f;
    for (int index = 0; index < kKernelCount - 1; ++index) {
        if (reach <= float(kKernelSizes[index])) {
            return index;
        }
    }
    return kKernelCount - 1;
}

void OutlinePass::Configure(int width, int height, float radius, gfx::FrameBufferHandle destination)
{
    // An unchanged size keeps the buffers, but the views below are set on every call because the
    // destination and radius can differ.
    if (width != mWidth || height != mHeight || !mCapture.Valid()) {
        ReleaseMemory();
        mCapture = MakeBuffer(width, height, gfx::TextureFormat::RGBA8);
        mSpread = MakeBuffer(width, height, gfx::TextureFormat::RGBA8);
        mWidth = width;
        mHeight = height;
    }
    mKernel = KernelIndexFor(radius);
    gfx::GraphicsDevice& device = Device();
    const gfx::ViewId capture = GetView(kCaptureView);
    device.SetViewFrameBuffer(capture, mCapture);
    device.SetViewRect(capture, 0, 0, uint16_t(width), uint16_t(height));
    device.SetViewScissor(capture);
    device.SetViewTransform(capture, nullptr, nullptr);
    // Every channel starts at zero, so pixels that no mesh touches carry no coverage into the
    // spread.
    device.SetViewClear(capture, gfx::kClearColor, 0x00000000, 1.0f, 0);
    device.SetViewMode(capture, gfx::ViewMode::Sequential);
    device.Touch(capture);
    PrepareView(kHorizontalView, mSpread, width, height);
    PrepareView(kVerticalView, destination, width, height);
}

void OutlinePass::ReleaseMemory()
{
    DestroyBuffer(mCapture);
    DestroyBuffer(mSpread);
    mWidth = 0;
    mHeight = 0;
}

void OutlinePass::Render()
{
    // Before the first Configure the size is zero, so this check also guards the divisions below.
    if (!ReadyToRender({mHorizontal[mKernel], mVertical[mKernel]}, mCapture.Valid() && mSpread.Valid())) {
        return;
    }
    // The first pass yields which covered pixel is nearest, not a colour, so filtering between
    // neighbours would blend two answers into a wrong one.
    const uint32_t pointClamp = gfx::kSamplerPoint | gfx::kSamplerClamp;
    SetVec4(mOutlineParams, 0.0f, 1.0f / float(mWidth), 1.0f / float(mHeight));
    SubmitPass(kHorizontalView, TextureOf(mCapture), mHorizontal[mKernel], kOpaque, pointClamp);
    SetVec4(mOutlineParams, 0.0f, 1.0f / float(mWidth), 1.0f / float(mHeight));
    SubmitPass(kVerticalView, TextureOf(mSpread), mVertical[mKernel], kOpaque, pointClamp);
}

} // namespace KS
