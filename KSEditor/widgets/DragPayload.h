#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KS {

// The bytes of a drag-and-drop payload. ImGui copies a payload and keeps
// the copy for the whole drag, so a payload carries values, never pointers
// into the writer's data: a flat record of numbers and length-prefixed
// texts, little-endian, read back field by field against its length.
class DragPayloadWriter {
public:
    DragPayloadWriter& Int(int32_t value);
    DragPayloadWriter& U64(uint64_t value);
    DragPayloadWriter& Text(std::string_view text);

    const std::vector<uint8_t>& Bytes() const { return mBytes; }

private:
    void Put(uint64_t value, int size);

    std::vector<uint8_t> mBytes;
};

// Every read fails once one field did not fit: a reader checks Ok() at the end.
class DragPayloadReader {
public:
    // The largest text a payload may claim; anything longer is not ours.
    static constexpr uint32_t kMaxText = 1u << 20;

    DragPayloadReader(const void* data, int size);
    int32_t Int();
    uint64_t U64();
    std::string Text();
    bool Ok() const { return mOk; }
    bool AtEnd() const { return mOk && mOffset == mSize; }

private:
    bool Take(size_t count);
    uint64_t Get(int size);

    const uint8_t* mData;
    size_t mSize;
    size_t mOffset = 0;
    bool mOk;
};

} // namespace KS
