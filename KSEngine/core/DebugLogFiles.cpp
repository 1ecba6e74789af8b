/*
 * Keeps a log of text lines and a separate index with one fixed-size record per line, so line n is
 * found without scanning the text. Append writes the text first and its record second, so a
 * failure between them leaves unindexed text, not a record without text. Readers go the other way:
 * ReadRecords yields offsets and lengths, which ReadText turns into lines. Appends share one mutex
 * across all objects in the process, while reads do not take it.
 */
#include "core/DebugLogFiles.h"

#include <cerrno>
#include <cstring>

#include "core/Log.h"
#include "core/ObjectMutex.h"
#include "core/PosixFile.h"

namespace KS {

namespace {

// One append at a time in the process, so records land in the order of their lines.
ObjectMutex& AppendMutex()
{
    // Never deleted, so a line appended while static objects are being destroyed still finds its
    // mutex.
    static ObjectMutex* sMutex = new ObjectMutex();
    return *sMutex;
}

constexpr size_t kChunk = 1024;  // records read per call when scanning the index (12 KiB)

// Lowest byte first on any host, in the layout DecodeRecord expects: offset in bytes 0 to 7,
// length in 8 and 9, tag in 10 and 11. A length of 300 is stored as 44, 1.
void EncodeRecord(const DebugLogFiles::Record& record, uint8_t* bytes)
{
    uint64_t offset = uint64_t(record.offset);
    for (int i = 0; i < 8; ++i) {
        bytes[i] = uint8_t(offset >> (8 * i));
    }
    bytes[8] = uint8_t(record.length);
    bytes[9] = uint8_t(record.length >> 8);
    bytes[10] = uint8_t(record.tag);
    bytes[11] = uint8_t(record.tag >> 8);
}

DebugLogFiles::Record DecodeRecord(const uint8_t* bytes)
{
    uint64_t offset = 0;
    for (int i = 0; i < 8; ++i) {
        offset |= uint64_t(bytes[i]) << (8 * i);
    }
    DebugLogFiles::Record record;
    record.offset = int64_t(offset);
    record.length = uint16_t(bytes[8] | (bytes[9] << 8));
    record.tag = uint16_t(bytes[10] | (bytes[11] << 8));
    return record;
}

} // namespace

bool DebugLogFiles::Open(const char* indexPath, const char* logPath)
{
    if (IsOpen()) {
        return true;
    }
    CloseDescriptors();
    mIndexFile = PosixFile::OpenForAppending(indexPath);
    const char* failed = mIndexFile < 0 ? indexPath : nullptr;
    if (failed == nullptr) {
        mLogFile = PosixFile::OpenForAppending(logPath);
        failed = mLogFile < 0 ? logPath : nullptr;
    }
    if (failed != nullptr) {
        // Repeated attempts report only the first failure, until Close clears the flag.
        if (!mReportedOpenFailure) {
            KS_LOG("Cannot open the debug log file %s: %s", failed, strerror(errno));
            mReportedOpenFailure = true;
        }
        // Runs after the report, since closing could change errno, and drops the index file when
        // only the log failed to open.
        CloseDescriptors();
        return false;
    }
    return true;
}

void DebugLogFiles::Close()
{
    CloseDescriptors();
    mReportedOpenFailure = false;
}

void DebugLogFiles::CloseDescriptors()
{
    if (mIndexFile >= 0) {
        PosixFile::Close(mIndexFile);
        mIndexFile = -1;
    }
    if (mLogFile >= 0) {
        PosixFile::Close(mLogFile);
        mLogFile = -1;
    }
}

int64_t DebugLogFiles::Append(const char* line, uint16_t length, uint16_t tag)
{
    if (!IsOpen() || length == 0) {
        return -1;
    }
    // Held until the record is written, so that another thread's append cannot come between a line
    // and its record.
    ScopedObjectMutex lock(AppendMutex());

    // O_APPEND puts the bytes at the real end, wherever other descriptors have
    // moved it, and leaves this descriptor's position just behind them.
    if (!PosixFile::WriteAll(mLogFile, reinterpret_cast<const uint8_t*>(line), length)) {
        KS_LOG("Cannot write to the debug log: %s", strerror(errno));
        return -1;
    }
    int64_t logEnd = PosixFile::Position(mLogFile);
    uint64_t indexSize = 0;
    if (logEnd < int64_t(length) || !PosixFile::Size(mIndexFile, &indexSize)) {
        KS_LOG("Cannot find the end of the debug log: %s", strerror(errno));
        return -1;
    }
    // A torn record left by a failed write would shift every later one.
    uint64_t indexEnd = indexSize - indexSize % kRecordSize;
    // With 12-byte records, an index of 30 bytes is cut to 24, and the new record becomes number
    // 2.
    if (indexEnd != indexSize && !PosixFile::Resize(mIndexFile, indexEnd)) {
        KS_LOG("Cannot repair the debug log index: %s", strerror(errno));
        return -1;
    }

    Record record;
    // The position is now just behind the line: at 520 after a 20-byte line, the line began at
    // 500.
    record.offset = logEnd - int64_t(length);
    record.length = length;
    record.tag = tag;
    uint8_t bytes[kRecordSize];
    EncodeRecord(record, bytes);
    if (!PosixFile::WriteAll(mIndexFile, bytes, kRecordSize)) {
        KS_LOG("Cannot write to the debug log index: %s", strerror(errno));
        // Removes whatever part of the record got written. If this fails too, the next Append cuts
        // the torn tail.
        if (!PosixFile::Resize(mIndexFile, indexEnd)) {
            KS_LOG("Cannot repair the debug log index: %s", strerror(errno));
        }
        return -1;
    }
    return int64_t(indexEnd) / int64_t(kRecordSize);
}

uint64_t DebugLogFiles::GetRecordCount() const
{
    uint64_t indexSize = 0;
    if (mIndexFile < 0 || !PosixFile::Size(mIndexFile, &indexSize)) {
        return 0;
    }
    // The division leaves a torn last record out of the count.
    return indexSize / kRecordSize;
}

size_t DebugLogFiles::ReadRecords(uint64_t first, Record* out, size_t count) const
{
    // Record numbers whose offset still fits a file offset.
    constexpr uint64_t kRecordLimit = uint64_t(INT64_MAX) / kRecordSize - kChunk;
    if (mIndexFile < 0) {
        return 0;
    }
    uint8_t bytes[kChunk * kRecordSize];
    size_t done = 0;
    // The limit stops a whole chunk short of the largest offset, so a read starting just below it
    // cannot overflow.
    while (done < count && first + done < kRecordLimit) {
        size_t wanted = count - done < kChunk ? count - done : kChunk;
        int64_t offset = int64_t((first + done) * kRecordSize);
        // Only whole records count: 30 bytes read give 2.
        size_t records = PosixFile::ReadAt(mIndexFile, bytes, wanted * kRecordSize, offset) / kRecordSize;
        for (size_t i = 0; i < records; ++i) {
            out[done + i] = DecodeRecord(bytes + i * kRecordSize);
        }
        done += records;
        // A short read means the end of the index or a failure, and the records decoded so far are
        // still returned.
        if (records < wanted) {
            break;
        }
    }
    return done;
}

size_t DebugLogFiles::ReadText(const Record& record, char (&buffer)[kMaxLineLength]) const
{
    // Clears the whole array, and at most kMaxLineLength - 1 bytes are read, so the text always
    // ends in a zero.
    memset(buffer, 0, sizeof(buffer));
    // A damaged record may point anywhere; the read must not overflow the file offset.
    if (mLogFile < 0 || record.offset < 0 || record.offset > INT64_MAX - int64_t(kMaxLineLength) ||
        record.length == 0) {
        return 0;
    }
    // The line's last byte is left out: a record of length 6 gives 5 bytes of text.
    size_t length = record.length - 1u;
    if (length > kMaxLineLength - 1) {
        length = kMaxLineLength - 1;
    }
    return PosixFile::ReadAt(mLogFile, reinterpret_cast<uint8_t*>(buffer), length, record.offset);
}

size_t DebugLogFiles::ReadLog(int64_t offset, uint8_t* out, size_t count) const
{
    return mLogFile >= 0 && offset >= 0 ? PosixFile::ReadAt(mLogFile, out, count, offset) : 0;
}

// Empties one file by its path. Emptying the log without its index would leave old records
// pointing at bytes that later lines fill.
void DebugLogFiles::Truncate(const char* path)
{
    if (!PosixFile::CreateEmpty(path)) {
        KS_LOG("Cannot empty the debug log file %s: %s", path, strerror(errno));
    }
}

} // namespace KS
