#pragma once

#include <vector>

#include "core/Handle.h"

namespace KS {

class GameObject;
class InputManager;

// The first object of candidates (in order) that is valid, may receive mouse
// events while exclusive receivers are set, and has a clickable, draggable or
// button component; null when none does. Without an input manager no
// exclusive receivers restrict the search.
Handle<GameObject> FindFirstClickable(const std::vector<Handle<GameObject>>& candidates,
                                      const Handle<InputManager>& inputManager);

} // namespace KS
