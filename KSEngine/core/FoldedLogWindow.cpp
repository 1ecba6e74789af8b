#include "core/FoldedLogWindow.h"

#include <algorithm>
#include <cstring>

namespace KS {

namespace {

char FoldAscii(char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : byte;
}

} // namespace

FoldedLogWindow::FoldedLogWindow(std::string_view text) : mText(text), mWindow(kWindowSize)
{
    for (char& c : mText) {
        c = FoldAscii(c);
    }
}

void FoldedLogWindow::Load(const DebugLogFiles& files, int64_t offset, bool followsOn)
{
    mLoadSize = followsOn ? std::min(mLoadSize * 2, kWindowSize) : kJumpSize;
    mStart = offset;
    char* bytes = mWindow.data();
    mSize = files.ReadLog(offset, reinterpret_cast<uint8_t*>(bytes), mLoadSize);
    // A plain loop over the bytes, which the compiler vectorises.
    for (size_t i = 0; i < mSize; ++i) {
        bytes[i] = FoldAscii(bytes[i]);
    }
    mSearchedFrom = mStart;
    mMatch = kNotSearched;
}

bool FoldedLogWindow::LineContains(const DebugLogFiles& files, const DebugLogFiles::Record& record)
{
    // As ReadText: nothing for a damaged record, at most the longest line otherwise.
    if (record.offset < 0 || record.offset > INT64_MAX - int64_t(DebugLogFiles::kMaxLineLength) ||
        record.length == 0) {
        return false;
    }
    size_t length = record.length - 1u;
    if (length > DebugLogFiles::kMaxLineLength - 1) {
        length = DebugLogFiles::kMaxLineLength - 1;
    }
    if (length < mText.size()) {
        return false;
    }
    if (record.offset < mStart || record.offset + int64_t(length) > mStart + int64_t(mSize)) {
        Load(files, record.offset, record.offset >= mStart && record.offset <= mStart + int64_t(mSize));
    }
    // The log may end inside the line.
    const int64_t end = std::min(record.offset + int64_t(length), mStart + int64_t(mSize));
    if (end - record.offset < int64_t(mText.size())) {
        return false;
    }
    const size_t from = size_t(record.offset - mStart);
    const char* line = mWindow.data() + from;
    if (record.offset < mSearchedFrom) {
        // Behind the search so far: this line alone, so a jump back costs a line, not a window.
        return memmem(line, size_t(end - record.offset), mText.data(), mText.size()) != nullptr;
    }
    if (mMatch < record.offset) {
        const void* found = memmem(line, mSize - from, mText.data(), mText.size());
        mSearchedFrom = record.offset;
        mMatch = found != nullptr ? mStart + (static_cast<const char*>(found) - mWindow.data()) : kNoMatch;
    }
    // A match that runs past the line's end spans the line feed: the line does not hold it, nor does a later one start in it.
    return mMatch != kNoMatch && mMatch + int64_t(mText.size()) <= end;
}

} // namespace KS
