/*
 * Checks how an arena takes back the unused end of an allocation. Each case allocates, shrinks,
 * and then looks at both the room available and the place where the next allocation lands.
 */
#include <gtest/gtest.h>

#include "graphics/TransientArena.h"

namespace {

using gfx::TransientArena;

// Room can be given back only while nothing lies behind the shrunk allocation. Keeping 96 of 1000
// bytes frees 904, and the next allocation starts 96 bytes after the shrunk one.
TEST(TransientArenaTest, ShrinkingGivesBackTheTailOfTheLastAllocationOnly)
{
    struct Case {
        const char* name;
        bool allocateAfter;  // another allocation follows the shrunk one
        uint32_t kept;
        uint64_t givenBack;
    };
    const Case cases[] = {
        {"the last allocation gives back its tail", false, 96, 1000 - 96},
        {"to nothing", false, 0, 1000},
        {"keeping it all changes nothing", false, 1000, 0},
        {"keeping more than it has changes nothing", false, 5000, 0},
        {"one allocated after keeps its room", true, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransientArena arena;
        TransientArena::Allocation first, shrunk, after;
        ASSERT_TRUE(arena.Allocate(40, 8, first));
        ASSERT_TRUE(arena.Allocate(1000, 8, shrunk));
        if (c.allocateAfter) {
            ASSERT_TRUE(arena.Allocate(16, 8, after));
        }
        const uint64_t available = arena.Available();
        arena.Shrink(shrunk, 1000, c.kept);
        // Unsigned, so a shrink that lost room would wrap to a huge number and fail.
        EXPECT_EQ(arena.Available() - available, c.givenBack);
        TransientArena::Allocation next;
        ASSERT_TRUE(arena.Allocate(8, 8, next));
        // The sizes in play are multiples of 8, so alignment adds no gap before the next
        // allocation.
        const uint32_t end = c.allocateAfter ? after.offset + 16 : shrunk.offset + 1000 - uint32_t(c.givenBack);
        EXPECT_EQ(next.offset, end);
        EXPECT_EQ(next.chunk, shrunk.chunk);
    }
}

} // namespace
