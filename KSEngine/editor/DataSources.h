#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "data/VariableSource.h"

namespace KS {

class GameObject;
class ListDatabase;
class VariableDatabase;

// The variable and list databases a source names in a pool's root: the
// current scene's, the project's (and its system variables), the object's
// own, the network session's. Null where the root has none, for the action
// monitor and for values outside the enumeration. The editor's commands and
// their undo steps find databases through these alone.
Handle<VariableDatabase> VariablesOfSource(int32_t pool, VariableSource source, const Handle<GameObject>& object);
// The system variables are not lists: null for them.
Handle<ListDatabase> ListsOfSource(int32_t pool, VariableSource source, const Handle<GameObject>& object);

} // namespace KS
