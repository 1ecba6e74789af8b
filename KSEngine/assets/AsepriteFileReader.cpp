/*
 * Turns the bytes of an Aseprite file into an AsepriteFile. ParseFile checks the header, then
 * walks the frames and the chunks inside each, handing every chunk type it knows to a parser of
 * its own. All of them share one Cursor, whose failures stick: a read past the end returns zero
 * and marks the cursor, so parsers can read several fields and test once. Chunk and frame sizes,
 * not what a parser consumed, decide where reading goes on. Damaged structure fails the whole
 * file, while a cel that cannot be unpacked or afforded is merely dropped.
 */
#include "assets/AsepriteFileReader.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "assets/DecodeBudget.h"
#include "core/Log.h"

namespace KS {

namespace {

constexpr uint16_t kFileMagic = 0xA5E0;
constexpr uint16_t kFrameMagic = 0xF1FA;
constexpr size_t kHeaderSize = 128;
constexpr uint32_t kFrameHeaderSize = 16;
constexpr uint32_t kChunkHeaderSize = 6;
// Equals the last value of AsepriteCompositor::BlendMode, kDivide, and has to grow with that list.
constexpr int32_t kMaxBlendMode = 18;

enum ChunkType : uint16_t {
    kOldPalette = 0x0004,
    kOldPalette64 = 0x0011,
    kLayerChunk = 0x2004,
    kCelChunk = 0x2005,
    kTagsChunk = 0x2018,
    kPaletteChunk = 0x2019,
    kSliceChunk = 0x2022,
};

enum CelType : uint16_t { kRawCel = 0, kLinkedCel = 1, kCompressedCel = 2, kTilemapCel = 3 };

} // namespace

// The zero for other depths doubles as the validity test: ParseFile rejects a file whose depth
// gives it.
int32_t AsepriteFile::BytesPerSourcePixel(int32_t colorDepth)
{
    switch (colorDepth) {
    case 8:
        return 1;
    case 16:
        return 2;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// Cursor ------------------------------------------------------------------------

void AsepriteFileReader::Cursor::Seek(size_t position)
{
    // The very end is a valid position; only going beyond it fails. Parking at the end keeps
    // mPosition from exceeding mLength, which Check relies on.
    if (position > mLength) {
        mPosition = mLength;
        mFailed = true;
        return;
    }
    mPosition = position;
}

bool AsepriteFileReader::Cursor::Check(size_t count)
{
    // Compares with what is left rather than adding to the position, as a huge count could make
    // that sum wrap.
    if (count > mLength - mPosition) {
        mFailed = true;
        return false;
    }
    return true;
}

uint8_t AsepriteFileReader::Cursor::ReadU8()
{
    return Check(1) ? mData[mPosition++] : 0;
}

uint16_t AsepriteFileReader::Cursor::ReadU16()
{
    if (!Check(2)) {
        return 0;
    }
    // Low byte first: the bytes E0 A5 read as 0xA5E0.
    const uint16_t value = uint16_t(mData[mPosition] | (mData[mPosition + 1] << 8));
    mPosition += 2;
    return value;
}

uint32_t AsepriteFileReader::Cursor::ReadU32()
{
    if (!Check(4)) {
        return 0;
    }
    const uint8_t* at = mData + mPosition;
    mPosition += 4;
    // Each byte is widened to unsigned before its shift, since moving a high top byte by 24 would
    // reach the sign bit of an int.
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

// Reads a 16-bit length and then that many bytes. On failure the position returns to the start of
// the string, but the cursor stays failed.
std::string AsepriteFileReader::Cursor::ReadString()
{
    const size_t start = mPosition;
    const uint16_t count = ReadU16();
    const uint8_t* bytes = Failed() ? nullptr : ReadBytes(count);
    if (bytes == nullptr) {
        mPosition = std::min(start, mLength);
        return std::string();
    }
    // The explicit count keeps any zero bytes inside the text.
    return std::string(reinterpret_cast<const char*>(bytes), count);
}

// Returns a pointer into the input without copying, so it is good only as long as the input buffer
// is. A failed read does not move the position.
const uint8_t* AsepriteFileReader::Cursor::ReadBytes(size_t count)
{
    if (!Check(count)) {
        return nullptr;
    }
    const uint8_t* at = mData + mPosition;
    mPosition += count;
    return at;
}

// File --------------------------------------------------------------------------

bool AsepriteFileReader::ParseFile(const uint8_t* data, size_t length, AsepriteFile& file,
                                   DecodeBudget* budget) const
{
    // Only these values are reset. Frames, layers and tags are appended to what the file already
    // holds, and after a failure it keeps whatever was read up to then.
    file.hasPivot = false;
    file.pivotX = file.pivotY = 0;
    file.hasTilemaps = false;
    if (data == nullptr) {
        return false;
    }
    Cursor cursor(data, length);
    cursor.Skip(4);
    const uint16_t magic = cursor.ReadU16();
    const uint16_t frameCount = cursor.ReadU16();
    file.width = cursor.ReadU16();
    file.height = cursor.ReadU16();
    file.colorDepth = cursor.ReadU16();
    file.flags = cursor.ReadU32();
    cursor.Skip(10);  // speed and two reserved words
    file.transparentIndex = cursor.ReadU8();
    // Jumps over the unread header fields. It also fails for input shorter than the header, so the
    // subtraction from length below cannot wrap.
    cursor.Seek(kHeaderSize);
    if (cursor.Failed() || magic != kFileMagic || frameCount == 0 || file.width == 0 || file.height == 0 ||
        AsepriteFile::BytesPerSourcePixel(file.colorDepth) == 0) {
        return false;
    }

    // Every frame takes at least its header, so a count the bytes cannot hold reserves no more than they can.
    file.frames.reserve(std::min<size_t>(frameCount, (length - kHeaderSize) / kFrameHeaderSize + 1));
    bool result = true;
    // Lives across frames: once a new-style palette has been read, old-style ones are ignored for
    // the rest of the file, and one read earlier is overwritten where the two overlap.
    bool newPaletteSeen = false;
    for (int32_t i = 0; i < frameCount && result; ++i) {
        const size_t start = cursor.Position();
        const uint32_t frameBytes = cursor.ReadU32();
        const uint16_t frameMagic = cursor.ReadU16();
        const uint16_t oldChunks = cursor.ReadU16();
        const uint16_t duration = cursor.ReadU16();
        cursor.Skip(2);
        const uint32_t newChunks = cursor.ReadU32();
        // A header cut off by the end of the input reads as zeros and is caught here too.
        if (frameBytes < kFrameHeaderSize || frameMagic != kFrameMagic) {
            KS_ERROR("Aseprite frame %d has a bad header.", i);
            result = false;
            break;
        }
        // The 16-bit count is the fallback for when the wider field is zero.
        const uint32_t chunkCount = newChunks > 0 ? newChunks : oldChunks;
        file.frames.push_back(AsepriteFile::Frame{duration, {}});
        AsepriteFile::Frame& frame = file.frames.back();
        for (uint32_t j = 0; j < chunkCount && !cursor.Failed(); ++j) {
            const size_t chunkStart = cursor.Position();
            const uint32_t chunkSize = cursor.ReadU32();
            const uint16_t type = cursor.ReadU16();
            if (cursor.Failed()) {
                break;
            }
            // A chunk has to cover at least its own header. A size of 0 would otherwise bring the
            // loop back to the same spot for every remaining chunk.
            if (chunkSize < kChunkHeaderSize) {
                KS_ERROR("Aseprite chunk %u in frame %d has an impossible length.", j, i);
                result = false;
                break;
            }
            // Summed in 64 bits because start plus a 32-bit size could wrap where size_t is 32
            // bits wide.
            const uint64_t chunkEnd = uint64_t(chunkStart) + chunkSize;
            switch (type) {
            case kOldPalette:
            case kOldPalette64:
                if (!newPaletteSeen) {
                    ParseOldPaletteChunk(cursor, file, type == kOldPalette64);
                }
                break;
            case kLayerChunk:
                ParseLayerChunk(cursor, file);
                break;
            case kCelChunk:
                // Capping at one past the input makes the end fit size_t and still lets
                // ReadCelPixels see that the chunk runs over.
                ParseCelChunk(cursor, size_t(std::min<uint64_t>(chunkEnd, length + uint64_t(1))), file, frame, budget);
                break;
            case kTagsChunk:
                ParseTagsChunk(cursor, file);
                break;
            case kPaletteChunk:
                ParsePaletteChunk(cursor, file);
                newPaletteSeen = true;
                break;
            case kSliceChunk:
                ParseSliceChunk(cursor, file);
                break;
            default:
                break;
            }
            if (chunkEnd > length) {
                cursor.Fail();
                break;
            }
            // Goes to the stated end whatever the parser read, which steps over unknown chunk
            // types and trailing fields.
            cursor.Seek(size_t(chunkEnd));
        }
        const uint64_t frameEnd = uint64_t(start) + frameBytes;
        // The frame's own size decides where the next one starts. Aiming one past the input makes
        // Seek report an overlong frame as a failure.
        cursor.Seek(frameEnd > length ? length + 1 : size_t(frameEnd));
    }
    if (cursor.Failed()) {
        KS_ERROR("Aseprite file is truncated or malformed.");
        return false;
    }
    return result;
}

// Chunks ------------------------------------------------------------------------

void AsepriteFileReader::ParseLayerChunk(Cursor& cursor, AsepriteFile& file) const
{
    AsepriteFile::Layer layer;
    layer.flags = cursor.ReadU16();
    layer.type = cursor.ReadU16();
    layer.childLevel = cursor.ReadU16();
    cursor.Skip(4);
    layer.blendMode = cursor.ReadU16();
    layer.opacity = cursor.ReadU8();
    cursor.Skip(3);
    layer.name = cursor.ReadString();
    // The value was read unsigned, so only the upper bound needs a test.
    if (layer.blendMode > kMaxBlendMode) {
        KS_ERROR("Aseprite layer uses unknown blend mode %d; compositing as Normal.", layer.blendMode);
        layer.blendMode = 0;
    }
    // Without this header flag the stored opacity byte carries no meaning, so the layer counts as
    // opaque.
    if ((file.flags & AsepriteFile::kLayerOpacityValid) == 0) {
        layer.opacity = 255;
    }
    if (layer.type == AsepriteFile::kLayerTilemap) {
        file.hasTilemaps = true;
    }
    // Kept in every case, so cels name layers by their index in the file.
    file.layers.push_back(std::move(layer));
}

// Adds at most one cel to the frame. A cel that is dropped leaves its layer empty in that frame,
// while parsing goes on unless the cursor has failed.
void AsepriteFileReader::ParseCelChunk(Cursor& cursor, size_t chunkEnd, AsepriteFile& file,
                                       AsepriteFile::Frame& frame, DecodeBudget* budget) const
{
    AsepriteFile::Cel cel;
    cel.layerIndex = cursor.ReadU16();
    cel.x = cursor.ReadS16();
    cel.y = cursor.ReadS16();
    cel.opacity = cursor.ReadU8();
    const uint16_t type = cursor.ReadU16();
    cel.zIndex = cursor.ReadS16();
    cursor.Skip(5);
    switch (type) {
    case kLinkedCel:
        // The frame number is stored unchecked; the compositor tests its range when it follows the
        // link.
        cel.linkedFrame = cursor.ReadU16();
        frame.cels.push_back(std::move(cel));
        break;
    case kRawCel:
    case kCompressedCel:
        cel.width = cursor.ReadU16();
        cel.height = cursor.ReadU16();
        if (ReadCelPixels(cursor, chunkEnd, type == kCompressedCel, file.colorDepth, cel, budget)) {
            frame.cels.push_back(std::move(cel));
        }
        break;
    case kTilemapCel:
        file.hasTilemaps = true;
        break;
    default:
        break;
    }
}

// Fills cel.pixels with exactly width x height pixels and returns true, or returns false for a cel
// to be dropped. Reading past the input also fails the cursor and with it the file; an exhausted
// budget or a bad stream costs only this cel.
bool AsepriteFileReader::ReadCelPixels(Cursor& cursor, size_t chunkEnd, bool compressed, int32_t colorDepth,
                                       AsepriteFile::Cel& cel, DecodeBudget* budget) const
{
    cel.pixels.clear();
    const uint64_t bytesPerPixel = uint64_t(AsepriteFile::BytesPerSourcePixel(colorDepth));
    // Needs 64 bits: 65535 x 65535 pixels of 4 bytes come to more than 17 billion.
    const uint64_t size = bytesPerPixel * uint64_t(cel.width) * uint64_t(cel.height);
    // Ruling out an end before the current position keeps the stream length below from wrapping.
    if (size == 0 || chunkEnd < cursor.Position() || cursor.Failed()) {
        return false;
    }
    // Once what the cels made passes the budget, the rest are dropped.
    auto spend = [budget, size] { return budget == nullptr || budget->SpendBytes(size); };
    if (!compressed) {
        // Where size_t is narrower, the cap stops the count from being cut down to a small number
        // that would pass the check.
        const uint8_t* bytes = cursor.ReadBytes(size_t(std::min<uint64_t>(size, SIZE_MAX)));
        if (bytes == nullptr || !spend()) {
            return false;
        }
        cel.pixels.assign(bytes, bytes + size);
        return true;
    }
    // True for a chunk that runs past the input, thanks to the extra one in ParseFile's cap.
    if (chunkEnd > cursor.Length()) {
        cursor.Fail();
        return false;
    }
    const size_t start = cursor.Position();
    const size_t streamLength = chunkEnd - start;
    // What the stream can hold at most, before allocating for what the cel says.
    if (size > kMaxCelBytes || size > uint64_t(streamLength) * kMaxInflateRatio + 64) {
        KS_ERROR("Aseprite cel of %dx%d is larger than its data can hold; it was dropped.", cel.width, cel.height);
        cursor.Seek(chunkEnd);
        return false;
    }
    // Cannot fail, as the chunk's end was checked against the input. The budget is charged only
    // after the plausibility test, so a cel with an absurd size does not use it up.
    const uint8_t* stream = cursor.ReadBytes(streamLength);
    if (!spend()) {
        return false;
    }
    cel.pixels.resize(size_t(size));
    uLongf inflated = uLongf(size);
    const int code = uncompress(cel.pixels.data(), &inflated, stream, uLong(streamLength));
    // A stream that holds more than the size does not return Z_OK, and one that holds less is
    // caught by the length, so a partly filled cel never gets through.
    if (code != Z_OK || inflated != size) {
        KS_ERROR("Aseprite cel decompression failed (decompression result %d).", code);
        cel.pixels.clear();
        return false;
    }
    return true;
}

void AsepriteFileReader::ParseTagsChunk(Cursor& cursor, AsepriteFile& file) const
{
    const uint16_t count = cursor.ReadU16();
    cursor.Skip(8);
    for (uint16_t i = 0; i < count && !cursor.Failed(); ++i) {
        AsepriteFile::Tag tag;
        tag.from = cursor.ReadU16();
        tag.to = cursor.ReadU16();
        tag.direction = cursor.ReadU8();
        tag.repeat = cursor.ReadU16();
        cursor.Skip(10);
        tag.name = cursor.ReadString();
        // Keeps a tag cut off by the end of the input out of the list.
        if (!cursor.Failed()) {
            file.tags.push_back(std::move(tag));
        }
    }
}

void AsepriteFileReader::ParsePaletteChunk(Cursor& cursor, AsepriteFile& file) const
{
    const uint32_t size = cursor.ReadU32();
    const uint32_t first = cursor.ReadU32();
    const uint32_t last = cursor.ReadU32();
    cursor.Skip(8);
    if (size == 0 || last < first || cursor.Failed()) {
        return;
    }
    // Checked before the resize, so a false size cannot cause a huge allocation.
    if (size > kMaxPaletteSize) {
        KS_ERROR("Aseprite palette of %u colours is larger than any sprite uses; it was skipped.", size);
        return;
    }
    // Only ever grows here, so a chunk that changes a few colours keeps the others.
    if (file.palette.size() < size) {
        file.palette.resize(size);
    }
    // The 64-bit index can pass a last value of 0xFFFFFFFF; a 32-bit one would wrap to 0 and stay
    // within the range.
    for (uint64_t index = first; index <= last && !cursor.Failed(); ++index) {
        const uint16_t entryFlags = cursor.ReadU16();
        AsepriteFile::PaletteEntry entry;
        entry.r = cursor.ReadU8();
        entry.g = cursor.ReadU8();
        entry.b = cursor.ReadU8();
        entry.a = cursor.ReadU8();
        // The colour's name is not kept but has to be read, because the next entry starts right
        // after it.
        if ((entryFlags & 1) != 0) {
            cursor.ReadString();
        }
        if (index < file.palette.size()) {
            file.palette[size_t(index)] = entry;
        }
    }
}

void AsepriteFileReader::ParseOldPaletteChunk(Cursor& cursor, AsepriteFile& file, bool sixBit) const
{
    const uint16_t packets = cursor.ReadU16();
    // Entries that this adds are opaque black; those already present within the first 256 keep
    // their colours.
    file.palette.resize(256, AsepriteFile::PaletteEntry{0, 0, 0, 255});
    auto scale = [sixBit](uint8_t value) {
        // Stretches 0..63 to 0..255: 63 becomes 255 and 32 becomes 129. Larger values are capped
        // first so that the result stays within a byte.
        return sixBit ? int32_t(std::min<uint8_t>(value, 63)) * 255 / 63 : int32_t(value);
    };
    size_t index = 0;
    for (uint16_t p = 0; p < packets && !cursor.Failed(); ++p) {
        // The skip counts from where the last packet stopped. Skipping 2 and setting 3 colours
        // fills 2 to 4, and a further skip of 1 goes on at 6.
        index += cursor.ReadU8();
        const uint8_t count = cursor.ReadU8();
        // A byte cannot hold 256, so 0 stands for the full palette.
        const int32_t colours = count == 0 ? 256 : count;
        for (int32_t c = 0; c < colours && !cursor.Failed(); ++c, ++index) {
            const uint8_t r = cursor.ReadU8();
            const uint8_t g = cursor.ReadU8();
            const uint8_t b = cursor.ReadU8();
            if (index < file.palette.size() && !cursor.Failed()) {
                file.palette[index] = {scale(r), scale(g), scale(b), 255};
            }
        }
    }
}

void AsepriteFileReader::ParseSliceChunk(Cursor& cursor, AsepriteFile& file) const
{
    const uint32_t keys = cursor.ReadU32();
    const uint32_t flags = cursor.ReadU32();
    cursor.Skip(4);
    cursor.ReadString();
    // Bit 1 of the flags says that the keys carry a pivot. The first slice with one decides for
    // the whole sprite, and only its first key is read.
    if (file.hasPivot || keys == 0 || (flags & 2) == 0) {
        return;
    }
    cursor.Skip(4);
    const int32_t x = cursor.ReadS32();
    const int32_t y = cursor.ReadS32();
    cursor.Skip(8);
    // With bit 0 set, 16 more bytes sit between the bounds and the pivot and must be passed to
    // reach it.
    if ((flags & 1) != 0) {
        cursor.Skip(16);
    }
    // The pivot is stored relative to the slice, so the slice's position is added: a slice at x =
    // 10 with a pivot of 4 gives 14 on the canvas.
    const int32_t pivotX = cursor.ReadS32();
    const int32_t pivotY = cursor.ReadS32();
    if (!cursor.Failed()) {
        // Saturated: a key and pivot near the limits must not wrap.
        file.pivotX = int32_t(std::clamp<int64_t>(int64_t(x) + pivotX, INT32_MIN, INT32_MAX));
        file.pivotY = int32_t(std::clamp<int64_t>(int64_t(y) + pivotY, INT32_MIN, INT32_MAX));
        file.hasPivot = true;
    }
}

} // namespace KS
