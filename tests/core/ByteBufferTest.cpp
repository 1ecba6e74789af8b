#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "core/ByteBuffer.h"

namespace {

using KS::ByteBuffer;

// Moves hand the array on and leave the source empty; the leak checker and
// the address checker report an array freed twice or never.
TEST(ByteBuffer, MovesHandTheArrayToExactlyOneOwner)
{
    uint8_t* array = new uint8_t[4]{1, 2, 3, 4};
    ByteBuffer first = ByteBuffer::Adopt(array, 4);
    ByteBuffer second(std::move(first));
    EXPECT_EQ(first.Data(), nullptr);
    EXPECT_FALSE(first.Owned());
    EXPECT_EQ(second.Data(), array);
    EXPECT_EQ(second.Size(), 4u);
    EXPECT_TRUE(second.Owned());

    ByteBuffer third = ByteBuffer::Allocate(2);
    third = std::move(second);  // frees the two bytes it held
    EXPECT_EQ(third.Data(), array);
    EXPECT_EQ(second.Data(), nullptr);
    ByteBuffer& same = third;
    third = std::move(same);
    EXPECT_EQ(third.Data(), array);
}

TEST(ByteBuffer, ReleaseGivesOnlyOwnedArraysAway)
{
    ByteBuffer owned = ByteBuffer::Allocate(3);
    uint8_t* array = owned.Data();
    EXPECT_EQ(owned.Release(), array);
    EXPECT_TRUE(owned.Empty());
    EXPECT_FALSE(owned.Owned());
    delete[] array;

    const uint8_t kept[2] = {7, 8};
    ByteBuffer borrowed = ByteBuffer::Borrow(kept, sizeof(kept));
    EXPECT_FALSE(borrowed.Owned());
    EXPECT_EQ(borrowed.Release(), nullptr);
    EXPECT_EQ(borrowed.Data(), kept);  // still pointing at its producer's bytes
    borrowed.Reset();
    EXPECT_EQ(borrowed.Data(), nullptr);
}

TEST(ByteBuffer, AnEmptyFileIsAZeroLengthOwnedArray)
{
    ByteBuffer empty = ByteBuffer::Allocate(0);
    EXPECT_NE(empty.Data(), nullptr);
    EXPECT_TRUE(empty.Owned());
    EXPECT_TRUE(empty.Empty());
    ByteBuffer none = ByteBuffer::Adopt(nullptr, 5);
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_FALSE(none.Owned());
}

} // namespace
