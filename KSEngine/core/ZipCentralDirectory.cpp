/*
 * Finds, lists and patches central directory records through reads and writes at file offsets.
 * Read locates the end record near the end of the file, takes the entry count and directory offset
 * from it, then walks the variable-length records one after the other. Each Record keeps the
 * offset where it was found, and WriteAttributes uses it to overwrite two fields in place, so a
 * Record is usable only while the directory stays where Read found it. WriteEmpty stands apart: it
 * takes a path and replaces the file there.
 */
#include "core/ZipCentralDirectory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PosixFile.h"

namespace KS {

namespace {

constexpr uint8_t kEndSignature[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr uint8_t kRecordSignature[4] = {0x50, 0x4B, 0x01, 0x02};
constexpr int64_t kEndRecordSize = 22;
constexpr int64_t kLongestComment = 65535;
constexpr size_t kRecordSize = 46;

uint16_t ReadU16(const uint8_t* bytes) { return uint16_t(bytes[0] | (bytes[1] << 8)); }

uint32_t ReadU32(const uint8_t* bytes)
{
    // Each byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
    // bits would not fit a signed int.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void PutU16(uint8_t* bytes, uint16_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
}

void PutU32(uint8_t* bytes, uint32_t value)
{
    PutU16(bytes, uint16_t(value));
    PutU16(bytes + 2, uint16_t(value >> 16));
}

bool ReadAt(int file, int64_t offset, void* buffer, size_t size)
{
    return PosixFile::ReadAt(file, static_cast<uint8_t*>(buffer), size, offset) == size;
}

bool WriteAt(int file, int64_t offset, const void* buffer, size_t size)
{
    return PosixFile::WriteAt(file, static_cast<const uint8_t*>(buffer), size, offset);
}

// Offset of the end record, searched backwards over the largest window a
// trailing comment allows; -1 when there is none.
int64_t FindEndRecord(int file, uint8_t (&endRecord)[kEndRecordSize])
{
    uint64_t size = 0;
    if (!PosixFile::Size(file, &size) || size > uint64_t(INT64_MAX)) {
        return -1;
    }
    int64_t fileSize = int64_t(size);
    if (fileSize < kEndRecordSize) {
        return -1;
    }
    int64_t windowSize = std::min(fileSize, kEndRecordSize + kLongestComment);
    int64_t windowStart = fileSize - windowSize;
    std::vector<uint8_t> window(static_cast<size_t>(windowSize));
    if (!ReadAt(file, windowStart, window.data(), window.size())) {
        return -1;
    }
    // The first place tried leaves exactly 22 bytes to the end, as in a file without a comment.
    // Going backwards, the match nearest the end wins; behind a 10-byte comment the record is
    // found on the eleventh step.
    for (int64_t at = windowSize - kEndRecordSize; at >= 0; --at) {
        if (std::equal(kEndSignature, kEndSignature + 4, window.begin() + at)) {
            std::copy_n(window.begin() + at, kEndRecordSize, endRecord);
            return windowStart + at;
        }
    }
    return -1;
}

} // namespace

bool ZipCentralDirectory::Read(int file, std::vector<Record>& records)
{
    records.clear();
    uint8_t endRecord[kEndRecordSize];
    if (FindEndRecord(file, endRecord) < 0) {
        KS_ERROR("Zip has no end of central directory record");
        return false;
    }
    uint16_t count = ReadU16(endRecord + 10);
    uint32_t directoryOffset = ReadU32(endRecord + 16);
    // Zip64 archives store these all-ones values as markers that the real number is kept
    // elsewhere, so they cannot be used as a count or an offset.
    if (count == 0xFFFF || directoryOffset == 0xFFFFFFFFu) {
        KS_ERROR("Zip64 central directories are not supported");
        return false;
    }
    // Kept in 64 bits, so adding lengths to an offset near 4 GB cannot wrap.
    int64_t offset = directoryOffset;
    for (uint16_t index = 0; index < count; ++index) {
        uint8_t fixed[kRecordSize];
        if (!ReadAt(file, offset, fixed, sizeof(fixed)) ||
            !std::equal(kRecordSignature, kRecordSignature + 4, fixed)) {
            KS_ERROR("Zip central directory record %u at offset %lld is unreadable", unsigned(index),
                     static_cast<long long>(offset));
            records.clear();
            return false;
        }
        Record record;
        record.offset = offset;
        record.versionMadeBy = ReadU16(fixed + 4);
        record.externalAttributes = ReadU32(fixed + 38);
        record.name.resize(ReadU16(fixed + 28));
        if (!record.name.empty() && !ReadAt(file, offset + int64_t(kRecordSize), record.name.data(), record.name.size())) {
            KS_ERROR("Zip central directory record %u has a short name", unsigned(index));
            records.clear();
            return false;
        }
        // Name, extra field and comment follow the fixed part: with an 8-byte name, 24 extra bytes
        // and no comment, the next record starts 46 + 8 + 24 = 78 bytes further on.
        offset += int64_t(kRecordSize) + ReadU16(fixed + 28) + ReadU16(fixed + 30) + ReadU16(fixed + 32);
        records.push_back(std::move(record));
    }
    return true;
}

bool ZipCentralDirectory::WriteAttributes(int file, const Record& record)
{
    uint8_t versionMadeBy[2];
    PutU16(versionMadeBy, record.versionMadeBy);
    uint8_t externalAttributes[4];
    PutU32(externalAttributes, record.externalAttributes);
    if (!WriteAt(file, record.offset + 4, versionMadeBy, sizeof(versionMadeBy)) ||
        !WriteAt(file, record.offset + 38, externalAttributes, sizeof(externalAttributes))) {
        KS_ERROR("Cannot write the attributes of zip entry %s", record.name.c_str());
        return false;
    }
    return true;
}

bool ZipCentralDirectory::WriteEmpty(const char* path)
{
    // The zeros mean no entries, a directory of size and offset 0, and no comment; Read accepts
    // these 22 bytes and returns true with no records.
    uint8_t endRecord[kEndRecordSize] = {};
    std::copy_n(kEndSignature, 4, endRecord);
    if (!AtomicFile::Replace(path, endRecord, sizeof(endRecord))) {
        KS_ERROR("Cannot create zip %s: %s", path, std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace KS
