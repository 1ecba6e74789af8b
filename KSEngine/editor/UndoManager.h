#pragma once

#include "core/Object.h"

namespace KS {

// Undo and redo checkpoints of the editor root.
class UndoManager : public Object {
};

} // namespace KS
