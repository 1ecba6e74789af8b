/*
 * Finds, loads and drops text databases by name and keeps the root's asset remappings in step with
 * the current one. The current database is held as a name, not a handle, so looking it up goes
 * through GetTextDatabase and loads it again if it was dropped. Pushing a database links its
 * fallback, installs its remap lines, refreshes the affected assets and queues a change event
 * without a key. Init has to come first, since it creates the name string those lookups read.
 */
#include "data/TextDatabaseManager.h"

#include <cstring>
#include <string>

#include "assets/AssetDatabase.h"
#include "core/DebugManager.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/TextAsset.h"
#include "data/TextKeyChangedEvent.h"

namespace KS {

void TextDatabaseManager::Init()
{
    mCurrentName = StringObject::CreateFromCString(TextDatabase::kDefaultName, GetPool());
    mSwitchFrame = -1;
}

void TextDatabaseManager::Shutdown()
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (assets.Valid()) {
        assets->ClearAllPathRemapping();
    }
}

void TextDatabaseManager::LoadTextDatabase(const char* name)
{
    if (name == nullptr) {
        KS_ERROR("LoadTextDatabase without a name");
        return;
    }
    if (HasTextDatabase(name)) {
        return;
    }
    // GetCurrentTextDatabase passes the buffer of mCurrentName as name; this copy stays the same
    // whatever happens to that string during the load.
    std::string loaded = name;
    bool isDefault = loaded == TextDatabase::kDefaultName;
    Handle<TextDatabase> database(ObjectTracker::GetInstance()->CreateObject<TextDatabase>(GetPool()));
    database->SetName(loaded.c_str());
    if (isDefault) {
        database->SetFallback(GetBuiltInTextDatabase());
    }
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (assets.Valid()) {
        database->Load(assets->LoadAsset<TextAsset>(database->GetAssetName(), true));
    } else {
        KS_ERROR("No asset database in pool %d; text database \"%s\" starts empty", GetPool(), loaded.c_str());
    }
    if (isDefault) {
        // The front insert matters when CheckForRemovedTextDBs has dropped "Default" while others
        // stayed, and it is loaded again.
        mLoadedDatabases.insert(mLoadedDatabases.begin(), database);
    } else {
        // This loads "Default" when needed, one level of recursion deep, since "Default" itself
        // takes the branch above. It happens before push_back, so a first load of "fr" into an
        // empty list ends as "Default", "fr", with "fr" at index 1.
        database->SetFallback(GetTextDatabase(TextDatabase::kDefaultName));
        mLoadedDatabases.push_back(database);
    }
}

Handle<TextDatabase> TextDatabaseManager::GetTextDatabase(const char* name)
{
    int index = GetTextDatabaseIndex(name);
    if (index < 0 && name != nullptr) {
        LoadTextDatabase(name);
        index = GetTextDatabaseIndex(name);
    }
    return index >= 0 ? mLoadedDatabases[size_t(index)] : Handle<TextDatabase>();
}

int TextDatabaseManager::GetTextDatabaseIndex(const char* name) const
{
    if (name == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < mLoadedDatabases.size(); ++i) {
        if (std::strcmp(mLoadedDatabases[i]->GetName(), name) == 0) {
            return int(i);
        }
    }
    // Tried only after no exact name matched in the whole list, so a database's own name wins over
    // an earlier one that merely shares the file name.
    const std::string fileName = TextDatabase::FileNameFor(name);
    for (size_t i = 0; i < mLoadedDatabases.size(); ++i) {
        if (fileName == mLoadedDatabases[i]->GetFileName()) {
            return int(i);
        }
    }
    return -1;
}

bool TextDatabaseManager::HasTextDatabase(const char* name) const
{
    return GetTextDatabaseIndex(name) >= 0;
}

Handle<TextDatabase> TextDatabaseManager::GetBuiltInTextDatabase()
{
    // Created on first use. It is not put into mLoadedDatabases, so lookups by name, the name list
    // and SaveAllTextDBs pass it by.
    if (!mBuiltInDatabase.Valid()) {
        mBuiltInDatabase = TextDatabase::CreateDefaultDatabase(GetPool());
    }
    return mBuiltInDatabase;
}

Handle<TextDatabase> TextDatabaseManager::GetCurrentTextDatabase()
{
    return GetTextDatabase(mCurrentName->CString());
}

void TextDatabaseManager::PushTextDatabase(const char* name)
{
    if (name == nullptr || mCurrentName->Equals(name)) {
        return;
    }
    Handle<TextDatabase> previous = GetCurrentTextDatabase();
    // Never on top of itself: a chain must not loop.
    if (previous.Valid() && previous->FallbackChainHasName(name)) {
        return;
    }
    mCurrentName->Set(std::string(name));
    Handle<TextDatabase> pushed = GetCurrentTextDatabase();
    if (!pushed.Valid()) {
        KS_ERROR("Text database \"%s\" could not be made current", mCurrentName->CString());
        return;
    }
    // Replaces the fallback on "Default" that loading gave it. With "Default" current, pushing
    // "fr" and then "fr_CA" gives the chain "fr_CA", "fr", "Default", built-in.
    pushed->SetFallback(previous);
    AddRemapping(pushed);
    pushed->SetCharacterChangeFrame(-1);
    mSwitchFrame = RootServices::FrameNumberOf(GetPool());
    TextKeyChangedEvent::Queue(GetPool(), nullptr);
}

void TextDatabaseManager::SetCurrentTextDatabase(const char* name)
{
    if (name == nullptr) {
        return;
    }
    // name may be what GetCurrentTextDatabaseName returned, which is the very string that Set is
    // about to overwrite; the copy keeps the target.
    std::string target = name;
    Handle<TextDatabase> remembered = GetCurrentTextDatabase();
    mCurrentName->Set(TextDatabase::kDefaultName);
    Handle<TextDatabase> base = GetCurrentTextDatabase();
    if (base.Valid()) {
        base->SetCharacterChangeFrame(-1);
    }
    if (target != TextDatabase::kDefaultName) {
        PushTextDatabase(target.c_str());
    } else {
        // Does nothing when "Default" was current already, as both handles are then equal. The
        // event is queued here because this branch does not pass through PushTextDatabase, which
        // queues its own.
        ChangeActiveDatabaseRemapping(remembered, base);
        TextKeyChangedEvent::Queue(GetPool(), nullptr);
    }
    mSwitchFrame = RootServices::FrameNumberOf(GetPool());
}

const char* TextDatabaseManager::InstallRemapLine(const TextDatabase& database, int32_t lineIndex)
{
    const std::vector<TextDatabase::Line>& lines = database.GetLines();
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!assets.Valid() || lineIndex < 0 || size_t(lineIndex) >= lines.size()) {
        return nullptr;
    }
    const TextDatabase::Line& line = lines[size_t(lineIndex)];
    if (line.key.Get() == nullptr || line.text.Get() == nullptr) {
        return nullptr;
    }
    const char* source = line.key->CString();
    const char* replacement = line.text->CString();
    // The file is user-edited: it must not point asset loads outside the project.
    if (!assets->IsPathPermitted(source) || !assets->IsPathPermitted(replacement)) {
        KS_ERROR("Text database \"%s\": remap %s=%s leads outside the project", database.GetName(), source, replacement);
        DebugManager::ReportDesignerError(GetPool(),
                                          "** Text database \"%s\": the remap line \"%s=%s\" leads outside the project "
                                          "folder; it is not used.",
                                          database.GetName(), source, replacement);
        return nullptr;
    }
    assets->RemapFilePath(source, replacement);
    return source;
}

void TextDatabaseManager::RefreshRemappedAssets(const std::vector<std::string>& sources)
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!assets.Valid()) {
        return;
    }
    for (const std::string& source : sources) {
        assets->RefreshAsset(source.c_str());
    }
}

void TextDatabaseManager::AddRemapping(const Handle<TextDatabase>& database)
{
    if (!database.Valid()) {
        return;
    }
    std::vector<std::string> installed;
    for (int32_t index : database->GetRemapIndexList()) {
        if (const char* source = InstallRemapLine(*database, index)) {
            installed.emplace_back(source);
        }
    }
    // Refreshed after the loop, because re-reading an asset can reload a database through its
    // TextUpdatedEventReceiver and so replace the lines and indices being walked. By then the
    // sources are copies and the remappings are in place.
    RefreshRemappedAssets(installed);
}

void TextDatabaseManager::ChangeActiveDatabaseRemapping(const Handle<TextDatabase>& oldDatabase,
                                                        const Handle<TextDatabase>& newDatabase)
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (oldDatabase.Equal(newDatabase) || !assets.Valid()) {
        return;
    }
    std::vector<std::string> changed;
    if (oldDatabase.Valid()) {
        for (int32_t index : oldDatabase->GetRemapIndexList()) {
            const char* source = oldDatabase->GetLines()[size_t(index)].key->CString();
            // Old remappings go before new ones are installed; in the other order a source in both
            // databases would lose its new path. With old a.png=fr.png and new a.png=de.png, a.png
            // ends at de.png.
            assets->RemovePathRemapping(source);
            // A source that loses its remapping needs a refresh too, or its asset would keep the
            // replacement's content.
            changed.emplace_back(source);
        }
    }
    if (newDatabase.Valid()) {
        for (int32_t index : newDatabase->GetRemapIndexList()) {
            if (const char* source = InstallRemapLine(*newDatabase, index)) {
                changed.emplace_back(source);
            }
        }
    }
    RefreshRemappedAssets(changed);
}

void TextDatabaseManager::ResetAssetRemaps()
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (assets.Valid()) {
        assets->ClearAllPathRemapping();
    }
    Handle<TextDatabase> base = GetTextDatabase(TextDatabase::kDefaultName);
    // Installs the lines of "Default" first and, if another database is current, swaps them for
    // that one's below. The detour puts the sources of "Default" into the refresh as well.
    AddRemapping(base);
    Handle<TextDatabase> current = GetCurrentTextDatabase();
    if (current.Valid() && !current.Equal(base)) {
        ChangeActiveDatabaseRemapping(base, current);
    }
}

const char** TextDatabaseManager::GetTextDatabaseList()
{
    mNameList.clear();
    for (const Handle<TextDatabase>& database : mLoadedDatabases) {
        mNameList.push_back(database->GetName());
    }
    return mNameList.empty() ? nullptr : mNameList.data();
}

bool TextDatabaseManager::SaveAllTextDBs()
{
    bool saved = true;
    for (const Handle<TextDatabase>& database : mLoadedDatabases) {
        // Save stands on the left of && so that it still runs after an earlier database failed.
        saved = database->Save() && saved;
    }
    return saved;
}

void TextDatabaseManager::CheckForRemovedTextDBs()
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (!assets.Valid()) {
        KS_ERROR("No asset database in pool %d to look for removed text databases", GetPool());
        return;
    }
    for (size_t i = 0; i < mLoadedDatabases.size();) {
        Handle<TextDatabase> database = mLoadedDatabases[i];
        if (database->IsDirty() || assets->AssetExists(database->GetAssetName())) {
            ++i;
            continue;
        }
        database->Reset();
        // i stays put, because the next database moves into this slot: after index 1 of three is
        // dropped, the former index 2 is looked at as 1.
        mLoadedDatabases.erase(mLoadedDatabases.begin() + std::ptrdiff_t(i));
        // The list holds bare pointers to names that the databases own, so it must not outlast a
        // dropped one.
        mNameList.clear();
    }
}

void TextDatabaseManager::ResetAllTextDBs()
{
    mLoadedDatabases.clear();
    mNameList.clear();
    // The next lookup of the current database then loads "Default" afresh. Unlike
    // SetCurrentTextDatabase, this queues no change event.
    mCurrentName->Set(TextDatabase::kDefaultName);
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    if (assets.Valid()) {
        assets->ClearAllPathRemapping();
    }
}

} // namespace KS
