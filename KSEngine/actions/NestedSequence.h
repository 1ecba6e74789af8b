#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ActionSequence;
struct ActionContext;

// The branches of flow-control actions: sequences an action owns and starts
// in the invocation it runs in.
class NestedSequence {
public:
    // A new empty sequence in pool.
    static Handle<ActionSequence> Create(int32_t pool);

    // Starts the sequence inside the running invocation of pool's action
    // monitor, or in a new one when none runs; nothing without a monitor.
    static void StartInCurrentContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name);
    // The same in the given context.
    static void StartInContext(int32_t pool, const Handle<ActionSequence>& sequence, const char* name,
                               const ActionContext& context);
    // A copy of the top context of pool's monitor; a default one when none runs.
    static ActionContext CopyCurrentContext(int32_t pool);

    // Resets a run in progress; the monitor then drops it at its next update.
    static void Stop(const Handle<ActionSequence>& sequence);
    // No run in progress; a null sequence counts as idle.
    static bool IsIdle(const Handle<ActionSequence>& sequence);
    // The live sequence with that object unique id (an editor cell's value); null otherwise.
    static Handle<ActionSequence> FromUniqueID(uint64_t uniqueID);
};

} // namespace KS
