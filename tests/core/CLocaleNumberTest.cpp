/*
 * Checks that number parsing takes the longest valid prefix, reports how far it read, and gives
 * the same answer whatever decimal mark the process locale uses. One test runs a table through
 * both the double and the float parser; the other switches LC_NUMERIC for the whole process and
 * therefore has to put it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "core/CLocaleNumber.h"

namespace {

using KS::CLocaleNumber;

TEST(CLocaleNumberTest, ReadsTheLongestNumberPrefix)
{
    struct Case {
        const char* text;
        double value;
        // Leading blanks count, so "  -2e3x" takes 2 + 4 = 6; 0 means no number was found and the
        // end pointer stays at the start.
        size_t read;  // bytes taken
    };
    const Case cases[] = {
        {"1.5", 1.5, 3},     {"  -2e3x", -2000.0, 6}, {"0x10", 16.0, 4}, {"+.25", 0.25, 4},
        {"1e", 1.0, 1},      {"abc", 0.0, 0},         {"", 0.0, 0},      {"+-1", 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char* end = nullptr;
        EXPECT_EQ(CLocaleNumber::ParseDouble(c.text, &end), c.value);
        EXPECT_EQ(size_t(end - c.text), c.read);
        EXPECT_EQ(CLocaleNumber::ParseFloat(c.text, &end), float(c.value));
        EXPECT_EQ(size_t(end - c.text), c.read);
    }
    // 1e50 is beyond the float range, about 3.4e38, yet an ordinary double.
    EXPECT_TRUE(std::isinf(CLocaleNumber::ParseFloat("1e50", nullptr)));
    EXPECT_EQ(CLocaleNumber::ParseDouble("1e50", nullptr), 1e50);
}

// A host may set a locale whose decimal mark is a comma; files keep the point.
TEST(CLocaleNumberTest, IgnoresTheProcessLocale)
{
    // Copied into a string because a later setlocale call may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "fr_FR"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    char* end = nullptr;
    const char text[] = "1.5";
    const double asDouble = CLocaleNumber::ParseDouble(text, &end);
    const size_t readDouble = size_t(end - text);
    const float asFloat = CLocaleNumber::ParseFloat(text, &end);
    const size_t readFloat = size_t(end - text);
    // Even in this locale the comma ends the number, so only the 1 is read.
    const double comma15 = CLocaleNumber::ParseDouble("1,5", nullptr);
    // The old locale returns before the checks, so they and later tests run under it.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(asDouble, 1.5) << comma;
    EXPECT_EQ(readDouble, 3u);
    EXPECT_EQ(asFloat, 1.5f);
    EXPECT_EQ(readFloat, 3u);
    EXPECT_EQ(comma15, 1.0);
}

} // namespace
