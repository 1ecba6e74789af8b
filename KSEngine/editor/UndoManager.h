#pragma once

#include "core/Object.h"
#include "core/SceneSwitchSubscribers.h"

namespace KS {

// Undo and redo checkpoints of the editor root.
class UndoManager : public Object {
public:
    void Init() override
    {
        SceneSwitchSubscribers::Instance().SubscribeRootManager<UndoManager, &UndoManager::FlushCheckpoints, true>(
            SceneSwitchSubscribers::kUndo);
    }
    // Closes the open checkpoint when the scene changes. No checkpoints are
    // recorded yet, so there is none to close.
    void FlushCheckpoints() {}
};

} // namespace KS
