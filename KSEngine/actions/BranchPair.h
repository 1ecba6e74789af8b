#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ActionSequence;
class Archive;

// The two nested sequences of a check: one run when the check passes, one
// when it fails; stored together under one 'ACTN' marker, in that order.
struct BranchPair {
    static constexpr int32_t kMarkerTag = 'ACTN';

    Handle<ActionSequence> passed;
    Handle<ActionSequence> failed;

    // Two new empty sequences in pool.
    void Create(int32_t pool);
    void Clear();
    void Write(const Handle<Archive>& archive, int32_t entry, bool exportFlag) const;
    // The marker's first child into passed and its second into failed; a
    // sequence the marker (or a missing marker) does not provide is emptied.
    void Read(const Handle<Archive>& archive, int32_t entry) const;
    // Also reads the two from the entry's own first and second children.
    void ReadChildren(const Handle<Archive>& archive, int32_t parent) const;
    // Resets both runs.
    void Stop() const;
    // Neither sequence has a run in progress.
    bool BothIdle() const;
};

} // namespace KS
