/*
 * Turns one read's bytes into asset content on a worker and passes the announcement to the main
 * thread. Setup arms the job, ProcessSingleItem decodes unless aborted, and both it and Shutdown
 * end in Finish, whose flag lets the cleanup and the count decrement happen once per Setup.
 */
#include "assets/AssetDatabaseDecoderJob.h"

#include <utility>

#include "assets/AssetDatabaseNotificationJob.h"
#include "core/JobManager.h"
#include "core/Log.h"

namespace KS {

void AssetDatabase::DecoderJob::Init()
{
    Job::Init();
    mBytes.Reset();
    mFinished = true;
    mDone.store(false);
}

void AssetDatabase::DecoderJob::Shutdown()
{
    // For a decoder that was set up but never ran, this takes its decode off the database's count.
    // It has to come before the handles are cleared, because Finish uses them.
    Finish(false);
    mDatabase.Clear();
    mAsset.Clear();
    mImportSettings.Clear();
}

void AssetDatabase::DecoderJob::Setup(const Handle<AssetDatabase>& database, const Handle<Asset>& asset,
                                      ByteBuffer bytes, const Handle<AssetImportSettings>& settings)
{
    mDatabase = database;
    mAsset = asset;
    mBytes = std::move(bytes);
    mImportSettings = settings;
    mFinished = false;
    mDone.store(false);
    SetName("ASSET DECODER");
}

void AssetDatabase::DecoderJob::ProcessSingleItem()
{
    if (mFinished) {
        return;
    }
    bool decode = !IsAborted();
    if (decode) {
        AssetDatabase::DecodeAsset(mAsset, std::move(mBytes), mImportSettings);
    }
    Finish(decode);
    mDone.store(true);
}

void AssetDatabase::DecoderJob::Finish(bool announce)
{
    if (mFinished) {
        return;
    }
    mFinished = true;
    mBytes.Reset();
    // Cleared before the notification is queued, so code reacting to the change can already queue
    // the asset again.
    mAsset->SetLoadPending(false);
    if (announce) {
        Handle<JobManager> jobs = mDatabase->GetJobManager();
        if (jobs.Valid()) {
            Handle<NotificationJob> notification(
                ObjectTracker::GetInstance()->CreateObject<NotificationJob>(GetPool()));
            notification->Setup(mDatabase, mAsset);
            jobs->RunOnMainThread(notification);
        } else {
            KS_ERROR("No job manager in pool %d; change of %s not announced", GetPool(),
                     mAsset->GetPathCopy().c_str());
        }
    }
    // Last, so a database that reads as idle has every notification queued.
    mDatabase->CountFinishedDecode();
}

} // namespace KS
