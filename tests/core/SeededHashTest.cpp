#include "core/SeededHash.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using KS::SeededHash;

TEST(SeededHashTest, EqualBytesHashEquallyAndLengthCounts)
{
    const std::string label = "a label of more than sixteen bytes";
    EXPECT_EQ(SeededHash::Of(label), SeededHash::Of(std::string(label)));
    // Each tail length, and trailing zero bytes, give hashes of their own.
    std::set<uint64_t> seen;
    std::string bytes;
    for (int length = 0; length <= 40; ++length) {
        EXPECT_TRUE(seen.insert(SeededHash::Of(bytes)).second) << "length " << length;
        bytes.push_back('\0');
    }
}

TEST(SeededHashTest, NamesMadeToShareLowBitsOfTheUnseededHashAreSpread)
{
    // Labels a file could hold so that every one falls in one slot run of a
    // 4,096-slot table hashed with the library's fixed hash.
    constexpr uint64_t kMask = 4095;
    std::vector<std::string> crafted;
    const uint64_t target = std::hash<std::string>()("label0") & kMask;
    for (int i = 0; crafted.size() < 64; ++i) {
        std::string label = "label" + std::to_string(i);
        if ((std::hash<std::string>()(label) & kMask) == target) {
            crafted.push_back(label);
        }
    }
    std::set<uint64_t> slots;
    for (const std::string& label : crafted) {
        slots.insert(SeededHash::Of(label) & kMask);
    }
    EXPECT_GT(slots.size(), 56u) << "64 labels, expected only a few to meet";
}
