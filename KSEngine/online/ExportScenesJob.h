#pragma once

#include <memory>

#include "core/Handle.h"
#include "core/Job.h"
#include "online/ExportWalk.h"

namespace KS {

class ExportAssetsJob;
class StorageInterface;

// The main-thread half of an export, one step a frame: builds the next waiting
// scene and writes it (or places the waiting snippets into a temporary scene),
// then hands the assets that brought in to the asset pass on a worker.
class ExportScenesJob : public Job {
public:
    // Queues the start scene and makes the asset pass in the same pool.
    void Setup(const char* startScenePath, const Handle<StorageInterface>& storage, int32_t pool);

    void ProcessSingleItem() override;
    // The asset pass is idle and nothing waits.
    bool Done() const override;
    float PrecentComplete() const override;

    const Handle<StorageInterface>& GetStorage() const { return mStorage; }
    int32_t GetExportPool() const { return mExportPool; }

private:
    // Not while the worker may still be inside its last step: Done alone would let two threads run it.
    bool AssetPassIdle() const;
    void ExportNextScene();
    void InstantiateSnippets();

    Handle<StorageInterface> mStorage;
    int32_t mExportPool = -1;  // the root exported; the temporary scene is made here
    std::shared_ptr<ExportWalk> mWalk = std::make_shared<ExportWalk>();
    Handle<ExportAssetsJob> mAssetsJob;
};

} // namespace KS
