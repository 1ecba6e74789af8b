#include "assets/FontAsset.h"

#include <cmath>
#include <cstring>
#include <string>

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace KS {

namespace {

constexpr int32_t kLineFeed = 10;
constexpr int32_t kEm = 77;  // "M"

uint32_t ReadU32(const uint8_t* at)
{
    return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | uint32_t(at[3]);
}

uint16_t ReadU16(const uint8_t* at)
{
    return uint16_t((at[0] << 8) | at[1]);
}

// The font reader trusts every offset in the file. Before it runs, the first
// font's table directory and every table it lists must lie within the bytes.
bool TablesFit(const uint8_t* data, size_t size)
{
    size_t font = 0;
    if (size >= 16 && std::memcmp(data, "ttcf", 4) == 0) {
        if (ReadU32(data + 8) == 0) {
            return false;
        }
        font = ReadU32(data + 12);
    }
    if (font > size || size - font < 12) {
        return false;
    }
    const size_t tables = ReadU16(data + font + 4);
    const size_t directoryEnd = font + 12 + tables * 16;
    if (tables == 0 || directoryEnd > size) {
        return false;
    }
    for (size_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + font + 12 + i * 16;
        const uint64_t offset = ReadU32(record + 8);
        const uint64_t length = ReadU32(record + 12);
        if (offset + length > size) {
            return false;
        }
    }
    return true;
}

} // namespace

struct FontAsset::FontInfo {
    stbtt_fontinfo info;
};

struct FontAsset::FontRecord {
    stbtt_pack_context pack{};
    bool packing = false;  // pack holds working buffers
    Handle<ImageAsset> atlas;
    std::vector<stbtt_packedchar> packed;  // one per requested code point, in request order
    std::map<int32_t, int32_t> index;      // code point -> position in packed

    ~FontRecord() { EndPacking(); }
    void EndPacking()
    {
        if (packing) {
            stbtt_PackEnd(&pack);
            packing = false;
        }
    }
};

FontAsset::FontAsset() = default;
FontAsset::~FontAsset() = default;

void FontAsset::DecodeRawData(ByteBuffer& bytes)
{
    if (mLoaded.load(std::memory_order_acquire)) {
        Discard();
    }
    SetLoadFailed(false);
    if (bytes.Empty()) {
        SetLoadFailed(true);
        return;
    }
    // The font reader reads the bytes for as long as the font lives: keep them.
    if (bytes.Owned()) {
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
    auto info = std::make_unique<FontInfo>();
    if (TablesFit(mBytes.Data(), mBytes.Size()) &&
        stbtt_InitFont(&info->info, mBytes.Data(), stbtt_GetFontOffsetForIndex(mBytes.Data(), 0)) != 0) {
        mInfo = std::move(info);
    }
    mLoaded.store(true, std::memory_order_release);
}

void FontAsset::Discard()
{
    mLoaded.store(false, std::memory_order_release);
    mInfo.reset();
    mBytes.Reset();
    for (auto& [size, record] : mRecords) {
        if (record->atlas.Valid()) {
            record->atlas->Discard();
        }
    }
    mRecords.clear();
}

ByteBuffer FontAsset::GetRawData(bool)
{
    return ByteBuffer::Borrow(mBytes.Data(), mBytes.Size());
}

int32_t FontAsset::AtlasSide(int32_t pixelSize, size_t codePointCount)
{
    const double wanted = double(pixelSize) * std::sqrt(double(codePointCount)) * 2.0;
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
        if (existing != nullptr && image.width > 0 && image.width == image.height && image.width <= kMaxAtlasSide) {
            side = image.width;
        }
        atlas->SetRawData(new unsigned char[size_t(side) * size_t(side)], side, side, 1);
    }
    return atlas;
}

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
    std::memset(image.pixels, 0, size_t(image.width) * size_t(image.height));
    record->packed.assign(codePoints.size(), stbtt_packedchar{});
    if (stbtt_PackBegin(&record->pack, image.pixels, image.width, image.height, image.width, 1, nullptr) != 0) {
        record->packing = true;
        stbtt_PackSetOversampling(&record->pack, 2, 2);
        stbtt_pack_range range{};
        range.font_size = float(pixelSize);
        range.array_of_unicode_codepoints = codePoints.data();
        range.num_chars = int(codePoints.size());
        range.chardata_for_range = record->packed.data();
        // Glyphs that do not fit keep empty rectangles.
        stbtt_PackFontRanges(&record->pack, mBytes.Data(), 0, &range, 1);
    }
    atlas->MarkPixelsChanged();
    for (size_t i = 0; i < codePoints.size(); ++i) {
        record->index[codePoints[i]] = int32_t(i);
    }
    mRecords[pixelSize] = std::move(record);
}

bool FontAsset::HasTextureForSize(int32_t pixelSize) const
{
    return mRecords.count(pixelSize) != 0;
}

Handle<ImageAsset> FontAsset::GetTextureForCharacter(int32_t pixelSize, int32_t) const
{
    auto found = mRecords.find(pixelSize);
    return found != mRecords.end() ? found->second->atlas : Handle<ImageAsset>();
}

void FontAsset::GetQuadForCharacter(int32_t pixelSize, float baselineScale, int32_t codePoint, float& u0, float& v0,
                                    float& u1, float& v1, Vector2& corner0, Vector2& corner1, Vector2 pen) const
{
    auto found = mRecords.find(pixelSize);
    if (found == mRecords.end() || found->second->packed.empty()) {
        return;
    }
    const FontRecord& record = *found->second;
    auto position = record.index.find(codePoint);
    const stbtt_packedchar& q = record.packed[position != record.index.end() ? size_t(position->second) : 0];
    const ImageAsset::Image image = record.atlas.Valid() ? record.atlas->GetImage(0) : ImageAsset::Image{};
    const float width = image.width > 0 ? float(image.width) : 1.0f;
    const float height = image.height > 0 ? float(image.height) : 1.0f;
    u0 = float(q.x0) / width;
    v0 = float(q.y0) / height;
    u1 = float(q.x1) / width;
    v1 = float(q.y1) / height;
    corner0 = {pen.x + q.xoff, pen.y - baselineScale * q.yoff2};
    corner1 = {pen.x + q.xoff2, corner0.y + (q.yoff2 - q.yoff)};
}

float FontAsset::Scale(int32_t pixelSize) const
{
    if (!Loaded() || mInfo == nullptr) {
        return 0.0f;
    }
    return stbtt_ScaleForPixelHeight(&mInfo->info, float(pixelSize));
}

float FontAsset::GetAdvanceForCharacter(int32_t pixelSize, int32_t codePoint, int32_t nextCodePoint) const
{
    const float scale = Scale(pixelSize);
    if (scale == 0.0f || codePoint == kLineFeed) {
        return 0.0f;
    }
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&mInfo->info, codePoint, &advance, &bearing);
    // Kerning comes from the kern table or the glyph-positioning table.
    advance += stbtt_GetCodepointKernAdvance(&mInfo->info, codePoint, nextCodePoint);
    return float(advance) * scale;
}

float FontAsset::GetLineGap(int32_t pixelSize) const
{
    const float scale = Scale(pixelSize);
    if (scale == 0.0f) {
        return 0.0f;
    }
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(&mInfo->info, &ascent, &descent, &lineGap);
    return float(ascent - descent + lineGap) * scale;
}

Vector2 FontAsset::EmSize(int32_t pixelSize) const
{
    const float scale = Scale(pixelSize);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (scale == 0.0f || stbtt_GetCodepointBox(&mInfo->info, kEm, &x0, &y0, &x1, &y1) == 0) {
        return Vector2::ZERO;
    }
    return Vector2{float(x1 - x0), float(y1 - y0)} * scale;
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
