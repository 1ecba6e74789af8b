/*
 * Splits markup text into records: runs of text with the colour, size, italic and bold in force,
 * and separate records for tags such as references, waits and pages. Scan decodes the UTF-8 text
 * into code points with their byte offsets, ParseCommand cuts a tag into words, and Classify turns
 * the words into an action. Scan then ends the run before the tag and either changes a style stack
 * or adds a record. What is not recognised as a tag stays in the text. Positions are code point
 * indices while scanning and byte offsets in the records.
 */
#include "data/TextMarkup.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "core/CLocaleNumber.h"
#include "core/Log.h"
#include "core/Utf8Cursor.h"

namespace KS {

namespace {

constexpr int kScanMaxWords = 255;
// Code points from "<" to ">"; a longer span is text, so no tag costs more than this to read.
constexpr int kMaxTagLength = 1024;
constexpr size_t kMaxNumberLength = 31;

// The value of a code point's low byte as a hexadecimal digit, or -1.
int HexDigit(int32_t codePoint)
{
    uint8_t byte = uint8_t(codePoint & 0xFF);
    if (byte >= '0' && byte <= '9') {
        return byte - '0';
    }
    if (byte >= 'a' && byte <= 'f') {
        return byte - 'a' + 10;
    }
    if (byte >= 'A' && byte <= 'F') {
        return byte - 'A' + 10;
    }
    return -1;
}

// Two digits read as far as they are hexadecimal: "f" then a non-digit counts 15.
float HexPair(const TextMarkup::CodePoints& word, size_t first)
{
    // Both positions must exist; ParseHexColor makes sure of the length before it calls.
    int high = HexDigit(word[first]);
    if (high < 0) {
        return 0.0f;
    }
    int low = HexDigit(word[first + 1]);
    // "80" gives 8 * 16 + 0 = 128 and so about 0.502; "8" before a non-digit gives 8 / 255, about
    // 0.031.
    return float(low < 0 ? high : high * 16 + low) / 255.0f;
}

// Case-insensitive test of one letter at a position; a letter, not a prefix of a name.
bool HasLetterAt(const TextMarkup::CodePoints& word, size_t position, char lowercase)
{
    return position < word.size() && (word[position] == lowercase || word[position] == lowercase - 'a' + 'A');
}

// What a recognised tag does to the records and the style stacks.
enum class TagAction { kNotMarkup, kNothing, kRecord, kPushColor, kPushSize, kPushItalic, kPushBold, kPopColor, kPopSize, kPopItalic, kPopBold };

struct Tag {
    TagAction action = TagAction::kNotMarkup;
    uint32_t kind = MarkupSpanRecord::kText;  // for kRecord
    Color color;                              // for kPushColor
    float size = 0.0f;                        // for kPushSize
};

Tag Action(TagAction action)
{
    Tag tag;
    tag.action = action;
    return tag;
}

Tag RecordTag(uint32_t kind)
{
    Tag tag = Action(TagAction::kRecord);
    tag.kind = kind;
    return tag;
}

Tag ColorTag(const TextMarkup::CodePoints& value)
{
    Tag tag = Action(TagAction::kPushColor);
    // Names match the way MatchCommand does it, so "r" or "redder" is red as well. value[0] below
    // exists because ParseCommand stores no empty words.
    if (TextMarkup::MatchCommand(value, "red", 0)) {
        tag.color = Color::RED;
    } else if (TextMarkup::MatchCommand(value, "green", 0)) {
        tag.color = Color::GREEN;
    } else if (value[0] == '#') {
        // A value too short for its three pairs is not a colour the designer can have meant.
        if (!TextMarkup::IsHexColor(value, 0)) {
            return Action(TagAction::kNotMarkup);
        }
        tag.color = TextMarkup::ParseHexColor(value, 0);
    } else {
        tag.color = Color::WHITE;
    }
    return tag;
}

// The commands in the order they are tried; the first match wins.
Tag Classify(const TextMarkup::WordList& words)
{
    const TextMarkup::CodePoints& command = words[0];
    // Commands with a value come first and need a second word: color=red is a colour, while color
    // alone falls through to the "c" test at the end and becomes a clear record.
    if (words.size() >= 2) {
        const TextMarkup::CodePoints& value = words[1];
        if (TextMarkup::MatchCommand(command, "ref", 0)) {
            return RecordTag(MarkupSpanRecord::kRef);
        }
        if (TextMarkup::MatchCommand(command, "color", 0)) {
            return ColorTag(value);
        }
        if (TextMarkup::MatchCommand(command, "delay", 0)) {
            // Recognised, so the tag vanishes from the text, but it leaves no record and no style
            // change.
            return Action(TagAction::kNothing);
        }
        if (TextMarkup::MatchCommand(command, "size", 0)) {
            Tag tag = Action(TagAction::kPushSize);
            tag.size = TextMarkup::ParseFloat(value, 0);
            return tag;
        }
        if (TextMarkup::MatchCommand(command, "wait", 0)) {
            return RecordTag(MarkupSpanRecord::kWait);
        }
        if (TextMarkup::MatchCommand(command, "var", 0)) {
            return RecordTag(MarkupSpanRecord::kVar);
        }
    }
    if (HasLetterAt(command, 0, 'i')) {
        return Action(TagAction::kPushItalic);
    }
    if (HasLetterAt(command, 0, 'b')) {
        return Action(TagAction::kPushBold);
    }
    if (command[0] == '/') {
        // A bare "/" is no longer than the start position, so it closes a colour.
        if (TextMarkup::MatchCommand(command, "color", 1)) {
            return Action(TagAction::kPopColor);
        }
        if (TextMarkup::MatchCommand(command, "delay", 1)) {
            return Action(TagAction::kNothing);
        }
        if (TextMarkup::MatchCommand(command, "size", 1)) {
            return Action(TagAction::kPopSize);
        }
        if (HasLetterAt(command, 1, 'i')) {
            return Action(TagAction::kPopItalic);
        }
    }
    if (TextMarkup::MatchCommand(command, "/b", 0)) {
        return Action(TagAction::kPopBold);
    }
    // MatchCommand compares just the shared length, so a longer command that starts with p, such
    // as "page", lands here too. "/ref" matches none of the tests and stays text.
    if (TextMarkup::MatchCommand(command, "p", 0)) {
        return RecordTag(MarkupSpanRecord::kPage);
    }
    if (TextMarkup::MatchCommand(command, "c", 0)) {
        return RecordTag(MarkupSpanRecord::kClear);
    }
    return Action(TagAction::kNotMarkup);
}

template <typename T>
void Pop(std::vector<T>& stack)
{
    // A closing tag without an opening one meets an empty stack and changes nothing.
    if (!stack.empty()) {
        stack.pop_back();
    }
}

} // namespace

bool TextMarkup::IsWhitespace(int codePoint)
{
    return (codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x17 || (codePoint >= 0x1C && codePoint <= 0x20) ||
           codePoint == 0xA0 || codePoint == 0x1680 || (codePoint >= 0x2000 && codePoint <= 0x200B) ||
           codePoint == 0x2028 || codePoint == 0x2029 || codePoint == 0x202F || codePoint == 0x205F ||
           codePoint == 0x3000;
}

// Narrower than IsWhitespace: tabs, line ends and the no-break spaces U+00A0 and U+202F are not in
// it, so the two tests cannot stand in for each other.
bool TextMarkup::IsBreakingSpace(int codePoint)
{
    return codePoint == 0x20 || codePoint == 0x200B || codePoint == 0x3000;
}

bool TextMarkup::IsQuote(int codePoint)
{
    return codePoint == '"' || codePoint == '\'' || IsSmartQuote(codePoint);
}

bool TextMarkup::IsSmartQuote(int codePoint)
{
    // The curly double quotes; the curly single ones are left out, so a typographic apostrophe
    // does not open or end a label.
    return codePoint == 0x201C || codePoint == 0x201D;
}

char TextMarkup::ToLower(char byte)
{
    // Folds to upper case, "a" to "A", and leaves other bytes as they are. MatchCommand folds both
    // sides, so the direction makes no difference to it.
    return (byte >= 'a' && byte <= 'z') ? char(byte - 'a' + 'A') : byte;
}

// Cuts the tag opened at index into words and returns the index of its ">", or -1 when there is no
// "<" at index, no ">" after it or too many words. ref="a b" gives the words "ref" and "a b": the
// "=" turns value mode on, and the quote then keeps the space inside the word. The first ">" ends
// the tag even inside quotes, which is why Scan can find it beforehand in nextClose.
int TextMarkup::ParseCommand(const CodePoints& text, int index, WordList& words, int maxWords)
{
    words.clear();
    if (index < 0 || size_t(index) >= text.size() || text[size_t(index)] != '<') {
        return -1;
    }
    // Empty words count against the maximum but are never stored, so a run of
    // spaces in a tag costs no memory.
    size_t wordCount = 1;
    bool currentStored = false;
    bool quoted = false;
    bool valueMode = false;
    for (size_t i = size_t(index) + 1; i < text.size(); ++i) {
        int32_t codePoint = text[i];
        if (codePoint == '>') {
            return int(i);
        }
        bool startsWord = false;
        if (IsQuote(codePoint)) {
            if (!valueMode) {
                continue;
            }
            // The opening quote of a value keeps value mode on; the closing one ends both.
            quoted = !quoted;
            valueMode = quoted;
            startsWord = true;
        } else if (codePoint == '=') {
            valueMode = true;
            startsWord = true;
        } else if (!quoted && IsWhitespace(codePoint)) {
            startsWord = true;
        }
        if (startsWord) {
            ++wordCount;
            currentStored = false;
            continue;
        }
        if (!currentStored) {
            words.emplace_back();
            currentStored = true;
        }
        words.back().push_back(codePoint);
        // Tested when a character is stored, so trailing separators do not fail a tag; a negative
        // maxWords means no limit.
        if (maxWords >= 0 && wordCount > size_t(maxWords)) {
            return -1;
        }
    }
    return -1;
}

// Compares just the length that the word from start and the name share, so either may be a prefix
// of the other: "col" and "colors" both match "color". A start at or past the end of the word
// compares nothing and matches. This makes the order of the tests in Classify part of the result.
bool TextMarkup::MatchCommand(const CodePoints& word, const char* name, int start)
{
    if (word.empty() || name == nullptr || start < 0) {
        return false;
    }
    for (size_t i = size_t(start); i < word.size() && *name != '\0'; ++i, ++name) {
        uint8_t nameByte = uint8_t(*name);
        bool agrees = word[i] == int32_t(nameByte) || ToLower(char(word[i] & 0xFF)) == ToLower(char(nameByte));
        if (!agrees) {
            return false;
        }
    }
    return true;
}

bool TextMarkup::IsHexColor(const CodePoints& word, int start)
{
    // Asks for seven code points from start, "#" and three pairs. Whether they are hexadecimal
    // digits is not checked; a pair that begins with another character counts 0.
    return start >= 0 && size_t(start) < word.size() && word[size_t(start)] == '#' && word.size() >= size_t(start) + 7;
}

Color TextMarkup::ParseHexColor(const CodePoints& word, int start)
{
    if (!IsHexColor(word, start)) {
        return Color::WHITE;
    }
    size_t first = size_t(start) + 1;
    Color color;
    color.r = HexPair(word, first);
    color.g = HexPair(word, first + 2);
    color.b = HexPair(word, first + 4);
    // Alpha needs a fourth pair: from start 0, the nine code points of "#FF800080" give 128 / 255,
    // while seven or eight code points give 1.
    color.a = word.size() >= first + 8 ? HexPair(word, first + 6) : 1.0f;
    return color;
}

float TextMarkup::ParseFloat(const CodePoints& word, int start)
{
    if (start < 0 || size_t(start) >= word.size() || word.size() - size_t(start) > kMaxNumberLength) {
        return 0.0f;
    }
    // The number is read from the low bytes, as far as the first zero byte.
    char buffer[kMaxNumberLength + 1];
    size_t length = 0;
    for (size_t i = size_t(start); i < word.size() && (word[i] & 0xFF) != 0; ++i) {
        buffer[length++] = char(word[i] & 0xFF);
    }
    buffer[length] = '\0';
    return CLocaleNumber::ParseFloat(buffer, nullptr);
}

void TextMarkup::ApplyStyle(MarkupSpanRecord& record, const std::vector<Color>& colors, const std::vector<float>& sizes,
                            const std::vector<bool>& italics, const std::vector<bool>& bolds)
{
    // The top of each stack is the innermost open tag, so closing it brings back the value
    // beneath. hasColor tells white set by a tag from no colour at all, as color is white in both
    // cases.
    record.hasColor = colors.empty() ? 0 : 1;
    record.color = colors.empty() ? Color::WHITE : colors.back();
    record.size = sizes.empty() ? 1.0f : sizes.back();
    record.italic = (!italics.empty() && italics.back()) ? 1 : 0;
    record.bold = (!bolds.empty() && bolds.back()) ? 1 : 0;
}

void TextMarkup::AppendRun(std::vector<MarkupSpanRecord>& records, const MarkupSpanRecord& style,
                           const std::vector<int32_t>& byteOffsets, int first, int end)
{
    // end may equal the number of code points, because byteOffsets has one more entry for the end
    // of the text.
    if (first < 0 || first > end || size_t(end) >= byteOffsets.size()) {
        KS_ERROR("Text run [%d, %d) lies outside the %zu byte offsets", first, end, byteOffsets.size());
        return;
    }
    MarkupSpanRecord run = style;
    run.kind = MarkupSpanRecord::kText;
    run.start = byteOffsets[size_t(first)];
    run.end = byteOffsets[size_t(end)];
    records.push_back(run);
}

bool TextMarkup::FindLabel(const CodePoints& text, const std::vector<int32_t>& byteOffsets, int open, int close,
                           int32_t& start, int32_t& end)
{
    if (open < 0 || open >= close || size_t(close) >= text.size() || size_t(close) + 1 >= byteOffsets.size()) {
        KS_ERROR("Tag [%d, %d] lies outside the text of %zu code points", open, close, text.size());
        return false;
    }
    // Starts with the whole tag, which remains the answer when it has no quotes: wait=2 at the
    // start of the text gives bytes 0 to 8, brackets included. With ref="ab" the label is the
    // quoted part, bytes 6 to 8. An opening quote without a partner runs up to the ">".
    start = byteOffsets[size_t(open)];
    end = byteOffsets[size_t(close) + 1];
    size_t i = size_t(open) + 1;
    while (i < size_t(close) && !IsQuote(text[i])) {
        ++i;
    }
    if (i == size_t(close)) {
        return true;
    }
    start = byteOffsets[++i];
    while (i < size_t(close) && !IsQuote(text[i])) {
        ++i;
    }
    end = byteOffsets[i];
    return true;
}

void TextMarkup::Scan(const char* text, std::vector<MarkupSpanRecord>& records)
{
    records.clear();
    if (text == nullptr || *text == '\0') {
        return;
    }
    size_t length = std::strlen(text);
    if (length > size_t(std::numeric_limits<int32_t>::max())) {
        KS_ERROR("Markup text of %zu bytes is too long for its byte offsets", length);
        return;
    }

    CodePoints codePoints;
    std::vector<int32_t> byteOffsets;
    Utf8Cursor cursor(text, length);
    size_t position = 0;
    uint32_t codePoint = 0;
    while (cursor.Next(codePoint)) {
        codePoints.push_back(int32_t(codePoint));
        byteOffsets.push_back(int32_t(position));
        position = cursor.Position();
    }
    // The entry past the last code point lets a run or tag that ends the text look up its end.
    byteOffsets.push_back(int32_t(length));

    std::vector<Color> colors;
    std::vector<float> sizes;
    std::vector<bool> italics;
    std::vector<bool> bolds;
    WordList words;
    int count = int(codePoints.size());
    // Where each "<" would close, found in one backward pass: a "<" with no ">"
    // after it, or one further away than any tag can be, is plain text without
    // reading the text once more for every "<".
    std::vector<int> nextClose(size_t(count) + 1, -1);
    for (int i = count - 1; i >= 0; --i) {
        // The extra last entry of -1 lets the last code point look one further. For "x>y" the list
        // becomes 1, 1, -1, -1.
        nextClose[size_t(i)] = codePoints[size_t(i)] == '>' ? i : nextClose[size_t(i) + 1];
    }
    int runStart = 0;
    // Stops after the last ">", since no tag can close beyond it; the rest goes into the final
    // run.
    for (int i = 0; i < count && nextClose[size_t(i)] >= 0; ++i) {
        if (codePoints[size_t(i)] != '<' || nextClose[size_t(i)] - i > kMaxTagLength) {
            continue;
        }
        int close = ParseCommand(codePoints, i, words, kScanMaxWords);
        if (close < 0 || words.empty()) {
            // runStart is left alone, so the "<" and what follows it stay part of the running
            // text.
            continue;
        }
        Tag tag = Classify(words);
        if (tag.action == TagAction::kNotMarkup) {
            continue;
        }
        // The tag's own push or pop applies only to the text after it.
        MarkupSpanRecord style;
        ApplyStyle(style, colors, sizes, italics, bolds);
        if (runStart < i) {
            AppendRun(records, style, byteOffsets, runStart, i);
        }
        switch (tag.action) {
        case TagAction::kRecord: {
            MarkupSpanRecord record = style;
            record.kind = tag.kind;
            if (FindLabel(codePoints, byteOffsets, i, close, record.start, record.end)) {
                records.push_back(record);
            }
            break;
        }
        case TagAction::kPushColor: colors.push_back(tag.color); break;
        case TagAction::kPushSize: sizes.push_back(tag.size); break;
        case TagAction::kPushItalic: italics.push_back(true); break;
        case TagAction::kPushBold: bolds.push_back(true); break;
        case TagAction::kPopColor: Pop(colors); break;
        case TagAction::kPopSize: Pop(sizes); break;
        case TagAction::kPopItalic: Pop(italics); break;
        case TagAction::kPopBold: Pop(bolds); break;
        case TagAction::kNothing:
        case TagAction::kNotMarkup: break;
        }
        // Moves to the ">", which the loop's own ++i then steps over. With a tag at 1 to 3, the
        // run before it was [0, 1) and the next one starts at 4.
        i = close;
        runStart = close + 1;
    }
    // Tags still open at the end need no closing; their style holds for this last run.
    if (runStart < count) {
        MarkupSpanRecord style;
        ApplyStyle(style, colors, sizes, italics, bolds);
        AppendRun(records, style, byteOffsets, runStart, count);
    }
}

} // namespace KS
