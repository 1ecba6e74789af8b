/*
 * Moves a scene file through two stages under one mutex: bytes become an archive, and the archive
 * becomes a scene. DecodeRawData fills the archive, ConstructScene turns it into a scene and gives
 * it up, and GetRawData writes the scene out again. The slow work of decoding, building and
 * releasing runs outside the lock, which covers just the swapping of the two handles.
 */
#include "scene/SceneAsset.h"

#include <utility>

#include "assets/AssetArchiveDecoder.h"
#include "core/Archive.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "scene/Scene.h"

namespace KS {

void SceneAsset::DecodeRawData(ByteBuffer& bytes)
{
    Handle<Archive> archive = AssetArchiveDecoder::Decode(*this, bytes, "Scene");
    // The old content is released outside the lock: a scene's destruction runs long.
    Handle<Scene> oldScene;
    // Declared outside the locked block, so that both old handles outlive the lock.
    Handle<Archive> oldArchive;
    {
        ScopedObjectMutex lock(mContentMutex);
        oldScene = std::move(mScene);
        oldArchive = std::move(mArchive);
        mArchive = archive;
    }
}

void SceneAsset::Discard()
{
    // Declared before the lock, so it is destroyed after the mutex is free again.
    Handle<Scene> oldScene;
    ScopedObjectMutex lock(mContentMutex);
    oldScene = std::move(mScene);
}

bool SceneAsset::Loaded() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mScene.Valid() || mArchive.Valid();
}

ByteBuffer SceneAsset::GetRawData(bool forExport)
{
    Handle<Scene> scene = GetScene();
    if (!scene.Valid()) {
        return ByteBuffer();
    }
    Handle<Archive> archive = scene->Serialize(forExport);
    ByteBuffer bytes = archive.Valid() ? archive->Encode() : ByteBuffer();
    if (bytes.Empty()) {
        KS_ERROR("Scene %s could not be written", GetPathCopy().c_str());
    }
    return bytes;
}

void SceneAsset::ConstructScene()
{
    Handle<Archive> archive;
    {
        ScopedObjectMutex lock(mContentMutex);
        if (!mArchive.Valid() || mScene.Valid()) {
            return;
        }
        // This handle keeps the archive alive during the unlocked build, even if DecodeRawData
        // replaces mArchive meanwhile.
        archive = mArchive;
    }
    Handle<Scene> scene(ObjectTracker::GetInstance()->CreateObject<Scene>(GetPool()));
    // Dropped once built, so the load may give back what it has read.
    archive->AllowLettingGo();
    scene->Deserialize(archive);
    Handle<Archive> built;
    ScopedObjectMutex lock(mContentMutex);
    // Published only after Deserialize returns, so GetScene does not hand out a half-built scene
    // from here.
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

void SceneAsset::SetScene(const Handle<Scene>& scene)
{
    Handle<Scene> previous;
    Handle<Archive> archive;
    {
        ScopedObjectMutex lock(mContentMutex);
        previous = mScene;
        archive = mArchive;
        mScene = scene;
        mArchive = Handle<Archive>();
    }
    // The old scene and archive go outside the lock: their release may run a Shutdown.
}

Handle<Archive> SceneAsset::GetArchive() const
{
    ScopedObjectMutex lock(mContentMutex);
    return mArchive;
}

} // namespace KS
