/*
 * Starts, resumes, steps and ends games played from the editor, and passes window sizes, sound
 * focus and playtest settings to the root they belong to. Instances 0 to 3 have a pool each and,
 * while they exist, a root; StartPlayer and DisposePlayer deal with instance 0. The paused flag
 * and the advance count sit in the editor root's Editor, not in a game, so they can be set with no
 * game running. Work meant for a pool other than the current one pushes that pool for the length
 * of the call. Roots and services are looked up anew in each call and checked, since either may be
 * absent.
 */
#include "api/PlayerCommands.h"

#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "app/PlayModePause.h"
#include "assets/AssetDatabase.h"
#include "audio/SoundManager.h"
#include "core/DebugManager.h"
#include "core/Log.h"
#include "data/TextDatabaseManager.h"
#include "editor/Editor.h"
#include "network/SessionManager.h"
#include "project/Project.h"
#include "render/RenderContext.h"

namespace {

using KS::AppRoot;
using KS::Handle;

constexpr int kInstanceCount = 4;

bool IsInstance(int instance)
{
    return instance >= 0 && instance < kInstanceCount;
}

// The instance's root without building one; null outside 0 to 3.
Handle<AppRoot> InstanceRoot(int instance)
{
    return IsInstance(instance) ? KS::GetEditorPlayerRoot(false, instance) : Handle<AppRoot>();
}

Handle<KS::Editor> EditorOfEditorRoot()
{
    Handle<AppRoot> root = KS::GetEditorRoot(false);
    return root.Valid() ? root->Get<KS::Editor>() : Handle<KS::Editor>();
}

// The pool is the current one while this lives.
class CurrentPool {
public:
    explicit CurrentPool(int32_t pool) { KS::PushCurrentPool(pool); }
    ~CurrentPool() { KS::PopCurrentPool(); }
    // A copy would pop a second time and take away a pool that someone else pushed.
    CurrentPool(const CurrentPool&) = delete;
    CurrentPool& operator=(const CurrentPool&) = delete;
};

bool SaveEditorSceneForPlay(const Handle<AppRoot>& editor, const char* path)
{
    // The editor's scene, also while a game runs and is the current root.
    CurrentPool scope(editor->GetPool());
    return SaveScene(path, true);
}

void SetWindowSizeInPool(int32_t pool, int width, int height)
{
    CurrentPool scope(pool);
    SetWindowSize(width, height);
}

} // namespace

extern "C" {

void StartPlayer(const char* sceneFilePath)
{
    KS::Command::Event("Player_start");
    Handle<AppRoot> editor = KS::GetEditorRoot(false);
    if (!editor.Valid()) {
        KS_ERROR("StartPlayer: no editor root to play from");
        return;
    }
    // Playing an older play copy, or none, would show the user something they did not make.
    if (!SaveEditorSceneForPlay(editor, sceneFilePath)) {
        KS_ERROR("Play not started: the scene could not be saved to %s", sceneFilePath != nullptr ? sceneFilePath : "");
        return;
    }
    // The flag belongs to the editor and outlasts a game, so a pause left over from before is
    // lifted ahead of the start.
    if (editor->Get<KS::Editor>().Valid()) {
        editor->Get<KS::Editor>()->SetPlayerPaused(false);
    }
    // Cleared only once the save has succeeded: a refused start keeps the log as it was.
    if (editor->Get<KS::DebugManager>().Valid()) {
        editor->Get<KS::DebugManager>()->ClearLog();
    }
    StartPlayerInstance(0, sceneFilePath);
}

bool IsPlayerInstanceRunning(int instance)
{
    // An instance counts as running for as long as its root exists, paused or not.
    return InstanceRoot(instance).Valid();
}

void DisposePlayer(void)
{
    // The game goes first; what follows resets the editor's own services and is skipped without an
    // editor root.
    DisposePlayerInstance(0);
    Handle<AppRoot> editor = KS::GetEditorRoot(false);
    if (!editor.Valid()) {
        return;
    }
    if (editor->Get<KS::AssetDatabase>().Valid()) {
        editor->Get<KS::AssetDatabase>()->FlushAssets();
    }
    if (editor->Get<KS::TextDatabaseManager>().Valid()) {
        editor->Get<KS::TextDatabaseManager>()->ResetAssetRemaps();
    }
    if (editor->Get<KS::RenderContext>().Valid()) {
        editor->Get<KS::RenderContext>()->Reset();
    }
    if (editor->Get<KS::Editor>().Valid()) {
        editor->Get<KS::Editor>()->ResetZoom();
        editor->Get<KS::Editor>()->SetPlayerPaused(false);
    }
    if (editor->Get<KS::DebugManager>().Valid()) {
        editor->Get<KS::DebugManager>()->RecomputeLogFilter();
    }
}

// Asks for the mode of the current root, unlike IsPlayerInstanceRunning, so it can be false while
// an instance exists but another root is current.
bool IsPlayerRunning(void)
{
    Handle<AppRoot> root = KS::GetAppRoot();
    return root.Valid() && root->GetMode() == AppRoot::kModePlayer;
}

void PausePlayer(void)
{
    KS::PlayModePause::Pause();
}

void ResumePlayer(void)
{
    KS::Command::Event("Player_resume");
    if (Handle<KS::Editor> editor = EditorOfEditorRoot(); editor.Valid()) {
        editor->SetPlayerPaused(false);
    }
}

void AdvancePlayer(void)
{
    if (Handle<KS::Editor> editor = EditorOfEditorRoot(); editor.Valid()) {
        // Set, not added up: two calls before the count is used still leave 1.
        editor->SetAdvanceCount(1);
    }
}

bool IsPlayerPaused(void)
{
    Handle<KS::Editor> editor = EditorOfEditorRoot();
    return editor.Valid() && editor->IsPlayerPaused();
}

// One instance is heard at a time. With 2, instance 2 resumes and 0, 1 and 3 pause; a number
// outside 0 to 3, such as -1, matches none and pauses them all. Instances without a root or a
// sound manager are passed over.
void SetFocusedPlayerInstance(int instance)
{
    for (int n = 0; n < kInstanceCount; ++n) {
        Handle<AppRoot> root = InstanceRoot(n);
        Handle<KS::SoundManager> sound = root.Valid() ? root->Get<KS::SoundManager>() : Handle<KS::SoundManager>();
        if (!sound.Valid()) {
            continue;
        }
        if (n == instance) {
            sound->ResumeAllSound();
        } else {
            sound->PauseAllSound();
        }
    }
}

void SetWindowSizeForPlayer(int instance, int width, int height)
{
    if (instance >= kInstanceCount) {
        return;
    }
    // Instances 1 to 3 are sized through their pool number alone, which needs no root.
    if (instance > 0) {
        SetWindowSizeInPool(KS::GetPlayerPool(instance), width, height);
        return;
    }
    SetWindowSize(width, height);
    Handle<AppRoot> game = InstanceRoot(0);
    // The call above sized the current root. A game that is not the current root needs its own
    // call in its own pool; one that is has been sized already.
    if (game.Valid() && !game.Equal(KS::GetAppRoot())) {
        SetWindowSizeInPool(game->GetPool(), width, height);
    }
}

// The key is the instance's pool number, so it is the same whether or not the instance is running.
int GetPlayerInstanceRenderKey(int instance)
{
    return IsInstance(instance) ? KS::GetPlayerPool(instance) : -1;
}

int GetEditorPlayerTransportMode(void)
{
    Handle<AppRoot> editor = KS::GetEditorRoot(false);
    return editor.Valid() ? editor->GetPlayerTransportMode() : 0;
}

void SetEditorPlayerTransportMode(int mode)
{
    if (Handle<AppRoot> editor = KS::GetEditorRoot(false); editor.Valid()) {
        editor->SetPlayerTransportMode(mode);
    }
}

const char* GetEditorPlaytestPeerEndpoint(void)
{
    Handle<AppRoot> editor = KS::GetEditorRoot(false);
    Handle<KS::Project> project = editor.Valid() ? editor->Get<KS::Project>() : Handle<KS::Project>();
    return project.Valid() ? project->GetEditorPlaytestPeerEndpoint() : "";
}

void SetEditorPlaytestPeerEndpoint(const char* endpoint)
{
    Handle<AppRoot> editor = KS::GetEditorRoot(false);
    if (editor.Valid() && editor->Get<KS::Project>().Valid()) {
        editor->Get<KS::Project>()->SetEditorPlaytestPeerEndpoint(endpoint != nullptr ? endpoint : "");
    }
}

int GetPrimaryPlayerSessionStatus(void)
{
    Handle<AppRoot> game = InstanceRoot(0);
    Handle<KS::SessionManager> session = game.Valid() ? game->Get<KS::SessionManager>() : Handle<KS::SessionManager>();
    // 0 stands for no game, no session manager or no session joined; inside a session, 1 is the
    // host and 2 is any other role.
    if (!session.Valid() || !session->IsInSession()) {
        return 0;
    }
    return session->GetRole() == KS::SessionManager::Role::kHost ? 1 : 2;
}

void SetPlayerTextDBOverride(const char* databaseName)
{
    if (databaseName == nullptr || databaseName[0] == '\0') {
        return;
    }
    // Passing true builds the root if there is none, so the database can be chosen before the game
    // starts. The check for an empty name comes first so that such a call builds nothing.
    Handle<AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    if (game.Valid() && game->Get<KS::TextDatabaseManager>().Valid()) {
        game->Get<KS::TextDatabaseManager>()->SetCurrentTextDatabase(databaseName);
    }
}

} // extern "C"
