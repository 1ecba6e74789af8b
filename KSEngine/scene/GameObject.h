#pragma once

#include "core/Object.h"

namespace KS {

// An object of a scene; its components give it behaviour.
class GameObject : public Object {
};

} // namespace KS
