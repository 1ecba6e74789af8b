/*
 * Packs numbers and texts into bytes and unpacks them in the same order. A failed read latches mOk
 * to false and yields zero or an empty text, so callers can read a whole record and test once at
 * the end.
 */
#include "widgets/DragPayload.h"

namespace KS {

void DragPayloadWriter::Put(uint64_t value, int size)
{
    // Lowest byte first: 0x0102 in 4 bytes becomes 02 01 00 00.
    for (int i = 0; i < size; ++i)
        mBytes.push_back(uint8_t(value >> (8 * i)));
}

DragPayloadWriter& DragPayloadWriter::Int(int32_t value)
{
    Put(uint32_t(value), 4);
    return *this;
}

DragPayloadWriter& DragPayloadWriter::U64(uint64_t value)
{
    Put(value, 8);
    return *this;
}

DragPayloadWriter& DragPayloadWriter::Text(std::string_view text)
{
    // Longer text is cut to the limit, because the reader rejects a larger length.
    const size_t length = text.size() < DragPayloadReader::kMaxText ? text.size() : DragPayloadReader::kMaxText;
    Put(uint32_t(length), 4);
    mBytes.insert(mBytes.end(), text.begin(), text.begin() + std::string_view::difference_type(length));
    return *this;
}

DragPayloadReader::DragPayloadReader(const void* data, int size)
    : mData(static_cast<const uint8_t*>(data)), mSize(size > 0 ? size_t(size) : 0), mOk(data != nullptr || size == 0)
{
}

bool DragPayloadReader::Take(size_t count)
{
    // mOffset never passes mSize, so this subtraction cannot wrap, as adding count to the offset
    // could.
    if (!mOk || count > mSize - mOffset) {
        mOk = false;
        return false;
    }
    return true;
}

uint64_t DragPayloadReader::Get(int size)
{
    if (!Take(size_t(size)))
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint64_t(mData[mOffset + size_t(i)]) << (8 * i);
    mOffset += size_t(size);
    return value;
}

int32_t DragPayloadReader::Int()
{
    return int32_t(uint32_t(Get(4)));
}

uint64_t DragPayloadReader::U64()
{
    return Get(8);
}

std::string DragPayloadReader::Text()
{
    const uint32_t length = uint32_t(Get(4));
    // After a failed length read, length is 0 but Take still fails through mOk.
    if (length > kMaxText || !Take(length)) {
        mOk = false;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(mData + mOffset), length);
    mOffset += length;
    return text;
}

} // namespace KS
