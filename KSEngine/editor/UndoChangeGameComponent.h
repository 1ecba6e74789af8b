#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "editor/UndoManager.h"

namespace KS {

class GameComponent;
class GameObject;

// Components added to or removed from objects. A removal is recorded before
// the component goes, an addition after it was appended; the step keeps the
// components alive while it exists.
class UndoChangeGameComponent : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGCP';
    enum Operation : int32_t { kAdded = 0, kRemoved = 1 };

    struct ChangeRecord {
        Handle<GameObject> object;
        int32_t componentIndex = 0;
        Handle<GameComponent> component;  // null for an index outside the list
    };

    void SetOperation(int32_t operation) { mOperation = operation; }
    void AddObject(const Handle<GameObject>& object, int32_t componentIndex);

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

private:
    void Apply(bool insert) const;

    int32_t mOperation = kAdded;
    std::vector<ChangeRecord> mRecords;
};

} // namespace KS
