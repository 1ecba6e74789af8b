/*
 * Pins down the byte layout and the limits of NetworkBuffer. A buffer either owns the bytes it
 * writes or, after AdoptReadOnly, views somebody else's; Reset brings it back to writing. Writes
 * append at the end, while reads advance a separate cursor and leave it in place when too few
 * bytes remain. The tests compare raw bytes, so a change of encoding fails here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/NetworkBuffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Data() is null while nothing has been written, so that case becomes an empty vector without any
// pointer arithmetic.
Bytes Contents(const KS::NetworkBuffer& buffer)
{
    return buffer.Data() == nullptr ? Bytes() : Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

TEST(NetworkBufferTest, WritesLittleEndianScalarsAndBoundedStrings)
{
    KS::NetworkBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);

    // Lowest byte first throughout: 0x0203 becomes 03 02, -2 becomes FE FF FF FF, and 1.0f, whose
    // bits are 0x3F800000, becomes 00 00 80 3F.
    buffer.WriteU32(1);
    buffer.WriteU16(0x0203);
    buffer.WriteI32(-2);
    buffer.WriteF32(1.0f);
    EXPECT_EQ(Contents(buffer), (Bytes{0x01, 0, 0, 0, 0x03, 0x02, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F}));

    struct Case {
        const char* text;
        Bytes bytes;
    };
    // A string is a 16-bit length, the text and a zero the length does not count, so "abc" takes 2
    // + 3 + 1 = 6 bytes. Null is written like an empty string.
    const Case cases[] = {
        {"abc", {0x03, 0x00, 'a', 'b', 'c', 0x00}},
        {"", {0x00, 0x00, 0x00}},
        {nullptr, {0x00, 0x00, 0x00}},
    };
    for (const Case& test : cases) {
        buffer.Reset();
        buffer.WriteString(test.text);
        EXPECT_EQ(Contents(buffer), test.bytes) << (test.text != nullptr ? test.text : "(null)");
    }

    // Longer than a 16-bit length can express, so the text is cut to 65535 characters. The length
    // bytes read FF FF, and the closing zero still follows.
    const std::string longText(70000, 'x');
    buffer.Reset();
    buffer.WriteString(longText.c_str());
    ASSERT_EQ(buffer.Size(), 2u + 65535u + 1u);
    EXPECT_EQ(buffer.Data()[0], 0xFF);
    EXPECT_EQ(buffer.Data()[1], 0xFF);
    EXPECT_EQ(buffer.Data()[2 + 65534], 'x');
    EXPECT_EQ(buffer.Data()[2 + 65535], 0);
}

TEST(NetworkBufferTest, ReadsTakeAllTheirBytesOrNone)
{
    const uint8_t bytes[] = {1, 2, 3};
    KS::NetworkBuffer buffer;
    buffer.AdoptReadOnly(bytes, sizeof(bytes));
    uint8_t four[4] = {};
    // Four bytes are asked of three. The cursor must stay at 0, or the full read of three further
    // down would fail.
    EXPECT_FALSE(buffer.ReadBytes(four, 4));
    EXPECT_EQ(buffer.ReadCursor(), 0u);
    uint32_t value = 0;
    EXPECT_FALSE(buffer.ReadU32(value));
    EXPECT_FALSE(buffer.Skip(4));
    EXPECT_EQ(buffer.PeekBytes(4), nullptr);
    ASSERT_NE(buffer.PeekBytes(3), nullptr);
    uint8_t three[3] = {};
    ASSERT_TRUE(buffer.ReadBytes(three, 3));
    EXPECT_EQ(three[2], 3);
    EXPECT_EQ(buffer.BytesRemaining(), 0u);
    // Reading zero bytes succeeds even at the very end.
    EXPECT_TRUE(buffer.ReadBytes(three, 0));
}

TEST(NetworkBufferTest, ReadStringNeedsItsTextAndZeroInsideTheView)
{
    struct Case {
        Bytes bytes;
        const char* expected;  // null: the read fails
        uint64_t cursorAfter;
    };
    // In the first row the cursor stops at 2 + 3 + 1 = 6 and leaves the 0x07 for the next read.
    // The failing rows show that the length is never trusted on its own: text and zero must both
    // lie inside the view.
    const Case cases[] = {
        {{0x03, 0x00, 'a', 'b', 'c', 0x00, 0x07}, "abc", 6},
        {{0x00, 0x00, 0x00}, "", 3},
        {{0x03, 0x00, 'a', 'b', 'c'}, nullptr, 0},        // zero missing
        {{0x03, 0x00, 'a', 'b', 'c', 0x01}, nullptr, 0},  // not a zero after the text
        {{0xFF, 0xFF, 'a', 0x00}, nullptr, 0},            // count past the packet
        {{0x03}, nullptr, 0},                              // count cut short
    };
    for (const Case& test : cases) {
        KS::NetworkBuffer buffer;
        // The buffer only points at the row's bytes, so these must outlive it and any text read
        // from it.
        buffer.AdoptReadOnly(test.bytes.data(), test.bytes.size());
        const char* text = buffer.ReadString();
        if (test.expected == nullptr) {
            EXPECT_EQ(text, nullptr) << test.bytes.size();
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, test.expected);
        // In place, not a copy.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(text), test.bytes.data() + 2);
        EXPECT_EQ(buffer.ReadCursor(), test.cursorAfter);
    }
}

TEST(NetworkBufferTest, ReadOnlyIgnoresWritesAndResetReturnsToWriting)
{
    const uint8_t bytes[] = {9, 8, 7, 6, 5};
    KS::NetworkBuffer buffer(64);
    EXPECT_GE(buffer.Capacity(), 64u);
    buffer.AdoptReadOnly(bytes, sizeof(bytes));
    // Dropped without an error, because the viewed bytes belong to someone else.
    buffer.WriteU32(0xDEADBEEF);
    EXPECT_EQ(buffer.Size(), 5u);
    EXPECT_EQ(buffer.Data(), bytes);

    // Lets go of the view without touching its bytes and makes the buffer writable and empty.
    buffer.Reset();
    EXPECT_FALSE(buffer.IsReadOnly());
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Data(), nullptr);
    // Written bytes can be read back at once.
    buffer.WriteU64(0x0102030405060708ull);
    buffer.WriteF64(2.5);
    buffer.WriteString("hi");
    uint64_t number = 0;
    double real = 0.0;
    ASSERT_TRUE(buffer.ReadU64(number));
    ASSERT_TRUE(buffer.ReadF64(real));
    EXPECT_EQ(number, 0x0102030405060708ull);
    EXPECT_EQ(real, 2.5);
    EXPECT_STREQ(buffer.ReadString(), "hi");
}

TEST(NetworkBufferTest, PatchingRewritesOnlyWrittenBytes)
{
    KS::NetworkBuffer buffer;
    buffer.WriteU8(6);
    buffer.WriteU32(2);
    buffer.WriteU8(9);
    // Offset 1 covers bytes 1 to 4, exactly the number written after the first byte; its
    // neighbours 6 and 9 stay.
    EXPECT_TRUE(buffer.PatchU32(1, 0x0A0B0C0D));
    EXPECT_EQ(Contents(buffer), (Bytes{6, 0x0D, 0x0C, 0x0B, 0x0A, 9}));
    // Offset 2 is the last that fits: 2 + 4 equals the size of 6.
    EXPECT_TRUE(buffer.PatchU32(2, 0));
    EXPECT_FALSE(buffer.PatchU32(3, 0));  // would run past the end
    // Adding 4 to the largest offset wraps round to 3, which would look in range, so the bounds
    // check must not depend on that sum.
    EXPECT_FALSE(buffer.PatchU32(~uint64_t(0), 0));
    const uint8_t bytes[] = {1, 2, 3, 4};
    // A viewed buffer refuses patches too, even at an offset that fits.
    buffer.AdoptReadOnly(bytes, sizeof(bytes));
    EXPECT_FALSE(buffer.PatchU32(0, 0));
    EXPECT_EQ(bytes[0], 1);
}

TEST(NetworkBufferTest, ResetKeepsTheCapacitySoARefilledBufferStopsGrowing)
{
    KS::NetworkBuffer buffer;
    const uint8_t block[100] = {};
    for (int i = 0; i < 50; ++i) {
        buffer.WriteBytes(block, sizeof(block));
    }
    // Noted after 5000 bytes, so the second, equal fill has all the room it needs.
    const uint64_t capacity = buffer.Capacity();
    const uint8_t* storage = buffer.Data();
    buffer.Reset();
    for (int i = 0; i < 50; ++i) {
        buffer.WriteBytes(block, sizeof(block));
    }
    EXPECT_EQ(buffer.Capacity(), capacity);
    // The same address shows that the storage was reused, not replaced by another block of equal
    // size.
    EXPECT_EQ(buffer.Data(), storage);
    // Unlike Reset, Clear gives the storage up as well.
    buffer.Clear();
    EXPECT_EQ(buffer.Capacity(), 0u);
}

} // namespace
