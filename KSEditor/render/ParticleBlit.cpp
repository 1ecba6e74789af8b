/*
 * Gives particles a half-size buffer and lays the result over the image with one blit. The buffer
 * follows the target's size, and Configure chooses the blend and clears the buffer. Particles have
 * to be drawn into their view after that and before Render submits the blit.
 */
#include "render/ParticleBlit.h"

#include "graphics/GraphicsDevice.h"
#include "render/RenderProgram.h"
#include "render/RenderSystem_Base.h"

namespace KS {

void ParticleBlit::Init()
{
    FullScreenEffect::Init();
    mBlit = LoadProgram("shaders/color_blit.prog");
    mAdditive = false;
}

const char* ParticleBlit::ViewName(int index) const
{
    const char* const names[] = {"Particles", "Particle Blit", "Particles Above Layer"};
    return names[index];
}

void ParticleBlit::CreateBuffers()
{
    FullScreenEffect::CreateBuffers();
    // A side of 1 would halve to 0. With no buffer Ready stays false, so Configure does not clear
    // and Render draws nothing.
    if (mTargetWidth < 2 || mTargetHeight < 2) {
        return;
    }
    mParticles = MakeBuffer(mTargetWidth >> 1, mTargetHeight >> 1, gfx::TextureFormat::RGBA8);
    gfx::GraphicsDevice& device = Device();
    const gfx::ViewId view = GetView(kParticlesView);
    device.SetViewFrameBuffer(view, mParticles);
    device.SetViewRect(view, 0, 0, uint16_t(mTargetWidth >> 1), uint16_t(mTargetHeight >> 1));
    device.SetViewScissor(view);
    device.SetViewMode(view, gfx::ViewMode::Sequential);
}

void ParticleBlit::ReleaseMemory()
{
    DestroyBuffer(mParticles);
}

bool ParticleBlit::Ready() const
{
    // A program object can exist without a usable handle, as when one of its shaders fails to
    // load, so both are tested.
    return mParticles.Valid() && mBlit != nullptr && mBlit->GetHandle().Valid();
}

void ParticleBlit::Configure(bool additive)
{
    mAdditive = additive;
    if (Ready()) {
        // Zero colour and zero alpha leave the image unchanged under either blend wherever no
        // particle lands.
        Device().SetViewClear(GetView(kParticlesView), gfx::kClearColor, 0x00000000, 1.0f, 0);
        Device().Touch(GetView(kParticlesView));
    }
}

void ParticleBlit::Render()
{
    if (!Ready()) {
        return;
    }
    float projection[16];
    Projection(1.0f, 0.0f, Device().GetCaps().homogeneousDepth, projection);
    Device().SetViewTransform(GetView(kBlitView), nullptr, projection);
    SubmitPass(kBlitView, TextureOf(mParticles), mBlit, mAdditive ? kAdd : kPremultiplied);
}

} // namespace KS
