#pragma once

#include <cstdint>

namespace KS {

constexpr int kPlayerCount = 4;
constexpr uint16_t kNoTexture = 0xFFFF;

// What the client hands every pane once a frame: the players' images, and
// what the stage panes want of them back. The client clears the requests.
struct EditorUIFrameParameters {
    uint16_t playerTexture[kPlayerCount] = {kNoTexture, kNoTexture, kNoTexture, kNoTexture};
    bool playerResized[kPlayerCount] = {};
    int32_t playerWidth[kPlayerCount] = {};   // framebuffer pixels
    int32_t playerHeight[kPlayerCount] = {};
    // The graphics layer's render targets keep their first row at the bottom.
    bool originBottomLeft = true;
};

// A drawable image for the UI.
struct TextureRecord {
    uint16_t handle = kNoTexture;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace KS
