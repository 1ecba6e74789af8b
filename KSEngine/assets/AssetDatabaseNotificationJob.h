/*
 * Declares a job that takes a database and an asset through Setup and counts as done once its
 * atomic flag is set or it is aborted; the acquire load in Done pairs with a release store.
 */
#pragma once

#include <atomic>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/Handle.h"
#include "core/Job.h"

namespace KS {

// Announces a decoded asset from the main thread.
class AssetDatabase::NotificationJob : public Job {
public:
    void Init() override;
    void Shutdown() override;

    void Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset);

    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire) || IsAborted(); }
    float PrecentComplete() const override { return 0.0f; }

private:
    Handle<AssetDatabase> mDatabase;
    Handle<Asset> mAsset;
    std::atomic<bool> mDone{false};
};

} // namespace KS
