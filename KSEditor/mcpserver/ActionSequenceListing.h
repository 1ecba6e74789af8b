#pragma once

#include <cstdint>

#include "mcp/json.h"

namespace KS {

// A sequence's actions as get_action_sequence answers them: one pair per
// sequence listed, [its id in decimal, the compact JSON of its actions],
// each action {"<type name>": [{"description", "fields"}]} with its live
// values read as seen from objectID.
class ActionSequenceListing {
public:
    // The sequence, then with subSequences every sequence its actions' ACTION_OBJECT fields hold, depth first,
    // a sequence before its own. Walked with a stack of its own and each sequence listed once, so neither a
    // chain of any depth nor a sequence reached twice can run it away. Throws "Invalid ActionID passed!" when
    // the sequence has no list.
    static mcp::json List(uint64_t sequenceID, uint64_t objectID, bool subSequences);
};

} // namespace KS
