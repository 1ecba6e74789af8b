#pragma once

#include <atomic>
#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"
#include "project/ExportPackageList.h"

namespace KS {

class PackageStorage;
class StringObject;

// Writes a game into a game data package: the scenes reachable from the start
// scene (one a frame on the main thread), every asset they and their snippets
// load (on a worker), and the project file last. One export at a time; the
// editor root owns the builder.
class PackageBuilder : public Object {
public:
    // Also lets image export ask the builder of an image's root for its size limit.
    void Init() override;

    // Set while a game package export runs: editor-only data is left out of what is written then.
    bool IsExportInProgress() const { return mExportInProgress.load(std::memory_order_acquire); }
    void SetExportInProgress(bool running) { mExportInProgress.store(running, std::memory_order_release); }
    // The settings of the target being exported; zero when none is.
    ExportQualitySettings GetQualitySettings() const { return mQualitySettings; }

    // Starts exporting the root of the pool into the storage, whose output
    // package must be open, walking from the start scene. The end is reported
    // to the root's ExternalDeploymentManager. False, with nothing started,
    // while an export runs or when the root lacks a manager the export needs.
    bool ExportAssets(uint64_t packageIdentifier, const char* startScenePath, const Handle<PackageStorage>& storage,
                      int32_t pool);
    // Reopens the scene the user had, then, when the walk is complete, writes
    // the project file and puts the package in place; a package that is not
    // whole is dropped. Reports whether the package was written.
    void FinishAssetExport(int32_t pool, bool walkComplete);

    // The largest side an image of the pool may keep in the export running there; 0 for no limit.
    static int32_t GetExportImageDimension(int32_t pool);
    // Whether a game package export runs in the pool's root.
    static bool IsExportInProgressIn(int32_t pool);

private:
    void RestoreScene(int32_t pool);

    Handle<StringObject> mSceneToRestore;  // null when there is none to reopen
    Handle<PackageStorage> mOutput;        // the running export's package; null between exports
    std::atomic<bool> mExportInProgress{false};
    // Written before the asset pass starts and read by it; stable while it runs.
    ExportQualitySettings mQualitySettings;
    uint64_t mPackageIdentifier = 0;  // the export target being exported
};

} // namespace KS
