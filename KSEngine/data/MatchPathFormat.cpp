#include "data/MatchPathFormat.h"

namespace KS {

namespace {

bool EndsInFileName(const char* text)
{
    bool dotted = false;
    for (const char* byte = text; *byte != '\0'; ++byte) {
        if (*byte == '.') {
            dotted = true;
        } else if (*byte == ' ' || *byte == '/') {
            dotted = false;
        }
    }
    return dotted;
}

} // namespace

bool MatchPathFormat(const char* text, const char* otherText)
{
    return text != nullptr && otherText != nullptr && EndsInFileName(text) && EndsInFileName(otherText);
}

bool MatchPathFormat(const char* text, size_t first, size_t end)
{
    if (text == nullptr || end <= first) {
        return false;
    }
    bool leftDot = false;
    bool rightDot = false;
    bool pastEquals = false;
    for (size_t i = first; i < end && text[i] != '\n'; ++i) {
        // An escaped byte is text, not a separator, dot, space or slash.
        if (text[i] == '\\' && i + 1 < end && text[i + 1] != '\n') {
            ++i;
            continue;
        }
        switch (text[i]) {
        case '=':
            pastEquals = true;
            break;
        case '.':
            (pastEquals ? rightDot : leftDot) = true;
            break;
        case ' ':
        case '/':
            // A space or slash behind a left-hand dot makes the left side no file name.
            if (leftDot && !pastEquals) {
                leftDot = false;
            } else {
                rightDot = false;
            }
            break;
        default:
            break;
        }
    }
    return leftDot && rightDot;
}

} // namespace KS
