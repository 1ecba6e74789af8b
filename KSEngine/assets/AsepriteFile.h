#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// What the engine keeps of an Aseprite sprite file: header values, layers,
// frames with their cels, the palette, tags and a pivot.
struct AsepriteFile {
    struct Layer {
        std::string name;
        int32_t flags = 0;       // bit 0 visible, bit 3 background, bit 6 reference layer
        int32_t type = 0;        // 0 image, 1 group, 2 tilemap
        int32_t childLevel = 0;  // depth in the group tree
        int32_t blendMode = 0;   // 0..18
        int32_t opacity = 255;   // 0..255
    };
    struct Cel {
        int32_t layerIndex = 0;
        int32_t x = 0;  // canvas position of the top-left pixel; may be negative
        int32_t y = 0;
        int32_t opacity = 255;
        int32_t zIndex = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t linkedFrame = -1;     // a link to this layer's cel in that frame; then no size, no pixels
        std::vector<uint8_t> pixels;  // width x height source pixels, rows top to bottom
    };
    struct Frame {
        int32_t durationMs = 0;
        std::vector<Cel> cels;
    };
    struct Tag {
        std::string name;
        int32_t from = 0;  // frame indices, inclusive
        int32_t to = 0;
        int32_t direction = 0;  // 0 forward, 1 reverse, 2 ping-pong, 3 ping-pong reverse
        int32_t repeat = 0;     // 0 endless
    };
    struct PaletteEntry {
        int32_t r = 0;
        int32_t g = 0;
        int32_t b = 0;
        int32_t a = 0;
    };

    static constexpr uint32_t kVisible = 1u << 0;
    static constexpr uint32_t kBackground = 1u << 3;
    static constexpr uint32_t kReference = 1u << 6;
    static constexpr uint32_t kLayerOpacityValid = 1u << 0;  // header flags
    static constexpr uint32_t kGroupsComposite = 1u << 1;    // groups have their own blend mode and opacity
    static constexpr int32_t kLayerImage = 0;
    static constexpr int32_t kLayerGroup = 1;
    static constexpr int32_t kLayerTilemap = 2;

    int32_t width = 0;  // canvas
    int32_t height = 0;
    int32_t colorDepth = 0;  // 32 RGBA, 16 grey and alpha, 8 indexed
    uint32_t flags = 0;
    int32_t transparentIndex = 0;
    std::vector<Layer> layers;  // bottom to top
    std::vector<Frame> frames;
    std::vector<PaletteEntry> palette;
    std::vector<Tag> tags;
    bool hasPivot = false;
    int32_t pivotX = 0;  // canvas pixels
    int32_t pivotY = 0;
    bool hasTilemaps = false;

    // 1 for 8, 2 for 16, 4 for 32, otherwise 0.
    static int32_t BytesPerSourcePixel(int32_t colorDepth);
};

} // namespace KS
