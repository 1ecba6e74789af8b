#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// The byte codec of every session message and system-channel payload:
// little-endian writes into an owned, growing array, and reads that take all
// the bytes they ask for or none. In read-only mode it parses someone else's
// bytes in place. Main thread only.
class NetworkBuffer {
public:
    NetworkBuffer() = default;
    explicit NetworkBuffer(uint64_t capacity);
    NetworkBuffer(const NetworkBuffer&) = delete;
    NetworkBuffer& operator=(const NetworkBuffer&) = delete;

    // Empties the storage and keeps its capacity, so a buffer refilled every
    // frame stops allocating; back in write mode.
    void Reset();
    // Releases the storage; back in write mode.
    void Clear();

    // Ignored while read-only and for a length of 0.
    void WriteBytes(const void* data, uint64_t length);
    void WriteU8(uint8_t value) { WriteBytes(&value, 1); }
    void WriteU16(uint16_t value);
    void WriteU32(uint32_t value);
    void WriteU64(uint64_t value);
    void WriteI32(int32_t value) { WriteU32(uint32_t(value)); }
    void WriteI64(int64_t value) { WriteU64(uint64_t(value)); }
    void WriteF32(float value);
    void WriteF64(double value);
    // A u16 count, the text (cut to 65535 bytes) and a zero; null as empty.
    void WriteString(const char* text);
    // Overwrites four written bytes at the offset, as a message whose
    // receiver changes is sent again; false past the end or while read-only.
    bool PatchU32(uint64_t offset, uint32_t value);
    // Points the view at the storage again; the cursor stays.
    void Sync();

    // False, nothing read and the cursor unmoved when fewer bytes remain.
    bool ReadBytes(void* destination, uint64_t length);
    bool ReadU8(uint8_t& value) { return ReadBytes(&value, 1); }
    bool ReadU16(uint16_t& value);
    bool ReadU32(uint32_t& value);
    bool ReadU64(uint64_t& value);
    bool ReadI32(int32_t& value);
    bool ReadI64(int64_t& value);
    bool ReadF32(float& value);
    bool ReadF64(double& value);
    bool Skip(uint64_t length);
    // The next bytes without moving the cursor; null unless all lie in the view.
    const uint8_t* PeekBytes(uint64_t length) const;
    // A zero-terminated text inside the view, or null when the count, the text
    // or its zero does not fit or the zero is missing.
    const char* ReadString();

    const uint8_t* Data() const;
    // A copy of Data() to Size().
    std::vector<uint8_t> CopyBytes() const;
    uint64_t Size() const;
    uint64_t ReadCursor() const { return mReadCursor; }
    uint64_t BytesRemaining() const { return mViewSize - mReadCursor; }
    uint64_t Capacity() const { return mStorage.capacity(); }
    bool IsReadOnly() const { return mReadOnly; }

    // Reads the caller's bytes without copying them; they must outlive the reads.
    void AdoptReadOnly(const void* data, uint64_t length);

private:
    void Reserve(uint64_t size);

    std::vector<uint8_t> mStorage;    // what was written; its size is the bytes written
    const uint8_t* mView = nullptr;   // what reads take from: the storage or the caller's bytes
    uint64_t mViewSize = 0;
    uint64_t mReadCursor = 0;         // never past mViewSize
    bool mReadOnly = false;
};

} // namespace KS
