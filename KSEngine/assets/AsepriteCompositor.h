#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/AsepriteFile.h"

namespace KS {

// Renders the frames of a parsed Aseprite file into RGBA canvases with the
// editor's blend modes, opacities, groups, z-indices and linked cels.
class AsepriteCompositor {
public:
    struct Pixel {
        int32_t r = 0;
        int32_t g = 0;
        int32_t b = 0;
        int32_t a = 0;
        bool operator==(const Pixel& other) const = default;
    };
    struct FloatColor {
        double r = 0.0;
        double g = 0.0;
        double b = 0.0;
    };
    enum BlendMode : int32_t {
        kNormal = 0, kMultiply, kScreen, kOverlay, kDarken, kLighten, kColorDodge, kColorBurn, kHardLight,
        kSoftLight, kDifference, kExclusion, kHue, kSaturation, kColor, kLuminosity, kAddition, kSubtract, kDivide,
    };
    // Group nesting deeper than this is not drawn: each level may need a canvas of its own.
    static constexpr int32_t kMaxGroupDepth = 16;

    explicit AsepriteCompositor(const AsepriteFile& file) : mFile(file) {}

    // The whole frame into the canvas whose top-left pixel is (x, y) of an
    // RGBA buffer stride pixels wide, which holds the canvas.
    void RenderFrame(int32_t frame, uint8_t* pixels, int32_t x, int32_t y, int32_t stride) const;
    // The cel holding the layer's pixels in the frame, following links; null for none.
    const AsepriteFile::Cel* FindCel(int32_t frame, int32_t layer) const;

    // The rounded product of two 0..255 values.
    static int32_t MUL(int32_t a, int32_t b)
    {
        const int32_t t = a * b;
        return (t + ((t + 128) >> 8) + 128) >> 8;
    }
    static Pixel BlendPixel(const Pixel& backdrop, const Pixel& source, int32_t mode, int32_t opacity);
    static Pixel BlendNormal(const Pixel& backdrop, const Pixel& source, int32_t opacity);
    static double ColorLuminosity(const FloatColor& c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
    static double ColorSaturation(const FloatColor& c);
    static FloatColor ClipColor(FloatColor c);
    static FloatColor SetColorLuminosity(FloatColor c, double luminosity);
    static FloatColor SetColorSaturation(FloatColor c, double saturation);
    static FloatColor ToFloatColor(const Pixel& p) { return {p.r / 255.0, p.g / 255.0, p.b / 255.0}; }
    static Pixel FromFloatColor(const FloatColor& c, int32_t alpha);

    // Most nearly square grid for count cells; ties keep fewer columns.
    static int32_t ComputeAtlasColumns(int32_t count, int32_t cellWidth, int32_t cellHeight);
    // Layers of child level 0 that are groups and not reference layers, in order.
    static void FindTopLevelGroups(const AsepriteFile& file, std::vector<int32_t>& out);

private:
    struct Drawable {
        int32_t layerIndex = 0;
        int32_t subtreeEnd = 0;
        int32_t order = 0;
        const AsepriteFile::Cel* cel = nullptr;
    };

    // pixels points at the canvas's top-left pixel.
    void RenderLayerRange(int32_t frame, int32_t first, int32_t end, uint8_t* pixels, int32_t stride,
                          int32_t depth) const;
    void RenderGroup(int32_t frame, const AsepriteFile::Layer& group, int32_t first, int32_t end, uint8_t* pixels,
                     int32_t stride, int32_t depth) const;
    void RenderCel(const AsepriteFile::Layer& layer, const AsepriteFile::Cel& cel, uint8_t* pixels,
                   int32_t stride) const;
    Pixel ReadSourcePixel(const AsepriteFile::Layer& layer, const AsepriteFile::Cel& cel, size_t pixelIndex) const;
    static int32_t BlendChannel(int32_t b, int32_t s, int32_t mode);

    const AsepriteFile& mFile;
};

} // namespace KS
