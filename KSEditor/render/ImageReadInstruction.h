#pragma once

#include <cstdint>
#include <vector>

#include "graphics/GfxTypes.h"

namespace KS {

// One screenshot on its way back from the device.
struct ImageReadInstruction_t {
    int readyFrame = -1;        // frame from which data holds the pixels; -1 until the read is issued
    std::vector<uint8_t> data;  // RGBA8, the top row first; owned here and freed with the request
    int width = 0;
    int height = 0;
    gfx::TextureInfo info;
    gfx::TextureHandle texture;  // read-back target
    void (*callback)(ImageReadInstruction_t&) = nullptr;  // called once the pixels are there
};

} // namespace KS
