/*
 * Steps one seeded xorshift state, the single source of the raw, fractional and bounded draws.
 */
#include "network/NetworkSimulator.h"

namespace KS {

NetworkSimulator::NetworkSimulator(const Config& config) : mConfig(config), mState(StateFor(config.seed)) {}

void NetworkSimulator::SetConfig(const Config& config)
{
    if (config.seed != mConfig.seed) {
        mState = StateFor(config.seed);
    }
    mConfig = config;
}

uint32_t NetworkSimulator::NextU32()
{
    uint32_t x = mState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mState = x;
    return x;
}

float NetworkSimulator::NextFloat01()
{
    // Dropping the low 8 bits leaves 24, which a float holds exactly, so the result stays below 1.
    return float(NextU32() >> 8) * (1.0f / 16777216.0f);
}

uint32_t NetworkSimulator::NextU32InRange(uint32_t n)
{
    return n == 0 ? 0 : NextU32() % n;
}

} // namespace KS
