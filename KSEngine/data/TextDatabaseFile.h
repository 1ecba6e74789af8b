#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/TextDatabaseLine.h"

namespace KS {

// The text database file: UTF-8 lines ending in LF (CR is trimmed like other
// white space), with "### " folder headers, "##" comments, "key=text" entries,
// "source.ext=replacement.ext" remap lines and backslash escapes. What the
// writer produces reads back as the same lines, but for blank lines, a folder
// change without a folder line, which comes back as one, and lines without a
// text, of which only the comment comes back, as a comment-only line.
class TextDatabaseFile {
public:
    // Reads the line that starts at byte start of text[0, length) into line
    // (kind kBlank for a blank line) and returns the offset just past its LF.
    // A folder line replaces folder, the current folder, which the other lines
    // take a copy of. New strings go into pool. Never reads at or past length.
    static size_t ReadLine(const char* text, size_t start, size_t length, Handle<StringObject>& folder,
                           TextDatabaseLine& line, int32_t pool);
    // Where one line's own text lies in a written file: after its folder
    // header, before its LF; empty for a folder line.
    struct BodySpan {
        size_t begin = 0;
        size_t end = 0;
    };

    // The whole file text for the lines; with spans, also one span per line.
    static std::string Write(const std::vector<TextDatabaseLine>& lines, int32_t pool,
                             std::vector<BodySpan>* spans = nullptr);
    // What Write puts in the span of a line other than a folder line, so that
    // a changed line is written into the file text alone.
    static std::string WriteBody(const TextDatabaseLine& line, int32_t pool);
};

} // namespace KS
