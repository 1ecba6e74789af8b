/*
 * Turns one colour command into two passes over the target: a recolouring pass with the program
 * picked by mode, then a plain blit back. SetParameters stores the command's values, and Render
 * later uploads the uniforms its mode needs and runs both passes through CopyBackEffect. An effect
 * taken again from the pool keeps its old values, because Init runs once, when it is created.
 */
#include "render/ColorAdjustment.h"

namespace KS {

namespace {

const char* const kViewNames[] = {"ColorAdjustment", "ColorAdjustment Blit", "ColorAdjustment Above Layer"};

} // namespace

ColorAdjustment::ColorAdjustment(RenderSystem_Base& system) : CopyBackEffect(system, kViewNames) {}

void ColorAdjustment::Init()
{
    CopyBackEffect::Init();
    const char* const names[kModeCount] = {"shaders/color_tint.prog", "shaders/color_desaturate.prog",
                                           "shaders/color_sepia.prog", "shaders/color_filmic.prog",
                                           "shaders/color_chromatic_aberration.prog"};
    for (int index = 0; index < kModeCount; ++index) {
        mPrograms[index] = LoadProgram(names[index]);
    }
    mHSV = Uniform("u_hsv");
    mBrightnessContrast = Uniform("u_brightnessContrast");
    mSaturation = Uniform("u_saturation");
    mThreshold = Uniform("u_threshold");
    mOffset = Uniform("u_offset");
    mode = 0;
    hue = saturation = value = brightness = 0.0f;
    contrast = 1.0f;
}

void ColorAdjustment::SetParameters(const Mesh& command, const float*)
{
    const float* p = command.uvOffsetScale;
    // The command codes run downwards from COLOR_CONTROL, so the difference is the index into
    // mPrograms: a code two below it gives mode 2.
    mode = COLOR_CONTROL - command.vertexOffset;
    switch (command.vertexOffset) {
    case COLOR_CONTROL:
        hue = p[0];
        saturation = p[1];
        value = p[2];
        brightness = command.scaleX;
        contrast = command.scaleY;
        break;
    case COLOR_DESATURATE:
        saturation = p[0];
        applyThreshold = p[1] > 0.0f;
        threshold = p[2];
        break;
    case COLOR_CHROMATIC_ABERRATION:
        for (int index = 0; index < 4; ++index) {
            offsets[index] = p[index];
        }
        break;
    default: break;
    }
}

void ColorAdjustment::Render()
{
    // The range test must stay first, since mPrograms[mode] is read in the same condition and
    // would otherwise be indexed out of bounds.
    if (mode < 0 || mode >= kModeCount || !ReadyToRender({mPrograms[mode], mBlit}, BuffersReady())) {
        return;
    }
    if (mode == 0) {
        SetVec4(mHSV, hue, saturation, value);
        SetVec4(mBrightnessContrast, brightness, contrast);
    } else if (mode == 1) {
        SetVec4(mSaturation, saturation);
        SetVec4(mThreshold, threshold, applyThreshold ? 1.0f : 0.0f);
    } else if (mode == 4) {
        SetVec4(mOffset, offsets[0], offsets[1], offsets[2], offsets[3]);
    }
    // The blit needs no uniforms of its own, so nothing is set between the passes.
    RenderPasses(mPrograms[mode], mBlit, [] {});
}

} // namespace KS
