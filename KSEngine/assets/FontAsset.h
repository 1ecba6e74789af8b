#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "assets/Asset.h"
#include "assets/ImageAsset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/Vector2.h"

struct FT_BBox_;

namespace KS {

// A TrueType or OpenType font file, kept as its bytes, and one glyph atlas
// per pixel size that text was drawn at: a square one-channel image asset
// named after the font's path and the size ("Fonts/Title.ttf_24") into which
// the requested code points are rasterised and packed. Text asks it for glyph
// quads, advances with kerning, the line height and the size of "M".
//
// Metrics scale by pixelSize / (ascent - descent). Decoded on a loader
// thread; everything else runs on the main thread.
class FontAsset : public Asset {
public:
    FontAsset();
    ~FontAsset() override;

    // Keeps the file's bytes. A file whose table directory does not fit in
    // its bytes, or that FreeType refuses, still counts as loaded but
    // answers 0 to every metric and rasterises nothing.
    void DecodeRawData(ByteBuffer& bytes) override;
    // Frees the bytes, the FreeType face and every atlas's pixels (the atlas
    // images stay registered under their names).
    void Discard() override;
    bool Loaded() const override { return mLoaded.load(std::memory_order_acquire); }
    // The file's bytes, borrowed.
    ByteBuffer GetRawData(bool forExport) override;

    // Builds the atlas of a size for the code points, in order, or repacks
    // the existing atlas of that size (keeping its dimensions). Code points
    // that do not fit, and all but the first the font lacks, draw nothing.
    void RenderCharacters(int32_t pixelSize, std::vector<int32_t>& codePoints);
    bool HasTextureForSize(int32_t pixelSize) const;
    // The atlas of the size, shared by all its code points; null without one.
    Handle<ImageAsset> GetTextureForCharacter(int32_t pixelSize, int32_t codePoint) const;
    // The glyph's atlas rectangle (u0, v0)-(u1, v1) and its screen rectangle
    // from corner0 (bottom left, y up) to corner1 for the pen position; the
    // baseline scale moves the glyph, not its height. A code point that was
    // not rendered uses the first rendered one; nothing is written for a size
    // without an atlas. The caller advances the pen itself.
    void GetQuadForCharacter(int32_t pixelSize, float baselineScale, int32_t codePoint, float& u0, float& v0,
                             float& u1, float& v1, Vector2& corner0, Vector2& corner1, Vector2 pen) const;
    // The advance in pixels with kerning against the next code point; 0 for a line feed.
    float GetAdvanceForCharacter(int32_t pixelSize, int32_t codePoint, int32_t nextCodePoint) const;
    // Baseline to baseline: ascent - descent + line gap, in pixels.
    float GetLineGap(int32_t pixelSize) const;
    // Height and width of the glyph box of "M" in pixels.
    float GetEmHeight(int32_t pixelSize) const;
    float GetEmWidth(int32_t pixelSize) const;

    // The side of a new atlas for n code points at a size: 2 s sqrt(n) rounded
    // up to a power of two, at least 32 and at most kMaxAtlasSide.
    static int32_t AtlasSide(int32_t pixelSize, size_t codePointCount);
    // Larger atlases would cost more memory than any text needs (16 MiB).
    static constexpr int32_t kMaxAtlasSide = 4096;

private:
    struct FontRecord;
    struct FontInfo;
    struct PackedChar;

    // The atlas name for a size: the font's path, "_", the size.
    std::string AtlasName(int32_t pixelSize) const;
    // The atlas image of the size with one-channel pixels to pack into.
    Handle<ImageAsset> AtlasFor(int32_t pixelSize, size_t codePointCount, const FontRecord* existing) const;
    // pixelSize / (ascent - descent) of the horizontal header; 0 when nothing can be measured.
    float Scale(int32_t pixelSize) const;
    // Width and height of the glyph box of "M" in pixels; (0, 0) when unmeasurable.
    Vector2 EmSize(int32_t pixelSize) const;
    // Rasterises the code points at the scale into the atlas, each glyph
    // once; what does not fit, and all but the first missing glyph, keep
    // empty records.
    void PackGlyphs(float scale, const std::vector<int32_t>& codePoints, const ImageAsset::Image& atlas,
                    std::vector<PackedChar>& packed) const;
    // Loads the glyph's outline at the face's size; box is the pixels it covers, in 26.6 units.
    bool LoadOutline(uint32_t glyph, FT_BBox_& box) const;
    bool DrawGlyph(uint32_t glyph, const ImageAsset::Image& atlas, int32_t x, int32_t y, int32_t width,
                   int32_t height) const;
    // The horizontal metrics' advance, font units.
    bool UnscaledAdvance(uint32_t glyph, int32_t& advance) const;

    ByteBuffer mBytes;                   // the file's bytes; owned while loaded
    std::unique_ptr<FontInfo> mInfo;     // null when unloaded or unreadable
    std::atomic<bool> mLoaded{false};
    std::map<int32_t, std::unique_ptr<FontRecord>> mRecords;  // by pixel size
};

} // namespace KS
