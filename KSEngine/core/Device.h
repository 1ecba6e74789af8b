#pragma once

#include "core/Object.h"

namespace KS {

// Window and viewport geometry of one root.
class Device : public Object {
};

} // namespace KS
