#pragma once

#include <cstdint>

namespace KS {

// Which owner a variable or list database belongs to. The values are stored
// in files and passed to the editor as numbers.
enum class VariableSource : int32_t {
    Scene = 0,
    Project = 1,        // the project's global variables
    System = 2,         // the project's system variables
    GameObject = 3,
    ActionMonitor = 4,  // action parameters
    Network = 5,        // variables shared in a network session
};

} // namespace KS
