#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/AsepriteFile.h"

namespace KS {

class DecodeBudget;

// Reads the published Aseprite format (little-endian, header magic 0xA5E0,
// frame magic 0xF1FA) into an AsepriteFile, skipping by length whatever the
// engine does not use. Every read goes through a cursor that never passes the
// end of the bytes and remembers when it was asked to. Sizes the file states
// are checked against the bytes and the bounds below before anything is
// allocated for them.
class AsepriteFileReader {
public:
    static constexpr uint64_t kMaxCelBytes = 256ull << 20;
    static constexpr uint32_t kMaxPaletteSize = 65536;
    static constexpr uint64_t kMaxInflateRatio = 1032;  // zlib's best; more output is a lie

    // The cursor over the file's bytes.
    class Cursor {
    public:
        Cursor(const uint8_t* data, size_t length) : mData(data), mLength(length) {}
        size_t Position() const { return mPosition; }
        size_t Length() const { return mLength; }
        bool Failed() const { return mFailed; }
        void Fail() { mFailed = true; }
        // Beyond the end: at the end and failed.
        void Seek(size_t position);
        void Skip(size_t count) { Seek(count <= mLength - mPosition ? mPosition + count : mLength + 1); }
        // Whether count bytes remain; failed when not.
        bool Check(size_t count);
        // 0 and failed, the position kept, when the bytes are not there.
        uint8_t ReadU8();
        uint16_t ReadU16();
        uint32_t ReadU32();
        int16_t ReadS16() { return int16_t(ReadU16()); }
        int32_t ReadS32() { return int32_t(ReadU32()); }
        // A 16-bit byte count and that many bytes; empty and failed when cut short.
        std::string ReadString();
        // Into the bytes, advancing; null and failed when they are not there.
        const uint8_t* ReadBytes(size_t count);

    private:
        const uint8_t* mData;
        size_t mLength;
        size_t mPosition = 0;
        bool mFailed = false;
    };

    // Fills an empty file; false when the bytes are not a usable sprite.
    // With a budget, cels are dropped once their pixels have spent it.
    bool ParseFile(const uint8_t* data, size_t length, AsepriteFile& file, DecodeBudget* budget = nullptr) const;

private:
    void ParseLayerChunk(Cursor& cursor, AsepriteFile& file) const;
    void ParseCelChunk(Cursor& cursor, size_t chunkEnd, AsepriteFile& file, AsepriteFile::Frame& frame,
                       DecodeBudget* budget) const;
    bool ReadCelPixels(Cursor& cursor, size_t chunkEnd, bool compressed, int32_t colorDepth, AsepriteFile::Cel& cel,
                       DecodeBudget* budget) const;
    void ParsePaletteChunk(Cursor& cursor, AsepriteFile& file) const;
    void ParseOldPaletteChunk(Cursor& cursor, AsepriteFile& file, bool sixBit) const;
    void ParseTagsChunk(Cursor& cursor, AsepriteFile& file) const;
    void ParseSliceChunk(Cursor& cursor, AsepriteFile& file) const;
};

} // namespace KS
