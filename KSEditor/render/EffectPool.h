#pragma once

#include <memory>
#include <vector>

#include "graphics/GfxTypes.h"
#include "render/Mesh.h"

namespace KS {

class FullScreenEffect;
class RenderSystem_Base;

// The render system's full-screen effects: taken one per command and frame,
// returned to the pool at the start of the next frame, and shut down (views
// given back) once they have lain unused for kIdleFrames frames, so views
// and buffers follow the effects a scene still uses.
class EffectPool {
public:
    static constexpr int kIdleFrames = 60;

    explicit EffectPool(RenderSystem_Base& system);
    ~EffectPool();

    // The first pooled effect that serves code, else a new one; bound to the
    // frame buffer. Null for a code no effect serves.
    FullScreenEffect* Take(RenderCommands code, gfx::FrameBufferHandle target, int width, int height);
    // Every effect taken returns to the pool; long-idle ones are freed.
    void Reset();
    // Shuts every effect down and deletes it.
    void Clear();

    size_t PooledCount() const { return mPool.size(); }
    size_t InUseCount() const { return mInUse.size(); }

private:
    std::unique_ptr<FullScreenEffect> Create(RenderCommands code) const;

    RenderSystem_Base& mSystem;
    std::vector<std::unique_ptr<FullScreenEffect>> mPool;
    std::vector<std::unique_ptr<FullScreenEffect>> mInUse;
};

} // namespace KS
