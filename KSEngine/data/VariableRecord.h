#pragma once

#include <cstdint>

namespace KS {

// One variable or empty folder as a database lists it to the command interface.
struct VariableRecord {
    const char* name = nullptr;    // owned by the database; valid until that variable or folder changes
    uint64_t id = 0;               // 0 for an empty folder
    uint64_t ownerIdentifier = 0;  // persistent id of the owning object; 0 for a database without one
    int32_t sourceTag = 0;         // a VariableSource value
};

} // namespace KS
