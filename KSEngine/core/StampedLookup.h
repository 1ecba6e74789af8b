#pragma once

#include <cstdint>

#include "core/RootServices.h"

namespace KS {

// What a thread's lookup of a pool's manager found last, with what it was
// found under: it serves while the stamp, the pool and the count of such
// managers destroyed stay the same, so the usual call reads counters, not
// the object table. found may be null: the pool had none.
template <typename T>
struct StampedLookup {
    RootServices::Stamp stamp;
    int32_t pool = -1;
    uint64_t destructions = 0;
    T* found = nullptr;

    bool Holds(const RootServices::Stamp& now, int32_t askedPool, uint64_t nowDestructions) const
    {
        return stamp == now && pool == askedPool && destructions == nowDestructions;
    }
};

} // namespace KS
