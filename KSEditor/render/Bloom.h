#pragma once

#include "render/PyramidEffect.h"

namespace KS {

// Makes what is brighter than the threshold glow: the bright parts are taken
// down the pyramid, summed back up and added to the target.
class Bloom : public PyramidEffect {
public:
    explicit Bloom(RenderSystem_Base& system);

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == BLOOM; }
    void SetParameters(const Mesh& command, const float* scissor) override;

    float intensity = 0.0f;
    float threshold = 0.0f;

protected:
    void CreateBuffers() override;
    void ReleaseMemory() override;

private:
    const RenderProgram* mDownsample = nullptr;
    const RenderProgram* mUpsample = nullptr;
    const RenderProgram* mCombine = nullptr;
    gfx::UniformHandle mAlbedo, mLight, mPixelSize, mIntensity, mThreshold;
    // The combine step reads the target it draws into, so it reads this copy.
    gfx::FrameBufferHandle mCopy;
};

} // namespace KS
