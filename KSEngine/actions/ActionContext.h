#pragma once

#include <cstdint>

#include "core/DebugTag.h"
#include "data/ValueReference.h"

namespace KS {

// The context of one invocation of a sequence: what its actions read as
// "(this object)", "(current object)", their clock, their parameters and
// where "Return Value" goes. Nested sequences started in the current context
// share its invocation id, so an object chosen in a branch is seen by the
// sequence that started it.
struct ActionContext {
    static constexpr int32_t kParameterCount = 10;

    uint64_t ownerObjectID = 0;    // persistent identifier of the object the sequence runs for; 0 none
    uint64_t currentObjectID = 0;  // persistent identifier chosen by an action of this invocation; 0 unset
    uint64_t clockID = 0;          // the clock timed actions read
    DebugTag debugTag = kDebugTagNone;  // tag of the designer log lines of this invocation
    ValueReference returnValue;    // usually a link to a variable of the caller; else a constant 0
    uint64_t invocationID = 0;     // one invocation across its nested sequences
    double parameters[kParameterCount] = {};  // "Parameters/Parameter 1" to "Parameters/Parameter 10"

    // Every id 0, no tag, a constant 0 return value, zero parameters and a fresh invocation id.
    static ActionContext MakeDefault();
};

} // namespace KS
