#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

// The layer path and layer of every object of the current scene, and the
// scene's empty folders, before and after a change of folders or drawing
// order. Objects made after the records were taken are not touched.
class UndoChangeGameObjectPath : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UGPA';

    struct LayerRecord {
        Handle<GameObject> object;
        Handle<StringObject> pathBefore;
        Handle<StringObject> pathAfter;
        int32_t layerBefore = 0;
        int32_t layerAfter = 0;
    };
    struct EmptyFolder {
        Handle<StringObject> path;
        int32_t layer = 0;
    };

    // Call before any layer or layer path changes, and after all of them.
    void RecordObjectsBefore();
    void RecordObjectsAfter();

    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

private:
    // The scene's empty folders as they are now; nothing without a scene.
    void TakeFolders(std::vector<EmptyFolder>& folders) const;
    void Apply(bool after) const;

    std::vector<LayerRecord> mRecords;
    std::vector<EmptyFolder> mFoldersBefore;
    std::vector<EmptyFolder> mFoldersAfter;
};

} // namespace KS
