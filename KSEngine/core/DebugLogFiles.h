#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// The "<name>.idx" / "<name>.log" pair of a designer debug log: the log holds
// the lines, the index one 12-byte little-endian record per line {int64 offset,
// u16 length with the line feed, u16 tag}.
//
// Several managers (the editor's and its players') keep descriptors of their
// own on the same two files, so nothing here is buffered: every line goes to
// the file at once, and its offset and record number come from the files' real
// ends, not from anything this object remembers.
class DebugLogFiles {
public:
    static constexpr size_t kRecordSize = 12;
    static constexpr size_t kMaxLineLength = 1024;  // bytes of one line including its line feed

    struct Record {
        int64_t offset = 0;   // of the line's first byte in the log
        uint16_t length = 0;  // bytes including the line feed; 1 to 1024 unless the index is damaged
        uint16_t tag = 0;     // a DebugTag value
    };

    DebugLogFiles() = default;
    ~DebugLogFiles() { Close(); }
    DebugLogFiles(const DebugLogFiles&) = delete;
    DebugLogFiles& operator=(const DebugLogFiles&) = delete;

    // Opens both for reading and appending, index first, creating them; true
    // when both are open. A failure leaves both closed.
    bool Open(const char* indexPath, const char* logPath);
    void Close();
    bool IsOpen() const { return mIndexFile >= 0 && mLogFile >= 0; }

    // Appends line[0, length) to the log and its record to the index. The
    // record number, or -1 when the line is lost (closed files, a failed write).
    int64_t Append(const char* line, uint16_t length, uint16_t tag);

    // Whole records in the index; 0 while closed.
    uint64_t GetRecordCount() const;
    // Reads records first, first + 1, ... into out; the number read, fewer at the index's end.
    size_t ReadRecords(uint64_t first, Record* out, size_t count) const;
    bool ReadRecord(uint64_t number, Record* out) const { return ReadRecords(number, out, 1) == 1; }
    // The line's text without its line feed (at most kMaxLineLength - 1 bytes)
    // into a zeroed buffer; the number of bytes read, 0 when nothing could be.
    size_t ReadText(const Record& record, char (&buffer)[kMaxLineLength]) const;
    // Up to count bytes of the log from offset; the number read.
    size_t ReadLog(int64_t offset, uint8_t* out, size_t count) const;

    // Empties the file at path, creating it when missing.
    static void Truncate(const char* path);

private:
    void CloseDescriptors();

    int mIndexFile = -1;
    int mLogFile = -1;
    bool mReportedOpenFailure = false;  // an unwritable path is reported once, not once per line
};

} // namespace KS
