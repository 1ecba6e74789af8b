/*
 * Opens a font with FreeType, measures its characters and draws them into one single-channel atlas
 * per pixel size. DecodeRawData checks the bytes, keeps them and opens the face; RenderCharacters
 * then picks an atlas, packs the glyphs and records where each one went, which GetQuadForCharacter
 * reads back. Measuring needs only the open face, while quads and textures need a rendered size.
 * Rendering and measuring share the face's single glyph slot, so an outline must be used before
 * the next one is loaded.
 */
#include "assets/FontAsset.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "assets/AssetDatabase.h"
#include "assets/GlyphPositioning.h"
#include "assets/ShelfPacker.h"
#include "core/Log.h"
#include "core/RootServices.h"

namespace KS {

namespace {

constexpr int32_t kLineFeed = 10;
constexpr int32_t kEm = 77;  // "M"
constexpr int32_t kOversample = 2;  // glyphs are drawn at twice the size, then filtered down
constexpr int32_t kPadding = 1;     // pixels between glyphs
// Shared by the measuring and the drawing pass, so that a glyph's box is the same in both.
constexpr FT_Int32 kOutlineLoad = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

uint32_t ReadU32(const uint8_t* at)
{
    // Font files store their numbers with the highest byte first, whatever the machine's own
    // order.
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

uint16_t ReadU16(const uint8_t* at)
{
    return uint16_t((at[0] << 8) | at[1]);
}

// A font cut short is not read at all, so it measures nothing rather than
// half: the first font's table directory and every table it lists must lie
// within the bytes.
bool TablesFit(const uint8_t* data, size_t size)
{
    size_t font = 0;
    // A font collection starts with this tag, followed by the number of fonts at byte 8 and the
    // offset of the first at byte 12, hence the 16 bytes needed.
    if (size >= 16 && std::memcmp(data, "ttcf", 4) == 0) {
        if (ReadU32(data + 8) == 0) {
            return false;
        }
        font = ReadU32(data + 12);
    }
    // Testing font against size first keeps the subtraction from wrapping below zero.
    if (font > size || size - font < 12) {
        return false;
    }
    const size_t tables = ReadU16(data + font + 4);
    // The header takes 12 bytes and each table record 16, so a plain font with 10 tables needs a
    // directory of 172 bytes.
    const size_t directoryEnd = font + 12 + tables * 16;
    if (tables == 0 || directoryEnd > size) {
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + font + 12 + i * 16;
        // Held in 64 bits because the sum of two 32-bit values can wrap and then look as if it
        // fits.
        const uint64_t offset = ReadU32(record + 8);
        const uint64_t length = ReadU32(record + 12);
        if (offset + length > size) {
            return false;
        }
    }
    return true;
}

} // namespace

// The FreeType face over the kept bytes, with the metrics every query needs.
struct FontAsset::FontInfo {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int32_t ascent = 0;  // horizontal header, font units
    int32_t descent = 0;
    int32_t lineGap = 0;
    std::unique_ptr<GlyphPositioning> positioning;  // null without a glyph-positioning table

    ~FontInfo()
    {
        // The face goes before the library, because closing the library also destroys the faces it
        // still holds.
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        if (library != nullptr) {
            FT_Done_FreeType(library);
        }
    }

    // Null when FreeType refuses the bytes or they are not a TrueType or OpenType font.
    static std::unique_ptr<FontInfo> Open(const uint8_t* data, size_t size)
    {
        auto info = std::make_unique<FontInfo>();
        // The tests run in order, each relying on the one before. On an early return the
        // destructor closes whatever was opened so far.
        if (size > size_t(LONG_MAX) || FT_Init_FreeType(&info->library) != 0 ||
            FT_New_Memory_Face(info->library, data, FT_Long(size), 0, &info->face) != 0 || !FT_IS_SFNT(info->face)) {
            return nullptr;
        }
        const auto* header = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(info->face, FT_SFNT_HHEA));
        if (header == nullptr) {
            return nullptr;
        }
        info->ascent = header->Ascender;
        info->descent = header->Descender;
        info->lineGap = header->Line_Gap;
        FT_ULong length = 0;
        // The first call passes no buffer and only asks for the table's length; the second fills a
        // buffer of that length.
        if (FT_Load_Sfnt_Table(info->face, TTAG_GPOS, 0, nullptr, &length) == 0 && length > 0) {
            std::vector<uint8_t> table(length);
            if (FT_Load_Sfnt_Table(info->face, TTAG_GPOS, 0, table.data(), &length) == 0) {
                info->positioning = std::make_unique<GlyphPositioning>(std::move(table));
            }
        }
        return info;
    }

    // Glyph 0 is the font's missing-glyph shape; negative code points and those the font does not
    // map both give it.
    uint32_t Glyph(int32_t codePoint) const { return codePoint < 0 ? 0 : FT_Get_Char_Index(face, FT_ULong(codePoint)); }
};

// One glyph's place in an atlas: its rectangle in atlas pixels, its offsets
// from the pen (y down) and its advance, in pixels of the size.
struct FontAsset::PackedChar {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float xoff = 0.0f, yoff = 0.0f, xadvance = 0.0f, xoff2 = 0.0f, yoff2 = 0.0f;
};

struct FontAsset::FontRecord {
    Handle<ImageAsset> atlas;
    std::vector<PackedChar> packed;    // one per requested code point, in request order
    std::map<int32_t, int32_t> index;  // code point -> position in packed
};

// Defined here, where FontInfo and FontRecord are complete types, as the unique pointers need in
// order to delete them.
FontAsset::FontAsset() = default;
FontAsset::~FontAsset() = default;

void FontAsset::DecodeRawData(ByteBuffer& bytes)
{
    // A reload closes the old face before its bytes are replaced below.
    if (mLoaded.load(std::memory_order_acquire)) {
        Discard();
    }
    SetLoadFailed(false);
    if (bytes.Empty()) {
        // Its texts draw nothing; the designer is told which font, once a load.
        KS_ERROR("Font %s did not load: the file is empty or missing", GetPathCopy().c_str());
        SetLoadFailed(true);
        return;
    }
    // FreeType reads the bytes for as long as the face lives: keep them.
    if (bytes.Owned()) {
        // Owned bytes are taken over without a copy; borrowed ones are copied, as their owner may
        // free them while the face still reads them.
        mBytes = std::move(bytes);
    } else {
        mBytes = ByteBuffer::Allocate(bytes.Size());
        if (!mBytes.Empty()) {
            std::memcpy(mBytes.Data(), bytes.Data(), bytes.Size());
        }
    }
    if (mBytes.Empty()) {
        SetLoadFailed(true);
        return;
    }
    if (TablesFit(mBytes.Data(), mBytes.Size())) {
        mInfo = FontInfo::Open(mBytes.Data(), mBytes.Size());
    }
    if (mInfo == nullptr) {
        KS_ERROR("Font %s did not load: the file is damaged or is no font", GetPathCopy().c_str());
        mBytes.Reset();
        SetLoadFailed(true);
        return;
    }
    mLoaded.store(true, std::memory_order_release);
}

void FontAsset::Discard()
{
    mLoaded.store(false, std::memory_order_release);
    // The face reads from the kept bytes, so it must be closed before they are released.
    mInfo.reset();
    mBytes.Reset();
    for (auto& [size, record] : mRecords) {
        if (record->atlas.Valid()) {
            // Other holders may keep the atlas alive, so its pixels are dropped explicitly rather
            // than left to the last handle.
            record->atlas->Discard();
        }
    }
    mRecords.clear();
}

ByteBuffer FontAsset::GetRawData(bool)
{
    // Only borrowed: the result is valid until Discard or a reload releases the font's bytes.
    return ByteBuffer::Borrow(mBytes.Data(), mBytes.Size());
}

int32_t FontAsset::AtlasSide(int32_t pixelSize, size_t codePointCount)
{
    // Twice the side of a square that would hold the characters at full size. For 95 characters at
    // 20 pixels this is about 389.9, which becomes 389 and then the next power of two, 512.
    const double wanted = double(pixelSize) * std::sqrt(double(codePointCount)) * 2.0;
    // Written as a negated test so that a NaN also takes the limit, and done before the conversion
    // to int, which a huge value would overflow.
    if (!(wanted < double(kMaxAtlasSide))) {
        return kMaxAtlasSide;
    }
    int32_t side = int32_t(wanted);
    int32_t power = 1;
    while (power < side) {
        power *= 2;
    }
    return power >= 33 ? power : 32;
}

std::string FontAsset::AtlasName(int32_t pixelSize) const
{
    return GetPathCopy() + "_" + std::to_string(pixelSize);
}

// Finds the atlas for a size: the one its record already holds, or else the database's asset under
// the size's name. A loaded one-channel atlas is used at the size it has, however many characters
// are asked for. Null when there is no database to ask.
Handle<ImageAsset> FontAsset::AtlasFor(int32_t pixelSize, size_t codePointCount, const FontRecord* existing) const
{
    Handle<ImageAsset> atlas;
    if (existing != nullptr) {
        atlas = existing->atlas;
    } else {
        Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
        if (!database.Valid()) {
            return Handle<ImageAsset>();
        }
        atlas = database->GetOrCreateAsset<ImageAsset>(AtlasName(pixelSize).c_str());
    }
    if (!atlas.Valid()) {
        return atlas;
    }
    // Only one-channel pixels can be packed into; anything else is replaced.
    const ImageAsset::Image image = atlas->GetImage(0);
    if (!atlas->Loaded() || image.channels != 1 || image.width <= 0 || image.height <= 0) {
        int32_t side = AtlasSide(pixelSize, codePointCount);
        // A square atlas of an existing record keeps its side when its pixels are replaced, as
        // long as that is within the limit.
        if (existing != nullptr && image.width > 0 && image.width == image.height && image.width <= kMaxAtlasSide) {
            side = image.width;
        }
        // The new pixels are uninitialised; RenderCharacters zeroes them before it packs.
        atlas->SetRawData(new unsigned char[size_t(side) * size_t(side)], side, side, 1);
    }
    return atlas;
}

// Redraws the atlas of one size from nothing. Glyphs of an earlier call are not carried over, so
// the list must name all characters wanted at this size. The old record stays in place until the
// new one is complete.
void FontAsset::RenderCharacters(int32_t pixelSize, std::vector<int32_t>& codePoints)
{
    if (!Loaded() || mInfo == nullptr || codePoints.empty() || pixelSize <= 0) {
        return;
    }
    auto found = mRecords.find(pixelSize);
    FontRecord* existing = found != mRecords.end() ? found->second.get() : nullptr;
    Handle<ImageAsset> atlas = AtlasFor(pixelSize, codePoints.size(), existing);
    if (!atlas.Valid()) {
        return;
    }
    auto record = std::make_unique<FontRecord>();
    record->atlas = atlas;
    const ImageAsset::Image image = atlas->GetImage(0);
    // One byte per pixel, which holds because AtlasFor replaces atlases with another channel
    // count.
    std::memset(image.pixels, 0, size_t(image.width) * size_t(image.height));
    // Each code point gets a zeroed entry up front, so a glyph that is skipped or finds no room
    // has an empty rectangle rather than no entry.
    record->packed.assign(codePoints.size(), PackedChar{});
    PackGlyphs(Scale(pixelSize), codePoints, image, record->packed);
    atlas->MarkPixelsChanged();
    for (size_t i = 0; i < codePoints.size(); ++i) {
        // A code point listed twice keeps its last position: at places 0 and 3, it maps to 3.
        record->index[codePoints[i]] = int32_t(i);
    }
    mRecords[pixelSize] = std::move(record);
}

// Leaves the outline in the face's glyph slot, where DrawGlyph renders it. False when the glyph
// cannot be loaded or is no outline.
bool FontAsset::LoadOutline(uint32_t glyph, FT_BBox& box) const
{
    FT_Face face = mInfo->face;
    if (FT_Load_Glyph(face, glyph, kOutlineLoad) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return false;
    }
    // The pixels the renderer covers: the control box widened to whole pixels (26.6 units).
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    // Clearing the low six bits rounds down to a whole pixel, and adding 63 first rounds up. An
    // xMin of -10 becomes -64 and an xMax of 70 becomes 128, which is 3 pixels across.
    box.xMin = box.xMin & ~63;
    box.yMin = box.yMin & ~63;
    box.xMax = (box.xMax + 63) & ~63;
    box.yMax = (box.yMax + 63) & ~63;
    return true;
}

void FontAsset::PackGlyphs(float scale, const std::vector<int32_t>& codePoints, const ImageAsset::Image& atlas,
                           std::vector<PackedChar>& packed) const
{
    FT_Face face = mInfo->face;
    // Pixels per em at the doubled size. A scale of 0.02 with 1000 units per em gives 40, passed
    // on as 2560 in 26.6 units; at 72 dots per inch a point is a pixel.
    const double ppem = double(scale) * kOversample * double(face->units_per_EM);
    // A glyph drawn this large could not fit any atlas.
    if (!(ppem > 0.0 && ppem < double(ImageAsset::kMaxDimension)) ||
        FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(ppem * 64.0)), 72, 72) != 0) {
        return;
    }
    // Sizes first, at the oversampled scale; only the first missing glyph is drawn.
    struct Slot {
        size_t index;
        uint32_t glyph;
        int32_t left, top;    // the bitmap's top-left from the pen, pixels, y down
        int32_t width, height;  // with room for the filter
        int32_t x = 0, y = 0;
        bool placed = false;
    };
    std::vector<Slot> slots;
    bool missingDrawn = false;
    for (size_t i = 0; i < codePoints.size(); ++i) {
        const uint32_t glyph = mInfo->Glyph(codePoints[i]);
        FT_BBox box{};
        // Missing characters after the first are skipped and keep their zeroed entries.
        if ((glyph == 0 && missingDrawn) || !LoadOutline(glyph, box)) {
            continue;
        }
        missingDrawn = missingDrawn || glyph == 0;
        // The box filter spreads coverage one pixel right and down, so a box 3 pixels wide needs a
        // slot of 4.
        const int64_t width = (int64_t(box.xMax) - box.xMin) / 64 + kOversample - 1;
        const int64_t height = (int64_t(box.yMax) - box.yMin) / 64 + kOversample - 1;
        if (width > atlas.width || height > atlas.height) {
            continue;
        }
        // FreeType measures y upwards from the baseline, so the top edge is negated to count
        // downwards.
        slots.push_back({i, glyph, int32_t(box.xMin / 64), int32_t(-box.yMax / 64), int32_t(width), int32_t(height)});
    }
    // Tallest first, so the shelves waste little.
    std::stable_sort(slots.begin(), slots.end(), [](const Slot& a, const Slot& b) { return a.height > b.height; });
    // The packer works in an area one pixel smaller, and each slot asks for one pixel more and is
    // then moved by it. This leaves a clear column to its left and a clear row above it, also at
    // the atlas edges.
    ShelfPacker packer(atlas.width - kPadding, atlas.height - kPadding);
    for (Slot& slot : slots) {
        slot.placed = packer.Place(slot.width + kPadding, slot.height + kPadding, slot.x, slot.y);
        slot.x += kPadding;
        slot.y += kPadding;
    }
    int32_t advance = 0;
    const float recip = 1.0f / float(kOversample);
    // The filter averages each pixel with the one before it, which moves the glyph half a pixel at
    // the doubled size, or 0.25 at the final size. A left edge of 3 therefore gives an offset of 3
    // * 0.5 - 0.25 = 1.25.
    const float shift = -float(kOversample - 1) / float(2 * kOversample);
    for (const Slot& slot : slots) {
        if (!slot.placed || !DrawGlyph(slot.glyph, atlas, slot.x, slot.y, slot.width, slot.height)) {
            continue;
        }
        PackedChar& q = packed[slot.index];
        q.x0 = uint16_t(slot.x);
        q.y0 = uint16_t(slot.y);
        q.x1 = uint16_t(slot.x + slot.width);
        q.y1 = uint16_t(slot.y + slot.height);
        // The advance comes in font units, so it takes the plain scale and no oversampling factor.
        q.xadvance = UnscaledAdvance(slot.glyph, advance) ? float(advance) * scale : 0.0f;
        q.xoff = float(slot.left) * recip + shift;
        q.yoff = float(slot.top) * recip + shift;
        q.xoff2 = float(slot.left + slot.width) * recip + shift;
        q.yoff2 = float(slot.top + slot.height) * recip + shift;
    }
}

bool FontAsset::DrawGlyph(uint32_t glyph, const ImageAsset::Image& atlas, int32_t x, int32_t y, int32_t width,
                          int32_t height) const
{
    FT_Face face = mInfo->face;
    FT_BBox box{};
    // Loaded again because the measuring pass has since put other glyphs into the slot.
    if (!LoadOutline(glyph, box) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The row copy below needs one byte per pixel and rows stored top down, which a negative pitch
    // would not give.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0) {
        return false;
    }
    // The glyph's coverage, clipped to its rectangle, then a box filter of
    // the oversampling's width across and down: the atlas holds the glyph at
    // its size, with the half-pixel shift the offsets allow for.
    const int32_t columns = std::min<int32_t>(int32_t(bitmap.width), width - (kOversample - 1));
    const int32_t rows = std::min<int32_t>(int32_t(bitmap.rows), height - (kOversample - 1));
    uint8_t* origin = atlas.pixels + size_t(y) * size_t(atlas.width) + size_t(x);
    // A glyph that covers no pixel comes without a buffer: nothing to copy.
    for (int32_t row = 0; bitmap.buffer != nullptr && row < rows; ++row) {
        std::memcpy(origin + size_t(row) * size_t(atlas.width), bitmap.buffer + size_t(row) * size_t(bitmap.pitch),
                    size_t(columns));
    }
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = origin + size_t(row) * size_t(atlas.width);
        // Runs right to left so that the left neighbour is still unfiltered when it is read.
        // Coverage 200, 100, 0 becomes 100, 150, 50.
        for (int32_t column = width - 1; column > 0; --column) {
            line[column] = uint8_t((line[column] + line[column - 1]) / kOversample);
        }
        line[0] = uint8_t(line[0] / kOversample);
    }
    for (int32_t column = 0; column < width; ++column) {
        // Bottom to top for the same reason, with the top row taking 0 as its upper neighbour
        // instead of reading outside the slot.
        for (int32_t row = height - 1; row >= 0; --row) {
            uint8_t* at = origin + size_t(row) * size_t(atlas.width) + size_t(column);
            const int32_t above = row > 0 ? at[-ptrdiff_t(atlas.width)] : 0;
            *at = uint8_t((*at + above) / kOversample);
        }
    }
    return true;
}

bool FontAsset::UnscaledAdvance(uint32_t glyph, int32_t& advance) const
{
    FT_Fixed units = 0;
    // Asks for font units, independent of the size PackGlyphs set on the face. On failure the
    // caller's value is left unchanged.
    if (FT_Get_Advance(mInfo->face, glyph, FT_LOAD_NO_SCALE, &units) != 0) {
        return false;
    }
    advance = int32_t(units);
    return true;
}

bool FontAsset::HasTextureForSize(int32_t pixelSize) const
{
    return mRecords.count(pixelSize) != 0;
}

// The code point is ignored, as all characters of a size share one atlas. Null for a size that has
// not been rendered.
Handle<ImageAsset> FontAsset::GetTextureForCharacter(int32_t pixelSize, int32_t) const
{
    auto found = mRecords.find(pixelSize);
    return found != mRecords.end() ? found->second->atlas : Handle<ImageAsset>();
}

// Looks up the character's texture coordinates and its two corners around the pen. Without a
// record for the size the outputs are left untouched, so the caller must set them beforehand.
void FontAsset::GetQuadForCharacter(int32_t pixelSize, float baselineScale, int32_t codePoint, float& u0, float& v0,
                                    float& u1, float& v1, Vector2& corner0, Vector2& corner1, Vector2 pen) const
{
    auto found = mRecords.find(pixelSize);
    if (found == mRecords.end() || found->second->packed.empty()) {
        return;
    }
    const FontRecord& record = *found->second;
    auto position = record.index.find(codePoint);
    // A character that was not rendered takes the first one in the request, so what stands first
    // there is the fallback.
    const PackedChar& q = record.packed[position != record.index.end() ? size_t(position->second) : 0];
    const ImageAsset::Image image = record.atlas.Valid() ? record.atlas->GetImage(0) : ImageAsset::Image{};
    // The 1 avoids a division by zero when the atlas has no image.
    const float width = image.width > 0 ? float(image.width) : 1.0f;
    const float height = image.height > 0 ? float(image.height) : 1.0f;
    u0 = float(q.x0) / width;
    v0 = float(q.y0) / height;
    u1 = float(q.x1) / width;
    v1 = float(q.y1) / height;
    // Offsets run down while the corners run up. With the pen at 0, a baseline scale of 1 and
    // offsets from -10 to 2, the corners lie at y -2 and 10.
    corner0 = {pen.x + q.xoff, pen.y - baselineScale * q.yoff2};
    corner1 = {pen.x + q.xoff2, corner0.y + (q.yoff2 - q.yoff)};
}

// Pixels per font unit, so that ascent to descent spans the pixel size: 24 pixels with ascent 900
// and descent -300 give 0.02. A result of 0 means nothing can be measured, and callers test for it
// before they touch the face.
float FontAsset::Scale(int32_t pixelSize) const
{
    if (!Loaded() || mInfo == nullptr || mInfo->ascent == mInfo->descent) {
        return 0.0f;
    }
    return float(pixelSize) / float(mInfo->ascent - mInfo->descent);
}

// The distance from one character to the next, kerning included. Everything is summed in font
// units and scaled once: an advance of 600 with kerning of -50 at scale 0.02 gives 11 pixels. A
// line feed takes no width.
float FontAsset::GetAdvanceForCharacter(int32_t pixelSize, int32_t codePoint, int32_t nextCodePoint) const
{
    const float scale = Scale(pixelSize);
    if (scale == 0.0f || codePoint == kLineFeed) {
        return 0.0f;
    }
    const uint32_t glyph = mInfo->Glyph(codePoint);
    int32_t advance = 0;
    if (!UnscaledAdvance(glyph, advance)) {
        return 0.0f;
    }
    // Kerning comes from the glyph-positioning table when there is one, else the kern table.
    const uint32_t next = mInfo->Glyph(nextCodePoint);
    if (mInfo->positioning != nullptr) {
        advance += mInfo->positioning->PairAdvance(glyph, next);
    } else if (FT_HAS_KERNING(mInfo->face)) {
        FT_Vector kerning{};
        if (FT_Get_Kerning(mInfo->face, glyph, next, FT_KERNING_UNSCALED, &kerning) == 0) {
            advance += int32_t(kerning.x);
        }
    }
    return float(advance) * scale;
}

float FontAsset::GetLineGap(int32_t pixelSize) const
{
    const float scale = Scale(pixelSize);
    if (scale == 0.0f) {
        return 0.0f;
    }
    // The full distance between baselines, not just the gap: ascent 900, descent -300 and gap 100
    // at scale 0.02 give 26 pixels.
    return float(mInfo->ascent - mInfo->descent + mInfo->lineGap) * scale;
}

Vector2 FontAsset::EmSize(int32_t pixelSize) const
{
    const float scale = Scale(pixelSize);
    // A scale of 0 skips the lookup, as the font may not be open; glyph 0 then leads to the zero
    // size below, just as for a font without an "M".
    const uint32_t glyph = scale != 0.0f ? mInfo->Glyph(kEm) : 0;
    // Font units: the glyph's box as its outline's points span it.
    if (glyph == 0 || FT_Load_Glyph(mInfo->face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0 ||
        mInfo->face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return Vector2::ZERO;
    }
    FT_BBox box{};
    FT_Outline_Get_CBox(&mInfo->face->glyph->outline, &box);
    return Vector2{float(box.xMax - box.xMin), float(box.yMax - box.yMin)} * scale;
}

float FontAsset::GetEmHeight(int32_t pixelSize) const
{
    return EmSize(pixelSize).y;
}

float FontAsset::GetEmWidth(int32_t pixelSize) const
{
    return EmSize(pixelSize).x;
}

} // namespace KS
