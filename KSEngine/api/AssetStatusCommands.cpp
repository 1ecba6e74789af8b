/*
 * Answers plain C calls from the client by looking up a service of a root and forwarding to it.
 * Refreshing a file works on the editor's services, even while a game's root is current; the other
 * calls take the current root's services. A missing service yields a neutral answer or no action,
 * so callers need no check of their own. No state is kept here between calls.
 */
#include "api/AssetStatusCommands.h"

#include <string>

#include "api/AsepriteReimport.h"
#include "api/CommandContext.h"
#include "assets/AsepriteAsset.h"
#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"
#include "project/SaveGameManager.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace {

using KS::Handle;

template <typename T>
Handle<T> OfCurrentRoot()
{
    return KS::RootServices::Current().Get<T>();
}

Handle<KS::TextDatabase> CurrentTextDatabase()
{
    Handle<KS::TextDatabaseManager> texts = OfCurrentRoot<KS::TextDatabaseManager>();
    return texts.Valid() ? texts->GetCurrentTextDatabase() : Handle<KS::TextDatabase>();
}

} // namespace

extern "C" {

void RefreshAsset(const char* path)
{
    // Taken from the editor root, since the current root may be a running game's with services of
    // its own.
    const KS::RootServices editor = KS::Command::EditorServices();
    Handle<KS::AssetDatabase> assets = editor.Get<KS::AssetDatabase>();
    if (path == nullptr || !assets.Valid()) {
        return;
    }
    const std::string relative = assets->ConvertToRelativePath(path);
    Handle<KS::SceneManager> scenes = editor.Get<KS::SceneManager>();
    const Handle<KS::SceneAsset> open = scenes.Valid() ? scenes->GetCurrentSceneAsset() : Handle<KS::SceneAsset>();
    Handle<KS::Asset> asset = assets->GetAsset(relative.c_str());
    // The open scene is the editor's work: a changed file never replaces it.
    if (open.Valid() && asset.Valid() && asset.Get() == open.Get()) {
        return;
    }
    // The reload is asked for first, so the animations are rebuilt from the asset as it stands
    // after it.
    assets->RefreshAsset(relative.c_str());
    // The class, not the extension: an image asset may sit at an Aseprite path.
    KS::ReimportAsepriteAnimations(assets->GetAsset<KS::AsepriteAsset>(relative.c_str()));
}

void ClearSaveData(void)
{
    Handle<KS::SaveGameManager> saves = OfCurrentRoot<KS::SaveGameManager>();
    if (saves.Valid()) {
        saves->ClearAllSaveData(saves->GetPool());
    }
}

bool GetLoadInProgress(void)
{
    Handle<KS::AssetDatabase> assets = OfCurrentRoot<KS::AssetDatabase>();
    return assets.Valid() && assets->LoadingInProgress();
}

float GetLoadPercentComplete(void)
{
    Handle<KS::AssetDatabase> assets = OfCurrentRoot<KS::AssetDatabase>();
    // Without a database nothing can be loading, so progress reads as finished, in line with
    // GetLoadInProgress giving false.
    return assets.Valid() ? assets->GetLoadingPercentComplete() : 1.0f;
}

int32_t GetFrameCount(void)
{
    Handle<KS::TimeManager> time = OfCurrentRoot<KS::TimeManager>();
    return time.Valid() ? time->GetFrameNumber() : 0;
}

bool HaveUniqueCharactersChanged(int32_t frame)
{
    Handle<KS::TextDatabase> texts = CurrentTextDatabase();
    // With the last growth in frame 12, asking with 11 gives true and with 12 false.
    return texts.Valid() && texts->GetCharacterChangeFrame() > frame;
}

char* GetUniqueCharacters(void)
{
    Handle<KS::TextDatabase> texts = CurrentTextDatabase();
    return texts.Valid() ? texts->GetUniqueCharacterString() : nullptr;
}

void AddUniqueCharactersFromInput(const char* text)
{
    Handle<KS::TextDatabase> texts = CurrentTextDatabase();
    if (text == nullptr || text[0] == '\0' || !texts.Valid()) {
        return;
    }
    std::string kept;
    for (const char* at = text; *at != '\0'; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        // The test runs on the unsigned byte: as a signed char, UTF-8 bytes from 0x80 up would be
        // negative and dropped. So "a", tab, "é" (61 09 C3 A9) keeps 61 C3 A9.
        if (byte >= 0x20 && byte != 0x7F) {
            kept.push_back(*at);
        }
    }
    // Input made only of control bytes, such as a lone Enter, never reaches the database.
    if (!kept.empty()) {
        texts->AddUniqueCharacters(kept.c_str());
    }
}

} // extern "C"
