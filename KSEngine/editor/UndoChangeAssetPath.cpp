/*
 * Re-registers a set of assets under one of two recorded path lists; both directions share Apply
 * and differ only in the list passed.
 */
#include "editor/UndoChangeAssetPath.h"

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"

namespace KS {

void UndoChangeAssetPath::Undo()
{
    Apply(mOldPaths);
}

void UndoChangeAssetPath::Redo()
{
    Apply(mNewPaths);
}

void UndoChangeAssetPath::AddChangedAsset(const Handle<Asset>& asset, const char* oldPath, const char* newPath)
{
    // One push to each list per call keeps index i on the same asset in all three; a null path
    // becomes an empty string.
    mAssets.push_back(asset);
    mOldPaths.push_back(StringObject::CreateFromCString(oldPath != nullptr ? oldPath : "", GetPool()));
    mNewPaths.push_back(StringObject::CreateFromCString(newPath != nullptr ? newPath : "", GetPool()));
}

void UndoChangeAssetPath::Apply(const std::vector<Handle<StringObject>>& paths) const
{
    // Looked up at each undo or redo; without it nothing changes.
    Handle<AssetDatabase> database = RootServices(GetPool()).Get<AssetDatabase>();
    if (!database.Valid()) {
        return;
    }
    for (size_t i = 0; i < mAssets.size(); ++i) {
        database->RenameAsset(mAssets[i], paths[i]->CString());
    }
    // Renamed first, so a refresh that announces one asset finds the others settled.
    for (const Handle<StringObject>& path : paths) {
        database->RefreshAsset(path->CString());
    }
}

} // namespace KS
