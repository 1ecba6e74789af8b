#pragma once

#include "core/Object.h"

namespace KS {

// Loads, constructs and selects the scenes of one root.
class SceneManager : public Object {
};

} // namespace KS
