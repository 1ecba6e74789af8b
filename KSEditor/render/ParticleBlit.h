#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// Draws particles at half resolution into a target of its own and then
// composites that over the player image, which cuts particle overdraw.
class ParticleBlit : public FullScreenEffect {
public:
    static constexpr int kParticlesView = 0;
    static constexpr int kBlitView = 1;

    using FullScreenEffect::FullScreenEffect;

    void Init() override;
    void Render() override;
    bool CanRenderEffect(RenderCommands code) const override { return code == PARTICLES; }

    // Clears the particle target for this frame's particles.
    void Configure(bool additive);
    bool Ready() const;

protected:
    int ViewCount() const override { return 3; }
    const char* ViewName(int index) const override;
    void CreateBuffers() override;
    void ReleaseMemory() override;

private:
    const RenderProgram* mBlit = nullptr;
    gfx::FrameBufferHandle mParticles;  // RGBA8, half the target's size
    bool mAdditive = false;
};

} // namespace KS
