/*
 * Checks that a simulator's random draws follow from its seed alone. Several tests run two
 * simulators in step and compare their next draw, so a single extra or missing draw on either side
 * shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <vector>

#include "network/NetworkSimulator.h"

namespace {

using KS::NetworkSimulator;

NetworkSimulator::Config Seeded(uint32_t seed)
{
    NetworkSimulator::Config config;
    config.seed = seed;
    return config;
}

TEST(NetworkSimulatorTest, XorshiftStepsFromTheSeed)
{
    NetworkSimulator simulator(Seeded(1));
    // 1 ^ 1<<13 = 0x2001; ^ >>17 unchanged; ^ <<5 = 0x2001 ^ 0x40020 = 0x42021.
    EXPECT_EQ(simulator.NextU32(), 0x42021u);
    // Xorshift cannot leave a state of 0, since shifting and xoring zeros gives zero again. Seed 0
    // is therefore expected to run the sequence of seed 1.
    NetworkSimulator zero(Seeded(0));
    NetworkSimulator one(Seeded(1));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(zero.NextU32(), one.NextU32());
    }
}

TEST(NetworkSimulatorTest, RangesAndFractionsStayInBounds)
{
    NetworkSimulator simulator(Seeded(12345));
    for (int i = 0; i < 1000; ++i) {
        const float f = simulator.NextFloat01();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
        EXPECT_LT(simulator.NextU32InRange(7), 7u);
    }
    // A range of 0 takes no draw.
    NetworkSimulator a(Seeded(5));
    NetworkSimulator b(Seeded(5));
    EXPECT_EQ(a.NextU32InRange(0), 0u);
    EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(NetworkSimulatorTest, SetConfigReseedsOnlyOnANewSeed)
{
    NetworkSimulator simulator(Seeded(9));
    NetworkSimulator reference(Seeded(9));
    simulator.NextU32();
    reference.NextU32();
    // The seed is the current one and just a latency differs, so the new setting must take effect
    // without restarting the sequence.
    NetworkSimulator::Config config = Seeded(9);
    config.reliable.latencyMs = 40;
    simulator.SetConfig(config);
    EXPECT_EQ(simulator.GetConfig().reliable.latencyMs, 40u);
    EXPECT_EQ(simulator.NextU32(), reference.NextU32());  // the sequence went on

    simulator.SetConfig(Seeded(77));
    NetworkSimulator fresh(Seeded(77));
    EXPECT_EQ(simulator.NextU32(), fresh.NextU32());
}

} // namespace
