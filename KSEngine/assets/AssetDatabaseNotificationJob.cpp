/*
 * Carries a finished decode's change event to the main thread: the decoder sets the job up and
 * queues it there, and its step calls NotifyAssetChanged unless it was aborted or has already run.
 */
#include "assets/AssetDatabaseNotificationJob.h"

namespace KS {

void AssetDatabase::NotificationJob::Init()
{
    Job::Init();
    mDone.store(false);
}

void AssetDatabase::NotificationJob::Shutdown()
{
    mDatabase.Clear();
    mAsset.Clear();
}

void AssetDatabase::NotificationJob::Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset)
{
    mDatabase = database;
    mAsset = asset;
    mDone.store(false);
    SetName("NOTIFICATION");
}

void AssetDatabase::NotificationJob::ProcessSingleItem()
{
    if (!mDone.load() && !IsAborted() && mDatabase.Valid()) {
        mDatabase->NotifyAssetChanged(mAsset);
    }
    mDone.store(true);
}

} // namespace KS
