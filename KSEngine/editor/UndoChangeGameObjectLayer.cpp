/*
 * Saves the layers of the scene's objects around a renumbering and writes one side back on undo or
 * redo. RecordObjectsAfter only completes the records made by RecordObjectsBefore, so it has to
 * run second.
 */
#include "editor/UndoChangeGameObjectLayer.h"

#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoChangeGameObjectLayer::RecordObjectsBefore()
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return;
    }
    mRecords.reserve(size_t(scene->GetObjectCount()));
    // Walked in place: GetObject(i) steps through the set from its start each time.
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        if (object.Valid()) {
            // The 0 is a placeholder until RecordObjectsAfter reads the new layer through the same
            // handle.
            mRecords.push_back(LayerRecord{object, object->GetLayer(), 0});
        }
    }
}

void UndoChangeGameObjectLayer::RecordObjectsAfter()
{
    for (LayerRecord& record : mRecords) {
        record.layerAfter = record.object->GetLayer();
    }
}

void UndoChangeGameObjectLayer::Undo()
{
    for (const LayerRecord& record : mRecords) {
        record.object->SetLayer(record.layerBefore);
    }
}

void UndoChangeGameObjectLayer::Redo()
{
    for (const LayerRecord& record : mRecords) {
        record.object->SetLayer(record.layerAfter);
    }
}

} // namespace KS
