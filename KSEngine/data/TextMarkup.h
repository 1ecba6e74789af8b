#pragma once

#include <cstdint>
#include <vector>

#include "data/MarkupSpanRecord.h"
#include "core/Color.h"

namespace KS {

// Reads the inline markup of text box texts: "<color red>", "<size 2>", "<i>",
// "<b>", their closing tags, and "ref", "var", "wait", "p" and "c", whose
// run-time meaning belongs to the text box. The text box's own reader builds on
// the helpers; Scan is the editor's reader, which turns a whole text into spans
// for highlighting. Texts are vectors of code points; nothing here keeps state.
class TextMarkup {
public:
    using CodePoints = std::vector<int32_t>;
    using WordList = std::vector<CodePoints>;

    // The text box lays out and breaks lines with these too.
    static bool IsWhitespace(int codePoint);
    // The spaces at which a line may break: U+0020, U+200B and U+3000.
    static bool IsBreakingSpace(int codePoint);
    // Straight double and single quotes and the two smart double quotes.
    static bool IsQuote(int codePoint);
    static bool IsSmartQuote(int codePoint);
    // Folds "a" to "z" onto "A" to "Z"; every case-insensitive comparison of
    // markup folds both sides with it, so the direction does not matter.
    static char ToLower(char byte);

    // Splits the tag starting at text[index] into words, at white space outside
    // quotes and at "="; a quoted value after "=" keeps its spaces, a quote
    // outside a value is dropped, and nothing escapes the first ">". Returns the
    // index of that ">", or -1 when text[index] is not "<", no ">" follows or
    // the tag has more than maxWords words (empty ones counted; a negative
    // maximum has no limit). The list never holds empty words.
    static int ParseCommand(const CodePoints& text, int index, WordList& words, int maxWords);
    // Prefix test from word[start]: true when the word and the name agree,
    // folded by ToLower, until either ends, so abbreviations and longer words
    // match. An empty word never matches; a non-empty word no longer than start
    // always does. A null name or a negative start never matches.
    static bool MatchCommand(const CodePoints& word, const char* name, int start);

    // True when word[start] is "#" and the three colour pairs after it exist.
    static bool IsHexColor(const CodePoints& word, int start);
    // "#RRGGBB" or "#RRGGBBAA" from word[start]; alpha 1 without its pair.
    // White when IsHexColor fails. A pair whose second digit is not
    // hexadecimal counts its first digit alone; one whose first is not counts 0.
    static Color ParseHexColor(const CodePoints& word, int start);
    // Number at the start of word[start..], read by strtof in the "C" locale:
    // leading white space is skipped, trailing characters are ignored, so
    // "0x2" reads 2 and "1e50" infinity. 0 without a number or for more than
    // 31 code points.
    static float ParseFloat(const CodePoints& word, int start);

    // Style of a record from the stack tops; an empty stack gives white without
    // the colour flag, size 1, not italic, not bold.
    static void ApplyStyle(MarkupSpanRecord& record, const std::vector<Color>& colors, const std::vector<float>& sizes,
                           const std::vector<bool>& italics, const std::vector<bool>& bolds);
    // Appends a text run over code points [first, end) with the style of the
    // style record. byteOffsets holds one entry per code point plus the text's
    // byte length. Indices outside the table append nothing and log.
    static void AppendRun(std::vector<MarkupSpanRecord>& records, const MarkupSpanRecord& style,
                          const std::vector<int32_t>& byteOffsets, int first, int end);
    // Byte span of the tag from text[open] ("<") to text[close] (">"): the
    // whole tag, or when a quote lies inside it the label after the first quote
    // up to the next quote (or up to the ">"). False for indices that do not
    // form a tag inside the text.
    static bool FindLabel(const CodePoints& text, const std::vector<int32_t>& byteOffsets, int open, int close,
                          int32_t& start, int32_t& end);

    // Replaces records with the text runs and record-producing tags of a UTF-8
    // text, in text order. Style tags and "delay" leave gaps; tags that are not
    // markup (no ">", no words, an unknown command, a missing value, a "#"
    // colour too short for its pairs) stay in the runs as plain characters.
    static void Scan(const char* text, std::vector<MarkupSpanRecord>& records);
};

} // namespace KS
