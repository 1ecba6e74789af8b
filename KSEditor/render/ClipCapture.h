#pragma once

#include <cstdint>

#include "graphics/GfxTypes.h"

namespace KS {

// The picture a clipped view shows: an off-screen target into which every
// mesh at or below the view's layer is drawn a second time, unzoomed and
// centred on the focal point, and which the view's own mesh then samples.
// Made on first need and kept with the render state; resized only when the
// size changes by more than kResizeSlack pixels.
struct ClipCapture {
    static constexpr int kResizeSlack = 8;

    gfx::FrameBufferHandle target;  // RGBA8, cleared to transparent every frame
    gfx::ViewId captureView = 0;    // draws into the target
    gfx::ViewId drawView = 0;       // the state's drawing from the clip draw on
    int width = 0;                  // target size in pixels
    int height = 0;
    float centreX = 0.0f;           // stage point at the target's centre
    float centreY = 0.0f;
    int layer = 0;                  // meshes up to this layer are captured
    bool active = false;            // asked for by this frame's draw list
};

} // namespace KS
