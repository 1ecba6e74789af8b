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
        mObjects.push_back(object->GetLayer());
    }
    for (int32_t i = 0; i < scene.GetEmptyFolderCount(); ++i) {
        mFolders.push_back(scene.GetEmptyFolderLayer(i));
    }
    mMembership = Membership(scene);
}

void SceneLayerRecord::Restore(Scene& scene) const
{
    if (scene.GetObjects().size() != mObjects.size() || Membership(scene) != mMembership) {
        return;
    }
    size_t at = 0;
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        object->SetLayer(mObjects[at++]);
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
    mMembership = 0;
}

uint64_t SceneLayerRecord::Membership(const Scene& scene)
{
    uint64_t mix = scene.GetObjects().size();
    for (const Handle<GameObject>& object : scene.GetObjects()) {
        // Order-independent, and one id's bits spread over the word.
        mix += object.GetUniqueID() * 0x9E3779B97F4A7C15ull;
    }
    return mix;
}

} // namespace KS
