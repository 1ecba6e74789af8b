/*
 * Serves the shell's requests to make, save and repair a project and its scenes by looking up
 * services in a root and calling them. Only the new-scene counter outlives a call, so each command
 * works on the root it finds when it runs. A service that is missing ends a command quietly, with
 * false where there is a result. Save-as goes through the plain scene save, so both write the
 * scene and the text databases by the same steps.
 */
#include "api/ProjectCommands.h"

#include <cstdio>
#include <string>

#include "api/CommandContext.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "components/HitRegionComponent.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/TextDatabaseManager.h"
#include "editor/Editor.h"
#include "editor/ProjectFileCopy.h"
#include "editor/UndoChangeAssetPath.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace {

using KS::Handle;

// Counts characters without the terminator: the buffer in NewScene is one byte larger, and
// snprintf cuts whatever would not fit.
constexpr size_t kMaxSceneName = 254;

// Process-wide and never reset: the run's first new scene is number 1.
int sNewSceneCounter = 0;

// Looked up anew on each call, because the current root can change between commands. The handle is
// invalid when the root lacks the service, so test it before use.
template <typename T>
Handle<T> CurrentManager()
{
    return KS::RootServices::Current().Get<T>();
}

// An invalid handle stands for both a missing manager and no current scene, so callers need one
// test.
Handle<KS::SceneAsset> CurrentSceneAsset()
{
    Handle<KS::SceneManager> scenes = CurrentManager<KS::SceneManager>();
    return scenes.Valid() ? scenes->GetCurrentSceneAsset() : Handle<KS::SceneAsset>();
}

// The bounds an object shows, by what it draws.
void AddFittingBounds(KS::GameObject& object)
{
    // An image wins over text when an object has both. With neither, the mode stays free polygon,
    // and an object that already has bounds points also gets a hit region: 4 points give both
    // components, 0 points only the bounds.
    int32_t mode = KS::RenderBoundsComponent::kFreePolygon;
    if (object.GetComponent<KS::RenderImageComponent>().Valid()) {
        mode = KS::RenderBoundsComponent::kImage;
    } else if (object.GetComponent<KS::TextComponent>().Valid()) {
        mode = KS::RenderBoundsComponent::kTextBox;
    } else if (object.GetBoundsPointCount() > 0) {
        object.AddComponent<KS::HitRegionComponent>();
    }
    Handle<KS::RenderBoundsComponent> bounds = object.AddComponent<KS::RenderBoundsComponent>();
    if (bounds.Valid()) {
        bounds->SetEditMode(mode);
    }
}

} // namespace

extern "C" {

// The two resets are independent: without a text database manager the project is still reset, and
// the other way round.
void NewProject(void)
{
    KS::Command::Event("Project_new");
    if (Handle<KS::Project> project = CurrentManager<KS::Project>(); project.Valid()) {
        project->Reset();
    }
    if (Handle<KS::TextDatabaseManager> texts = CurrentManager<KS::TextDatabaseManager>(); texts.Valid()) {
        texts->ResetAllTextDBs();
    }
}

bool SaveProject(const char* projectFilePath)
{
    KS::Command::Event("Project_save");
    // Flushed ahead of the checks, so deferred events go out even when there is no project to
    // save.
    KS::Command::FlushDeferredEvents();
    Handle<KS::AppRoot> root = KS::GetAppRoot();
    if (!root.Valid() || !root->Get<KS::Project>().Valid()) {
        return false;
    }
    return root->Get<KS::Project>()->Save(projectFilePath, root->GetStorage(), 0);
}

void NewScene(void)
{
    KS::Command::Event("Scene_new");
    // Counted before the checks, so a call that fails still uses up its number: if the first call
    // finds no database, the next one makes "New Scene 2".
    ++sNewSceneCounter;
    Handle<KS::AppRoot> root = KS::GetAppRoot();
    Handle<KS::SceneManager> scenes = root.Valid() ? root->Get<KS::SceneManager>() : Handle<KS::SceneManager>();
    Handle<KS::AssetDatabase> database = root.Valid() ? root->Get<KS::AssetDatabase>() : Handle<KS::AssetDatabase>();
    if (!scenes.Valid() || !database.Valid()) {
        return;
    }
    Handle<KS::Scene> scene(KS::ObjectTracker::GetInstance()->CreateObject<KS::Scene>(root->GetPool()));
    char name[kMaxSceneName + 1];
    std::snprintf(name, sizeof name, "New Scene %d", sNewSceneCounter);
    Handle<KS::SceneAsset> asset = database->GetOrCreateAsset<KS::SceneAsset>(name);
    // Tested before anything is linked, so a failure here leaves the current scene selected.
    if (!scene.Valid() || !asset.Valid()) {
        return;
    }
    // The scene goes in first, since the two calls after it are given only the asset and must find
    // the scene through it.
    asset->SetScene(scene);
    scenes->ConstructScene(asset);
    scenes->SelectScene(asset);
}

bool SaveScene(const char* filePath, bool forPlay)
{
    KS::Command::Event("Scene_save");
    KS::Command::FlushDeferredEvents();
    Handle<KS::SceneAsset> asset = CurrentSceneAsset();
    Handle<KS::AssetDatabase> database = CurrentManager<KS::AssetDatabase>();
    if (!asset.Valid() || !database.Valid() || filePath == nullptr) {
        return false;
    }
    const bool written = database->WriteAssetToDisk(asset, filePath, forPlay, database->GetStorage());
    // Text databases follow only a scene that was really written and is no play copy. The result
    // is the scene write's.
    if (written && !forPlay) {
        if (Handle<KS::TextDatabaseManager> texts = CurrentManager<KS::TextDatabaseManager>(); texts.Valid()) {
            texts->SaveAllTextDBs();
        }
    }
    return written;
}

// Renames first, writes second and renames back on failure. An asset at "a" saved as "b" is called
// "b" during the write, and "a" again if that write fails. The checks here come before SaveScene,
// so a call they refuse logs no save event.
bool SaveSceneToPath(const char* filePath)
{
    Handle<KS::SceneAsset> asset = CurrentSceneAsset();
    Handle<KS::AssetDatabase> database = CurrentManager<KS::AssetDatabase>();
    if (!asset.Valid() || !database.Valid()) {
        return false;
    }
    const bool named = filePath != nullptr && filePath[0] != '\0';
    // A copy, because the rename changes the asset's path while this text is still needed to undo
    // it.
    const std::string formerPath = asset->GetPathCopy();
    if (named) {
        database->RenameAsset(asset, filePath);
    }
    const std::string target = database->ConvertToAbsolutePath(named ? filePath : formerPath.c_str());
    const bool saved = SaveScene(target.c_str(), false);
    // A scene not written keeps the file it had: its name must not point at one that was never made.
    if (!saved && named) {
        database->RenameAsset(asset, formerPath.c_str());
    }
    return saved;
}

void CopyFileToProject(const char* sourceFilePath, const char* destinationFolder)
{
    Handle<KS::AssetDatabase> database = CurrentManager<KS::AssetDatabase>();
    KS::ProjectFileCopy::Copy(sourceFilePath, destinationFolder,
                              database.Valid() ? database->mRootFolder : std::string());
}

bool FixBrokenAssetPaths(void)
{
    // A pushed editor pool, else the editor's own root, also while a game runs.
    Handle<KS::AppRoot> root = KS::GetAppRoot();
    // While a game runs the current root is not in editor mode, so the repair turns to the
    // editor's root, and the undo step comes from that same root.
    if (!root.Valid() || root->GetMode() != KS::AppRoot::kModeEditor) {
        root = KS::GetEditorRoot(false);
    }
    Handle<KS::Editor> editor = root.Valid() ? root->Get<KS::Editor>() : Handle<KS::Editor>();
    if (!editor.Valid()) {
        return false;
    }
    Handle<KS::UndoManager> undo = root->Get<KS::UndoManager>();
    Handle<KS::UndoChangeAssetPath> step =
        undo.Valid() ? KS::UndoManager::CreateCheckpoint<KS::UndoChangeAssetPath>("Fix Broken Asset Paths",
                                                                                 root->GetPool())
                     : Handle<KS::UndoChangeAssetPath>();
    // The step exists before the repair because the repair is handed it. It may be invalid, and
    // the repair runs all the same.
    const bool repaired = editor->FixBrokenAssetPaths(step);
    // Pushed only when something was re-linked, so a fruitless search leaves no empty step in the
    // undo list.
    if (repaired && step.Valid()) {
        undo->SetUndoCheckpoint(step);
    }
    return repaired;
}

void Hack_FixMissingBoundingVolumes(void)
{
    Handle<KS::SceneManager> scenes = CurrentManager<KS::SceneManager>();
    Handle<KS::Scene> scene = scenes.Valid() ? scenes->GetCurrentScene() : Handle<KS::Scene>();
    if (!scene.Valid()) {
        return;
    }
    for (const Handle<KS::GameObject>& object : scene->GetObjects()) {
        // Objects that have bounds are passed over, so running the command again does not add a
        // second component.
        if (object.Valid() && !object->GetComponent<KS::RenderBoundsComponent>().Valid()) {
            AddFittingBounds(*object);
        }
    }
    // One refresh after the loop covers every object changed in it.
    if (Handle<KS::Editor> editor = CurrentManager<KS::Editor>(); editor.Valid()) {
        editor->RefreshUI();
    }
}

} // extern "C"
