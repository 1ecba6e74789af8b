/*
 * Carries a byte pointer, its size and an ownership flag as one unit. The factories set the flag,
 * and a move leaves its source empty and unowned. Reset holds the one delete[], shared by the
 * destructor and move assignment.
 */
#include "core/ByteBuffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace KS {

// Null bytes force size 0 and no ownership, so a failed Allocate(16) yields an empty buffer, not a
// null one claiming 16 bytes.
ByteBuffer::ByteBuffer(uint8_t* bytes, size_t size, bool owned)
    : mBytes(bytes),
      mSize(bytes != nullptr ? size : 0),
      mOwned(owned && bytes != nullptr)
{
}

ByteBuffer::~ByteBuffer()
{
    Reset();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : mBytes(std::exchange(other.mBytes, nullptr)),
      mSize(std::exchange(other.mSize, 0)),
      mOwned(std::exchange(other.mOwned, false))
{
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    // Without this test, moving a buffer into itself would free its bytes.
    if (this != &other) {
        Reset();
        mBytes = std::exchange(other.mBytes, nullptr);
        mSize = std::exchange(other.mSize, 0);
        mOwned = std::exchange(other.mOwned, false);
    }
    return *this;
}

ByteBuffer ByteBuffer::Adopt(uint8_t* bytes, size_t size)
{
    return ByteBuffer(bytes, size, true);
}

ByteBuffer ByteBuffer::Borrow(const uint8_t* bytes, size_t size)
{
    // The bytes stay read-only in spirit: a borrowed buffer is never written through.
    return ByteBuffer(const_cast<uint8_t*>(bytes), size, false);
}

ByteBuffer ByteBuffer::Allocate(size_t size)
{
    return ByteBuffer(new (std::nothrow) uint8_t[size], size, true);
}

ByteBuffer ByteBuffer::CopyOf(const uint8_t* bytes, size_t size)
{
    ByteBuffer copy = Allocate(size);
    // Skips the copy after a failed allocation and for size 0.
    if (!copy.Empty()) {
        std::memcpy(copy.Data(), bytes, size);
    }
    return copy;
}

uint8_t* ByteBuffer::Release()
{
    if (!mOwned) {
        return nullptr;
    }
    // Disowned first, so the destructor leaves the caller's array alone.
    mSize = 0;
    mOwned = false;
    return std::exchange(mBytes, nullptr);
}

void ByteBuffer::Reset()
{
    if (mOwned) {
        delete[] mBytes;
    }
    mBytes = nullptr;
    mSize = 0;
    mOwned = false;
}

} // namespace KS
