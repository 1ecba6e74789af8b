#pragma once

#include "core/Object.h"

namespace KS {

// Save-game slots of one root.
class SaveGameManager : public Object {
};

} // namespace KS
