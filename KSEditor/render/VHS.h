#pragma once

#include "render/CopyBackEffect.h"

namespace KS {

// A worn video tape: pass 1 adds noise and tracking errors, pass 2 the
// vignette, scan lines and screen bulge.
class VHS : public CopyBackEffect {
public:
    explicit VHS(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == ::VHS; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    float noiseBoost = 0.0f, trackingError = 0.0f, vignetteFlicker = 0.0f;
    bool vignette = false, screenDistortion = false, scanLines = false;

private:
    const RenderProgram* mPass1 = nullptr;
    const RenderProgram* mPass2 = nullptr;
    gfx::UniformHandle mPixelSize, mTime, mParameters;
};

} // namespace KS
