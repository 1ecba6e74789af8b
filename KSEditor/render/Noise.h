#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// Film grain over the target, in colour or black and white, blended by the
// layer's blend index (1 alpha, 2 add, 3 darken, 4 lighten, else opaque).
class Noise : public FullScreenEffect {
public:
    using FullScreenEffect::FullScreenEffect;

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == NOISE; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    float alpha = 0.0f;
    bool blackAndWhite = false;
    int blend = 0;
    float time = 0.0f;

protected:
    int ViewCount() const override { return 2; }
    const char* ViewName(int index) const override;
    void CreateBuffers() override;

private:
    const RenderProgram* mColour = nullptr;
    const RenderProgram* mMono = nullptr;
    gfx::UniformHandle mAlpha, mTime;
};

} // namespace KS
