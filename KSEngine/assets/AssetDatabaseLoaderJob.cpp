/*
 * Works as a state machine advanced one step per ProcessSingleItem call: take a pending asset,
 * claim its path and start the read, poll the storage, then pass the bytes to a decoder.
 * mCurrentAsset and mReadStarted carry the state between steps, so a slow read doesn't keep the
 * worker waiting in a loop. Success, failure, refusal and abort all let go of the current asset
 * through DropCurrent, which also releases the path claim.
 */
#include "assets/AssetDatabaseLoaderJob.h"

#include <cstdint>

#include "assets/AssetDatabaseDecoderJob.h"
#include "assets/AssetReadClaims.h"
#include "core/JobManager.h"
#include "core/Log.h"

namespace KS {

void AssetDatabase::LoaderJob::Init()
{
    Job::Init();
    mFinished.store(true);
    mHolding.store(false);
    mReadStarted = false;
}

void AssetDatabase::LoaderJob::Shutdown()
{
    if (mCurrentAsset.Get() != nullptr) {
        mCurrentAsset->SetLoadPending(false);
        DropCurrent();
    }
    mDatabase.Clear();
    mStorage.Clear();
}

void AssetDatabase::LoaderJob::Setup(const Handle<AssetDatabase>& database, const Handle<StorageInterface>& storage)
{
    mDatabase = database;
    mStorage = storage;
    mFinished.store(true);
    SetName("ASSET LOADER");
}

bool AssetDatabase::LoaderJob::Done() const
{
    // An aborted loader that still holds an asset isn't done: it needs one more step, in which
    // Abandon clears the pending flag and releases the claim.
    return mFinished.load(std::memory_order_acquire) || (IsAborted() && !mHolding.load(std::memory_order_acquire));
}

void AssetDatabase::LoaderJob::ProcessSingleItem()
{
    if (IsAborted()) {
        Abandon();
        return;
    }
    if (mDatabase.Get() == nullptr) {
        KS_ERROR("Asset loader %llu runs without a database", (unsigned long long)GetUniqueID());
        mFinished.store(true);
        return;
    }
    mFinished.store(false);
    while (mCurrentAsset.Get() == nullptr) {
        Handle<Asset> next = mDatabase->GetNextPendingLoad();
        if (next.Valid()) {
            mCurrentAsset = next;
            mHolding.store(true);
            // The path is fixed here for the whole read, since the storage calls and the claim are
            // keyed by it; a rename midway must not change it.
            mCurrentPath = mDatabase->ConvertToAbsolutePath(next->GetPathCopy().c_str());
            break;
        }
        // False means something was queued after the empty take above, so the loop tries again;
        // true has already set mFinished under the database's mutex.
        if (mDatabase->FinishIfNothingPending(mFinished)) {
            // Idle loaders hold no database, so an unused one can be destroyed.
            mDatabase.Clear();
            return;
        }
    }
    StepCurrentRead();
}

void AssetDatabase::LoaderJob::StepCurrentRead()
{
    if (!mReadStarted) {
        if (!mStorage.Valid()) {
            KS_ERROR("No storage to read %s from", mCurrentPath.c_str());
            FailCurrent();
            return;
        }
        std::string shown = mCurrentAsset->GetPathCopy();
        if (!mDatabase->PermitPath(mCurrentPath, shown.c_str())) {
            AssetDatabase::DecodeAsset(mCurrentAsset, ByteBuffer(), Handle<AssetImportSettings>());
            mCurrentAsset->SetLoadPending(false);
            DropCurrent();
            return;
        }
        if (!AssetReadClaims::TryClaim(mStorage.GetUniqueID(), mCurrentPath)) {
            return;  // another loader reads this file through the same storage; ask again next step
        }
        mReadStarted = true;
        mStorage->StartLoad(mCurrentPath.c_str());
    }
    if (mStorage->LoadError(mCurrentPath.c_str())) {
        FailCurrent();
        return;
    }
    ByteBuffer parked;
    if (!mStorage->LoadComplete(mCurrentPath.c_str(), parked)) {
        // mReadStarted stays set, so the next step goes straight to polling.
        return;
    }
    // 2147483647 bytes still pass; one more fails the asset.
    if (parked.Size() > size_t(INT32_MAX)) {
        KS_ERROR("%s is too large to decode (%zu bytes)", mCurrentPath.c_str(), parked.Size());
        FailCurrent();
        return;
    }
    Handle<DecoderJob> decoder(ObjectTracker::GetInstance()->CreateObject<DecoderJob>(GetPool()));
    // The bytes now belong to the decoder; the drop below finds nothing parked.
    decoder->Setup(mDatabase, mCurrentAsset, mStorage->CompleteLoad(mCurrentPath.c_str()),
                   mDatabase->GetImportSettings(mCurrentAsset->GetPathCopy().c_str()));
    // Counted before the decoder can run, because its Finish subtracts one: a fast worker could
    // otherwise take the count below zero, and progress could read as idle in between.
    mDatabase->CountQueuedDecode();
    DropCurrent();
    Handle<JobManager> jobs = mDatabase->GetJobManager();
    if (jobs.Valid()) {
        jobs->AddJob(decoder);
    } else {
        KS_ERROR("No job manager in pool %d; decoding here", GetPool());
        decoder->ProcessSingleItem();
    }
}

void AssetDatabase::LoaderJob::FailCurrent()
{
    KS_LOG("Loading of asset failed: %s", mCurrentAsset->GetPathCopy().c_str());
    mDatabase->CountFailedRead();
    AssetDatabase::DecodeAsset(mCurrentAsset, ByteBuffer(), Handle<AssetImportSettings>());
    mCurrentAsset->SetLoadPending(false);
    DropCurrent();
}

void AssetDatabase::LoaderJob::DropCurrent()
{
    if (mReadStarted) {
        // The result is discarded, which frees the bytes of an abandoned read. This precedes
        // Release so that another loader claiming the path can't have its own read taken away.
        mStorage->CompleteLoad(mCurrentPath.c_str());
        AssetReadClaims::Release(mStorage.GetUniqueID(), mCurrentPath);
        mReadStarted = false;
    }
    mCurrentAsset.Clear();
    mCurrentPath.clear();
    mHolding.store(false);
}

void AssetDatabase::LoaderJob::Abandon()
{
    if (mCurrentAsset.Get() != nullptr) {
        mCurrentAsset->SetLoadPending(false);
        DropCurrent();
    }
    // Null when the loader had already run out of work and let go of its database.
    if (mDatabase.Get() != nullptr) {
        mDatabase->AbandonPendingLoads();
        mDatabase.Clear();
    }
}

} // namespace KS
