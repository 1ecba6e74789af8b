#pragma once

#include <cstdint>
#include <string>

#include "core/ByteBuffer.h"

struct archive;

namespace KS {

// Random-access reader of an uncompressed tar, held in a file or in memory.
// Each read starts a fresh tar parse at a member's header position, so one
// reader serves members in any order. Not locked: its owner serialises use.
class PackageReader {
public:
    // Called once per regular-file member, in package order.
    using Visitor = void (*)(void* context, const char* name, uint64_t headerPosition, uint64_t size);

    PackageReader() = default;
    ~PackageReader() { Close(); }
    PackageReader(const PackageReader&) = delete;
    PackageReader& operator=(const PackageReader&) = delete;

    // Both fail, leaving the reader closed, unless the first member header can be read.
    bool OpenFile(const char* path);
    // The bytes are read in place: they must outlive the open reader.
    bool OpenBuffer(const uint8_t* bytes, uint64_t length);
    void Close();
    bool IsOpen() const { return mFile >= 0 || mBuffer != nullptr; }

    // Visits members from the start; stops at the end or at the first header that cannot be read.
    // Members whose data cannot lie inside the package, or is too large to load, are skipped.
    void VisitMembers(Visitor visitor, void* context);
    // Reads the data of the member whose header is at headerPosition into an owning buffer.
    // Fails unless that header names the member and gives the expected size.
    bool ReadMember(uint64_t headerPosition, const char* name, uint64_t size, ByteBuffer& outBytes);

private:
    // A tar parse whose stream starts at position; null (after logging) when it cannot start.
    struct archive* StartParse(uint64_t position);
    bool FirstHeaderReadable();
    // A member's claimed size fits both the package and the load limit.
    bool MemberFits(uint64_t headerPosition, uint64_t size) const;

    std::string mName;                  // the file's path, or "in memory", for messages
    int mFile = -1;                     // open source file, or -1
    const uint8_t* mBuffer = nullptr;   // source bytes in memory, or null
    uint64_t mBufferLength = 0;
    uint64_t mPackageSize = 0;          // bytes in the file or the buffer; bounds every member
};

} // namespace KS
