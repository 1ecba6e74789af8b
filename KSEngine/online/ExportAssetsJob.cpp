#include "online/ExportAssetsJob.h"

#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "editor/Editor.h"
#include "scene/SceneAsset.h"

namespace KS {

namespace {

// The text after the last '.', or all of the path without one; compared exactly.
std::string ExtensionOf(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

} // namespace

void ExportAssetsJob::Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage,
                            std::shared_ptr<ExportWalk> walk)
{
    mDatabase = database;
    mStorage = storage;
    mWalk = std::move(walk);
    mAssets.clear();
    mNextIndex = 0;
}

void ExportAssetsJob::SetupNextScene(const Handle<SceneAsset>& scene)
{
    mCurrentScene = scene;
    mNextIndex = 0;
    mAssets.clear();
    if (mDatabase.Valid()) {
        mDatabase->GetAllAssets(mAssets);
    }
}

float ExportAssetsJob::PrecentComplete() const
{
    return mAssets.empty() ? 1.0f : float(mNextIndex) / float(mAssets.size());
}

std::string ExportAssetsJob::RelativePathOf(const Handle<Asset>& asset) const
{
    if (!asset.Valid() || asset.Equal(mCurrentScene)) {
        return std::string();
    }
    const std::string path = asset->GetPathCopy();
    if (path.empty()) {
        return path;
    }
    std::string relative = mDatabase->ConvertToRelativePath(path.c_str());
    // A later pass still finds the snippet scene registered; it stays out of the package.
    return relative == ExportWalk::kTemporarySceneName ? std::string() : relative;
}

void ExportAssetsJob::ShowStatus(const std::string& path) const
{
    Handle<Editor> editor = RootServices::Of<Editor>(mDatabase->GetPool());
    if (editor.Valid()) {
        editor->SetProgressBarStatus(path.c_str(), PrecentComplete());
    }
}

void ExportAssetsJob::ProcessSingleItem()
{
    if (Done() || !mDatabase.Valid() || mWalk == nullptr) {
        mNextIndex = mAssets.size();
        return;
    }
    const Handle<Asset> asset = mAssets[mNextIndex];
    const std::string path = RelativePathOf(asset);
    if (!path.empty()) {
        ShowStatus(path);
        const std::string extension = ExtensionOf(path);
        if (extension == "sne") {
            // Scenes are written by their own step, on the main thread.
            if (mWalk->scenesExported.count(path) == 0) {
                mWalk->scenesToExport.insert(path);
            }
        } else if (mWalk->assetsWritten.count(path) == 0) {
            if (!asset->Loaded()) {
                mDatabase->LoadAsset(asset, true);
            }
            // A refused write is reported to the designer by the database; the export goes on.
            mDatabase->WriteAssetToDisk(asset, path.c_str(), true, mStorage);
            mWalk->assetsWritten.insert(path);
            if (extension == "snip" && mWalk->snippetsInstantiated.count(path) == 0) {
                mWalk->snippetsToInstantiate.insert(path);
            }
        }
    }
    ++mNextIndex;
    if (!Done()) {
        const std::string next = RelativePathOf(mAssets[mNextIndex]);
        if (!next.empty() && mWalk->assetsWritten.count(next) == 0) {
            ShowStatus(next);
        }
    }
}

} // namespace KS
