#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// A texture the UI draws with and the renderer keeps on the graphics layer,
// with what the renderer still has to do for it. The font atlas is one.
struct UITextureData {
    enum class Status : uint8_t { OK, Destroyed, WantCreate, WantUpdates, WantDestroy };
    struct Rect {
        uint16_t x = 0, y = 0, w = 0, h = 0;  // pixels, y from the top row
    };

    static constexpr int kBytesPerPixel = 4;  // RGBA8

    Status status = Status::Destroyed;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height, top row first; empty once released
    std::vector<Rect> updates;    // rectangles to send with WantUpdates
    uint32_t texId = 0;           // graphics handle | alpha-blend flag; 0: none
    bool wantDestroyNextFrame = false;  // gone for good: not re-created after WantDestroy
};

} // namespace KS
