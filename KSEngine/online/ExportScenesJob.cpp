/*
 * Drives an export from the scene side. A step takes one waiting scene, constructs it, writes it
 * to the storage and starts the asset pass over what the database then holds. That pass puts the
 * scenes and snippets it meets into the shared walk, so the two jobs take turns until both queues
 * are empty. Snippets are placed only when no scene waits, and may bring in further scenes. Setup
 * has to run first, because the other methods use the asset pass made there. The step that finds
 * nothing left tells the package builder how the export ended.
 */
#include "online/ExportScenesJob.h"

#include "assets/AssetDatabase.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "online/ExportAssetsJob.h"
#include "online/PackageBuilder.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"

namespace KS {

// Without a database or a start path nothing is queued and the start scene counts as unread, so a
// step run then finds the export done and reports it as failed.
void ExportScenesJob::Setup(const char* startScenePath, const Handle<StorageInterface>& storage, int32_t pool)
{
    mStorage = storage;
    mExportPool = pool;
    RootServices root(pool);
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    if (database.Valid() && startScenePath != nullptr && startScenePath[0] != '\0') {
        mWalk->startScene = database->ConvertToRelativePath(startScenePath);
        mWalk->scenesToExport.insert(mWalk->startScene);
    } else {
        mWalk->startSceneUnread = true;
    }
    mAssetsJob = Handle<ExportAssetsJob>(ObjectTracker::GetInstance()->CreateObject<ExportAssetsJob>(pool));
    mAssetsJob->Setup(database, storage, mWalk);
}

bool ExportScenesJob::AssetPassIdle() const
{
    return !mAssetsJob->IsActive() && mAssetsJob->Done();
}

bool ExportScenesJob::Done() const
{
    return AssetPassIdle() && mWalk->scenesToExport.empty() && mWalk->snippetsToInstantiate.empty();
}

// Can fall while the export runs: 1 scene written of 2 known is 0.5, and two more found by the
// asset pass make it 1 of 4, 0.25. Waiting snippets are not counted.
float ExportScenesJob::PrecentComplete() const
{
    const size_t total = mWalk->scenesToExport.size() + mWalk->scenesExported.size();
    return total == 0 ? 1.0f : float(mWalk->scenesExported.size()) / float(total);
}

void ExportScenesJob::ProcessSingleItem()
{
    if (!AssetPassIdle()) {
        return;  // the worker is still on the previous pass; tried again next frame
    }
    if (!mWalk->scenesToExport.empty()) {
        ExportNextScene();
    } else if (!mWalk->snippetsToInstantiate.empty()) {
        InstantiateSnippets();
    }
    // A scene that could not be read starts no asset pass, so the export can end in the same step
    // that took the last path.
    if (Done()) {
        Handle<PackageBuilder> builder = RootServices::Of<PackageBuilder>(mExportPool);
        if (builder.Valid()) {
            builder->FinishAssetExport(mExportPool, !mWalk->startSceneUnread);
        }
    }
}

void ExportScenesJob::ExportNextScene()
{
    // A copy, since the path is still needed after its entry is erased from the set.
    const std::string path = *mWalk->scenesToExport.begin();
    RootServices root(mExportPool);
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    Handle<SceneManager> scenes = root.Get<SceneManager>();
    Handle<SceneAsset> scene =
        database.Valid() ? database->LoadAsset<SceneAsset>(path.c_str(), true) : Handle<SceneAsset>();
    // A path that names no scene (a "list:" text, a file gone missing) must not hold the export up.
    mWalk->scenesToExport.erase(path);
    // Recorded even when the load failed: the asset pass queues only scenes absent from this set,
    // so the path is not taken a second time.
    mWalk->scenesExported.insert(path);
    // A scene whose file is missing or unreadable would go in as an empty entry.
    if (!scene.Valid() || !scene->Loaded() || !scenes.Valid()) {
        if (path == mWalk->startScene) {
            KS_ERROR("Export: the start scene %s could not be read; the export fails", path.c_str());
            mWalk->startSceneUnread = true;
        } else {
            KS_ERROR("Export: scene %s could not be read and is left out", path.c_str());
        }
        // No pass was started, so the asset job stays idle and the next step can take the next
        // waiting path.
        return;
    }
    // Has to come before SetupNextScene, which lists the database's contents once: an asset
    // brought in after that would be missed by this pass.
    scenes->ConstructScene(scene);
    scenes->SelectScene(scene);
    if (Handle<Editor> editor = root.Get<Editor>(); editor.Valid()) {
        editor->ShowProgressBar(path.c_str());
        editor->SetProgressBarStatus("", 0.0f);
    }
    database->WriteAssetToDisk(scene, path.c_str(), true, mStorage);
    mAssetsJob->SetupNextScene(scene);
    if (Handle<JobManager> jobs = root.Get<JobManager>(); jobs.Valid()) {
        jobs->AddJob(mAssetsJob);
    }
}

void ExportScenesJob::InstantiateSnippets()
{
    RootServices root(mExportPool);
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    Handle<SceneManager> scenes = root.Get<SceneManager>();
    std::set<std::string> waiting;
    // Takes the whole set and leaves it empty for the next pass to fill, so all the snippets
    // waiting now share one scene and one asset pass.
    waiting.swap(mWalk->snippetsToInstantiate);
    if (!database.Valid() || !scenes.Valid()) {
        // They count as placed although none was; no pass starts, so nothing here keeps the export
        // from ending.
        mWalk->snippetsInstantiated.insert(waiting.begin(), waiting.end());
        return;
    }
    Handle<Scene> scene(ObjectTracker::GetInstance()->CreateObject<Scene>(mExportPool));
    Handle<SceneAsset> holder = database->GetOrCreateAsset<SceneAsset>(ExportWalk::kTemporarySceneName);
    holder->SetScene(scene);
    scenes->ConstructScene(holder);
    scenes->SelectScene(holder);
    for (const std::string& path : waiting) {
        Handle<SnippetAsset> snippet = database->LoadAsset<SnippetAsset>(path.c_str(), true);
        if (snippet.Valid()) {
            snippet->CreateInstance(scene, nullptr);
        }
        // Recorded whether or not it loaded; one unreadable snippet does not stop the others.
        mWalk->snippetsInstantiated.insert(path);
    }
    // Naming the holder as the pass's current scene is what keeps it from being queued as a scene
    // to export.
    mAssetsJob->SetupNextScene(holder);
    if (Handle<JobManager> jobs = root.Get<JobManager>(); jobs.Valid()) {
        jobs->AddJob(mAssetsJob);
    }
}

} // namespace KS
