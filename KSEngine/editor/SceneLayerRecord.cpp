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
        mObjects.emplace_back(object, object->GetLayer());
    }
    for (int32_t i = 0; i < scene.GetEmptyFolderCount(); ++i) {
        mFolders.push_back(scene.GetEmptyFolderLayer(i));
    }
}

void SceneLayerRecord::Restore(Scene& scene) const
{
    for (const auto& [object, layer] : mObjects) {
        if (object.Valid()) {
            object->SetLayer(layer);
        }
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
