#pragma once

#include "core/Object.h"

namespace KS {

// The project settings of one root.
class Project : public Object {
};

} // namespace KS
