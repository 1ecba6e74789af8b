/*
 * Assembles Aseprite files as byte vectors, from single fields up to whole files. Bytes appends
 * little-endian fields, the chunk helpers fill one with a chunk body, and Chunk puts size and type
 * in front. The finished chunks go into FileSpec::frames in file order, and Build adds the frame
 * headers and the file header. Nothing is validated on the way, so tests can also write
 * contradictory files.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

// Writes Aseprite files chunk by chunk for the reader and compositor tests.
namespace AsepriteTest {

// Growing buffer whose writers return the object itself, so fields can be chained in file order.
// Values are cut to the width of the field without a check: U16(0x12345) writes 45 23.
class Bytes {
public:
    Bytes& U8(uint32_t v) { mBytes.push_back(uint8_t(v)); return *this; }
    // Low byte first. U8 drops the higher bits, so the shifted value needs no mask.
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Zeros(size_t n) { mBytes.insert(mBytes.end(), n, 0); return *this; }
    // Writes a 16-bit length and then the characters, without a closing zero.
    Bytes& String(const std::string& s)
    {
        U16(uint32_t(s.size()));
        mBytes.insert(mBytes.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& bytes)
    {
        mBytes.insert(mBytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return mBytes; }
    size_t Size() const { return mBytes.size(); }

private:
    std::vector<uint8_t> mBytes;
};

inline std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes)
{
    // compressBound gives the worst case, so the output fits. compress then replaces size with the
    // length really written, and the buffer is trimmed to it, since bytes left over would become
    // part of the chunk.
    uLongf size = compressBound(uLong(bytes.size()));
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, bytes.data(), uLong(bytes.size()));
    out.resize(size);
    return out;
}

// One chunk: size, type, body.
inline std::vector<uint8_t> Chunk(uint16_t type, const Bytes& body)
{
    Bytes chunk;
    // The size counts its own four bytes and the two of the type, so an empty body gives 6.
    chunk.U32(uint32_t(6 + body.Size())).U16(type).Append(body.Data());
    return chunk.Data();
}

inline std::vector<uint8_t> Layer(const std::string& name, uint32_t flags = 1, uint32_t type = 0,
                                  uint32_t childLevel = 0, uint32_t blend = 0, uint32_t opacity = 255)
{
    Bytes body;
    // The defaults give a visible, opaque, normally blended image layer at the top level. Type 1
    // makes a group, and childLevel 1 puts a layer inside the group before it.
    body.U16(flags).U16(type).U16(childLevel).Zeros(4).U16(blend).U8(opacity).Zeros(3).String(name);
    return Chunk(0x2004, body);
}

// A cel of raw (type 0) or compressed (type 2) pixels.
inline std::vector<uint8_t> Cel(uint32_t layer, int x, int y, uint32_t width, uint32_t height,
                                const std::vector<uint8_t>& pixels, bool compressed = false,
                                uint32_t opacity = 255, int zIndex = 0)
{
    Bytes body;
    // Negative positions pass through uint32_t and keep their low 16 bits, so -1 becomes 0xFFFF.
    // Width and height are not compared with the number of pixel bytes.
    body.U16(layer).U16(uint32_t(x)).U16(uint32_t(y)).U8(opacity).U16(compressed ? 2 : 0).U16(uint32_t(zIndex))
        .Zeros(5).U16(width).U16(height).Append(compressed ? Deflate(pixels) : pixels);
    return Chunk(0x2005, body);
}

inline std::vector<uint8_t> LinkedCel(uint32_t layer, uint32_t frame)
{
    Bytes body;
    // A linked cel is of type 1 and has a frame index where other cels have their size and pixels.
    body.U16(layer).U16(0).U16(0).U8(255).U16(1).U16(0).Zeros(5).U16(frame);
    return Chunk(0x2005, body);
}

// Both ends belong to the tag: from 0 to 1 covers two frames, and equal values cover one.
struct TagSpec {
    std::string name;
    uint32_t from;
    uint32_t to;
    uint32_t direction;
    uint32_t repeat;
};

inline std::vector<uint8_t> Tags(const std::vector<TagSpec>& tags)
{
    Bytes body;
    body.U16(uint32_t(tags.size())).Zeros(8);
    for (const TagSpec& tag : tags) {
        body.U16(tag.from).U16(tag.to).U8(tag.direction).U16(tag.repeat).Zeros(10).String(tag.name);
    }
    return Chunk(0x2018, body);
}

// A new-style palette setting entries first.. with the colours (RGBA words, red low).
inline std::vector<uint8_t> Palette(uint32_t size, uint32_t first, const std::vector<uint32_t>& colours)
{
    Bytes body;
    // The third word is the last index set, not a count: two colours from index 1 give 2. At least
    // one colour is needed, because an empty list at index 0 would wrap to 0xFFFFFFFF.
    body.U32(size).U32(first).U32(first + uint32_t(colours.size()) - 1).Zeros(8);
    for (uint32_t colour : colours) {
        // The leading 0 says that no name follows the colour.
        body.U16(0).U32(colour);
    }
    return Chunk(0x2019, body);
}

inline std::vector<uint8_t> OldPalette(const std::vector<uint32_t>& colours)
{
    Bytes body;
    // One packet that skips no entries. The count has a single byte, so it suits up to 255 colours
    // as written.
    body.U16(1).U8(0).U8(uint32_t(colours.size()));
    for (uint32_t colour : colours) {
        // Old entries have three bytes, so the top byte of the word, the alpha, is dropped.
        body.U8(colour).U8(colour >> 8).U8(colour >> 16);
    }
    return Chunk(0x0004, body);
}

inline std::vector<uint8_t> Slice(int x, int y, int pivotX, int pivotY)
{
    Bytes body;
    // One key, valid from frame 0, of 4 x 4 pixels. The flag 2 announces a pivot, which is why the
    // two pivot words follow the size directly.
    body.U32(1).U32(2).Zeros(4).String("slice").U32(0).U32(uint32_t(x)).U32(uint32_t(y)).U32(4).U32(4)
        .U32(uint32_t(pivotX)).U32(uint32_t(pivotY));
    return Chunk(0x2022, body);
}

// A whole file: the header and one frame per chunk list.
struct FileSpec {
    uint32_t width = 4;
    uint32_t height = 4;
    uint32_t depth = 32;
    uint32_t flags = 1;
    uint32_t transparentIndex = 0;
    std::vector<std::vector<std::vector<uint8_t>>> frames;  // chunks of each frame
    uint32_t duration = 100;
    bool oldChunkCountOnly = false;
};

inline std::vector<uint8_t> Build(const FileSpec& spec)
{
    Bytes frames;
    for (const std::vector<std::vector<uint8_t>>& chunks : spec.frames) {
        Bytes body;
        for (const std::vector<uint8_t>& chunk : chunks) {
            body.Append(chunk);
        }
        const uint32_t count = uint32_t(chunks.size());
        // The frame size includes its 16 header bytes. The chunk count is stored twice, and
        // oldChunkCountOnly clears the 32-bit one to make the reader fall back on the 16-bit one.
        frames.U32(uint32_t(16 + body.Size())).U16(0xF1FA).U16(count).U16(spec.duration).Zeros(2)
            .U32(spec.oldChunkCountOnly ? 0 : count).Append(body.Data());
    }
    Bytes file;
    // The fields and the zeros add up to a header of exactly 128 bytes, so a field put in here has
    // to be taken off the padding.
    file.U32(uint32_t(128 + frames.Size())).U16(0xA5E0).U16(uint32_t(spec.frames.size())).U16(spec.width)
        .U16(spec.height).U16(spec.depth).U32(spec.flags).U16(100).U32(0).U32(0).U8(spec.transparentIndex)
        .Zeros(3).U16(0).Zeros(94).Append(frames.Data());
    return file.Data();
}

// RGBA pixels of one colour.
inline std::vector<uint8_t> Fill(size_t count, uint32_t colour)
{
    std::vector<uint8_t> pixels;
    for (size_t i = 0; i < count; ++i) {
        // Lowest byte first, so 0xFF0000FF becomes FF 00 00 FF, an opaque red.
        for (int shift = 0; shift < 32; shift += 8) {
            pixels.push_back(uint8_t(colour >> shift));
        }
    }
    return pixels;
}

// A file of four one-pixel frames with one tag per name, tag i over frame i.
inline std::vector<uint8_t> TaggedSprite(const std::vector<std::string>& tags)
{
    // Give at most four names, since a fifth tag would point at a frame that is not there.
    std::vector<TagSpec> specs;
    for (size_t i = 0; i < tags.size(); ++i) {
        specs.push_back({tags[i], uint32_t(i), uint32_t(i), 0, 0});
    }
    FileSpec spec;
    for (uint32_t frame = 0; frame < 4; ++frame) {
        // The red value is the frame number plus one, so a test can tell from a pixel which frame
        // it got.
        spec.frames.push_back({Cel(0, 0, 0, 1, 1, Fill(1, 0xFF000000u | (frame + 1)))});
    }
    // The layer goes in front of the cel, which refers to it as layer 0.
    spec.frames[0].insert(spec.frames[0].begin(), {Layer("Body"), Tags(specs)});
    return Build(spec);
}

} // namespace AsepriteTest
