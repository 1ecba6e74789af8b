/*
 * Keeps a file's bytes in memory, either in storage it owns and grows or in a buffer the caller
 * lends. Write and SetLength ask Reserve for room first; owned storage is replaced by a larger
 * block, while lent storage keeps its size and the request is cut to fit. The position is kept
 * within the length by Write, Seek and SetLength. Owned contents are followed by a zero byte, lent
 * ones are not.
 */
#include "platform/File_Memory.h"

#include <algorithm>
#include <cstring>

#include "platform/ClientCommon_Linux.h"

namespace KS {

namespace {

constexpr size_t kFirstCapacity = 1024;

} // namespace

File_Memory::File_Memory() : mName("INVALID") {}

File_Memory::File_Memory(const char* name) : mName(name != nullptr ? name : "") {}

File_Memory::File_Memory(const char* name, const char* path)
    : mName(name != nullptr ? name : ""), mPath(path != nullptr ? path : "")
{
}

// Writes go straight into the caller's buffer, which must outlive this object. A null buffer gives
// no maximum and no capacity, so the first write allocates owned storage.
File_Memory::File_Memory(const char* name, char* buffer, size_t size)
    : mName(name != nullptr ? name : ""), mMaxSize(buffer != nullptr ? size : 0),
      mCapacity(buffer != nullptr ? size : 0), mStart(buffer)
{
}

// The data is not copied and must outlive this object. The cast drops const only to share one
// pointer field; read mode makes Write refuse.
File_Memory::File_Memory(const char* name, const char* data, size_t size)
    : mName(name != nullptr ? name : ""), mMode(kFileModeRead), mMaxSize(data != nullptr ? size : 0),
      mLength(data != nullptr ? size : 0), mCapacity(mLength), mStart(const_cast<char*>(data))
{
}

bool File_Memory::Reserve(size_t needed, const char* operation)
{
    if (needed <= mCapacity) {
        return true;
    }
    if (mMaxSize != 0) {
        ClientCommon_Linux::Log_Warning("%s exceeded maximum size %d", operation, int(mMaxSize));
    }
    // Lent memory cannot be grown, so the caller has to make do with the present capacity.
    if (mStart != nullptr && !Owns()) {
        return false;
    }
    // Geometric growth keeps many small writes to few copies.
    const size_t capacity = std::max(needed > SIZE_MAX / 2 ? needed : 2 * needed, kFirstCapacity);
    // A need of 11 bytes gives 1024 and a need of 600 gives 1200. The parentheses zero the new
    // block, so the byte after the copied contents is already the terminator.
    std::unique_ptr<char[]> grown(new (std::nothrow) char[capacity]());
    if (grown == nullptr) {
        ClientCommon_Linux::Log_Warning("%s %s out of memory", operation, mName.c_str());
        return false;
    }
    if (mLength > 0) {
        std::memcpy(grown.get(), mStart, mLength);
    }
    // The old block is freed here, so the copy above has to come first.
    mOwned = std::move(grown);
    mStart = mOwned.get();
    mCapacity = capacity;
    return true;
}

size_t File_Memory::Read(void* buffer, size_t count)
{
    if (mMode != kFileModeRead) {
        ClientCommon_Linux::Log_Warning("%s %s not opened in read mode", "Read", mName.c_str());
    }
    // Testing the position first keeps the subtraction from wrapping; at the end the result is 0.
    const size_t copied = mPosition < mLength ? std::min(count, mLength - mPosition) : 0;
    if (copied > 0) {
        std::memcpy(buffer, mStart + mPosition, copied);
        mPosition += copied;
    }
    return copied;
}

size_t File_Memory::Write(const void* data, size_t count)
{
    if (mMode == kFileModeRead) {
        ClientCommon_Linux::Log_Warning("%s %s not opened in write mode", "Write", mName.c_str());
        return 0;
    }
    if (count == 0) {
        return 0;
    }
    size_t fitting = count;
    // The extra byte is for the terminator, and the first test keeps the sum from overflowing.
    // Three bytes at position 5 of a lent 8-byte buffer ask for 9, so Reserve fails, yet all three
    // fit and are written.
    if (count > SIZE_MAX - mPosition - 1 || !Reserve(mPosition + count + 1, "Write")) {
        // A buffer not owned takes what fits of it, never a byte past its end.
        fitting = mCapacity > mPosition ? std::min(count, mCapacity - mPosition) : 0;
    }
    if (fitting == 0) {
        return 0;
    }
    std::memcpy(mStart + mPosition, data, fitting);
    mPosition += fitting;
    mLength = std::max(mLength, mPosition);
    // A lent buffer may be full to its last byte, leaving no room for a terminator.
    if (Owns()) {
        mStart[mLength] = '\0';
    }
    return fitting;
}

void File_Memory::SetLength(size_t length)
{
    if (length >= SIZE_MAX || !Reserve(length + 1, "SetLength")) {
        length = std::min(length, mCapacity);
    }
    mLength = length;
    // Shortening pulls the position back to the new end.
    mPosition = std::min(mPosition, mLength);
    if (Owns()) {
        mStart[mLength] = '\0';
    }
}

int File_Memory::Seek(int64_t offset, FileOrigin_t origin)
{
    // With a length of 100, an offset of 10 from the end lands at 90. A target outside the
    // contents moves the position to the nearer end and still returns -1, so a failed seek does
    // change the position.
    int64_t base = 0;
    switch (origin) {
    case kFileOriginBeginning: base = 0; break;
    // Counts back from the end, unlike a disk file's fseek.
    case kFileOriginEnd: base = int64_t(mLength); offset = offset == INT64_MIN ? INT64_MAX : -offset; break;
    case kFileOriginCurrent: base = int64_t(mPosition); break;
    default:
        ClientCommon_Linux::Log_Warning("%s bad origin for %s\n", "Seek", mName.c_str());
        return -1;
    }
    int64_t target = 0;
    // A sum too large for 64 bits is pinned to the limit, and the range checks below then handle
    // it.
    if (__builtin_add_overflow(base, offset, &target)) {
        target = offset < 0 ? INT64_MIN : INT64_MAX;
    }
    if (target < 0) {
        mPosition = 0;
        return -1;
    }
    if (target > int64_t(mLength)) {
        mPosition = mLength;
        return -1;
    }
    mPosition = size_t(target);
    return 0;
}

// Without release the storage stays for reuse. Lent memory is kept either way.
void File_Memory::Clear(bool release)
{
    mLength = 0;
    mPosition = 0;
    if (release && Owns()) {
        mOwned.reset();
        mStart = nullptr;
        mCapacity = 0;
    }
}

// Switches to a read-only view of the caller's data, which must stay alive and must not lie in
// this object's own storage, since that is freed first. A null pointer or negative length gives an
// empty file.
void File_Memory::SetData(const char* data, int length)
{
    mOwned.reset();
    mMaxSize = 0;
    mMode = kFileModeRead;
    mStart = const_cast<char*>(data);
    mLength = data != nullptr && length > 0 ? size_t(length) : 0;
    mCapacity = mLength;
    mPosition = 0;
}

} // namespace KS
