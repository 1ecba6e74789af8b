#pragma once

#include "render/CopyBackEffect.h"

namespace KS {

// Bends the target: mode 0 a travelling wave, mode 1 a sphere that pushes
// out or pulls in. Only the player view's scissor rectangle is replaced.
class Distortion : public CopyBackEffect {
public:
    explicit Distortion(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == DISTORT_WAVE || code == DISTORT_SPHERE; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    int mode = 0;
    float waveStrength = 0.0f, waveFrequency = 0.0f, waveSpeed = 0.0f;
    float sphereAmount = 0.0f;
    bool pullIn = false;
    float scissor[4] = {};  // x, y, w, h in pixels

private:
    const RenderProgram* mWave = nullptr;
    const RenderProgram* mSphere = nullptr;
    gfx::UniformHandle mWaveUniform, mSphereUniform, mSphereCenter, mResolution;
};

} // namespace KS
