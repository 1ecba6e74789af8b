#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ActionSequence;

namespace Command {

// The sequence the id names; null for a stale id and for any other object,
// a class derived from a sequence included.
Handle<ActionSequence> ResolveSequence(uint64_t sequenceID);

} // namespace Command

} // namespace KS
