#include "scene/SceneAsset.h"

#include <utility>

#include "assets/AssetArchiveDecoder.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "scene/Scene.h"

namespace KS {

int32_t SceneAsset::DecodeRawData(uint8_t* data, int32_t length)
{
    bool adopted = false;
    Handle<Archive> archive = AssetArchiveDecoder::Decode(*this, data, length, "Scene", adopted);
    // The old content is released outside the lock: a scene's destruction runs long.
    Handle<Scene> oldScene;
    Handle<Archive> oldArchive;
    {
        ScopedObjectMutex lock(mContentMutex);
        oldScene = std::move(mScene);
        oldArchive = std::move(mArchive);
        mArchive = archive;
    }
    // Bytes no archive took (an empty file still comes as an array) stay the caller's.
    return adopted ? 0 : 1;
}

void SceneAsset::Discard()
{
    Handle<Scene> oldScene;
    ScopedObjectMutex lock(mContentMutex);
    oldScene = std::move(mScene);
}

bool SceneAsset::Loaded() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mScene.Valid() || mArchive.Valid();
}

bool SceneAsset::GetRawData(uint8_t** data, size_t& length, bool forExport)
{
    *data = nullptr;
    length = 0;
    Handle<Scene> scene = GetScene();
    if (!scene.Valid()) {
        return false;
    }
    Handle<Archive> archive = scene->Serialize(forExport);
    if (!archive.Valid() || !archive->EncodeBuffer(data, length)) {
        KS_ERROR("Scene %s could not be written", GetPathCopy().c_str());
    }
    return false;
}

void SceneAsset::ConstructScene()
{
    Handle<Archive> archive;
    {
        ScopedObjectMutex lock(mContentMutex);
        if (!mArchive.Valid() || mScene.Valid()) {
            return;
        }
        archive = mArchive;
    }
    Handle<Scene> scene(ObjectTracker::GetInstance()->CreateObject<Scene>(GetPool()));
    scene->Deserialize(archive);
    Handle<Archive> built;
    ScopedObjectMutex lock(mContentMutex);
    mScene = scene;
    built = std::move(mArchive);
}

bool SceneAsset::Constructed() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mScene.Valid();
}

Handle<Scene> SceneAsset::GetScene() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mScene;
}

Handle<Archive> SceneAsset::GetArchive() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mArchive;
}

} // namespace KS
