#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/DebugLogFiles.h"

namespace KS {

// Tells which lines of a debug log hold a text, ignoring ASCII case, as a
// rebuild of the log's view asks them in file order: the log is read a large
// window at a time, folded to lower case once, and searched through, so
// a million lines cost about a read of the file rather than a read a line.
// The window doubles while the lines follow on from it and drops to one
// line's length at a jump, so a damaged index pointing all over the log costs
// a line's read a line, as reading each alone would, never a full window. Answers as
// StringObject::ContainsIgnoreCase does on the line's text.
class FoldedLogWindow {
public:
    // text must not be empty.
    explicit FoldedLogWindow(std::string_view text);

    // Whether the record's line (its text read as DebugLogFiles::ReadText reads it) holds the text.
    bool LineContains(const DebugLogFiles& files, const DebugLogFiles::Record& record);

    static constexpr size_t kWindowSize = size_t(1) << 20;  // the most read at once
    static constexpr size_t kJumpSize = DebugLogFiles::kMaxLineLength;  // read at a jump: the longest line

private:
    static constexpr int64_t kNoMatch = INT64_MAX;
    static constexpr int64_t kNotSearched = -1;

    // A window from offset; a larger one when it follows on from the present one.
    void Load(const DebugLogFiles& files, int64_t offset, bool followsOn);

    std::string mText;          // folded
    std::vector<char> mWindow;  // folded bytes of the log from mStart
    int64_t mStart = 0;
    size_t mSize = 0;              // bytes of mWindow read; fewer than asked for at the log's end
    size_t mLoadSize = kJumpSize;  // bytes asked for at the last load
    // The first match at or after mSearchedFrom in the window, kNoMatch for
    // none; kNotSearched until a line at or after mSearchedFrom asks.
    int64_t mSearchedFrom = 0;
    int64_t mMatch = kNotSearched;
};

} // namespace KS
