#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "assets/AsepriteFile.h"

namespace KS {

class DecodeBudget;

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
    // Groups composited through canvases of their own hold at most this many
    // pixels at once; a group beyond it is drawn straight into its parent.
    static constexpr uint64_t kMaxLiveGroupPixels = 1ull << 26;
    // What looking at one layer of a frame counts against the compositing budget, in pixels.
    static constexpr uint64_t kLayerCost = 16;

    // Links between cels are resolved once here. Without a budget the work is
    // not counted; with one, rendering stops once it is spent.
    explicit AsepriteCompositor(const AsepriteFile& file, DecodeBudget* budget = nullptr);

    // The whole frame into the canvas whose top-left pixel is (x, y) of an
    // RGBA buffer stride pixels wide, which holds the canvas.
    void RenderFrame(int32_t frame, uint8_t* pixels, int32_t x, int32_t y, int32_t stride);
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
    // A rectangle of the sprite's canvas, in canvas pixels, held by a buffer
    // whose first pixel is the rectangle's top-left.
    struct Target {
        uint8_t* origin = nullptr;
        int32_t stride = 0;  // pixels per buffer row
        int32_t left = 0, top = 0, right = 0, bottom = 0;
    };
    struct Drawable {
        int32_t layerIndex = 0;
        int32_t subtreeEnd = 0;
        int32_t order = 0;
        const AsepriteFile::Cel* cel = nullptr;
    };

    void RenderLayerRange(int32_t frame, int32_t first, int32_t end, const Target& target, int32_t depth);
    void RenderGroup(int32_t frame, const AsepriteFile::Layer& group, int32_t first, int32_t end,
                     const Target& target, int32_t depth);
    void RenderCel(const AsepriteFile::Layer& layer, const AsepriteFile::Cel& cel, const Target& target);
    // The part of the target that the cels of the layers first to end cover in the frame.
    Target ContentBounds(int32_t frame, int32_t first, int32_t end, const Target& target) const;
    // Counts the work; false once the budget is spent.
    bool Spend(uint64_t pixels);
    Pixel ReadSourcePixel(const AsepriteFile::Layer& layer, const AsepriteFile::Cel& cel, size_t pixelIndex) const;
    static int32_t BlendChannel(int32_t b, int32_t s, int32_t mode);
    void ResolveLinks();
    // The cel of the layer in the frame as the file lists it, links not followed.
    const AsepriteFile::Cel* ListedCel(int32_t frame, int32_t layer) const;

    const AsepriteFile& mFile;
    DecodeBudget* mBudget;
    bool mStopped = false;                          // the budget ran out
    uint64_t mLivePixels = 0;                       // in group canvases now
    std::vector<std::vector<const AsepriteFile::Cel*>> mResolved;  // per frame and listed cel: the cel with its pixels
    std::vector<std::vector<std::pair<int32_t, int32_t>>> mLayerIndex;  // per frame: (layer, first cel), sorted
};

} // namespace KS
