#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// A run of bytes that says who frees it. An owning buffer frees its new[]
// array when destroyed; a borrowed one only
// points at bytes its producer keeps, valid while the producer leaves them
// alone. Move-only, so an array has exactly one owner at any time.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    // Takes a new[] array (null for none), which the buffer then frees.
    static ByteBuffer Adopt(uint8_t* bytes, size_t size);
    // Points at bytes the producer keeps and frees.
    static ByteBuffer Borrow(const uint8_t* bytes, size_t size);
    // A new owned array of size bytes, uninitialised; empty when out of memory.
    static ByteBuffer Allocate(size_t size);
    // A new owned array holding a copy of size bytes; empty when out of memory.
    static ByteBuffer CopyOf(const uint8_t* bytes, size_t size);

    uint8_t* Data() const { return mBytes; }
    size_t Size() const { return mSize; }
    bool Empty() const { return mBytes == nullptr || mSize == 0; }
    // True when the buffer frees its bytes, false when they are borrowed (or there are none).
    bool Owned() const { return mOwned; }

    // Hands the new[] array of an owning buffer to the caller, who frees it;
    // the buffer is then empty. Null for a borrowed buffer, which stays as it is.
    uint8_t* Release();
    // Frees owned bytes and leaves the buffer empty.
    void Reset();

private:
    ByteBuffer(uint8_t* bytes, size_t size, bool owned);

    uint8_t* mBytes = nullptr;  // null when empty
    size_t mSize = 0;           // 0 when mBytes is null
    bool mOwned = false;        // mBytes is a new[] array this buffer frees
};

} // namespace KS
