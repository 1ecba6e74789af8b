#include "core/ByteBuffer.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/PosixPages.h"

namespace KS {

ByteBuffer::ByteBuffer(uint8_t* bytes, size_t size, bool owned, bool mapped)
    : mBytes(bytes),
      mSize(bytes != nullptr ? size : 0),
      mOwned(owned && bytes != nullptr),
      mMapped(mOwned && mapped)
{
}

ByteBuffer::~ByteBuffer()
{
    Reset();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : mBytes(std::exchange(other.mBytes, nullptr)),
      mSize(std::exchange(other.mSize, 0)),
      mOwned(std::exchange(other.mOwned, false)),
      mMapped(std::exchange(other.mMapped, false))
{
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept
{
    if (this != &other) {
        Reset();
        mBytes = std::exchange(other.mBytes, nullptr);
        mSize = std::exchange(other.mSize, 0);
        mOwned = std::exchange(other.mOwned, false);
        mMapped = std::exchange(other.mMapped, false);
    }
    return *this;
}

ByteBuffer ByteBuffer::Adopt(uint8_t* bytes, size_t size)
{
    return ByteBuffer(bytes, size, true);
}

ByteBuffer ByteBuffer::AdoptMapping(uint8_t* bytes, size_t size)
{
    return ByteBuffer(bytes, size, true, true);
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
    if (mMapped) {
        // The caller frees with delete[], which a mapping cannot take.
        ByteBuffer copy = CopyOf(mBytes, mSize);
        Reset();
        return copy.Release();
    }
    mSize = 0;
    mOwned = false;
    return std::exchange(mBytes, nullptr);
}

void ByteBuffer::Reset()
{
    if (mMapped) {
        PosixPages::Unmap(mBytes, mSize);
    } else if (mOwned) {
        delete[] mBytes;
    }
    mBytes = nullptr;
    mSize = 0;
    mOwned = false;
    mMapped = false;
}

} // namespace KS
