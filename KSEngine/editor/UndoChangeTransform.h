#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/Region.h"
#include "core/Vector2.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// The placement of several objects before and after a change (a drag, a
// nudge, a pivot move); undo writes the before placements back, redo the
// after ones, in the order the records were added. Never left open.
class UndoChangeTransform : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UTRN';

    // One placement of one object.
    struct Transform {
        // Captures the object's placement as it is now.
        void InitWithObject(const Handle<GameObject>& object);
        // Writes the placement back: the local values exactly while the
        // object has the parent it had at capture, else the world values
        // through its present parent.
        void WriteTo(GameObject& object) const;

        Vector2 worldPosition;
        Vector2 worldScale;
        float worldRotation = 0.0f;  // degrees
        Vector2 pivotOffset;
        Region bounds;               // local
        int32_t renderBoundsMode = -1;  // -1: the object had no render-bounds component
        // World values go through rounding on their way back to local ones.
        GameObject::LocalValues local;
        uint64_t parentID = 0;  // the parent's unique id at capture; 0 for a root

        bool operator==(const Transform& other) const;
    };

    struct ChangeRecord {
        Handle<GameObject> object;
        Transform before;
        Transform after;
    };

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void Add(const Transform& before, const Transform& after, const Handle<GameObject>& object);
    const std::vector<ChangeRecord>& GetRecords() const { return mRecords; }

private:
    std::vector<ChangeRecord> mRecords;  // in the order added
};

} // namespace KS
