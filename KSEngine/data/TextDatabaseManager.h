#pragma once

#include "core/Object.h"

namespace KS {

// The text databases of one root and the current one.
class TextDatabaseManager : public Object {
};

} // namespace KS
