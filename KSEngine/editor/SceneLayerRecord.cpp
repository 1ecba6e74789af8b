/*
 * Notes the layers of a scene's saved objects and empty folders, and writes them back on request.
 * Both directions walk the objects in the same order and skip unsaved ones, so the entry at a
 * position belongs to the saved object at that position.
 */
#include "editor/SceneLayerRecord.h"

#include <algorithm>

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

void SceneLayerRecord::Capture(const Scene& scene)
{
    Clear();
    mObjects.reserve(scene.GetObjects().size());
    // Helper objects come and go between capture and restore and are never
    // saved: only the saved objects' layers are the scene's.
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        if (object->GetSaved()) {
            mObjects.push_back({object.GetUniqueID(), object->GetLayer()});
        }
    }
    for (int32_t i = 0; i < scene.GetEmptyFolderCount(); ++i) {
        mFolders.push_back(scene.GetEmptyFolderLayer(i));
    }
}

void SceneLayerRecord::Restore(Scene& scene) const
{
    const auto saved = [](const Handle<GameObject>& object) { return object->GetSaved(); };
    const auto& objects = scene.GetObjects();
    // Equal counts also keep the entry iterator below from running past the end.
    if (size_t(std::count_if(objects.begin(), objects.end(), saved)) != mObjects.size()) {
        return;
    }
    auto entry = mObjects.begin();
    for (const Handle<GameObject>& object : objects) {
        if (!saved(object)) {
            continue;
        }
        if (object.GetUniqueID() != entry->objectID) {
            // Layers written so far stay, and the folders are not touched.
            return;
        }
        object->SetLayer((entry++)->layer);
    }
    // Folders have no id to compare, so they are matched by index up to the shorter list.
    const int32_t folders = std::min(int32_t(mFolders.size()), scene.GetEmptyFolderCount());
    for (int32_t i = 0; i < folders; ++i) {
        scene.SetEmptyFolderLayer(i, mFolders[size_t(i)]);
    }
}

void SceneLayerRecord::Clear()
{
    mObjects.clear();
    mFolders.clear();
}

} // namespace KS
