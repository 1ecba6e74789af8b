/*
 * Puts an image into the window in one of two ways. Both first set up the given view on the back
 * buffer with a black clear. An image of exactly the window's size is then handed to the device;
 * any other is drawn as one textured quad, scaled to fit. Init must run first, or Present does
 * nothing.
 */
#include "render/StagePresenter.h"

#include <algorithm>
#include <cstring>

#include "graphics/GraphicsDevice.h"
#include "render/PlayerRenderState.h"
#include "render/RenderProgram.h"

namespace KS {

void StagePresenter::Init(gfx::GraphicsDevice& device)
{
    mDevice = &device;
    mProgram = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/color_blit.prog"));
    mSampler = device.CreateUniform("s_tex", gfx::UniformType::Sampler);
    // Five floats per vertex, which the rows of corners in Present must match, since they are
    // copied as raw bytes.
    mLayout.Begin().Add(gfx::Attrib::Position, 3).Add(gfx::Attrib::TexCoord0, 2).End();
}

void StagePresenter::Present(gfx::ViewId view, const PlayerRenderState& state, int backBufferWidth,
                             int backBufferHeight)
{
    if (mDevice == nullptr || backBufferWidth < 1 || backBufferHeight < 1 || state.width < 1 || state.height < 1) {
        return;
    }
    gfx::GraphicsDevice& device = *mDevice;
    device.SetViewFrameBuffer(view, gfx::FrameBufferHandle());
    // The size is passed as 16 bits: 65536 would wrap to 0 without the cap.
    device.SetViewRect(view, 0, 0, uint16_t(std::min(backBufferWidth, 65535)),
                       uint16_t(std::min(backBufferHeight, 65535)));
    device.SetViewScissor(view);
    device.SetViewClear(view, gfx::kClearColor, 0x000000ff);
    device.SetViewTransform(view, nullptr, nullptr);
    device.SetViewMode(view, gfx::ViewMode::Sequential);
    // The direct path below submits no draw to this view, so the touch is what gets the clear run.
    device.Touch(view);
    // The black clear runs first: what the image's views leave outside their
    // scissor shows black in the window, not an older frame.
    if (state.width == backBufferWidth && state.height == backBufferHeight) {
        device.PresentFrameBuffer(state.frameBuffer);
        return;
    }
    gfx::TransientVertexBuffer quad;
    // Without a valid program or room for six vertices, the window stays black for this frame.
    if (mProgram == nullptr || !mProgram->GetHandle().Valid() ||
        device.GetAvailTransientVertexBuffer(6, mLayout) < 6 || !device.AllocTransientVertexBuffer(&quad, 6, mLayout)) {
        return;
    }
    // The largest rectangle of the image's aspect, centred, in clip space.
    float fit = std::min(float(backBufferWidth) / float(state.width), float(backBufferHeight) / float(state.height));
    // An 800x400 image in an 800x800 window has fit min(1, 2) = 1, so halfWidth is 1 and
    // halfHeight 0.5: full width, with a black bar of 200 pixels above and below.
    float halfWidth = fit * float(state.width) / float(backBufferWidth);
    float halfHeight = fit * float(state.height) / float(backBufferHeight);
    // The image's row 0 is its bottom on a bottom-left origin, as the back buffer's.
    float bottomV = device.GetCaps().originBottomLeft ? 0.0f : 1.0f;
    float topV = 1.0f - bottomV;
    const float l = -halfWidth, r = halfWidth, b = -halfHeight, t = halfHeight;
    const float corners[6][5] = {{l, b, 0, 0, bottomV}, {r, b, 0, 1, bottomV}, {r, t, 0, 1, topV},
                                 {l, b, 0, 0, bottomV}, {r, t, 0, 1, topV},    {l, t, 0, 0, topV}};
    std::memcpy(quad.data, corners, sizeof(corners));
    device.SetVertexBuffer(&quad);
    device.SetTexture(0, mSampler, device.GetTexture(state.frameBuffer), gfx::kSamplerClamp);
    device.SetState(gfx::kStateWriteRGBA);
    device.Submit(view, mProgram->GetHandle());
}

} // namespace KS
