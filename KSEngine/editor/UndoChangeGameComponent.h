#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/RenderImageComponent.h"
#include "core/Handle.h"
#include "core/Region.h"
#include "editor/UndoManager.h"

namespace KS {

class GameComponent;
class GameObject;
class UndoCreateDeleteObject;

// Components added to or removed from objects. A removal is recorded before
// the component goes, an addition after it was appended; the step keeps the
// components alive while it exists. Removals run in record order and
// insertions in reverse, so records of one object (a body, then a shape
// before it) keep every index inside the list both ways.
class UndoChangeGameComponent : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGCP';
    enum Operation : int32_t { kAdded = 0, kRemoved = 1 };

    struct ChangeRecord {
        Handle<GameObject> object;
        int32_t componentIndex = 0;
        Handle<GameComponent> component;  // null for an index outside the list
        // The object's bounds in the other state: a frame fits empty bounds
        // to an added image or text, so each undo and redo swaps them in.
        Region bounds;
        // What the image showed in the other state, for a sprite animation or
        // a flipbook: they write the image, which keeps the last frame when
        // they go. Null for every other component; held apart, so a step of
        // 100,000 records is not 100,000 of these.
        std::unique_ptr<RenderImageComponent::Shown> shown;
    };

    void SetOperation(int32_t operation) { mOperation = operation; }
    void AddObject(const Handle<GameObject>& object, int32_t componentIndex);
    // Room for count more records, for a command that knows how many it adds.
    void ReserveRecords(size_t count) { mRecords.reserve(mRecords.size() + count); }
    // Objects made along with added components (a new path's points): taken
    // out before the components on undo, brought back after them on redo.
    void SetCreatedObjects(const Handle<UndoCreateDeleteObject>& created) { mCreated = created; }

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

private:
    void Apply(bool insert);

    int32_t mOperation = kAdded;
    std::vector<ChangeRecord> mRecords;
    Handle<UndoCreateDeleteObject> mCreated;  // null when the step made no objects
};

} // namespace KS
