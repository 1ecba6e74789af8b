/*
 * Draws grain straight into the target in a single pass. It never reads the target, relying on
 * blending instead, so it needs no temporary buffer.
 */
#include "render/Noise.h"

namespace KS {

void Noise::Init()
{
    FullScreenEffect::Init();
    mColour = LoadProgram("shaders/noise_color.prog");
    mMono = LoadProgram("shaders/noise_mono.prog");
    mAlpha = Uniform("u_alpha");
    mTime = Uniform("u_time");
    alpha = 1.0f;
    blackAndWhite = false;
    blend = 0;
    time = 0.0f;
}

const char* Noise::ViewName(int index) const
{
    return index == 0 ? "Noise" : "Noise Above Layer";
}

void Noise::CreateBuffers()
{
    FullScreenEffect::CreateBuffers();
    PrepareView(0, gfx::FrameBufferHandle(), mTargetWidth, mTargetHeight);
}

void Noise::SetParameters(const Mesh& command, const float*)
{
    const float* p = command.uvOffsetScale;
    alpha = p[0];
    blackAndWhite = p[1] > 0.0f;
    blend = int(p[2]);
    time = p[3];
}

void Noise::Render()
{
    const RenderProgram* program = blackAndWhite ? mMono : mColour;
    // Zero alpha is tested first, so an invisible grain neither draws nor logs a missing program.
    if (alpha <= 0.0f || !ReadyToRender({program}, true)) {
        return;
    }
    SetVec4(mAlpha, alpha);
    SetVec4(mTime, time, float(mTargetWidth), float(mTargetHeight));
    const uint64_t states[] = {kOpaque, kAlpha, kAdd, kMin, kMax};
    // Blend 3 picks kMin, for example, while 0 and values outside the table fall back to kOpaque
    // without indexing it.
    SubmitPass(0, gfx::TextureHandle(), program, blend >= 1 && blend <= 4 ? states[blend] : kOpaque);
}

} // namespace KS
