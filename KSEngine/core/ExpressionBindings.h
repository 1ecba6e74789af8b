#pragma once

#include <cstdint>

namespace KS {

// A compiled expression points straight at the storage of the variables and
// clocks it names. That storage stays put until this generation moves on: a
// variable database moves it when it adds, renames or drops a variable,
// changes an accessor or goes away, and a time manager when it drops clocks.
// A holder of a compiled expression compiles again when the generation
// differs from the one it compiled under, so it never reads freed storage.
class ExpressionBindings {
public:
    static uint64_t GetGeneration();
    static void Invalidate();
};

} // namespace KS
