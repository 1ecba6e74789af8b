#pragma once

#include <cstdint>

namespace KS {

// Delay, jitter and loss for the loopback bus, from a seeded xorshift source
// so that a run repeats exactly.
class NetworkSimulator {
public:
    struct Settings {
        uint32_t latencyMs = 0;  // base delay
        uint32_t jitterMs = 0;   // a draw in -jitterMs..+jitterMs around the delay
        float lossRate = 0.0f;   // 0..1; the bus drops only unreliable packets
        bool unordered = false;  // unreliable packets may overtake each other
        uint32_t reserved = 0;   // read by nothing
    };

    struct Config {
        Settings reliable;    // delivery method 0
        Settings unreliable;  // delivery method 1
        uint32_t seed = 1;    // 0 is taken as 1
    };

    NetworkSimulator() : NetworkSimulator(Config()) {}
    explicit NetworkSimulator(const Config& config);

    // Reseeds only when the seed changes, so the draws otherwise go on.
    void SetConfig(const Config& config);
    Config GetConfig() const { return mConfig; }

    uint32_t NextU32();
    // [0, 1) with 24 bits of resolution.
    float NextFloat01();
    // 0..n-1; 0 without a draw for n = 0.
    uint32_t NextU32InRange(uint32_t n);

private:
    static uint32_t StateFor(uint32_t seed) { return seed == 0 ? 1 : seed; }

    Config mConfig;
    uint32_t mState = 1;  // never 0: xorshift would stay there
};

} // namespace KS
