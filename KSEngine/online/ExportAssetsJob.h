#pragma once

#include <memory>
#include <vector>

#include "core/Handle.h"
#include "core/Job.h"
#include "online/ExportWalk.h"

namespace KS {

class Asset;
class AssetDatabase;
class SceneAsset;
class StorageInterface;

// The asset pass of an export, on a worker: writes every asset the database
// holds after a scene step that is not in the package yet, one per step, and
// queues the scenes and snippets it meets for later steps.
class ExportAssetsJob : public Job {
public:
    void Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage,
               std::shared_ptr<ExportWalk> walk);
    // Starts a new pass over the database's present contents; the scene is never written by it.
    void SetupNextScene(const Handle<SceneAsset>& scene);

    void ProcessSingleItem() override;
    bool Done() const override { return mNextIndex >= mAssets.size(); }
    float PrecentComplete() const override;

private:
    // The project-relative path when the pass writes or queues the asset; empty otherwise.
    std::string RelativePathOf(const Handle<Asset>& asset) const;
    void ShowStatus(const std::string& path) const;

    std::vector<Handle<Asset>> mAssets;  // the database's contents when the pass began
    size_t mNextIndex = 0;
    Handle<AssetDatabase> mDatabase;
    Handle<StorageInterface> mStorage;
    std::shared_ptr<ExportWalk> mWalk;
    Handle<SceneAsset> mCurrentScene;
};

} // namespace KS
