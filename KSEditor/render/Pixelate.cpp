/*
 * Passes a cell size and the target's size in pixels to the pixelate program, then lets the base
 * class run that pass and the copy back.
 */
#include "render/Pixelate.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"Pixelate", "Pixelate Blit", "Pixelate Above Layer"};

} // namespace

Pixelate::Pixelate(RenderSystem_Base& system) : CopyBackEffect(system, kViewNames) {}

void Pixelate::Init()
{
    CopyBackEffect::Init();
    mPixelate = LoadProgram("shaders/pixelate.prog");
    mGranularity = Uniform("u_granularity");
    mResolution = Uniform("u_resolution");
    granularity = 1.0f;
}

void Pixelate::SetParameters(const Mesh& command, const float*)
{
    // The cell size travels in the first uvOffsetScale component of the command, replacing the 1
    // that Init sets.
    granularity = command.uvOffsetScale[0];
}

void Pixelate::Render()
{
    if (!ReadyToRender({mPixelate, mBlit}, BuffersReady())) {
        return;
    }
    SetVec4(mGranularity, granularity);
    SetVec4(mResolution, float(mTargetWidth), float(mTargetHeight));
    RenderPasses(mPixelate, mBlit, [] {});
}

} // namespace KS
