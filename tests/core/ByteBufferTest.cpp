#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "core/ByteBuffer.h"
#include "core/PosixPages.h"
#include "TempFolder.h"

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

// A mapping moves with its kind, is unmapped rather than deleted (the
// address checker reports a delete of it), and Release hands out a copy the
// caller deletes.
TEST(ByteBuffer, AMappingIsUnmappedAndReleasedAsACopy)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    const std::string path = folder / "mapped.bin";
    const char content[] = "mapped bytes";
    const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, content, sizeof(content)), ssize_t(sizeof(content)));
    const struct {
        const char* name;
        bool release;
    } cases[] = {{"freed", false}, {"released", true}};
    for (const auto& test : cases) {
        uint8_t* mapping = KS::PosixPages::MapFile(file, sizeof(content));
        ASSERT_NE(mapping, nullptr) << test.name;
        ByteBuffer first = ByteBuffer::AdoptMapping(mapping, sizeof(content));
        ByteBuffer second = std::move(first);
        EXPECT_FALSE(first.Mapped()) << test.name;
        EXPECT_TRUE(second.Mapped()) << test.name;
        EXPECT_TRUE(second.Owned()) << test.name;
        EXPECT_EQ(std::memcmp(second.Data(), content, sizeof(content)), 0) << test.name;
        if (test.release) {
            uint8_t* copy = second.Release();
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, mapping);
            EXPECT_EQ(std::memcmp(copy, content, sizeof(content)), 0);
            EXPECT_TRUE(second.Empty());
            EXPECT_FALSE(second.Mapped());
            delete[] copy;
        }
    }
    EXPECT_EQ(KS::PosixPages::MapFile(file, 0), nullptr) << "no mapping of nothing";
    ::close(file);
}

} // namespace
