#include "client/LoopPacer.h"

#include <gtest/gtest.h>

namespace KS {
namespace {

constexpr uint64_t kRefresh = 16000000;

TEST(LoopPacerTest, DrawsOnlyFocusedAndShownOrForAnMCPClient)
{
    struct Case {
        bool focused, hidden, minimised, mcp, draws;
    };
    const Case cases[] = {
        {true, false, false, false, true},   {false, false, false, false, false},
        {true, true, false, false, false},   {true, false, true, false, false},
        {false, true, true, true, true},     {false, false, false, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoopPacer::ShouldDraw(c.focused, c.hidden, c.minimised, c.mcp), c.draws)
            << c.focused << c.hidden << c.minimised << c.mcp;
    }
}

TEST(LoopPacerTest, SwapsThatReturnAtOnceAreSpacedARefreshApart)
{
    LoopPacer pacer(kRefresh);
    uint64_t now = 1000;
    uint64_t ends[6] = {};
    for (uint64_t& end : ends) {
        // The swap returns 1 ms after the frame starts, never waiting.
        now += 1000000;
        now += pacer.AfterSwap(now);
        end = now;
    }
    for (int index = 1; index < 6; ++index) {
        EXPECT_EQ(ends[index] - ends[index - 1], kRefresh) << index;
    }
}

TEST(LoopPacerTest, ASwapThatWaitedSleepsNoMoreAndALateFrameRestartsTheCount)
{
    LoopPacer pacer(kRefresh);
    EXPECT_EQ(pacer.AfterSwap(1000), 0u);
    // The display held the swap to the next refresh: nothing to add.
    EXPECT_EQ(pacer.AfterSwap(1000 + kRefresh), 0u);
    // Three refreshes late: no hurry to catch up.
    EXPECT_EQ(pacer.AfterSwap(1000 + 4 * kRefresh), 0u);
    EXPECT_EQ(pacer.AfterSwap(1000 + 4 * kRefresh + 10), kRefresh - 10);
}

} // namespace
} // namespace KS
