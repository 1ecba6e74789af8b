/*
 * Checks the conversion between a 32-bit field id and its four-character text, in both directions,
 * including short, long, empty and null text.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/FieldInfo.h"

namespace {

TEST(FieldInfo, IDToStringWritesHighByteFirstAndATerminator)
{
    char text[5];
    // Filled with a nonzero byte so that the terminator must come from the function.
    std::memset(text, 'x', sizeof(text));
    KS::FieldIDToString('GOBJ', text);
    EXPECT_STREQ(text, "GOBJ");
    EXPECT_EQ(KS::StringToFieldID(text), uint32_t('GOBJ'));

    // Bytes above 127 survive the round trip.
    const uint32_t highID = 0xFF807A01u;
    KS::FieldIDToString(highID, text);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0xFFu);
    EXPECT_EQ(text[4], '\0');
    // A plain char may be signed; widening 0x80 without going through an unsigned type would set
    // the higher bits and spoil the id.
    EXPECT_EQ(KS::StringToFieldID(text), highID);
}

TEST(FieldInfo, StringToIDTakesAtMostFourBytesAndStopsAtTheEnd)
{
    struct Case {
        const char* text;
        uint32_t id;
    };
    const Case cases[] = {
        {"TINT", 'TINT'},
        {"GOBJECT", 'GOBJ'},
        {"AB", 0x41420000u},
        {"", 0u},
        {nullptr, 0u},
    };
    // Missing characters leave zero low bytes: "AB" is 0x41, 0x42, then two zeros.
    for (const Case& c : cases) {
        EXPECT_EQ(KS::StringToFieldID(c.text), c.id) << (c.text != nullptr ? c.text : "(null)");
    }
}

TEST(FieldInfo, ShortTextIsNotReadPastItsTerminator)
{
    // A two-byte allocation: reading a third byte would be caught by the address sanitizer.
    char* text = new char[2]{'Q', '\0'};
    EXPECT_EQ(KS::StringToFieldID(text), 0x51000000u);
    delete[] text;
}

} // namespace
