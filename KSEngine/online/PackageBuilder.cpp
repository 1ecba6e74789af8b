/*
 * Runs one package export at a time, in two halves joined by a job. ExportAssets checks the root,
 * puts the editor aside and gives an ExportScenesJob to the job manager; FinishAssetExport undoes
 * that set-up, reopens a scene, saves the project and commits or abandons the storage. The
 * in-progress flag is up from one half to the other, and the output, quality settings and target
 * identifier are kept in members between them. Other code asks about a running export through the
 * static queries, by pool.
 */
#include "online/PackageBuilder.h"

#include "actions/NotesAction.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "core/JobManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "editor/Editor.h"
#include "online/ExportScenesJob.h"
#include "online/ExternalDeploymentManager.h"
#include "project/Project.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace KS {

void PackageBuilder::Init()
{
    Object::Init();
    SetExportInProgress(false);
    // The hooks are static functions that look the builder up by pool at each call, so they hold
    // no pointer to this object, and a second builder's Init installs the same ones again.
    ImageAsset::SetExportDimensionQuery(&PackageBuilder::GetExportImageDimension);
    NotesAction::SetExportQuery(&PackageBuilder::IsExportInProgressIn);
}

bool PackageBuilder::IsExportInProgressIn(int32_t pool)
{
    Handle<PackageBuilder> builder = RootServices::Of<PackageBuilder>(pool);
    return builder.Valid() && builder->IsExportInProgress();
}

int32_t PackageBuilder::GetExportImageDimension(int32_t pool)
{
    Handle<PackageBuilder> builder = RootServices::Of<PackageBuilder>(pool);
    if (!builder.Valid() || !builder->IsExportInProgress()) {
        return 0;
    }
    const ExportQualitySettings settings = builder->GetQualitySettings();
    // Both conditions must hold: clamping on with a limit of 2048 gives 2048, while clamping off,
    // or a limit of 0, gives 0 for no limit.
    return settings.clampImages && settings.maxImageDimension > 0 ? settings.maxImageDimension : 0;
}

bool PackageBuilder::ExportAssets(uint64_t packageIdentifier, const char* startScenePath,
                                  const Handle<PackageStorage>& storage, int32_t pool)
{
    if (IsExportInProgress()) {
        KS_ERROR("An export is already running; the new one was not started");
        return false;
    }
    RootServices root(pool);
    Handle<SceneManager> scenes = root.Get<SceneManager>();
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    Handle<JobManager> jobs = root.Get<JobManager>();
    Handle<Project> project = root.Get<Project>();
    // All that can be refused is checked before the first change of state, so a false return
    // leaves nothing to undo.
    if (!scenes.Valid() || !database.Valid() || !jobs.Valid() || !project.Valid() || !storage.Valid()) {
        KS_ERROR("Cannot export root %d: it lacks a scene manager, asset database, job manager or project", pool);
        return false;
    }
    SetExportInProgress(true);
    mOutput = storage;
    mSceneToRestore = Handle<StringObject>();
    const Handle<SceneAsset>& current = scenes->GetCurrentSceneAsset();
    if (current.Valid()) {
        // Read before SelectScene below clears the selection. Only the path is kept, and
        // RestoreScene loads the scene again from it.
        const std::string path = current->GetPathCopy();
        // A scene never saved has no file to reopen.
        if (!path.empty() && database->AssetExists(path.c_str())) {
            mSceneToRestore = StringObject::CreateFromStdString(path, pool);
        }
    }
    scenes->SelectScene(Handle<SceneAsset>());
    // Stays on after this method returns; FinishAssetExport turns it off, so each started export
    // has to end there.
    database->SetSynchronous(true);
    if (Handle<Editor> editor = root.Get<Editor>(); editor.Valid()) {
        editor->ShowProgressBar("Export Package");
    }
    // Filled in before the job is started, because GetExportImageDimension hands these settings to
    // image export while the flag is up.
    mQualitySettings = project->mExportPackages.GetExportPackageQualitySettings(packageIdentifier);
    mPackageIdentifier = packageIdentifier;
    Handle<ExportScenesJob> job(ObjectTracker::GetInstance()->CreateObject<ExportScenesJob>(pool));
    job->Setup(startScenePath, storage, pool);
    // True means only that the export was started; how it ended is told later through
    // ExportFinished.
    jobs->RunOnMainThread(job);
    return true;
}

void PackageBuilder::RestoreScene(int32_t pool)
{
    RootServices root(pool);
    Handle<SceneManager> scenes = root.Get<SceneManager>();
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    if (!scenes.Valid() || !database.Valid()) {
        return;
    }
    Handle<SceneAsset> scene;
    if (mSceneToRestore.Valid()) {
        scene = database->LoadAsset<SceneAsset>(mSceneToRestore->CString(), true);
    }
    // Reached with no scene when there was none to reopen or its file did not load; the user then
    // gets a new one.
    if (!scene.Valid()) {
        scene = database->CreateAsset<SceneAsset>("New Scene");
        // An asset that already reports itself constructed keeps its scene; only one without gets
        // an empty Scene of this pool.
        if (scene.Valid() && !scene->Constructed()) {
            scene->SetScene(Handle<Scene>(ObjectTracker::GetInstance()->CreateObject<Scene>(pool)));
        }
    }
    scenes->ConstructScene(scene);
    scenes->SelectScene(scene);
    mSceneToRestore = Handle<StringObject>();
}

void PackageBuilder::FinishAssetExport(int32_t pool, bool walkComplete)
{
    // A second call, or one with no export running, ends here; mOutput is null between exports and
    // is used below without a check.
    if (!IsExportInProgress()) {
        return;
    }
    RootServices root(pool);
    if (Handle<Editor> editor = root.Get<Editor>(); editor.Valid()) {
        editor->HideProgressBar();
    }
    if (Handle<AssetDatabase> database = root.Get<AssetDatabase>(); database.Valid()) {
        database->SetSynchronous(false);
    }
    RestoreScene(pool);
    Handle<Project> project = root.Get<Project>();
    // Every write into the package goes through the storage, which knows of any it refused or lost.
    bool written = walkComplete && project.Valid() && project->Save("project.ksp", mOutput, mPackageIdentifier) &&
                   !mOutput->SaveRefused();
    // The && chain skips the project save after an incomplete walk, and asks SaveRefused after
    // that save, so a refused project file counts too. The commit can still turn written to false,
    // so the report below tells whether the package really got into place.
    if (written) {
        written = mOutput->CommitToDisk();
    } else {
        mOutput->AbandonOutput();
    }
    mOutput.Clear();
    SetExportInProgress(false);
    mQualitySettings = ExportQualitySettings();
    // Reported last, when the output is released and the flag is down: an ExportAssets call made
    // in answer to it would otherwise be refused as already running.
    if (Handle<ExternalDeploymentManager> deployment = root.Get<ExternalDeploymentManager>(); deployment.Valid()) {
        deployment->ExportFinished(written);
    }
}

} // namespace KS
