#pragma once

namespace KS {

// A uniform draw strictly between 0 and 1 from the process-wide rand(), as
// the engine's randomised settings have always drawn it, so a seeded
// generator repeats them.
class RandomFraction {
public:
    // Draws above 2147483645 are drawn again and 0 counts as 1; the draw times 2^-31.
    static float Draw();
};

} // namespace KS
