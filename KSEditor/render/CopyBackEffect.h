#pragma once

#include "render/FullScreenEffect.h"

namespace KS {

// An effect of two passes: the first reads the target into a temporary
// buffer of its size, the second draws the temporary back into the target,
// so no pass samples the buffer it draws into. Views: first pass, second
// pass, above the layer.
class CopyBackEffect : public FullScreenEffect {
public:
    static constexpr int kFirstPassView = 0;
    static constexpr int kSecondPassView = 1;

    CopyBackEffect(RenderSystem_Base& system, const char* const* viewNames) : FullScreenEffect(system), mNames(viewNames)
    {
    }

protected:
    int ViewCount() const override { return 3; }
    const char* ViewName(int index) const override { return mNames[index]; }
    void CreateBuffers() override;
    void ReleaseMemory() override;
    void Init() override;

    // The two passes with the uniforms already set for the first; second is
    // called between them to set the second's.
    template <typename SetSecond>
    void RenderPasses(const RenderProgram* first, const RenderProgram* second, SetSecond setSecond)
    {
        SubmitPass(kFirstPassView, TargetTexture(), first, kOpaque);
        setSecond();
        SubmitPass(kSecondPassView, TextureOf(mTemp), second, kOpaque);
    }
    bool BuffersReady() const { return mTemp.Valid(); }

    const RenderProgram* mBlit = nullptr;  // color_blit

private:
    const char* const* mNames;
    gfx::FrameBufferHandle mTemp;
};

} // namespace KS
