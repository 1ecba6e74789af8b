#pragma once

#include "render/CopyBackEffect.h"

namespace KS {

// Recolours the target in one of five modes: 0 hue, saturation, value,
// brightness and contrast; 1 desaturate; 2 sepia; 3 filmic; 4 chromatic aberration.
class ColorAdjustment : public CopyBackEffect {
public:
    static constexpr int kModeCount = 5;

    explicit ColorAdjustment(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override
    {
        return code <= COLOR_CONTROL && code >= COLOR_CHROMATIC_ABERRATION;
    }
    void SetParameters(const Mesh& command, const float* scissor) override;

    int mode = 0;
    float hue = 0.0f, saturation = 0.0f, value = 0.0f, brightness = 0.0f, contrast = 0.0f;
    bool applyThreshold = false;
    float threshold = 0.0f;
    float offsets[4] = {};

private:
    const RenderProgram* mPrograms[kModeCount] = {};
    gfx::UniformHandle mHSV, mBrightnessContrast, mSaturation, mThreshold, mOffset;
};

} // namespace KS
