#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ActionSequence;
class Archive;
struct ActionContext;

// The branches of flow-control actions: sequences an action owns, stores
// inside its own entry and starts in the invocation it runs in.
class NestedSequence {
public:
    // A new empty sequence in pool.
    static Handle<ActionSequence> Create(int32_t pool);

    // A one-byte 0 child of entry tagged tag, holding the sequence's 'ATSQ'.
    static void Write(const Handle<Archive>& archive, int32_t tag, int32_t entry,
                      const Handle<ActionSequence>& sequence, bool exportFlag);
    // The first child of entry's first child tagged tag, read into the
    // sequence; false, leaving it as it was, when there is none.
    static bool Read(const Handle<Archive>& archive, int32_t tag, int32_t entry,
                     const Handle<ActionSequence>& sequence);
    // The first child of holder read into the sequence; false when holder has none.
    static bool ReadFirstChild(const Handle<Archive>& archive, int32_t holder,
                               const Handle<ActionSequence>& sequence);

    // Starts the sequence inside the running invocation of pool's action
    // monitor, or in a new one when none runs; nothing without a monitor.
    static void StartInCurrentContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name);
    // The same in the given context.
    static void StartInContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name,
                               const ActionContext& context);
    // A copy of the top context of pool's monitor; a default one when none runs.
    static ActionContext CopyCurrentContext(int32_t pool);

    // No run in progress; a null sequence counts as idle.
    static bool IsIdle(const Handle<ActionSequence>& sequence);
    // The live sequence with that object unique id (an editor cell's value); null otherwise.
    static Handle<ActionSequence> FromUniqueID(uint64_t uniqueID);
};

} // namespace KS
