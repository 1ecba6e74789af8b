#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace KS {

// Splits CSV text into lines of fields. A double quote toggles quoting
// anywhere in a field and never enters it; two of them inside quotes give one.
// A comma outside quotes ends a field; a carriage return, a line feed or both
// end the field and the line, also inside quotes, and reset the quoting. Empty
// fields are dropped, so later fields of the line move left; empty lines stay
// (as lines without fields), so the first line is always the text's first. A
// NUL byte ends the text there, dropping the line in progress. Bytes pass
// through unchanged.
class CsvReader {
public:
    using Line = std::vector<std::string>;

    // Reads exactly length bytes; the last line need not end in a line break.
    static std::vector<Line> Read(const char* bytes, size_t length);
};

} // namespace KS
