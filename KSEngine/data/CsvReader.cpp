/*
 * One pass moves bytes into a field, finished fields into a line and finished lines into the
 * result, while a quoting flag decides whether a comma separates fields or belongs to one.
 */
#include "data/CsvReader.h"

namespace KS {

std::vector<CsvReader::Line> CsvReader::Read(const char* bytes, size_t length)
{
    // One line feed more closes the last line whether or not the file ends in one.
    std::string text = bytes != nullptr ? std::string(bytes, length) : std::string();
    // A text that already ends in a line feed gets one more line without fields: "a\n" gives the
    // line a and an empty one. Null or empty input gives a single empty line.
    text += '\n';

    std::vector<Line> lines;
    Line line;
    std::string field;
    bool inQuotes = false;
    size_t i = 0;
    while (i < text.size()) {
        char byte = text[i];
        if (byte == '\0') {
            break;
        }
        if (byte == '"') {
            if (inQuotes && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                i += 2;
            } else {
                inQuotes = !inQuotes;
                ++i;
            }
            continue;
        }
        bool lineEnd = byte == '\r' || byte == '\n';
        if (!lineEnd && !(byte == ',' && !inQuotes)) {
            field += byte;
            ++i;
            continue;
        }
        if (!field.empty()) {
            line.push_back(std::move(field));
            field.clear();
        }
        ++i;
        if (!lineEnd) {
            continue;
        }
        // Taken together the pair ends one line; otherwise its line feed would add an empty one.
        if (byte == '\r' && i < text.size() && text[i] == '\n') {
            ++i;
        }
        lines.push_back(std::move(line));
        line.clear();
        inQuotes = false;
    }
    return lines;
}

} // namespace KS
