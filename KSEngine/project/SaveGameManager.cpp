/*
 * Keeps save games as archives in numbered slot files and remembers the slots it has touched. Save
 * builds a fresh archive, hands it to the slot's asset and writes the asset's bytes; Load goes the
 * other way and records the decoded asset in mLoadedSlots. Restore, Delete and GetMetaData then
 * work from that map. Storage and folder must be set beforehand, because reading and writing slot
 * files is gated by CanUseSlots.
 */
#include "project/SaveGameManager.h"

#include <cstdio>

#include "assets/ArchiveAsset.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StorageInterface.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

namespace KS {

namespace {

// Both entries are added under parent -1, beside the data of the variable database, and are looked
// up there again.
constexpr int32_t kTimeTag = 'TIME';
constexpr int32_t kTypeTag = 'TYPE';
constexpr int32_t kClearedSlotCount = 100;
constexpr size_t kPathSize = 1024;  // longer paths are cut

Handle<Archive> NewArchive(int32_t pool)
{
    return Handle<Archive>(ObjectTracker::GetInstance()->CreateObject<Archive>(pool));
}

} // namespace

void SaveGameManager::SetSaveGamePath(const char* folder)
{
    // A std::string must not be assigned a null pointer, so null is turned into the empty text
    // first.
    mFolder = folder != nullptr ? folder : "";
    // No folder stays no folder: a lone "/" would put the slots at the file system's root.
    if (!mFolder.empty() && mFolder.back() != '/') {
        mFolder += '/';
    }
}

std::string SaveGameManager::GetProjectName(int32_t pool)
{
    Handle<Project> project = RootServices::Of<Project>(pool);
    if (!project.Valid() || !project->mTitle.Valid()) {
        return "Unknown";
    }
    // The title becomes part of a file name: a separator in it must not
    // lead the slot file out of the save folder.
    std::string name = project->mTitle->CString();
    // With the title "Cat/Dog", slot 3 is named "Cat_Dog Slot 3.save".
    for (char& c : name) {
        if (c == '/' || c == '\\') {
            c = '_';
        }
    }
    return name;
}

std::string SaveGameManager::GetSlotFilePath(int32_t slot, int32_t pool) const
{
    if (mFolder.empty()) {
        return std::string();
    }
    char path[kPathSize];
    // At most 1023 characters and the terminating zero fit into the buffer.
    std::snprintf(path, sizeof path, "%s%s Slot %d.save", mFolder.c_str(), GetProjectName(pool).c_str(), slot);
    return path;
}

// Missing storage is refused silently, a missing folder with a log line.
bool SaveGameManager::CanUseSlots() const
{
    if (!mStorage.Valid()) {
        return false;
    }
    if (mFolder.empty()) {
        KS_ERROR("Save games need a save folder first");
        return false;
    }
    return true;
}

// A failed write is only logged: callers get no result, and the asset in memory keeps the new
// contents.
void SaveGameManager::Write(const Handle<ArchiveAsset>& asset) const
{
    ByteBuffer bytes = asset->GetRawData(false);
    const std::string path = asset->GetPathCopy();
    if (!mStorage->Save(path.c_str(), bytes.Data(), bytes.Size())) {
        KS_ERROR("Save game %s not written", path.c_str());
    }
}

void SaveGameManager::Save(int32_t slot, int32_t operation, int32_t pool)
{
    if (!CanUseSlots()) {
        return;
    }
    Handle<ArchiveAsset> asset;
    // A known slot keeps its asset and with it the path it was first given, so a later change of
    // title or folder does not move the slot to another file.
    auto loaded = mLoadedSlots.find(slot);
    if (loaded != mLoadedSlots.end()) {
        asset = loaded->second;
    } else {
        asset = Handle<ArchiveAsset>(ObjectTracker::GetInstance()->CreateObject<ArchiveAsset>(GetPool()));
        asset->SetPath(GetSlotFilePath(slot, pool).c_str());
        // A slot written in this run is known from now on: its meta data shows and it can be deleted.
        mLoadedSlots[slot] = asset;
    }
    Handle<Archive> archive = NewArchive(GetPool());
    Handle<Project> project = RootServices::Of<Project>(pool);
    // For another kind of save, or without a project, the archive holds just the time and the
    // type.
    if (operation == kSaveVariables && project.Valid()) {
        project->mVariables->Serialize(archive, -1, false);
    }
    // A fixed byte order keeps the file readable on machines of either endianness.
    uint8_t time[8];
    StoreLittleEndian64(time, uint64_t(TimeManager::SecondsSinceEpoch()));
    archive->Add(kTimeTag, -1, time, sizeof time, true);
    uint8_t type[4];
    StoreLittleEndian32(type, uint32_t(operation));
    archive->Add(kTypeTag, -1, type, sizeof type, true);
    // The archive is replaced as a whole, so entries of the slot's previous save do not linger.
    asset->SetArchive(archive);
    Write(asset);
}

void SaveGameManager::Load(int32_t slot, int32_t pool)
{
    // The map is asked first, so a known slot returns without touching storage or logging about
    // the folder.
    if (mLoadedSlots.count(slot) != 0 || !CanUseSlots()) {
        return;
    }
    const std::string path = GetSlotFilePath(slot, pool);
    ByteBuffer bytes;
    // Nothing is recorded on failure, so the next Load of this slot tries the file again.
    if (!mStorage->Load(path.c_str(), bytes)) {
        return;
    }
    Handle<ArchiveAsset> asset(ObjectTracker::GetInstance()->CreateObject<ArchiveAsset>(GetPool()));
    asset->SetPath(path.c_str());
    // The asset is recorded whatever the decoding gives, which is why Restore and GetMetaData ask
    // Loaded() first.
    asset->DecodeRawData(bytes);
    mLoadedSlots[slot] = asset;
}

void SaveGameManager::Restore(int32_t slot, int32_t pool)
{
    Load(slot, pool);
    auto loaded = mLoadedSlots.find(slot);
    if (loaded != mLoadedSlots.end() && loaded->second->Loaded()) {
        ApplySave(loaded->second, pool);
    }
}

void SaveGameManager::ApplySave(const Handle<ArchiveAsset>& asset, int32_t pool)
{
    Handle<Archive> archive = asset.Valid() ? asset->GetArchive() : Handle<Archive>();
    if (!archive.Valid()) {
        return;
    }
    // Without a type entry nothing is applied; a missing entry is not taken for kind 0.
    const uint8_t* type = GetArchivePayload(*archive, archive->FindChildIDByType(kTypeTag, -1), 4);
    Handle<Project> project = RootServices::Of<Project>(pool);
    if (type != nullptr && LoadLittleEndian32(type) == kSaveVariables && project.Valid()) {
        project->mVariables->Deserialize(archive, -1, true);
    }
}

void SaveGameManager::Delete(int32_t slot, int32_t pool)
{
    (void)pool;  // a loaded slot keeps the path it was read from
    auto loaded = mLoadedSlots.find(slot);
    if (loaded == mLoadedSlots.end() || !CanUseSlots()) {
        return;
    }
    // The file is overwritten with an empty archive, not removed. The slot stays in the map, so
    // GetMetaData reports type -1 and a later Load does not read the file again.
    loaded->second->SetArchive(NewArchive(GetPool()));
    Write(loaded->second);
}

SaveGameManager::MetaData SaveGameManager::GetMetaData(int32_t slot) const
{
    MetaData meta;
    auto loaded = mLoadedSlots.find(slot);
    if (loaded == mLoadedSlots.end() || !loaded->second->Loaded()) {
        return meta;
    }
    const Archive& archive = *loaded->second->GetArchive();
    // Type and time are read independently; a missing one keeps its default from MetaData.
    if (const uint8_t* type = GetArchivePayload(archive, archive.FindChildIDByType(kTypeTag, -1), 4)) {
        meta.type = int32_t(LoadLittleEndian32(type));
    }
    if (const uint8_t* time = GetArchivePayload(archive, archive.FindChildIDByType(kTimeTag, -1), 8)) {
        meta.time = int64_t(LoadLittleEndian64(time));
    }
    return meta;
}

void SaveGameManager::ClearAllSaveData(int32_t pool)
{
    if (!CanUseSlots()) {
        return;
    }
    const uint8_t cleared = 0;
    for (int32_t slot = 0; slot < kClearedSlotCount; ++slot) {
        const std::string path = GetSlotFilePath(slot, pool);
        if (!mStorage->Exists(path.c_str())) {
            continue;
        }
        // A loaded slot goes through Delete so that its copy in memory is emptied together with
        // the file.
        if (mLoadedSlots.count(slot) != 0) {
            Delete(slot, pool);
        } else if (!mStorage->Save(path.c_str(), &cleared, sizeof cleared)) {
            KS_ERROR("Save game %s not cleared", path.c_str());
        }
    }
}

} // namespace KS
