/*
 * Moves the game to another scene, either at once or in steps. Run resolves the path and asks the
 * scene manager to preload it; without waiting it also constructs and selects the scene in the
 * same call. When waiting, Update carries the change on over several calls: loaded, constructed,
 * no asset loading left, then selected. mSceneAsset holds the scene between those calls, and
 * mComplete ends the work on success and on failure alike.
 */
#include "actions/ChangeSceneAction.h"

#include <cstring>
#include <string>

#include "actions/ActionArchive.h"
#include "actions/ActionAssetLoad.h"
#include "assets/AddressablePrefix.h"
#include "assets/AssetDatabase.h"
#include "core/Archive.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

// What the scene cell shows while the action has no path.
constexpr const char* kNoPath = "(none)";

const FieldInfo kFields[] = {
    {.id = 'WAIT', .label = nullptr, .type = FieldType::kBoolean},
    {.id = 'CHTS', .label = "New Scene", .type = FieldType::kAssetReference},
};

} // namespace

const ActionDescription ChangeSceneAction::sDescription('ATCS', "Loads a new scene.", kFields);

void ChangeSceneAction::Init()
{
    mScenePath.Clear();
    mSceneAsset.Clear();
    mWait = true;
    // Nothing is pending before a run, so Update returns early until Run sets this to false.
    mComplete = true;
}

void ChangeSceneAction::SetScenePath(const char* path)
{
    if (!mScenePath.Valid()) {
        mScenePath = StringObject::CreateFromCString(path, GetPool());
    } else {
        mScenePath->Set(path);
    }
    GetOrCreateSceneAssetReference();
}

void ChangeSceneAction::GetOrCreateSceneAssetReference()
{
    // Dropped first, so a path that is empty or addressable, or a pool without a database, leaves
    // no reference to the previous scene.
    mSceneAsset.Clear();
    const RootServices root(GetPool());
    const char* path = mScenePath.Valid() ? mScenePath->CString() : "";
    if (path[0] == '\0' || IsAddressableString(path) || !root.Get<AssetDatabase>().Valid()) {
        return;
    }
    AssetDatabase& database = *root.Get<AssetDatabase>();
    mSceneAsset = database.GetAsset<SceneAsset>(path);
    // A path the database does not know yet gets a new asset entry, so the reference can exist
    // before the scene is loaded.
    if (!mSceneAsset.Valid()) {
        mSceneAsset = database.CreateAsset<SceneAsset>(path);
    }
}

void ChangeSceneAction::GiveUp(const char* why)
{
    ReportWarning("** Change Scene to '%s' %s, so the game stays in this scene.",
                  mScenePath.Valid() ? mScenePath->CString() : "", why);
    // Completing on failure keeps a sequence from waiting for a scene that will not come.
    mComplete = true;
}

void ChangeSceneAction::Run()
{
    mComplete = false;
    if (!mScenePath.Valid() || mScenePath->Length() == 0) {
        GiveUp("has no scene to change to");
        return;
    }
    // Resolved again at each run, while the stored path keeps its original text for saving and the
    // summary.
    const std::string path = ActionAssetLoad::ResolvePath(*this, mScenePath->CString());
    const RootServices root(GetPool());
    const Handle<SceneManager> manager = root.Get<SceneManager>();
    mSceneAsset = manager.Valid() ? manager->PreloadScene(path.c_str(), false) : Handle<SceneAsset>();
    if (!mSceneAsset.Valid()) {
        GiveUp("names no scene file");
        return;
    }
    if (!mWait) {
        // Marked complete so that a later Update returns at once and does not select the scene a
        // second time.
        mComplete = true;
        manager->ConstructScene(mSceneAsset);
        manager->SelectScene(mSceneAsset);
    }
}

void ChangeSceneAction::Update()
{
    if (!mSceneAsset.Valid() || mComplete) {
        return;
    }
    // Still loading simply means trying again at the next update; only a failed load gives up.
    if (!mSceneAsset->Loaded()) {
        if (ActionAssetLoad::Failed(*mSceneAsset)) {
            GiveUp("could not be loaded");
        }
        return;
    }
    const RootServices root(GetPool());
    const Handle<SceneManager> manager = root.Get<SceneManager>();
    if (!manager.Valid()) {
        return;
    }
    if (!mSceneAsset->Constructed()) {
        manager->ConstructScene(mSceneAsset);
        // Selection waits for a later update, after the loading check below has been passed.
        return;
    }
    const Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    // Any load in progress in the database holds the change back, not just that of the scene file.
    if (database.Valid() && database->LoadingInProgress()) {
        return;
    }
    manager->SelectScene(mSceneAsset);
    mComplete = true;
}

int32_t ChangeSceneAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;
    const char* path = mScenePath.Valid() ? mScenePath->CString() : "";
    // The extra byte stores the terminating zero, so even an empty path has a payload of 1 byte,
    // the least Deserialize accepts.
    const int32_t entry = ActionArchive::AddPackedEntry(archive, kTypeIdentifier, parent, path,
                                                        std::char_traits<char>::length(path) + 1);
    if (entry >= 0) {
        ActionArchive::WriteFlag(*archive, 'WAIT', entry, mWait);
    }
    return entry;
}

void ChangeSceneAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || GetArchivePayload(*archive, entry, 1) == nullptr) {
        return;
    }
    const std::string path = GetArchiveText(*archive, entry);
    // A stored empty path leaves the current path and asset as they are.
    if (!path.empty()) {
        SetScenePath(path.c_str());
    }
    // Entries without the flag wait.
    mWait = ActionArchive::ReadFlag(*archive, 'WAIT', entry, true);
}

Handle<StringObject> ChangeSceneAction::GetSummary()
{
    const bool named = mScenePath.Valid() && mScenePath->Length() > 0;
    return FormatSummary("Change scene to %s", named ? mScenePath->CString() : "????");
}

void ChangeSceneAction::FillFields(FieldInstance* cells)
{
    cells[0].value.boolValue = mWait ? 1 : 0;
    cells[1].value.text = mScenePath.Valid() ? mScenePath->CString() : kNoPath;
}

void ChangeSceneAction::ApplyFields(const FieldInstance* cells)
{
    mWait = cells[0].value.boolValue != 0;
    const RootServices root(GetPool());
    // The placeholder the cell shows for no path is not a scene to load.
    const char* text = cells[1].value.text != nullptr && std::strcmp(cells[1].value.text, kNoPath) != 0
                           ? cells[1].value.text
                           : "";
    // Editor text may be a full path, so it is made relative before it is stored; without a
    // database it is kept as typed.
    const std::string relative =
        root.Get<AssetDatabase>().Valid() ? root.Get<AssetDatabase>()->ConvertToRelativePath(text) : std::string(text);
    SetScenePath(relative.c_str());
}

} // namespace KS
