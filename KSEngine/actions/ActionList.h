#pragma once

#include <cstdint>

#include "actions/ActionInfo.h"
#include "core/FieldInstance.h"

namespace KS {

// The run state of one record, as the action editor shows it (12 bytes).
struct ActionRecordState {
    uint8_t enabled = 1;
    uint8_t reserved0[3] = {};
    float lastActiveTime = 0.0f;  // game seconds at the action's last Run or Update; 0 before it ran
    uint8_t pending = 0;          // 1 while the action has run and not completed
    uint8_t reserved1[3] = {};
};
static_assert(sizeof(ActionRecordState) == 12, "a record's state is 12 bytes");

// The editor's view of one sequence, parallel arrays of count entries. The
// cells are each action's own (not copies). Valid until the records change
// or the sequence's next GetInfo.
struct ActionList {
    int32_t count = 0;
    const ActionInfo* const* infos = nullptr;
    FieldInstance* const* fields = nullptr;
    ActionRecordState* states = nullptr;
};

} // namespace KS
