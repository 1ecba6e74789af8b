#pragma once

#include "core/Handle.h"

namespace KS {

class GameObject;

// The object's name for a message; "" for no object or an object without a name.
const char* ObjectNameOf(const Handle<GameObject>& object);

} // namespace KS
