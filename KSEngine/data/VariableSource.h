#pragma once

#include <cstdint>

namespace KS {

// Which owner a variable or list database belongs to. The values are stored
// in files and passed to the editor as numbers.
enum class VariableSource : int32_t {
    kScene = 0,
    kProject = 1,        // the project's global variables
    kSystem = 2,         // the project's system variables
    kGameObject = 3,
    kActionMonitor = 4,  // action parameters
    kNetwork = 5,        // variables shared in a network session
};

} // namespace KS
