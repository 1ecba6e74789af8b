#pragma once

#include "render/CopyBackEffect.h"

namespace KS {

// Shows the target in square cells of granularity pixels.
class Pixelate : public CopyBackEffect {
public:
    explicit Pixelate(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == PIXELATE; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    float granularity = 0.0f;

private:
    const RenderProgram* mPixelate = nullptr;
    gfx::UniformHandle mGranularity, mResolution;
};

} // namespace KS
