#pragma once

#include "core/Handle.h"

namespace KS {

class Action;
class GameObject;

// The owner object of the invocation the action runs in, found in the current
// scene of the action's pool; null outside any invocation or when it is gone.
Handle<GameObject> FindOwnerObject(const Action& action);

// Its name for messages; "????" without one.
const char* GetOwnerObjectName(const Handle<GameObject>& owner);

} // namespace KS
