#pragma once

#include <atomic>
#include <string>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/Handle.h"
#include "core/Job.h"
#include "core/StorageInterface.h"

namespace KS {

// Reads a database's pending assets one after another through its storage and
// hands each read's bytes to a decoder job. Created finished; stays in the
// database's list and is handed to the job manager again when loads arrive.
//
// It holds its database only while it runs, so a database whose loaders are
// idle can be destroyed. An aborted loader gives up its read and the pending
// loads, clearing their flags, so a later LoadAssetData queues them again.
class AssetDatabase::LoaderJob : public Job {
public:
    void Init() override;
    void Shutdown() override;

    void Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage);
    // Before each hand-over to the job manager. A handed-over loader counts as
    // running from then on, so loads queued before its first step join it
    // instead of starting loaders of their own.
    void Attach(const Handle<AssetDatabase>& database)
    {
        mDatabase = database;
        mFinished.store(false, std::memory_order_release);
    }

    void ProcessSingleItem() override;
    // Finished, or aborted and holding no read.
    bool Done() const override;
    float PrecentComplete() const override { return 0.0f; }

private:
    // One step of the current read: claim and start it, then poll the storage.
    void StepCurrentRead();
    // The read failed or was refused: the asset gets its failed state, no event.
    void FailCurrent();
    // Forgets the current read; the storage's parked bytes, if any are left, go with it.
    void DropCurrent();
    void Abandon();

    Handle<AssetDatabase> mDatabase;      // set while running
    Handle<StorageInterface> mStorage;    // the database's storage at creation
    Handle<Asset> mCurrentAsset;          // the asset being read; null between assets
    std::string mCurrentPath;             // absolute path of its file
    bool mReadStarted = false;            // StartLoad issued and the path claimed
    std::atomic<bool> mFinished{true};
    std::atomic<bool> mHolding{false};    // mirrors mCurrentAsset for Done on other threads
};

} // namespace KS
