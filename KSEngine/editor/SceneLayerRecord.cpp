#include "editor/SceneLayerRecord.h"

#include <algorithm>

#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

void SceneLayerRecord::Capture(const Scene& scene)
{
    Clear();
    mObjects.reserve(scene.GetObjects().size());
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        mObjects.push_back({object.GetUniqueID(), object->GetLayer()});
    }
    for (int32_t i = 0; i < scene.GetEmptyFolderCount(); ++i) {
        mFolders.push_back(scene.GetEmptyFolderLayer(i));
    }
}

void SceneLayerRecord::Restore(Scene& scene) const
{
    if (scene.GetObjects().size() != mObjects.size()) {
        return;
    }
    auto entry = mObjects.begin();
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        if (object.GetUniqueID() != entry->objectID) {
            return;
        }
        object->SetLayer((entry++)->layer);
    }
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
