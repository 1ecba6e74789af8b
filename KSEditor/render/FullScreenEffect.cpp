/*
 * Supplies what the effects share: view ids, a target binding, buffers, uniforms and the drawing
 * of a pass. Init takes the views, SetFrameBuffer then binds a target and builds what depends on
 * its size, and a derived Render submits its passes with SubmitPass. Shutdown has to be called
 * before an effect is deleted, since the destructor gives back neither views nor buffers.
 */
#include "render/FullScreenEffect.h"

#include <cstring>

#include "core/Log.h"
#include "graphics/GraphicsDevice.h"
#include "render/OrthoProjection.h"
#include "render/RenderProgram.h"
#include "render/RenderSystem_Base.h"

namespace KS {

void FullScreenEffect::Projection(float bottom, float top, bool homogeneousDepth, float* m)
{
    OrthoProjection(0.0f, 1.0f, bottom, top, 0.0f, 100.0f, homogeneousDepth, m);
}

void FullScreenEffect::Init()
{
    mLayout.Begin().Add(gfx::Attrib::Position, 3).Add(gfx::Attrib::TexCoord0, 2).End();
    mTargetWidth = 0;
    mTargetHeight = 0;
    mViews.clear();
    for (int index = 0; index < ViewCount(); ++index) {
        // One id per view, in index order, so that GetView(index) and ViewName(index) speak of the
        // same view.
        mViews.push_back(mSystem.TakeViewId());
    }
    mTex = Uniform("s_tex", gfx::UniformType::Sampler);
}

void FullScreenEffect::Shutdown()
{
    ReleaseMemory();
    for (gfx::ViewId view : mViews) {
        mSystem.GiveBackViewId(view);
    }
    mViews.clear();
    mTarget = gfx::FrameBufferHandle();
    mTargetWidth = 0;
    mTargetHeight = 0;
}

void FullScreenEffect::SetFrameBuffer(gfx::FrameBufferHandle frameBuffer, int width, int height)
{
    // An unchanged binding returns early, so an effect reused on the same target keeps its buffers
    // from frame to frame.
    if (frameBuffer == mTarget && width == mTargetWidth && height == mTargetHeight) {
        return;
    }
    // The old buffers go before the new size is stored, and CreateBuffers runs last because
    // derived versions read the target and its size.
    ReleaseMemory();
    mTarget = frameBuffer;
    mTargetWidth = width;
    mTargetHeight = height;
    CreateBuffers();
}

void FullScreenEffect::CreateBuffers()
{
    for (int index = 0; index < ViewCount(); ++index) {
        mSystem.RegisterView(mViews[size_t(index)]);
        Device().SetViewName(mViews[size_t(index)], ViewName(index));
    }
}

bool FullScreenEffect::SubmitFullScreenQuad(int width, int height)
{
    gfx::GraphicsDevice& device = Device();
    gfx::TransientVertexBuffer triangle;
    // Room is checked before allocating, so a caller gets either a whole triangle or false.
    if (width <= 0 || height <= 0 || device.GetAvailTransientVertexBuffer(3, mLayout) < 3 ||
        !device.AllocTransientVertexBuffer(&triangle, 3, mLayout)) {
        return false;
    }
    const bool bottomLeft = device.GetCaps().originBottomLeft;
    const float v0 = bottomLeft ? 1.0f : 0.0f;
    const float v2 = bottomLeft ? -1.0f : 2.0f;
    // The corners (-1, 0), (1, 0) and (1, 2) enclose the unit square, with the long edge passing
    // through (0, 1). Texture u equals x; v equals y, or 1 - y where the texture origin is at the
    // bottom left, so y = 0 then samples v = 1.
    const float corners[3][5] = {{-1, 0, 0, -1, v0}, {1, 0, 0, 1, v0}, {1, 2, 0, 1, v2}};
    std::memcpy(triangle.data, corners, sizeof(corners));
    device.SetVertexBuffer(&triangle);
    return true;
}

void FullScreenEffect::SubmitPass(int viewIndex, gfx::TextureHandle input, const RenderProgram* program,
                                  uint64_t state, uint32_t samplerFlags)
{
    gfx::GraphicsDevice& device = Device();
    const gfx::ViewId view = GetView(viewIndex);
    if (input.Valid()) {
        device.SetTexture(0, mTex, input, samplerFlags);
    }
    // Without room for the triangle the pass submits nothing and draws nothing.
    if (SubmitFullScreenQuad(mTargetWidth, mTargetHeight)) {
        device.SetState(state);
        device.Submit(view, program->GetHandle());
    } else {
        // The texture set above has no submit to belong to, so it is discarded rather than left
        // for the next draw.
        device.Discard();
    }
    // Pushed even when the draw was dropped, so the sequence of views does not depend on vertex
    // space.
    mSystem.PushView(view);
}

void FullScreenEffect::PrepareView(int viewIndex, gfx::FrameBufferHandle frameBuffer, int width, int height)
{
    gfx::GraphicsDevice& device = Device();
    const gfx::ViewId view = GetView(viewIndex);
    float projection[16];
    // Bottom 1 and top 0 make y run downwards, as the triangle's texture coordinates expect.
    Projection(1.0f, 0.0f, device.GetCaps().homogeneousDepth, projection);
    device.SetViewRect(view, 0, 0, uint16_t(width), uint16_t(height));
    device.SetViewTransform(view, nullptr, projection);
    // An invalid handle selects the target, which is how a pass that writes the final picture is
    // set up.
    device.SetViewFrameBuffer(view, frameBuffer.Valid() ? frameBuffer : mTarget);
    device.SetViewScissor(view);
    device.SetViewClear(view, 0);
    device.SetViewMode(view, gfx::ViewMode::Sequential);
}

bool FullScreenEffect::ReadyToRender(std::initializer_list<const RenderProgram*> programs, bool buffersReady)
{
    const char* missing = nullptr;
    for (const RenderProgram* program : programs) {
        if (program == nullptr || !program->GetHandle().Valid()) {
            missing = program != nullptr ? program->GetName().c_str() : "a shader program";
            break;
        }
    }
    if (missing == nullptr && buffersReady && mTargetWidth > 0 && mTargetHeight > 0) {
        // A successful check re-arms the log, so a later failure is reported once more, while
        // repeated failures in between stay silent.
        mSkipLogged = false;
        return true;
    }
    if (!mSkipLogged) {
        mSkipLogged = true;
        if (missing != nullptr) {
            KS_ERROR("The %s effect is skipped: %s did not load", ViewName(0), missing);
        } else {
            KS_ERROR("The %s effect is skipped: its target of %d x %d pixels is too small", ViewName(0), mTargetWidth,
                     mTargetHeight);
        }
    }
    return false;
}

const RenderProgram* FullScreenEffect::LoadProgram(const char* name)
{
    // A null result passes through the cast unchanged and is caught by ReadyToRender.
    return static_cast<const RenderProgram*>(RenderProgram::mResourceManager.LoadResource(name));
}

gfx::FrameBufferHandle FullScreenEffect::MakeBuffer(int width, int height, gfx::TextureFormat format)
{
    // A size below one pixel yields an invalid handle instead of a device call; effects report
    // this through buffersReady.
    if (width < 1 || height < 1) {
        return gfx::FrameBufferHandle();
    }
    return Device().CreateFrameBuffer(uint16_t(width), uint16_t(height), format, gfx::kSamplerClamp);
}

void FullScreenEffect::DestroyBuffer(gfx::FrameBufferHandle& buffer)
{
    if (buffer.Valid()) {
        Device().Destroy(buffer);
    }
    // Clearing the handle makes a second call harmless, as when Shutdown follows a rebind that
    // made no buffer.
    buffer = gfx::FrameBufferHandle();
}

gfx::TextureHandle FullScreenEffect::TargetTexture() const
{
    return TextureOf(mTarget);
}

gfx::TextureHandle FullScreenEffect::TextureOf(gfx::FrameBufferHandle buffer) const
{
    return Device().GetTexture(buffer);
}

void FullScreenEffect::SetVec4(gfx::UniformHandle uniform, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    Device().SetUniform(uniform, value);
}

gfx::UniformHandle FullScreenEffect::Uniform(const char* name, gfx::UniformType type)
{
    return Device().CreateUniform(name, type);
}

gfx::GraphicsDevice& FullScreenEffect::Device() const
{
    return mSystem.GetDevice();
}

} // namespace KS
