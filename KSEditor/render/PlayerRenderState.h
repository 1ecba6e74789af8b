#pragma once

#include <cstdint>
#include <map>

#include "graphics/GfxTypes.h"

namespace KS {

class ClipBlit;

// What the render system keeps for one engine render context: its view, the
// mirror of its vertex array and the off-screen image its scene is drawn into.
struct PlayerRenderState {
    gfx::ViewId view = 0;
    gfx::ViewId currentView = 0;  // where the next draw goes; later views once effects interrupt
    gfx::DynamicVertexBufferHandle vertexBuffer;  // PosUVColorVertex layout
    gfx::DynamicIndexBufferHandle indexBuffer;    // made with the state, never filled
    gfx::FrameBufferHandle frameBuffer;           // RGB8 colour target
    int width = 0;  // frame-buffer size in pixels
    int height = 0;
    // The window size the last frame drawn into it was laid out for: it lags
    // the frame buffer while a pane's new size waits to be taken.
    int laidOutWidth = 0;
    int laidOutHeight = 0;
    float zoom = 1.0f;  // camera as the engine reports it
    float panX = 0.0f;
    float panY = 0.0f;
    // This frame's clipped-view captures by the view component's id, ascending;
    // the effect pool owns them, so they are forgotten when effects return to it.
    std::map<uint64_t, ClipBlit*> clipCaptures;
};

} // namespace KS
