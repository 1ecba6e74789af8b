/*
 * Gives two-pass effects their blit program and a temporary buffer as large as the target, remade
 * by SetFrameBuffer whenever the target or its size changes.
 */
#include "render/CopyBackEffect.h"

namespace KS {

void CopyBackEffect::Init()
{
    FullScreenEffect::Init();
    mBlit = LoadProgram("shaders/color_blit.prog");
}

void CopyBackEffect::CreateBuffers()
{
    FullScreenEffect::CreateBuffers();
    mTemp = MakeBuffer(mTargetWidth, mTargetHeight, gfx::TextureFormat::RGB8);
    PrepareView(kFirstPassView, mTemp, mTargetWidth, mTargetHeight);
    PrepareView(kSecondPassView, gfx::FrameBufferHandle(), mTargetWidth, mTargetHeight);
}

void CopyBackEffect::ReleaseMemory()
{
    DestroyBuffer(mTemp);
}

} // namespace KS
