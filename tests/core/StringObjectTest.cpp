/*
 * Checks how StringObject edits, formats, searches, compares and splits text, mostly by tables: a
 * row holds an input and the expected result, and a loop builds a fresh string with Make, runs the
 * operation and often reads the bytes back with Text. SCOPED_TRACE puts the row into a failure
 * message. Handles that refer to no string, made by default or by DeadHandle, are passed as
 * arguments to show what the methods do without a second text.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/ObjectTracker.h"
#include "core/StringObject.h"

namespace {

using KS::Handle;
using KS::StringObject;

// Takes a std::string so that a row can hold zero bytes, at which a C string would end.
Handle<StringObject> Make(const std::string& bytes, int32_t pool = 0)
{
    return StringObject::CreateFromStdString(bytes, pool);
}

// Goes by Length and not by the terminator, so "a\0b" comes back as three bytes and leftovers
// behind the expected text show as a mismatch.
std::string Text(const Handle<StringObject>& string)
{
    return std::string(string->CString(), string->Length());
}

// A handle that held a string which no longer exists.
Handle<StringObject> DeadHandle()
{
    // Two handles share the string and both are cleared, so neither holds it when the copy is
    // returned.
    Handle<StringObject> string = Make("gone");
    Handle<StringObject> copy = string;
    copy.Clear();
    string.Clear();
    return copy;
}

struct EditCase {
    const char* name;
    std::string input;
    // Gets the object itself, so a row can pass the string's own CString() back into the call that
    // changes it.
    std::function<void(StringObject&)> edit;
    std::string expected;
};

// The case rows fix how bytes outside ASCII are treated. A whole UTF-8 sequence is copied as it
// is, while a byte that belongs to none is taken as a code point of that value and encoded: A9
// becomes C2 A9, and F8 becomes C3 B8. The cut-short E2 89 is two such bytes and gives C3 A2 C2
// 89, so the text can grow while its case changes.
TEST(StringObjectTest, EditsGiveExpectedBytes)
{
    // Replace starts again at the front after a hit, so text joined by a replacement can match:
    // "banana" with "ana" to "a" becomes "bana", then "ba", and "aabb" without "ab" becomes "ab",
    // then nothing. That would not end when the replacement holds the search text, so those rows
    // expect a single pass in which inserted text is not searched: "aaa" with "a" to "aa" gives
    // six letters.
    const std::vector<EditCase> cases = {
        {"Trim mixed whitespace", "\t x\r\n", [](StringObject& s) { s.Trim(); }, "x"},
        {"Trim vertical tab and form feed", "\v\f", [](StringObject& s) { s.Trim(); }, ""},
        {"Trim keeps inner spaces", "  a b  ", [](StringObject& s) { s.Trim(); }, "a b"},
        {"LTrim front only", " \vx ", [](StringObject& s) { s.LTrim(); }, "x "},
        {"RTrim back only", " x\f\n", [](StringObject& s) { s.RTrim(); }, " x"},
        {"RemoveWhitespace keeps vertical tab", "a\vb c", [](StringObject& s) { s.RemoveWhitespace(); }, "a\vbc"},
        {"RemoveWhitespace everywhere", " a\tb\r\nc ", [](StringObject& s) { s.RemoveWhitespace(); }, "abc"},
        {"Escape specials", "a\nb\tc\\d\"e\rf\fg\vh\xC3\xA9",
         [](StringObject& s) { s.Escape(); }, "a\\nb\\tc\\\\d\\\"e\\rf\\fg\vh\xC3\xA9"},
        {"Unescape specials", "a\\nb\\tc\\\\d\\\"e\\rf\\fg", [](StringObject& s) { s.Unescape(); },
         "a\nb\tc\\d\"e\rf\fg"},
        {"Unescape unknown pair stays", "\\x", [](StringObject& s) { s.Unescape(); }, "\\x"},
        {"Unescape trailing backslash stays", "ab\\", [](StringObject& s) { s.Unescape(); }, "ab\\"},
        {"Unescape escaped backslash then n", "\\\\n", [](StringObject& s) { s.Unescape(); }, "\\n"},
        {"ToUpper leaves non-ASCII", "stra\xC3\x9F" "e", [](StringObject& s) { s.ToUpper(); }, "STRA\xC3\x9F" "E"},
        {"ToLower leaves non-ASCII letters", "\xC3\x80" "BC", [](StringObject& s) { s.ToLower(); }, "\xC3\x80" "bc"},
        {"ToLower stray continuation byte", "A\xA9", [](StringObject& s) { s.ToLower(); }, "a\xC2\xA9"},
        {"ToLower byte above 247", "\xF8Z", [](StringObject& s) { s.ToLower(); }, "\xC3\xB8z"},
        {"ToLower keeps four-byte sequence", "X\xF0\x9F\x98\x80", [](StringObject& s) { s.ToLower(); },
         "x\xF0\x9F\x98\x80"},
        // A sequence cut short at the end comes out byte by byte, as stray bytes.
        {"ToLower cut-short tail", "A\xE2\x89", [](StringObject& s) { s.ToLower(); }, "a\xC3\xA2\xC2\x89"},
        {"ToUpper cut-short two-byte lead", "a\xC3", [](StringObject& s) { s.ToUpper(); }, "A\xC3\x83"},
        {"ToLower empty", "", [](StringObject& s) { s.ToLower(); }, ""},
        {"Replace joins removed occurrences", "aabb", [](StringObject& s) { s.Replace("ab", ""); }, ""},
        {"Replace folder prefix", "Layer/Sub/Obj", [](StringObject& s) { s.Replace("Layer/", ""); }, "Sub/Obj"},
        {"Replace every occurrence", "a.b.c", [](StringObject& s) { s.Replace(".", "--"); }, "a--b--c"},
        {"Replace restarts at the front", "banana", [](StringObject& s) { s.Replace("ana", "a"); }, "ba"},
        {"Replace overlapping hits", "aaa", [](StringObject& s) { s.Replace("aa", "b"); }, "ba"},
        {"Replace empty search changes nothing", "abc", [](StringObject& s) { s.Replace("", "x"); }, "abc"},
        {"Replace holding search ends", "aaa", [](StringObject& s) { s.Replace("a", "aa"); }, "aaaaaa"},
        {"Replace holding search in middle", "abcabc", [](StringObject& s) { s.Replace("b", "xbx"); },
         "axbxcaxbxc"},
        {"Replace with own text", "abab", [](StringObject& s) { s.Replace(s.CString(), "z"); }, "z"},
        // Long enough that the replacing moves the text: the arguments read from it must be copies.
        {"Replace by own text", "a long text holding b once", [](StringObject& s) { s.Replace("b", s.CString()); },
         "a long text holding a long text holding b once once"},
        {"Replace own tail by text", "a long text ending in tail", [](StringObject& s) {
             // Offset 22 is where "tail" begins, so the search text lies in the bytes being
             // replaced. The replacement holds "tail" as well, which makes this a single-pass
             // case.
             s.Replace(s.CString() + 22, "a tail grown far longer"); }, "a long text ending in a tail grown far longer"},
        {"ReplaceCharacter", "a/b/c", [](StringObject& s) { s.ReplaceCharacter('/', '_'); }, "a_b_c"},
        {"Remove middle", "abcdef", [](StringObject& s) { s.Remove(1, 3); }, "adef"},
        {"Remove end clipped", "abcdef", [](StringObject& s) { s.Remove(4, 100); }, "abcd"},
        {"Remove empty range", "abc", [](StringObject& s) { s.Remove(2, 1); }, "abc"},
        {"Append and Prepend", "b", [](StringObject& s) { s.Append("c"); s.Prepend("a"); }, "abc"},
        {"Append own text", "ab", [](StringObject& s) { s.Append(s.CString()); }, "abab"},
        {"Prepend own text", "ab", [](StringObject& s) { s.Prepend(s.CString()); }, "abab"},
        {"Append null does nothing", "ab", [](StringObject& s) { s.Append(static_cast<const char*>(nullptr)); },
         "ab"},
        {"Set buffer slice", "x", [](StringObject& s) { s.Set("0123456789", 2, 3); }, "234"},
        {"Set null", "x", [](StringObject& s) { s.Set(static_cast<const char*>(nullptr)); }, ""},
        {"Format replaces", "old", [](StringObject& s) { s.Format("%d-%s", 7, "x"); }, "7-x"},
        {"Format of own text", "ab", [](StringObject& s) { s.Format("%s|%s", s.CString(), s.CString()); }, "ab|ab"},
        {"Format empty result empties", "old", [](StringObject& s) { s.Format("%s", ""); }, ""},
        {"AppendFormat appends", "n=", [](StringObject& s) { s.AppendFormat("%03d", 5); }, "n=005"},
        {"AppendFormat empty result keeps", "keep", [](StringObject& s) { s.AppendFormat("%s", ""); }, "keep"},
    };
    // The number pairs in the rows differ in meaning. Remove takes a start and an end that is left
    // out, so Remove(1, 3) on "abcdef" drops "bc", and an end before the start drops nothing. Set
    // takes a start and a count, so 2 and 3 pick "234" from the digits.
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<StringObject> string = Make(c.input);
        c.edit(*string.Get());
        EXPECT_EQ(Text(string), c.expected);
    }
}

TEST(StringObjectTest, FormatHasNoLengthLimit)
{
    Handle<StringObject> string = Make("");
    // The result is 10,002 bytes with the brackets; formatting through a smaller fixed buffer
    // would cut it.
    const std::string long_text(10000, 'q');
    string->Format("<%s>", long_text.c_str());
    EXPECT_EQ(Text(string), "<" + long_text + ">");
}

// The attribute has the compiler check the arguments from the fourth on against the format, the
// third parameter. It stands on a declaration of its own because GCC does not accept it there on a
// definition.
int Print(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Print(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The result is kept in a local because va_end has to run before the function returns.
    int result = StringObject::vsnPrintf(buffer, size, format, arguments);
    va_end(arguments);
    return result;
}

// The size includes the terminator, so 4 bytes hold "abc" but not "abcd". In the second case the
// buffer still gets "abc" and its terminator, but the result is -1, where the standard vsnprintf
// would return 4. A caller therefore can't learn from the result how much room is needed.
TEST(StringObjectTest, VsnPrintfReportsOnlyWholeResults)
{
    struct Case {
        size_t size;
        const char* text;
        int result;
        const char* buffer;
    };
    const Case cases[] = {
        {8, "abc", 3, "abc"},
        {4, "abc", 3, "abc"},  // exactly fits with its NUL
        {4, "abcd", -1, "abc"},
        {1, "", 0, ""},
        {1, "a", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[8];
        // Without this fill, a zero byte that happened to be in the buffer could hide a missing
        // terminator.
        std::memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(Print(buffer, c.size, "%s", c.text), c.result);
        EXPECT_STREQ(buffer, c.buffer);
    }
    // With size 0 there is no room even for a terminator, so the byte must keep its value.
    char untouched = 'Z';
    EXPECT_EQ(Print(&untouched, 0, "%s", "a"), -1);
    EXPECT_EQ(untouched, 'Z');
}

// The way back works because Escape doubles the backslash too. A backslash followed by the letter
// n becomes two backslashes and n; Unescape takes the two as one pair and leaves the n alone,
// instead of making a line feed of it.
TEST(StringObjectTest, EscapeThenUnescapeGivesEveryByteBack)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte) {
        // Byte 0 is among them, so both directions have to go by the length.
        all += char(byte);
    }
    for (const std::string& input : {all, std::string("\\n\\\\\"\n\\"), std::string("\\")}) {
        Handle<StringObject> string = Make(input);
        string->Escape();
        // A line feed that Escape left as it was would survive the way back unnoticed, so its
        // absence is checked here.
        EXPECT_EQ(Text(string).find('\n'), std::string::npos);
        string->Unescape();
        EXPECT_EQ(Text(string), input);
    }
}

TEST(StringObjectTest, FindFirstAndFindLast)
{
    // Positions are byte offsets, with -1 for no match. An empty search text matches at both ends,
    // so in "abc" it is found first at 0 and last at 3, the length.
    struct Case {
        const char* text;
        const char* search;
        int64_t first;
        int64_t last;
    };
    const Case cases[] = {
        {"abcabc", "bc", 1, 4},
        {"abc", "", 0, 3},
        {"ab", "abc", -1, -1},
        {"abc", "x", -1, -1},
        {"abc", nullptr, -1, -1},
        {"", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Handle<StringObject> string = Make(c.text);
        EXPECT_EQ(string->FindFirst(c.search), c.first);
        EXPECT_EQ(string->FindLast(c.search), c.last);
    }
}

// The tables fix the sign of a comparison and not its size: 5 gives 1 - 0 = 1, and -5 gives 0 - 1
// = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(StringObjectTest, ComparisonsByTable)
{
    struct Case {
        std::string text;
        std::string other;
        int compare;  // sign
        bool equals;
        bool equalsIgnoreCase;
        bool startsWith;
        bool endsWith;
        bool contains;
        bool containsIgnoreCase;
    };
    // Folding covers ASCII letters alone. "[" and "{" lie 32 apart, just like "A" and "a", so
    // folding by that distance without checking for a letter would make them equal. Byte C3 has to
    // sort after "z", which a signed char would turn around. The rows with an empty second text
    // also fix a difference: Contains finds it, ContainsIgnoreCase does not.
    const Case cases[] = {
        {"abc", "abc", 0, true, true, true, true, true, true},
        {"ABC", "abc", -1, false, true, false, false, false, true},
        {"abc", "abd", -1, false, false, false, false, false, false},
        {"ab", "abc", -1, false, false, false, false, false, false},
        {"abc", "ab", 1, false, false, true, false, true, true},
        {"abc", "bc", -1, false, false, false, true, true, true},
        {"abc", "", 1, false, false, true, true, true, false},
        {"", "", 0, true, true, true, true, true, false},
        {"Hello World", "WORLD", -1, false, false, false, false, false, true},
        {"\xC3\x80" "BC", "\xC3\xA0" "bc", -1, false, false, false, false, false, false},
        {"[", "{", -1, false, false, false, false, false, false},  // only letters fold
        {"\xC3", "z", 1, false, false, false, false, false, false},  // bytes order unsigned
        {std::string("a\0b", 3), "a", 1, false, false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.other);
        Handle<StringObject> string = Make(c.text);
        Handle<StringObject> other = Make(c.other);
        // No second text in the table holds a zero byte, so the C string and the handle carry the
        // same bytes and the two forms of a call can share one expectation.
        const char* otherText = c.other.c_str();
        EXPECT_EQ(Sign(string->Compare(otherText)), c.compare);
        EXPECT_EQ(Sign(string->Compare(other)), c.compare);
        EXPECT_EQ(string->Equals(otherText), c.equals);
        EXPECT_EQ(string->Equals(other), c.equals);
        EXPECT_EQ(string->EqualsIgnoreCase(otherText), c.equalsIgnoreCase);
        EXPECT_EQ(string->EqualsIgnoreCase(other), c.equalsIgnoreCase);
        EXPECT_EQ(string->StartsWith(otherText), c.startsWith);
        EXPECT_EQ(string->StartsWith(other), c.startsWith);
        EXPECT_EQ(string->EndsWith(otherText), c.endsWith);
        EXPECT_EQ(string->EndsWith(other), c.endsWith);
        EXPECT_EQ(string->Contains(otherText), c.contains);
        EXPECT_EQ(string->Contains(other), c.contains);
        EXPECT_EQ(string->ContainsIgnoreCase(otherText), c.containsIgnoreCase);
        EXPECT_EQ(string->ContainsIgnoreCase(other), c.containsIgnoreCase);
    }
}

TEST(StringObjectTest, InvalidHandleAndNullArguments)
{
    Handle<StringObject> string = Make("abc");
    for (const Handle<StringObject>& invalid : {Handle<StringObject>(), DeadHandle()}) {
        // 0 is also the result for equal texts, so Compare alone can't tell an invalid handle from
        // a match; Equals can.
        EXPECT_EQ(string->Compare(invalid), 0);
        EXPECT_FALSE(string->Equals(invalid));
        EXPECT_FALSE(string->EqualsIgnoreCase(invalid));
        EXPECT_FALSE(string->StartsWith(invalid));
        EXPECT_FALSE(string->EndsWith(invalid));
        EXPECT_FALSE(string->Contains(invalid));
        EXPECT_FALSE(string->ContainsIgnoreCase(invalid));
        string->Append(invalid);
        string->Prepend(invalid);
        EXPECT_EQ(Text(string), "abc");
    }
    // A typed variable makes clear which overload is meant, since these methods also take handles.
    const char* null = nullptr;
    EXPECT_FALSE(string->Equals(null));
    EXPECT_FALSE(string->EqualsIgnoreCase(null));
    EXPECT_FALSE(string->StartsWith(null));
    EXPECT_FALSE(string->EndsWith(null));
    EXPECT_FALSE(string->Contains(null));
    EXPECT_FALSE(string->ContainsIgnoreCase(null));
    string->Replace(null, "x");
    EXPECT_EQ(Text(string), "abc");

    // Unlike Append and Prepend, which leave the text alone, Set with an invalid handle empties
    // it, as Set with a null pointer does.
    string->Set(DeadHandle());
    EXPECT_EQ(Text(string), "");
}

TEST(StringObjectTest, HandleArgumentsUseTheOtherText)
{
    Handle<StringObject> string = Make("b");
    string->Append(Make("c"));
    string->Prepend(Make("a"));
    EXPECT_EQ(Text(string), "abc");
    // The source and the target are one object here, so its text must not be lost or read while
    // half changed. The same goes for the Set below, which would end up empty if it cleared the
    // string before copying.
    string->Append(string);
    EXPECT_EQ(Text(string), "abcabc");
    string->Set(string);
    EXPECT_EQ(Text(string), "abcabc");
    string->Set(Make("z"));
    EXPECT_EQ(Text(string), "z");
    EXPECT_EQ(Text(StringObject::CreateFromCString(nullptr, 0)), "");
}

// Delimiters are kept as tokens, one for each occurrence, so "a==b" gives four tokens and no empty
// one between the signs. They are matched as whole UTF-8 characters: the three bytes E2 89 A0 form
// one delimiter. An empty delimiter list leaves the text in one piece, while a null list or an
// empty text gives no tokens.
TEST(StringObjectTest, TokenizeByTable)
{
    struct Case {
        std::string text;
        const char* delimiters;
        std::vector<std::string> tokens;
    };
    const std::vector<Case> cases = {
        {"list:Items[2][3]", ":[]", {"list", ":", "Items", "[", "2", "]", "[", "3", "]"}},
        {"a::b", ":[]", {"a", ":", ":", "b"}},
        {"a==b", "=", {"a", "=", "=", "b"}},
        {"=", "=", {"="}},
        {"x\xE2\x89\xA0" "1", "\xE2\x89\xA0", {"x", "\xE2\x89\xA0", "1"}},
        {"a<=b", "=<>!\xE2\x89\xA0", {"a", "<", "=", "b"}},
        {"whole text", "", {"whole text"}},
        {"", ":", {}},
        {"abc", nullptr, {}},
        {"=a=", "=", {"=", "a", "="}},
        // A cut-short sequence at the end becomes part of the last token.
        {"a=\xE2\x89", "=", {"a", "=", "\xE2\x89"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<Handle<StringObject>> tokens;
        // The source string is a temporary that ends with this statement. The tokens are strings
        // of their own, so they can be read afterwards.
        Make(c.text)->Tokenize(tokens, c.delimiters);
        std::vector<std::string> texts;
        for (const Handle<StringObject>& token : tokens) {
            texts.push_back(Text(token));
        }
        EXPECT_EQ(texts, c.tokens);
    }
}

TEST(StringObjectTest, NewStringsLiveInTheSourcePoolAndTokenizeAppends)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    Handle<StringObject> source = Make("abcdef", pool);
    // The second argument is an end that is left out, not a count: 2 to 100 is clipped to "cdef",
    // and 1 to 1 is empty where a count would give "b". A start at the length is allowed and gives
    // an empty string.
    Handle<StringObject> sub = source->SubString(2, 100);
    EXPECT_EQ(Text(sub), "cdef");
    EXPECT_EQ(sub->GetPool(), pool);
    EXPECT_EQ(Text(source->SubString(6, 10)), "");
    EXPECT_EQ(Text(source->SubString(1, 1)), "");

    std::vector<Handle<StringObject>> tokens;
    Make("a,b", pool)->Tokenize(tokens, ",");
    Make("c", pool)->Tokenize(tokens, ",");
    // Three tokens, "a", "," and "b", come from the first call; the second adds "c" behind them
    // instead of clearing the vector.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(Text(tokens[0]), "a");
    EXPECT_EQ(Text(tokens[3]), "c");
    for (const Handle<StringObject>& token : tokens) {
        EXPECT_EQ(token->GetPool(), pool);
    }
}

TEST(StringObjectTest, FilenameExtensionByTable)
{
    // The result starts after the last dot that is not the final character, and is the whole text
    // if there is none. In "a.b." the closing dot is passed over and the one at offset 1 counts,
    // giving "b."; "file." has no other dot and comes back whole.
    const std::pair<const char*, const char*> cases[] = {
        {"readme", "readme"}, {"file.", "file."}, {".txt", "txt"}, {"a.b.c", "c"},
        {"", ""},             {"a.b.", "b."},     {"dir.d/image.png", "png"},
    };
    for (const auto& [text, extension] : cases) {
        SCOPED_TRACE(text);
        Handle<StringObject> string = Make(text);
        // Points into the string, so the handle has to stay alive and the text unchanged while the
        // result is read.
        const char* result = string->GetFilenameExtension();
        EXPECT_STREQ(result, extension);
        // Points into the string's own bytes.
        EXPECT_GE(result, string->CString());
        EXPECT_LE(result, string->CString() + string->Length());
    }
}

TEST(StringObjectTest, ComparatorOrdersMapKeysByBytes)
{
    std::map<Handle<StringObject>, int, StringObject::Comparator> map;
    for (const char* key : {"b", "ab", "a", "B"}) {
        // Since C++17 the right side of an assignment is evaluated first, so the size is read
        // before the key goes in: "b" gets 0 and "ab" gets 1, which is looked up below.
        map[Make(key)] = int(map.size());
    }
    std::vector<std::string> order;
    for (const auto& [key, value] : map) {
        order.push_back(Text(key));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"B", "a", "ab", "b"}));
    // Looks up with a new string of the same bytes: keys match by text, not by object.
    ASSERT_NE(map.find(Make("ab")), map.end());
    EXPECT_EQ(map.find(Make("ab"))->second, 1);
    EXPECT_EQ(map.find(Make("abc")), map.end());
    EXPECT_FALSE(StringObject::Comparator()(Handle<StringObject>(), Make("a")));
}

TEST(StringObjectTest, IsWhitespaceOnlyFourBytes)
{
    for (int byte = 0; byte < 256; ++byte) {
        // Trim strips vertical tab and form feed as well, so it can't rely on this set alone.
        bool expected = byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
        EXPECT_EQ(KS::IsWhitespace(uint8_t(byte)), expected) << byte;
    }
}

} // namespace
