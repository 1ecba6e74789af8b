/*
 * Runs byte strings through the UTF-8 cursor and compares each code point together with the
 * position just after it. Decode collects these pairs until Next returns false, so the expected
 * lists also fix how far the cursor moves on broken input.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Utf8Cursor.h"

namespace {

// Decodes from an exact-size heap copy, so a read past the end is a sanitizer finding.
std::vector<std::pair<uint32_t, size_t>> Decode(const std::string& bytes)
{
    std::unique_ptr<char[]> exact(new char[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    KS::Utf8Cursor cursor(exact.get(), bytes.size());
    std::vector<std::pair<uint32_t, size_t>> codePoints;
    uint32_t codePoint = 0;
    while (cursor.Next(codePoint)) {
        codePoints.emplace_back(codePoint, cursor.Position());
    }
    return codePoints;
}

TEST(Utf8CursorTest, DecodesCodePointsWithTheirEnds)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<uint32_t, size_t>> expected;
    };
    // A lead byte takes its followers' low six bits unchecked: C3 41 gives (3 << 6) | 1 = 0xC1,
    // ending at 2. A lead with too few bytes left, or a byte that can't lead, comes out as its own
    // value and moves one byte.
    const std::vector<Case> cases = {
        {"ascii", "ab", {{'a', 1}, {'b', 2}}},
        {"two, three and four bytes", "\xC3\xA9\xE2\x89\xA0\xF0\x9F\x98\x80", {{0xE9, 2}, {0x2260, 5}, {0x1F600, 9}}},
        {"stray continuation and high bytes", "\xA9\xF8\xFF", {{0xA9, 1}, {0xF8, 2}, {0xFF, 3}}},
        {"continuation bits not tested", "\xC3" "A", {{0xC1, 2}}},
        {"four-byte lead cut after two", "a\xF0\x9F", {{'a', 1}, {0xF0, 2}, {0x9F, 3}}},
        {"three-byte lead alone at end", "\xE2", {{0xE2, 1}}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.expected);
    }
}

TEST(Utf8CursorTest, NullTextHasNoCodePoints)
{
    // Null text counts as empty even when the given length is not 0.
    KS::Utf8Cursor cursor(nullptr, 5);
    uint32_t codePoint = 0;
    EXPECT_FALSE(cursor.Next(codePoint));
}

} // namespace
