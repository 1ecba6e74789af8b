/*
 * Bends the target with a wave or sphere program into the temporary buffer, then blits back the
 * part inside the player's scissor rectangle. SetParameters stores that rectangle and the mode's
 * values, from which Render derives the shader uniforms.
 */
#include "render/Distortion.h"

#include <algorithm>

#include "api/HostInterface.h"
#include "graphics/GraphicsDevice.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"Distortion", "Distortion Blit", "Distortion Above Layer"};

} // namespace

Distortion::Distortion(RenderSystem_Base& system) : CopyBackEffect(system, kViewNames) {}

void Distortion::Init()
{
    CopyBackEffect::Init();
    mWave = LoadProgram("shaders/wave.prog");
    mSphere = LoadProgram("shaders/sphere.prog");
    mWaveUniform = Uniform("u_wave");
    mSphereUniform = Uniform("u_sphere");
    mSphereCenter = Uniform("u_sphereCenter");
    mResolution = Uniform("u_resolution");
    mode = 0;
    waveStrength = 0.01f;
    waveFrequency = 64.0f;
    waveSpeed = 0.5f;
    sphereAmount = 0.5f;
    pullIn = false;
    std::fill(scissor, scissor + 4, 0.0f);
}

void Distortion::SetParameters(const Mesh& command, const float* viewScissor)
{
    std::copy(viewScissor, viewScissor + 4, scissor);
    const float* p = command.uvOffsetScale;
    if (command.vertexOffset == DISTORT_WAVE) {
        mode = 0;
        waveStrength = p[0];
        waveFrequency = p[1];
        waveSpeed = p[2];
    } else {
        mode = 1;
        sphereAmount = p[0];
        pullIn = p[1] > 0.0f;
    }
}

void Distortion::Render()
{
    const RenderProgram* program = mode == 0 ? mWave : mSphere;
    if (!ReadyToRender({program, mBlit}, BuffersReady())) {
        return;
    }
    const float w = float(mTargetWidth), h = float(mTargetHeight);
    if (mode == 0) {
        SetVec4(mWaveUniform, waveStrength, waveFrequency, waveSpeed, GetSecondsSinceStart());
        SetVec4(mResolution, w, h);
    } else {
        const float rw = scissor[2], rh = scissor[3];
        // The lower bound of 1 keeps an empty rectangle from dividing by zero.
        const float d2 = std::max(rw * rw + rh * rh, 1.0f);
        const float a = pullIn ? std::min(rw * rw, rh * rh) / d2 : 1.0f;
        const float b = pullIn ? sphereAmount / -3.0f : sphereAmount;
        // For a 300 by 400 rectangle d2 is 250000. Pulling in with amount 0.5 gives a = 90000 /
        // 250000 = 0.36, b = -0.167 and s = 0.94; pushing out gives a = 1, b = 0.5 and s = 1.5.
        const float s = a * b + 1.0f;
        SetVec4(mSphereUniform, 1.0f / s, b / s, 4.0f * w * w / d2, 4.0f * h * h / d2);
        float centreY = (scissor[1] + rh / 2.0f) / h;
        if (Device().GetCaps().originBottomLeft) {
            centreY = 1.0f - centreY;
        }
        SetVec4(mSphereCenter, (scissor[0] + rw / 2.0f) / w, centreY);
    }
    RenderPasses(program, mBlit, [this] {
        // Set between the passes and on the second view alone: the first pass bends the whole
        // target, and the scissor limits what is copied back.
        Device().SetViewScissor(GetView(kSecondPassView), uint16_t(int(scissor[0])), uint16_t(int(scissor[1])),
                                uint16_t(int(scissor[2])), uint16_t(int(scissor[3])));
    });
}

} // namespace KS
