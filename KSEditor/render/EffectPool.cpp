/*
 * Recycles full-screen effects between frames. Take moves a matching effect from mPool to mInUse,
 * or creates and initialises one, and Reset moves them all back. An effect sits in exactly one of
 * the two lists, which own it, so a pointer from Take holds until the effect is shut down by a
 * later Reset or by Clear.
 */
#include "render/EffectPool.h"

#include "render/Bloom.h"
#include "render/Blur.h"
#include "render/ClipBlit.h"
#include "render/ColorAdjustment.h"
#include "render/Distortion.h"
#include "render/Noise.h"
#include "render/OutlinePass.h"
#include "render/ParticleBlit.h"
#include "render/Pixelate.h"
#include "render/VHS.h"

namespace KS {

EffectPool::EffectPool(RenderSystem_Base& system) : mSystem(system) {}

EffectPool::~EffectPool()
{
    Clear();
}

std::unique_ptr<FullScreenEffect> EffectPool::Create(RenderCommands code) const
{
    switch (code) {
    case DISTORT_WAVE:
    case DISTORT_SPHERE: return std::make_unique<Distortion>(mSystem);
    case OUTLINE: return std::make_unique<OutlinePass>(mSystem);
    case PARTICLES: return std::make_unique<ParticleBlit>(mSystem);
    case CLIP_CAPTURE: return std::make_unique<ClipBlit>(mSystem);
    case PIXELATE: return std::make_unique<Pixelate>(mSystem);
    // Inside KS the plain name means the effect class, so the command code needs the global
    // qualifier.
    case ::VHS: return std::make_unique<VHS>(mSystem);
    case COLOR_CONTROL:
    case COLOR_DESATURATE:
    case COLOR_SEPIA:
    case COLOR_FILMIC:
    case COLOR_CHROMATIC_ABERRATION: return std::make_unique<ColorAdjustment>(mSystem);
    case NOISE: return std::make_unique<Noise>(mSystem);
    case BLUR: return std::make_unique<Blur>(mSystem);
    case BLOOM: return std::make_unique<Bloom>(mSystem);
    default: return nullptr;
    }
}

FullScreenEffect* EffectPool::Take(RenderCommands code, gfx::FrameBufferHandle target, int width, int height)
{
    std::unique_ptr<FullScreenEffect> effect;
    for (auto it = mPool.begin(); it != mPool.end(); ++it) {
        if ((*it)->CanRenderEffect(code)) {
            effect = std::move(*it);
            mPool.erase(it);
            break;
        }
    }
    if (effect == nullptr) {
        effect = Create(code);
        if (effect == nullptr) {
            return nullptr;
        }
        // Init must come before SetFrameBuffer, because creating the buffers uses the view ids
        // that Init takes.
        effect->Init();
    }
    effect->SetFrameBuffer(target, width, height);
    mInUse.push_back(std::move(effect));
    return mInUse.back().get();
}

void EffectPool::Reset()
{
    for (auto it = mPool.begin(); it != mPool.end();) {
        // An effect returned with a count of 0 survives 60 further resets unused and is shut down
        // by the 61st.
        if (++(*it)->idleFrames > kIdleFrames) {
            (*it)->Shutdown();
            it = mPool.erase(it);
        } else {
            ++it;
        }
    }
    // Returned after the ageing loop, so an effect used in the last frame starts at 0 and is not
    // aged at once.
    for (std::unique_ptr<FullScreenEffect>& effect : mInUse) {
        effect->idleFrames = 0;
        mPool.push_back(std::move(effect));
    }
    mInUse.clear();
}

void EffectPool::Clear()
{
    // Moves the effects in use into the pool first, so that the one loop below reaches them too.
    Reset();
    for (std::unique_ptr<FullScreenEffect>& effect : mPool) {
        effect->Shutdown();
    }
    mPool.clear();
}

} // namespace KS
