#include "core/FoldedLogWindow.h"

#include <algorithm>
#include <cstring>

namespace KS {

namespace {

char FoldAscii(char byte)
{
    return (byte >= 'A' && byte <= 'Z') ? char(byte - 'A' + 'a') : byte;
}

// The first place in [from, from + length) where text stands; null for none.
// memchr on the text's first byte and a compare: far less set-up a call than
// memmem, which matters when matches come a line or two apart.
const char* Find(const char* from, size_t length, const std::string& text)
{
    const char* end = from + length;
    const size_t rest = text.size() - 1;
    for (const char* at = from; end - at > ptrdiff_t(rest);) {
        at = static_cast<const char*>(std::memchr(at, text[0], size_t(end - at) - rest));
        if (at == nullptr) {
            return nullptr;
        }
        if (std::memcmp(at + 1, text.data() + 1, rest) == 0) {
            return at;
        }
        ++at;
    }
    return nullptr;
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
    uint8_t* bytes = reinterpret_cast<uint8_t*>(mWindow.data());
    const size_t size = files.ReadLog(offset, bytes, mLoadSize);
    mSize = size;
    // A branch-free loop with a local bound (bytes may alias any member), which the compiler vectorises.
    for (size_t i = 0; i < size; ++i) {
        const uint8_t byte = bytes[i];
        bytes[i] = uint8_t(byte + ((uint8_t(byte - 'A') < 26) << 5));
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
        return Find(line, size_t(end - record.offset), mText) != nullptr;
    }
    if (mMatch < record.offset) {
        const char* found = Find(line, mSize - from, mText);
        mSearchedFrom = record.offset;
        mMatch = found != nullptr ? mStart + (found - mWindow.data()) : kNoMatch;
    }
    // A match that runs past the line's end spans the line feed: the line does not hold it, nor does a later one start in it.
    return mMatch != kNoMatch && mMatch + int64_t(mText.size()) <= end;
}

} // namespace KS
