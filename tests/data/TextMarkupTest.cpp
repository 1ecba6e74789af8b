/*
 * Checks the rich-text tag scanner KS::TextMarkup, from its character tests and its word, hex and
 * number parsers up to Scan, which turns UTF-8 text into a list of styled spans. Small helpers
 * bring both sides of a check into the same printed form, so a mismatch shows as readable lines:
 * Span and TextRun print an expected record, ScanText prints what Scan produced. Positions in the
 * Scan tests are half-open byte ranges in the source text, with its tags still in it. The refusal
 * test has a fixture because it counts the lines sent to the log callback.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Log.h"
#include "data/MarkupSpanRecord.h"
#include "data/TextMarkup.h"

namespace {

using KS::Color;
using KS::MarkupSpanRecord;
using KS::TextMarkup;

// Exact-size vector of code points, so a read past a word's end is a sanitizer finding.
TextMarkup::CodePoints Points(const std::u32string& text)
{
    return TextMarkup::CodePoints(text.begin(), text.end());
}

// Copies each word back into a string type, so that a list of code point vectors can be compared
// with U"" literals.
std::vector<std::u32string> Words(const TextMarkup::WordList& words)
{
    std::vector<std::u32string> result;
    for (const TextMarkup::CodePoints& word : words) {
        result.emplace_back(word.begin(), word.end());
    }
    return result;
}

// Rounds each channel to six significant digits, so tiny float differences rarely matter; 128 /
// 255 prints as 0.501961.
std::string Describe(const Color& color)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.6g %.6g %.6g %.6g)", color.r, color.g, color.b, color.a);
    return text;
}

// One line per record, so a failing scan shows the whole list side by side.
std::string Describe(const MarkupSpanRecord& record)
{
    // The end is printed as exclusive, and a flag that is off prints nothing, so a plain run has
    // no words after its size.
    char text[160];
    std::snprintf(text, sizeof text, "kind %u [%d, %d) %s size %.6g%s%s%s", record.kind, record.start, record.end,
                  Describe(record.color).c_str(), record.size, record.hasColor ? " colour" : "",
                  record.bold ? " bold" : "", record.italic ? " italic" : "");
    return text;
}

std::vector<std::string> Describe(const std::vector<MarkupSpanRecord>& records)
{
    std::vector<std::string> lines;
    for (const MarkupSpanRecord& record : records) {
        lines.push_back(Describe(record));
    }
    return lines;
}

// What an expected record holds besides its kind and position. The defaults are the style of text
// outside any tag: white, size 1 and no flags.
struct Style {
    Color color = Color::WHITE;
    float size = 1.0f;
    bool hasColor = false;
    bool bold = false;
    bool italic = false;
};

const Style kPlain;
const Style kBold{Color::WHITE, 1.0f, false, true, false};
const Style kItalic{Color::WHITE, 1.0f, false, false, true};

// The flag is set even for white, because it is the only thing that tells a colour tag giving
// white from no colour tag at all.
Style Colored(const Color& color) { return {color, 1.0f, true, false, false}; }
Style Sized(float size) { return {Color::WHITE, size, false, false, false}; }

// Goes through the same Describe that prints Scan's output, so the two texts differ only when the
// fields do.
std::string Span(uint32_t kind, int32_t start, int32_t end, const Style& style = kPlain)
{
    MarkupSpanRecord record;
    record.kind = kind;
    record.start = start;
    record.end = end;
    record.color = style.color;
    record.size = style.size;
    record.hasColor = style.hasColor ? 1 : 0;
    record.bold = style.bold ? 1 : 0;
    record.italic = style.italic ? 1 : 0;
    return Describe(record);
}

std::string TextRun(int32_t start, int32_t end, const Style& style = kPlain)
{
    return Span(MarkupSpanRecord::kText, start, end, style);
}

// The pointer is passed on unchanged, so a null text reaches Scan as well.
std::vector<std::string> ScanText(const char* text)
{
    std::vector<MarkupSpanRecord> records(1);  // a stale entry that Scan must clear
    TextMarkup::Scan(text, records);
    return Describe(records);
}

// Takes channels from 0 to 255 and scales them to the range 0 to 1.
Color Hex(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// The cases sit on the edges of each class: 0x08 and 0x0E lie just outside the range from 0x09 to
// 0x0D. Breaking spaces are a smaller set than white space, with tab and the no-break space 0xA0
// left out. A smart quote also counts as a quote, the single curly quote 0x2018 as neither, and -1
// belongs to no class.
TEST(TextMarkupTest, CharacterClasses)
{
    struct Case {
        int codePoint;
        bool whitespace;
        bool breaking;
        bool quote;
        bool smartQuote;
    };
    const std::vector<Case> cases = {
        {0x08, false, false, false, false},  {0x09, true, false, false, false},   {0x0D, true, false, false, false},
        {0x0E, false, false, false, false},  {0x17, true, false, false, false},   {0x1B, false, false, false, false},
        {0x1C, true, false, false, false},   {0x20, true, true, false, false},    {0x21, false, false, false, false},
        {0xA0, true, false, false, false},   {0x1680, true, false, false, false}, {0x2000, true, false, false, false},
        {0x200B, true, true, false, false},  {0x200C, false, false, false, false}, {0x2028, true, false, false, false},
        {0x2029, true, false, false, false}, {0x202F, true, false, false, false}, {0x205F, true, false, false, false},
        {0x3000, true, true, false, false},  {'"', false, false, true, false},     {'\'', false, false, true, false},
        {0x201C, false, false, true, true},  {0x201D, false, false, true, true},  {0x2018, false, false, false, false},
        {'a', false, false, false, false},   {-1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePoint);
        EXPECT_EQ(TextMarkup::IsWhitespace(c.codePoint), c.whitespace);
        EXPECT_EQ(TextMarkup::IsBreakingSpace(c.codePoint), c.breaking);
        EXPECT_EQ(TextMarkup::IsQuote(c.codePoint), c.quote);
        EXPECT_EQ(TextMarkup::IsSmartQuote(c.codePoint), c.smartQuote);
    }
}

// The fold goes to upper case: 'a' gives 'A', and 'A' stays. The neighbours of the letter range,
// '`' before 'a' and '{' after 'z', must come back unchanged.
TEST(TextMarkupTest, ToLowerFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(TextMarkup::ToLower('a'), 'A');
    EXPECT_EQ(TextMarkup::ToLower('z'), 'Z');
    EXPECT_EQ(TextMarkup::ToLower('A'), 'A');
    EXPECT_EQ(TextMarkup::ToLower('{'), '{');
    EXPECT_EQ(TextMarkup::ToLower('`'), '`');
    // This value is negative where char is signed, and it must still pass through as it is.
    EXPECT_EQ(TextMarkup::ToLower(char(0xE1)), char(0xE1));
}

// The result is the index of the closing '>' in the whole text, not counted from the tag, or -1 on
// failure: "ab<p>" read from index 2 gives 4. Words are stored while reading, so a tag without a
// '>' or with too many words still leaves its words in the list. The result, not the list, tells
// whether there was a tag.
TEST(TextMarkupTest, ParseCommandSplitsTagsIntoWords)
{
    struct Case {
        const char* name;
        std::u32string text;
        int index;
        // Empty words count toward the limit although they are not returned. In "<a  b>" the
        // double space makes a third word, which breaks a limit of 2 while only "a" and "b" come
        // back. A negative limit means none.
        int maxWords;
        int result;
        std::vector<std::u32string> words;
    };
    const std::vector<Case> cases = {
        {"with =", U"<color=red>", 0, 255, 10, {U"color", U"red"}},
        {"with a space", U"<color red>", 0, 255, 10, {U"color", U"red"}},
        {"quoted value", U"<color=\"red\">", 0, 255, 12, {U"color", U"red"}},
        {"quoted value keeps spaces", U"<ref=\"My Label\">", 0, 255, 15, {U"ref", U"My Label"}},
        {"quote outside a value is dropped", U"<ref \"My Label\">", 0, 255, 15, {U"ref", U"My", U"Label"}},
        {"smart quotes", U"<ref=\u201Ca b\u201D>", 0, 255, 10, {U"ref", U"a b"}},
        {"closing quote ends the value", U"<v=\"a\" \"b c\">", 0, 255, 12, {U"v", U"a", U"b", U"c"}},
        {"= inside quotes splits", U"<a=\"b=c\">", 0, 255, 8, {U"a", U"b", U"c"}},
        {"quotes do not escape >", U"<a='x>y'>", 0, 255, 5, {U"a", U"x"}},
        {"other white space", U"<a\u3000b\tc>", 0, 255, 6, {U"a", U"b", U"c"}},
        {"tag later in the text", U"ab<p>", 2, 255, 4, {U"p"}},
        {"no words", U"<>", 0, 255, 1, {}},
        {"only spaces", U"<   >", 0, 255, 4, {}},
        {"no closing >", U"<abc", 0, 255, -1, {U"abc"}},
        {"index not at <", U"a<b>", 0, 255, -1, {}},
        {"index past the end", U"<b>", 3, 255, -1, {}},
        {"negative index", U"<b>", -1, 255, -1, {}},
        {"at the word limit", U"<a b>", 0, 2, 4, {U"a", U"b"}},
        {"over the word limit", U"<a b c>", 0, 2, -1, {U"a", U"b", U"c"}},
        {"empty words count", U"<a  b>", 0, 2, -1, {U"a", U"b"}},
        {"zero words allowed", U"<a>", 0, 0, -1, {U"a"}},
        {"negative limit has none", U"<a b c d>", 0, -1, 8, {U"a", U"b", U"c", U"d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that the list is emptied even when the index is refused and
        // nothing is read.
        TextMarkup::WordList words = {Points(U"stale")};
        EXPECT_EQ(TextMarkup::ParseCommand(Points(c.text), c.index, words, c.maxWords), c.result);
        EXPECT_EQ(Words(words), c.words);
    }
}

// The comparison runs until either side ends, so "r" and "reference" both match "ref". An empty
// word, a null name or a negative start does not match. A start at or past the end of a non-empty
// word leaves nothing to compare and does match, which is how "/" alone passes for "color" at 1.
TEST(TextMarkupTest, MatchCommandIsAFoldedPrefixTest)
{
    struct Case {
        std::u32string word;
        const char* name;
        int start;
        bool matches;
    };
    const std::vector<Case> cases = {
        {U"ref", "ref", 0, true},      {U"r", "ref", 0, true},        {U"REF", "ref", 0, true},
        {U"reference", "ref", 0, true}, {U"rex", "ref", 0, false},    {U"x", "ref", 0, false},
        {U"", "p", 0, false},           {U"page", "p", 0, true},      {U"/co", "color", 1, true},
        {U"/cx", "color", 1, false},    {U"/", "color", 1, true},     {U"ab", "color", 5, true},
        {U"", "color", 5, false},       {U"ref", nullptr, 0, false},  {U"ref", "ref", -1, false},
        {U"x", "", 0, true},
        // Only the low byte of a code point is compared: U+0152 ends in 0x52, "R".
        {U"\u0152ef", "ref", 0, true},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the null name gets a label of
        // its own.
        SCOPED_TRACE(std::string(c.name == nullptr ? "(null)" : c.name) + " at " + std::to_string(c.start));
        EXPECT_EQ(TextMarkup::MatchCommand(Points(c.word), c.name, c.start), c.matches);
    }
}

// A colour needs a '#' at the start index and at least six characters after it; whether these are
// hex digits does not matter. In "#fg2x3-" the pairs "fg", "2x" and "3-" give 15, 2 and 3, and
// without a fourth pair alpha is 255. A word that is not a colour parses as white.
TEST(TextMarkupTest, ParseHexColorReadsPairsAndRejectsShortValues)
{
    struct Case {
        std::u32string word;
        int start;
        bool isHex;
        Color color;
    };
    const std::vector<Case> cases = {
        {U"#ff000080", 0, true, Hex(255, 0, 0, 128)},
        {U"#00FF00", 0, true, Hex(0, 255, 0, 255)},
        {U"#0000ff8", 0, true, Hex(0, 0, 255, 255)},  // half an alpha pair is no alpha
        {U"c#11223344", 1, true, Hex(0x11, 0x22, 0x33, 0x44)},
        {U"#fg2x3-", 0, true, Hex(15, 2, 3, 255)},  // a pair stops at its first non-digit
        {U"#g0 0-0", 0, true, Hex(0, 0, 0, 255)},   // a pair starting with a non-digit is 0
        {U"red", 0, false, Color::WHITE},
        {U"#12345", 0, false, Color::WHITE},
        {U"#", 0, false, Color::WHITE},
        {U"x#123456", 2, false, Color::WHITE},
        {U"#123456", 7, false, Color::WHITE},
        {U"#123456", -1, false, Color::WHITE},
    };
    for (const Case& c : cases) {
        // The words are plain ASCII, so narrowing each code point to a char loses nothing.
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()));
        TextMarkup::CodePoints word = Points(c.word);
        EXPECT_EQ(TextMarkup::IsHexColor(word, c.start), c.isHex);
        // Compared as text, so the check does not depend on the last bit of a division by 255.
        EXPECT_EQ(Describe(TextMarkup::ParseHexColor(word, c.start)), Describe(c.color));
    }
}

// Reading stops at the first character that cannot belong to the number, so "3px" is 3 and "1e" is
// 1. Text without a number, or a start outside the word, gives 0, and a value too large for a
// float becomes infinity with its sign. The part from the start index may have at most 31 code
// points: 30 zeros and a 7 give 7, one more zero gives 0.
TEST(TextMarkupTest, ParseFloatReadsTheLeadingNumber)
{
    struct Case {
        std::u32string word;
        int start;
        float value;
    };
    const std::vector<Case> cases = {
        {U"2", 0, 2.0f},
        {U"  2.5", 0, 2.5f},
        {U"3px", 0, 3.0f},
        {U"+4", 0, 4.0f},
        {U"-1.5", 0, -1.5f},
        {U"1e2", 0, 100.0f},
        {U"1e", 0, 1.0f},
        {U"x0.25", 1, 0.25f},
        {U"abc", 0, 0.0f},
        {U"+-1", 0, 0.0f},
        {U"", 0, 0.0f},
        {U"2", 1, 0.0f},
        {U"2", -1, 0.0f},
        {U"1e999", 0, std::numeric_limits<float>::infinity()},
        {U"1e50", 0, std::numeric_limits<float>::infinity()},
        {U"-1e50", 0, -std::numeric_limits<float>::infinity()},
        {U"0x2", 0, 2.0f},
        {U"0x1.8p1", 0, 3.0f},
        {U" \t\n7", 0, 7.0f},
        {std::u32string(30, U'0') + U"7", 0, 7.0f},  // 31 code points
        {std::u32string(31, U'0') + U"7", 0, 0.0f},
        {U"xx" + std::u32string(30, U'0') + U"7", 2, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word.begin(), c.word.end()));
        EXPECT_FLOAT_EQ(TextMarkup::ParseFloat(Points(c.word), c.start), c.value);
    }
}

// The last element of each stack is the one in force, so sizes {3, 2} give 2. With all stacks
// empty the record has the plain style.
TEST(TextMarkupTest, ApplyStyleTakesTheStackTops)
{
    MarkupSpanRecord record;
    TextMarkup::ApplyStyle(record, {}, {}, {}, {});
    EXPECT_EQ(Describe(record), TextRun(0, 0));

    // The colour stack is not empty, so hasColor comes on along with green, the entry on top of
    // red.
    TextMarkup::ApplyStyle(record, {Color::RED, Color::GREEN}, {3.0f, 2.0f}, {true}, {true, true});
    EXPECT_EQ(Describe(record), TextRun(0, 0, {Color::GREEN, 2.0f, true, true, true}));
}

// Open and close are the code point indices of '<' and '>', and the result is a half-open byte
// range. In <ref "ab"> the label is code points 6 and 7, so at two bytes each it runs from 12 to
// 16. Without a quote the range is the whole tag with both brackets.
TEST(TextMarkupTest, FindLabelCoversTheTagOrItsQuotedLabel)
{
    struct Case {
        const char* name;
        std::u32string text;
        int open;
        int close;
        int32_t start;
        int32_t end;
    };
    // Offsets as if every code point were two bytes, so code point and byte positions differ.
    const std::vector<Case> cases = {
        {"whole tag", U"x<var n>", 1, 7, 2, 16},
        {"quoted label", U"<ref \"ab\">", 0, 9, 12, 16},
        {"unclosed quote ends at >", U"<ref 'ab>", 0, 8, 12, 16},
        {"empty label", U"<ref \"\">", 0, 7, 12, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextMarkup::CodePoints text = Points(c.text);
        std::vector<int32_t> offsets;
        // There is one offset more than there are code points. The last is the end of the text,
        // which is needed when '>' is the final character.
        for (size_t i = 0; i <= text.size(); ++i) {
            offsets.push_back(int32_t(i * 2));
        }
        int32_t start = -1;
        int32_t end = -1;
        ASSERT_TRUE(TextMarkup::FindLabel(text, offsets, c.open, c.close, start, end));
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// Collects the lines that reach the log callback. The lambda captures nothing, so the list it
// fills has to be static, and SetUp clears it because it outlives each test.
class TextMarkupErrorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sErrors.clear();
        KS::HostCallbacks::SetLog(nullptr, [](const char* line) { sErrors.emplace_back(line); });
    }
    // Without this the callback would stay installed and go on filling the list during later
    // tests.
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }

    static std::vector<std::string> sErrors;
};

std::vector<std::string> TextMarkupErrorTest::sErrors;

// A refused call logs one line and leaves its outputs alone. Three FindLabel calls and three
// AppendRun calls make the six lines, and start is still -1.
TEST_F(TextMarkupErrorTest, IndicesOutsideTheTextAreRefused)
{
    TextMarkup::CodePoints text = Points(U"<b>");
    std::vector<int32_t> offsets = {0, 1, 2, 3};
    int32_t start = -1;
    int32_t end = -1;
    // Three code points have indices 0 to 2, so a close of 3 is outside the text.
    EXPECT_FALSE(TextMarkup::FindLabel(text, offsets, 0, 3, start, end));
    // The '>' has to come after its '<', so equal indices are refused.
    EXPECT_FALSE(TextMarkup::FindLabel(text, offsets, 2, 2, start, end));
    // The tag ends at the offset after its '>', and with three offsets there is no entry 3.
    EXPECT_FALSE(TextMarkup::FindLabel(text, {0, 1, 2}, 0, 2, start, end));
    EXPECT_EQ(start, -1);

    std::vector<MarkupSpanRecord> records;
    // The refused runs, in order: one ends past the last offset, one ends before it starts, and
    // one starts below 0.
    TextMarkup::AppendRun(records, MarkupSpanRecord(), offsets, 0, 4);
    TextMarkup::AppendRun(records, MarkupSpanRecord(), offsets, 2, 1);
    TextMarkup::AppendRun(records, MarkupSpanRecord(), offsets, -1, 1);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(sErrors.size(), 6u);

    // The run keeps the style but takes its own kind and span.
    const MarkupSpanRecord style{MarkupSpanRecord::kWait, 9, 9, Color::RED, 2.0f, 1, 1, 0};
    TextMarkup::AppendRun(records, style, offsets, 1, 3);
    EXPECT_EQ(Describe(records), (std::vector<std::string>{TextRun(1, 3, {Color::RED, 2.0f, true, true, false})}));
}

// Style tags and delay give no span of their own, while wait, var, ref, page and clear each add
// one. Text becomes a run only when it is not empty, and a closing tag with nothing to close has
// no effect. In "one <b>two</b> three" the opening tag takes bytes 4 to 7, so the bold run is 7 to
// 10 and the last one starts at 14.
TEST(TextMarkupTest, ScanProducesSpansForEachTag)
{
    using K = MarkupSpanRecord;
    struct Case {
        const char* text;
        std::vector<std::string> spans;
    };
    // The long tags are named strings because the cases below keep only pointers into them. This
    // one holds "p" and 254 more words, 255 in all, and with its '>' is 2 + 2 * 254 + 1 = 511
    // bytes long.
    const std::string manyWords = "<p" + [] {
        std::string words;
        for (int i = 0; i < 254; ++i) {
            words += " w";
        }
        return words;
    }();
    const std::string limitTag = manyWords + ">";  // 255 words
    // A 256th word is one too many, so all 513 bytes must come back as plain text.
    const std::string overLimitTag = manyWords + " w>";
    // The value is 31 zeros and a 2, one character more than ParseFloat takes, so the size is 0.
    // The tag is still a tag, 39 bytes long.
    const std::string longSizeTag = "<size=" + std::string(31, '0') + "2>x";
    const std::vector<Case> cases = {
        {"one <b>two</b> three", {TextRun(0, 4), TextRun(7, 10, kBold), TextRun(14, 20)}},
        {"a<bold>b</bold>c", {TextRun(0, 1), TextRun(7, 8, kBold), TextRun(15, 16)}},
        {"<color=red>a</color>b", {TextRun(11, 12, Colored(Color::RED)), TextRun(20, 21)}},
        {"<color=red>a</>b", {TextRun(11, 12, Colored(Color::RED)), TextRun(15, 16)}},
        {"<COLOR=Green>a", {TextRun(13, 14, Colored(Color::GREEN))}},
        {"<color=blue>a", {TextRun(12, 13, Colored(Color::WHITE))}},
        {"<c #11223380>x", {TextRun(13, 14, Colored(Hex(0x11, 0x22, 0x33, 0x80)))}},
        {"<color #123456>x", {TextRun(15, 16, Colored(Hex(0x12, 0x34, 0x56, 255)))}},
        {"<size=2>ab</size>c", {TextRun(8, 10, Sized(2.0f)), TextRun(17, 18)}},
        {longSizeTag.c_str(), {TextRun(39, 40, Sized(0.0f))}},  // a value of 32 characters
        {"<i><i>a</i>b", {TextRun(6, 7, kItalic), TextRun(11, 12, kItalic)}},
        {"<I>a</Italic>b", {TextRun(3, 4, kItalic), TextRun(13, 14)}},
        {"a<delay 5>b</delay>c", {TextRun(0, 1), TextRun(10, 11), TextRun(19, 20)}},
        {"<ref \"Label\">", {Span(K::kRef, 6, 11)}},
        {"<var name>", {Span(K::kVar, 0, 10)}},
        {"a<wait 1>b", {TextRun(0, 1), Span(K::kWait, 1, 9), TextRun(9, 10)}},
        {"<p>", {Span(K::kPage, 0, 3)}},
        {"<page>", {Span(K::kPage, 0, 6)}},
        {"<c>", {Span(K::kClear, 0, 3)}},
        {"<clear now>", {Span(K::kClear, 0, 11)}},
        {"<colr red>x", {Span(K::kClear, 0, 10), TextRun(10, 11)}},
        {"<color>", {Span(K::kClear, 0, 7)}},  // without a value only the "c" prefix is left
        {"<b><color=green><wait 1>", {Span(K::kWait, 16, 24, {Color::GREEN, 1.0f, true, true, false})}},
        {"<color=red><color=green>a</color>b</color>c",
         {TextRun(24, 25, Colored(Color::GREEN)), TextRun(33, 34, Colored(Color::RED)), TextRun(42, 43)}},
        {"<size 2><size 3>a</size>b", {TextRun(16, 17, Sized(3.0f)), TextRun(24, 25, Sized(2.0f))}},
        {"</b></i></size></color>x", {TextRun(23, 24)}},
        {"<b></b><color=red></color><size 2></size><delay 3>", {}},
        {limitTag.c_str(), {Span(K::kPage, 0, 511)}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        EXPECT_EQ(ScanText(c.text), c.spans);
    }
    EXPECT_EQ(ScanText(overLimitTag.c_str()), (std::vector<std::string>{TextRun(0, 513)}));
}

// A refused tag joins the text on both sides of it, so each string comes back as one run. The
// style in force is kept too: in "<b>a<size>b" the run from 3 to 11 goes across the refused tag
// and stays bold.
TEST(TextMarkupTest, ScanLeavesMalformedTagsAsText)
{
    const std::vector<const char*> texts = {
        "<wait>",          // a command that needs a value
        "<size>",
        "<ref>",
        "<zzz>",           // no command
        "</p>",
        "a<b",             // no closing >
        "<>",              // no words
        "< \t>",
        "<color #12345>x",  // a colour too short for its three pairs
        "<c #>",
        "<color=\"#fff\">",
        "\xF0<b>",  // the lead byte takes the tag as its continuation bytes
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Counted in bytes, as the spans are, so the 0xF0 case has length 4.
        int32_t length = int32_t(std::string(text).size());
        EXPECT_EQ(ScanText(text), (std::vector<std::string>{TextRun(0, length)}));
    }
    // A rejected tag does not hide the markup around it.
    EXPECT_EQ(ScanText("x<zzz>y<b>z"), (std::vector<std::string>{TextRun(0, 7), TextRun(10, 11, kBold)}));
    EXPECT_EQ(ScanText("<b>a<size>b"), (std::vector<std::string>{TextRun(3, 11, kBold)}));
}

// Read again from every "<", this text would take hours; it must take one pass.
TEST(TextMarkupTest, ScanKeepsManyUnclosedTagsAsOneRun)
{
    constexpr int32_t kOpenings = 50000;
    std::string unclosed;
    for (int32_t i = 0; i < kOpenings; ++i) {
        // There is no '>' anywhere in this text, so each of these openings has to end up as text.
        unclosed += "<b";
    }
    const int32_t length = int32_t(unclosed.size());
    EXPECT_EQ(ScanText(unclosed.c_str()), (std::vector<std::string>{TextRun(0, length)}));
    // Tags in front of the long part still count: x is italic at 3, the page tag takes 4 to 7, and
    // y at 7 joins the 100000 bytes of openings in one italic run.
    const std::string afterTags = "<i>x<p>y" + unclosed;
    EXPECT_EQ(ScanText(afterTags.c_str()),
              (std::vector<std::string>{TextRun(3, 4, kItalic), Span(MarkupSpanRecord::kPage, 4, 7, kItalic),
                                        TextRun(7, 8 + length, kItalic)}));
}

// A tag is recognised only up to a certain length, which also keeps each '<' from searching all
// the way to a distant '>'. The two tags at the end lie on either side of that limit: 1003 bytes
// is markup, 1103 bytes is text.
TEST(TextMarkupTest, ScanReadsManyOpeningsBeforeOneCloseInOnePass)
{
    // Every "<" here would close at the same far ">": none can be a tag.
    std::string openings(50000, '<');
    openings += "x>";
    const int32_t length = int32_t(openings.size());
    EXPECT_EQ(ScanText(openings.c_str()), (std::vector<std::string>{TextRun(0, length)}));
    // A tag within reach still counts after the long span.
    const std::string later = openings + "x<b>y";
    // The x joins the long run, the tag takes the next three bytes, and y starts at length + 4.
    EXPECT_EQ(ScanText(later.c_str()), (std::vector<std::string>{TextRun(0, length + 1), TextRun(length + 4, length + 5, kBold)}));
    // A short tag is markup; the same tag grown past any tag's length is text.
    const std::string shortTag = "<b" + std::string(1000, 'x') + ">y";
    EXPECT_EQ(ScanText(shortTag.c_str()), (std::vector<std::string>{TextRun(1003, 1004, kBold)}));
    const std::string longTag = "<b" + std::string(1100, 'x') + ">y";
    EXPECT_EQ(ScanText(longTag.c_str()), (std::vector<std::string>{TextRun(0, 1104)}));
}

// The first '>' ends the tag even inside quotes. Here it is byte 7, so the label is only the "a"
// at 6, and the rest is text from 8 to 11.
TEST(TextMarkupTest, ScanNeverEscapesTheFirstClosingBracket)
{
    // The label's quote is left open by the ">", so the label runs up to it.
    EXPECT_EQ(ScanText("<ref \"a>b\">"), (std::vector<std::string>{Span(MarkupSpanRecord::kRef, 6, 7), TextRun(8, 11)}));
}

// In the first text é fills bytes 0 to 2, so the bold ü starts at 2 + 3 = 5 and ends at 7. After
// the four bytes of the closing tag, the three-byte euro sign fills 11 to 14.
TEST(TextMarkupTest, ScanMeasuresUtf8TextInBytes)
{
    EXPECT_EQ(ScanText("\xC3\xA9<b>\xC3\xBC</b>\xE2\x82\xAC"),
              (std::vector<std::string>{TextRun(0, 2), TextRun(5, 7, kBold), TextRun(11, 14)}));
    // "café" in a quoted label, the é two bytes long.
    EXPECT_EQ(ScanText("<ref \"caf\xC3\xA9\">"), (std::vector<std::string>{Span(MarkupSpanRecord::kRef, 6, 11)}));
    // A smart-quoted label: each quote is three bytes.
    EXPECT_EQ(ScanText("<ref=\xE2\x80\x9Cok\xE2\x80\x9D>"),
              (std::vector<std::string>{Span(MarkupSpanRecord::kRef, 8, 10)}));
    // A sequence cut short by the end of the text comes out byte by byte.
    EXPECT_EQ(ScanText("a<b>\xE2\x82"), (std::vector<std::string>{TextRun(0, 1), TextRun(4, 6, kBold)}));
}

} // namespace
