#pragma once

#include "render/PyramidEffect.h"

namespace KS {

// Blurs what is drawn below its layer: down the pyramid and back up with a
// spreading kernel; small amounts skip the sixteenth level.
class Blur : public PyramidEffect {
public:
    explicit Blur(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == BLUR; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    // The levels and the "u_amount" a Render with this amount uses.
    static int LevelsFor(float amount) { return amount < 0.3f ? 3 : 4; }
    static float KernelAmountFor(float amount) { return amount < 0.3f ? amount * 8.0f : amount; }

    float amount = 0.0f;

private:
    const RenderProgram* mDownsample = nullptr;
    const RenderProgram* mUpsample = nullptr;
    gfx::UniformHandle mPixelSize, mAmount;
};

} // namespace KS
