/*
 * Appends little-endian values to an owned byte array and reads them back through a view with a
 * cursor. The typed writers end in WriteBytes, which refreshes the view through Sync, so written
 * bytes can be read at once. The typed number readers end in ReadBytes, which checks the remaining
 * length before it copies. AdoptReadOnly turns the view to the caller's bytes and blocks writes
 * until Reset or Clear.
 */
#include "network/NetworkBuffer.h"

#include <cstring>

#include "core/ByteOrder.h"

namespace KS {

NetworkBuffer::NetworkBuffer(uint64_t capacity)
{
    mStorage.reserve(capacity);
}

void NetworkBuffer::Reset()
{
    mStorage.clear();
    mView = nullptr;
    mViewSize = 0;
    mReadCursor = 0;
    mReadOnly = false;
}

void NetworkBuffer::Clear()
{
    // Swapping with an empty temporary frees the memory, which clear() alone would keep.
    std::vector<uint8_t>().swap(mStorage);
    mView = nullptr;
    mViewSize = 0;
    mReadCursor = 0;
    mReadOnly = false;
}

void NetworkBuffer::Reserve(uint64_t size)
{
    // Doubling keeps a buffer that grows by small writes linear overall.
    if (size > mStorage.capacity()) {
        // With a capacity of 100, a need of 101 reserves 200 and a need of 500 reserves 500.
        const uint64_t doubled = uint64_t(mStorage.capacity()) * 2;
        mStorage.reserve(doubled > size ? doubled : size);
    }
}

void NetworkBuffer::WriteBytes(const void* data, uint64_t length)
{
    if (length == 0 || data == nullptr || mReadOnly) {
        return;
    }
    Reserve(mStorage.size() + length);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mStorage.insert(mStorage.end(), bytes, bytes + length);
    // The insert may have moved the storage, so a view taken before it could dangle.
    Sync();
}

void NetworkBuffer::WriteU16(uint16_t value)
{
    // Low byte first: 0x1234 is written as 34 12.
    const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    WriteBytes(bytes, sizeof(bytes));
}

void NetworkBuffer::WriteU32(uint32_t value)
{
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, value);
    WriteBytes(bytes, sizeof(bytes));
}

void NetworkBuffer::WriteU64(uint64_t value)
{
    uint8_t bytes[8];
    StoreLittleEndian64(bytes, value);
    WriteBytes(bytes, sizeof(bytes));
}

void NetworkBuffer::WriteF32(float value)
{
    uint32_t bits = 0;
    // Copies the bit pattern, so negative zero and not-a-number values keep their bits.
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU32(bits);
}

void NetworkBuffer::WriteF64(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU64(bits);
}

void NetworkBuffer::WriteString(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // Clamped before the cast, which would otherwise wrap a length of 65536 to 0. "ab" goes out as
    // 02 00 61 62 00, and null as three zero bytes.
    const uint16_t count = uint16_t(length < 0xFFFF ? length : 0xFFFF);
    WriteU16(count);
    WriteBytes(text, count);
    WriteU8(0);
}

bool NetworkBuffer::PatchU32(uint64_t offset, uint32_t value)
{
    // The offset is tested first so the subtraction cannot wrap. With 10 bytes written, offset 6
    // is the last that passes.
    if (mReadOnly || offset > mStorage.size() || mStorage.size() - offset < 4) {
        return false;
    }
    StoreLittleEndian32(mStorage.data() + offset, value);
    return true;
}

void NetworkBuffer::Sync()
{
    mView = mStorage.empty() ? nullptr : mStorage.data();
    mViewSize = mStorage.size();
    // BytesRemaining subtracts unsigned values and would wrap if the cursor lay past the end.
    if (mReadCursor > mViewSize) {
        mReadCursor = mViewSize;
    }
}

bool NetworkBuffer::ReadBytes(void* destination, uint64_t length)
{
    // Compared with what is left, not added to the cursor, so a huge length cannot overflow.
    if (length > BytesRemaining()) {
        return false;
    }
    // A zero-length read succeeds even when the view is null, without handing that null to memcpy.
    if (length != 0) {
        std::memcpy(destination, mView + mReadCursor, length);
        mReadCursor += length;
    }
    return true;
}

bool NetworkBuffer::ReadU16(uint16_t& value)
{
    uint8_t bytes[2];
    // On failure the caller's value keeps what it held, as in the other number readers.
    if (!ReadBytes(bytes, sizeof(bytes))) {
        return false;
    }
    value = uint16_t(bytes[0] | (bytes[1] << 8));
    return true;
}

bool NetworkBuffer::ReadU32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof(bytes))) {
        return false;
    }
    value = LoadLittleEndian32(bytes);
    return true;
}

bool NetworkBuffer::ReadU64(uint64_t& value)
{
    uint8_t bytes[8];
    if (!ReadBytes(bytes, sizeof(bytes))) {
        return false;
    }
    value = LoadLittleEndian64(bytes);
    return true;
}

bool NetworkBuffer::ReadI32(int32_t& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits)) {
        return false;
    }
    value = int32_t(bits);
    return true;
}

bool NetworkBuffer::ReadI64(int64_t& value)
{
    uint64_t bits = 0;
    if (!ReadU64(bits)) {
        return false;
    }
    value = int64_t(bits);
    return true;
}

bool NetworkBuffer::ReadF32(float& value)
{
    uint32_t bits = 0;
    if (!ReadU32(bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool NetworkBuffer::ReadF64(double& value)
{
    uint64_t bits = 0;
    if (!ReadU64(bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}

bool NetworkBuffer::Skip(uint64_t length)
{
    if (length > BytesRemaining()) {
        return false;
    }
    mReadCursor += length;
    return true;
}

const uint8_t* NetworkBuffer::PeekBytes(uint64_t length) const
{
    // An empty buffer gives null even for a length of 0, unlike ReadBytes, which then succeeds.
    if (mView == nullptr || length > BytesRemaining()) {
        return nullptr;
    }
    return mView + mReadCursor;
}

const char* NetworkBuffer::ReadString()
{
    uint16_t count = 0;
    if (!ReadU16(count)) {
        return nullptr;
    }
    // The text and its zero must both lie inside the view.
    if (uint64_t(count) + 1 > BytesRemaining() || mView[mReadCursor + count] != 0) {
        return nullptr;
    }
    // Points into the view without a copy, so it lasts only as long as those bytes: a write that
    // grows the storage, or Clear, invalidates it.
    const char* text = reinterpret_cast<const char*>(mView + mReadCursor);
    mReadCursor += uint64_t(count) + 1;
    return text;
}

std::vector<uint8_t> NetworkBuffer::CopyBytes() const
{
    return Size() == 0 ? std::vector<uint8_t>() : std::vector<uint8_t>(Data(), Data() + Size());
}

const uint8_t* NetworkBuffer::Data() const
{
    if (mReadOnly) {
        return mView;
    }
    return mStorage.empty() ? nullptr : mStorage.data();
}

uint64_t NetworkBuffer::Size() const
{
    return mReadOnly ? mViewSize : uint64_t(mStorage.size());
}

void NetworkBuffer::AdoptReadOnly(const void* data, uint64_t length)
{
    std::vector<uint8_t>().swap(mStorage);
    mView = static_cast<const uint8_t*>(data);
    // Null data counts as empty whatever the length, so the bounds checks keep reads off the null
    // view.
    mViewSize = data != nullptr ? length : 0;
    mReadCursor = 0;
    // Also keeps WriteBytes from reaching Sync, which would point the view back at the storage.
    mReadOnly = true;
}

} // namespace KS
