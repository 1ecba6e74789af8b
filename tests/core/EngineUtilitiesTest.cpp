/*
 * Pins down the results of the free helper functions in the KS namespace: reference numbers,
 * hashing, identifiers, text checks, number parsing and Base64. Most tests run a small table of
 * inputs and expected results through one function and print the failing input. The cases sit at
 * the edges, such as empty, null, truncated and overlong input. The tests are independent of each
 * other, except that the identifier test replaces the global clock source and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "core/EngineUtilities.h"
#include "core/TimeManager.h"

namespace {

TEST(EngineUtilitiesTest, SpecialReferencesBothWays)
{
    struct Case {
        int32_t reference;
        int64_t objectID;
    };
    // In both ranges the id is the negated reference less one, so 14 gives -15 and 1024 gives
    // -1025. The table holds the first and last number of each range, 1 to 14 and 1024 to 1151.
    const Case valid[] = {{1, -2}, {4, -5}, {14, -15}, {1024, -1025}, {1151, -1152}};
    for (const Case& c : valid) {
        EXPECT_EQ(KS::IndirectReferenceToObjectID(c.reference), c.objectID) << c.reference;
        EXPECT_EQ(KS::ObjectIDToIndirectReference(c.objectID), c.reference) << c.objectID;
    }
    // The neighbours just outside the ranges. By the formula 15 would give -16, but it has to come
    // back as -1.
    for (int32_t reference : {0, 15, 1023, 1152, -3}) {
        EXPECT_EQ(KS::IndirectReferenceToObjectID(reference), -1) << reference;
    }
    // -1 is "none"; -16 and -1024 lie between the ranges; positives are live unique ids.
    for (int64_t objectID : {int64_t(-1), int64_t(-16), int64_t(-1024), int64_t(-1153), int64_t(0), int64_t(5),
                             int64_t(0x100000001)}) {
        EXPECT_EQ(KS::ObjectIDToIndirectReference(objectID), 0) << objectID;
    }
}

TEST(EngineUtilitiesTest, AccumulateHashFoldsCompleteLittleEndianWords)
{
    const uint64_t basis = 14695981039346656037ull;
    const uint64_t prime = 1099511628211ull;
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    // Xor, then multiply, as FNV-1a does, but with a whole 4-byte word per step. The bytes 01 02
    // 03 04 are read lowest first as 0x04030201, and the product wraps at 64 bits.
    const uint64_t oneWord = (basis ^ 0x04030201u) * prime;

    EXPECT_EQ(KS::AccumulateHash(basis, bytes, 4), oneWord);
    // Of 7 bytes only the first 4 make a word; the other 3 are ignored, so they cannot tell two
    // inputs apart. With fewer than 4 the hash stays as it was.
    EXPECT_EQ(KS::AccumulateHash(basis, bytes, 7), oneWord);
    EXPECT_EQ(KS::AccumulateHash(basis, bytes, 3), basis);
    EXPECT_EQ(KS::AccumulateHash(basis, bytes, 0), basis);
    EXPECT_EQ(KS::AccumulateHash(basis, bytes, 8), (oneWord ^ 0x08070605u) * prime);
    // Word order matters, and folding in two calls equals one call.
    EXPECT_NE(KS::AccumulateHash(basis, bytes + 4, 4), oneWord);
    // This holds because the split falls on a multiple of 4. Split after 3 bytes, the first call
    // would fold nothing.
    EXPECT_EQ(KS::AccumulateHash(KS::AccumulateHash(basis, bytes, 4), bytes + 4, 4),
              KS::AccumulateHash(basis, bytes, 8));
}

uint64_t FixedNanoseconds()
{
    // The leading ABCD is there to be lost: shifted left by 16 bits, the clock leaves
    // 0x000123456789 above the 16 random bits.
    return 0xABCD000123456789ull;
}

TEST(EngineUtilitiesTest, PersistentIdentifiersCarryTheClockInTheHighBits)
{
    KS::TimeManager::SetNanosecondsSourceForTests(&FixedNanoseconds);
    uint64_t first = KS::CreatePersistentIdentifier();
    // The clock stands still, so both identifiers share their upper 48 bits. The low bits are
    // random and may even be equal, so they are not compared.
    uint64_t second = KS::CreatePersistentIdentifier();
    // The source is global; left in place, the frozen clock would reach the tests that run later.
    KS::TimeManager::SetNanosecondsSourceForTests(nullptr);
    // The top 16 bits of the clock fall off; the low 16 come from rand().
    EXPECT_EQ(first >> 16, 0x000123456789ull);
    EXPECT_EQ(second >> 16, 0x000123456789ull);
}

TEST(EngineUtilitiesTest, SkipLayerFolderIconPrefix)
{
    EXPECT_EQ(KS::SkipLayerFolderIconPrefix(nullptr), nullptr);
    const char* withFolder = "\xEF\x81\xBC  Folder";
    const char* withOpenFolder = "\xEE\x86\x85  Open";
    // Three icon bytes and two spaces make 5. The comparison is between addresses, so the result
    // must point into the same text.
    EXPECT_EQ(KS::SkipLayerFolderIconPrefix(withFolder), withFolder + 5);
    EXPECT_EQ(KS::SkipLayerFolderIconPrefix(withOpenFolder), withOpenFolder + 5);
    // Near misses: one space instead of two, an icon cut off after two bytes, and a last icon byte
    // of 86 instead of 85. The cut-off text must not be read past its terminator.
    for (const char* unchanged : {"Layer", "", "\xEF\x81\xBC Folder", "\xEF\x81", "\xEE\x86\x86  X"}) {
        EXPECT_EQ(KS::SkipLayerFolderIconPrefix(unchanged), unchanged) << unchanged;
    }
}

TEST(EngineUtilitiesTest, SanitizeFileName)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {" My: Game?. ", "My Game"},
        {"...", "Untitled"},
        {"", "Untitled"},
        {" . . ", "Untitled"},
        {"a/b\\c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"tab\there\x01\x1f", "tabhere"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"  lead and inner  spaces", "lead and inner  spaces"},
        {"name.txt", "name.txt"},
        {"name. .:", "name"},
    };
    // Forbidden characters go first and the ends are trimmed after that: "name. .:" loses its
    // colon, and only then is ". ." at the end and can be removed. Bytes above 0x7F must stay,
    // though they are negative where char is signed and could pass for control characters. If
    // nothing is left, the name becomes "Untitled".
    for (const Case& c : cases) {
        EXPECT_EQ(KS::SanitizeFileName(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(KS::SanitizeFileName(nullptr), "Untitled");
}

TEST(EngineUtilitiesTest, IsWebURLIgnoresLetterCase)
{
    struct Case {
        const char* text;
        bool expected;
    };
    const Case cases[] = {
        {"http://example.com", true}, {"HTTPS://example.com", true}, {"hTtP://", true},
        {"ftp://example.com", false}, {"https:/x", false},           {"http", false},
        {"", false},                  {" http://x", false},          {"mailto:x@y", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::IsWebURL(c.text), c.expected) << c.text;
    }
    EXPECT_FALSE(KS::IsWebURL(nullptr));
}

TEST(EngineUtilitiesTest, StartsWithComparesBytes)
{
    struct Case {
        const char* text;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"list:a", "list:", true}, {"list:", "list:", true}, {"list", "list:", false},
        {"List:a", "list:", false}, {"", "", true},          {"", "a", false},
        {"abc", "", true},          {"text:", "list:", false},
    };
    // An empty prefix matches any text in the table, even an empty one, and a text shorter than
    // its prefix never matches.
    for (const Case& c : cases) {
        EXPECT_EQ(KS::StartsWith(c.text, c.prefix), c.expected) << c.text << " / " << c.prefix;
    }
    EXPECT_FALSE(KS::StartsWith(nullptr, "list:"));
}

TEST(EngineUtilitiesTest, AttemptFloatConversion)
{
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"1.5 ", true, 1.5f}, {"1.5x", false, 1.5f}, {"", false, 0.0f},      {"  -2.25\t\n", true, -2.25f},
        {"   ", true, 0.0f},  {"abc", false, 0.0f},  {"1e3", true, 1000.0f}, {"1e999", false, HUGE_VALF},
        {"3 4", false, 3.0f},
    };
    for (const Case& c : cases) {
        // Reset for each case, so the check below proves that the output is written even on
        // failure: "1.5x" is refused but leaves 1.5. Blank text counts as a valid 0, whereas empty
        // text is refused.
        float value = 123.0f;
        EXPECT_EQ(KS::AttemptFloatConversion(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    float value = 123.0f;
    // Only the result is checked for null; the test makes no promise about the value.
    EXPECT_FALSE(KS::AttemptFloatConversion(nullptr, value));
}

// Passes the size explicitly, so zero bytes inside the string are encoded like any others.
std::string Encode(const std::string& bytes)
{
    return KS::Base64Encode(bytes.data(), bytes.size());
}

std::string Decode(const std::string& text)
{
    return KS::Base64Decode(text.data(), text.size());
}

TEST(EngineUtilitiesTest, Base64KnownVectors)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(Decode(c.text), c.bytes) << c.text;
    }
    // Unpadded endings decode as if padded.
    EXPECT_EQ(Decode("Zg"), "f");
    EXPECT_EQ(Decode("Zm8"), "fo");
    EXPECT_EQ(Decode("Zm9vYmE"), "fooba");
}

TEST(EngineUtilitiesTest, Base64RoundTripsEveryLengthAndByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i) {
        // Runs down from 255 to 0, so the samples cut from it below contain high bytes, which a
        // signed char would turn negative.
        all.push_back(char(255 - i));
    }
    for (size_t length = 0; length <= 9; ++length) {
        // Steps of 17 give each length different bytes. The last sample covers 153 to 161, well
        // within the 256.
        std::string bytes = all.substr(length * 17, length);
        std::string text = Encode(bytes);
        // Each started group of three bytes gives four characters: 4 bytes make (4 + 2) / 3 * 4 =
        // 8.
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4) << length;
        EXPECT_EQ(Decode(text), bytes) << length;
    }
    EXPECT_EQ(Decode(Encode(all)), all);
}

TEST(EngineUtilitiesTest, Base64DecodesUrlSafeAndAlternateAlphabets)
{
    // Chosen for its bits: the first three bytes split into four times 62 and the last two start
    // with 63 twice, so the text uses both characters that differ between alphabets.
    const std::string bytes("\xFB\xEF\xBE\xFF\xFF", 5);
    const std::string standard = Encode(bytes);
    ASSERT_EQ(standard, "++++//8=");
    EXPECT_EQ(Decode("----__8="), bytes);
    EXPECT_EQ(Decode("....,,8="), bytes);
    EXPECT_EQ(Decode("----__8"), bytes);
}

TEST(EngineUtilitiesTest, Base64DecodeNeverReadsPastLength)
{
    // Each buffer is sized exactly, so an over-read is caught by the address sanitizer.
    for (const char* text : {"Q", "QUJD", "QUJDR", "QUJDRA", "QUJD=", "="}) {
        size_t length = std::strlen(text);
        std::unique_ptr<char[]> exact(new char[length]);
        std::memcpy(exact.get(), text, length);
        std::string decoded = KS::Base64Decode(exact.get(), length);
        // An upper bound for any input, even malformed: 5 characters count as two groups of four
        // and may give at most 6 bytes.
        EXPECT_LE(decoded.size(), (length + 3) / 4 * 3) << text;
    }
    EXPECT_EQ(KS::Base64Decode("QUJD", 3), "AB");  // a length shorter than the text is honoured
    EXPECT_EQ(KS::Base64Decode(nullptr, 4), "");
}

} // namespace
