#pragma once

#include "core/Object.h"

namespace KS {

// Per-frame scene editing of the editor root.
class Editor : public Object {
};

} // namespace KS
