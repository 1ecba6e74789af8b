#pragma once

#include "core/Object.h"

namespace KS {

// The focused object of a player root.
class FocusManager : public Object {
};

} // namespace KS
