/*
 * Draws a two-pass video tape effect over a copied-back target. SetParameters unpacks a command's
 * fields into the members, and Render feeds them to the shaders. The two passes share the same
 * uniform handles, so the callback given to RenderPasses loads the second set of values.
 */
#include "render/VHS.h"

#include <cmath>

#include "api/HostInterface.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"VHS Pass 1", "VHS Pass 2", "VHS Above Layer"};

} // namespace

VHS::VHS(RenderSystem_Base& system) : CopyBackEffect(system, kViewNames) {}

void VHS::Init()
{
    CopyBackEffect::Init();
    mPass1 = LoadProgram("shaders/vhs_pass1.prog");
    mPass2 = LoadProgram("shaders/vhs_pass2.prog");
    mPixelSize = Uniform("u_pixelSize");
    mTime = Uniform("u_time");
    mParameters = Uniform("u_parameters");
    noiseBoost = trackingError = vignetteFlicker = 0.0f;
    vignette = screenDistortion = scanLines = false;
}

void VHS::SetParameters(const Mesh& command, const float*)
{
    // The four texture-coordinate floats carry effect strengths here; both scale fields serve as
    // switches that are on above zero.
    const float* p = command.uvOffsetScale;
    noiseBoost = p[0];
    trackingError = p[1];
    vignetteFlicker = p[2];
    vignette = p[3] > 0.0f;
    screenDistortion = command.scaleX > 0.0f;
    scanLines = command.scaleY > 0.0f;
}

void VHS::Render()
{
    if (!ReadyToRender({mPass1, mPass2}, BuffersReady())) {
        return;
    }
    const float w = float(mTargetWidth), h = float(mTargetHeight);
    const float t = GetSecondsSinceStart();
    SetVec4(mPixelSize, 1.0f / w, 1.0f / h, w, h);
    // A tape runs at 24 frames a second.
    SetVec4(mTime, std::trunc(t / 0.041666668f), t);
    SetVec4(mParameters, noiseBoost, trackingError);
    RenderPasses(mPass1, mPass2, [&] {
        SetVec4(mPixelSize, 1.0f / w, 1.0f / h, w, h);
        // Whole tape frames go in x, running seconds in y: at t = 0.1, 0.1 / 0.041666668 is about
        // 2.4, so x is 2.
        SetVec4(mTime, std::trunc(t / 0.041666668f), t);
        SetVec4(mParameters, vignette ? 1.0f : 0.0f, vignetteFlicker, scanLines ? 1.0f : 0.0f,
                screenDistortion ? 1.0f : 0.0f);
    });
}

} // namespace KS
