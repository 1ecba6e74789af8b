#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// The layer of every object of the current scene before and after a
// renumbering. Objects made after the records were taken keep their layers.
class UndoChangeGameObjectLayer : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGOL';

    struct LayerRecord {
        Handle<GameObject> object;
        int32_t layerBefore = 0;
        int32_t layerAfter = 0;
    };

    // Every object of the current scene, saved or not; nothing without a scene.
    void RecordObjectsBefore();
    void RecordObjectsAfter();

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    const std::vector<LayerRecord>& GetRecords() const { return mRecords; }

private:
    std::vector<LayerRecord> mRecords;
};

} // namespace KS
