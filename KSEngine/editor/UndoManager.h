#pragma once

#include "core/Object.h"

namespace KS {

// Undo and redo checkpoints of the editor root.
class UndoManager : public Object {
public:
    // Closes the open checkpoint when the scene changes. No checkpoints are
    // recorded yet, so there is none to close.
    void FlushCheckpoints() {}
};

} // namespace KS
