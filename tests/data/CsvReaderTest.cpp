/*
 * Pins how CSV text splits into lines and fields: one test feeds a table of texts to the reader
 * and compares the nested vectors, the other shows that the length argument bounds the read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CsvReader.h"

namespace {

using Lines = std::vector<KS::CsvReader::Line>;

// The text is a std::string so that a row can hold a NUL: the NUL row passes its length, 9,
// because a plain literal would stop at the NUL.
struct CsvCase {
    const char* what;
    std::string text;
    Lines expected;
};

const CsvCase kCases[] = {
    {"plain fields", "a,b,c", {{"a", "b", "c"}}},
    {"an empty field makes no cell", "1,,2", {{"1", "2"}}},
    {"leading and trailing commas", ",a,", {{"a"}}},
    {"a quoted comma", "\"x, y\",z", {{"x, y", "z"}}},
    {"doubled quotes inside quotes", "\"say \"\"hi\"\"\"", {{"say \"hi\""}}},
    {"quoting starts and stops anywhere", "a\"b,c\"d", {{"ab,cd"}}},
    {"a quoted empty field is empty", "\"\",x", {{"x"}}},
    {"crlf ends a line", "a\r\nb", {{"a"}, {"b"}}},
    {"a lone cr ends a line", "a\rb", {{"a"}, {"b"}}},
    {"a lone lf ends a line", "a\nb", {{"a"}, {"b"}}},
    {"an empty line stays a line without fields", "a\n\nb", {{"a"}, {}, {"b"}}},
    {"a leading empty line is the first line", "\nName", {{}, {"Name"}}},
    {"a line end ends a quoted field and the quoting", "\"a\nb\"", {{"a"}, {"b"}}},
    {"a trailing line end leaves an empty last line", "a\n", {{"a"}, {}}},
    {"an unbalanced quote ends at the line end", "\"open,x\ny", {{"open,x"}, {"y"}}},
    {"spaces are kept", " 7 , ", {{" 7 ", " "}}},
    {"utf-8 passes through", "caf\xc3\xa9,\xe2\x82\xac", {{"caf\xc3\xa9", "\xe2\x82\xac"}}},
    {"a NUL ends the text and drops the line in progress", std::string("a\nb,c\0d\ne", 9), {{"a"}}},
    {"nothing at all", "", {{}}},
    {"a quote as the last byte", "x\"", {{"x"}}},
};

TEST(CsvReader, SplitsLinesAndFields)
{
    for (const CsvCase& entry : kCases) {
        SCOPED_TRACE(entry.what);
        EXPECT_EQ(KS::CsvReader::Read(entry.text.data(), entry.text.size()), entry.expected);
    }
}

TEST(CsvReader, ReadsExactlyTheGivenLength)
{
    const char text[] = "a,b\nc,d";
    // Three bytes cover "a,b" and stop before the line end, so no second line, not even an empty
    // one, may appear.
    EXPECT_EQ(KS::CsvReader::Read(text, 3), (Lines{{"a", "b"}}));
    // Empty input still gives one line without fields.
    EXPECT_EQ(KS::CsvReader::Read(nullptr, 0), (Lines{{}}));
}

} // namespace
