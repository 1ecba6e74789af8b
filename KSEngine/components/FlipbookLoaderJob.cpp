/*
 * Encodes a list of images into delta frames and passes the result on for publishing. Both Setup
 * overloads lead to Prepare, which resets the job, takes a build number from the asset and encodes
 * image 0 at once; each ProcessSingleItem call then encodes one more image against mPrevious, and
 * the call after the last image runs Finish. Abandon is the other way out, taken on an abort, a
 * newer build or an unusable first image. Both ways free mPrevious and set mDone last, which turns
 * further steps into no-ops.
 */
#include "components/FlipbookLoaderJob.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAsset.h"
#include "core/JobManager.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"

namespace KS {

Handle<FlipbookAsset> FlipbookLoaderJob::Setup(const std::vector<Handle<StringObject>>& paths, float tolerance)
{
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    if (!database.Valid()) {
        return Handle<FlipbookAsset>();
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Flipbook Processing (%" PRIu64 ")", GetUniqueID());
    Handle<FlipbookAsset> asset = database->CreateAsset<FlipbookAsset>(name);
    std::vector<std::string> inputs;
    inputs.reserve(paths.size());
    for (const Handle<StringObject>& path : paths) {
        // Null handles are dropped here, so the path count covers only real paths.
        if (path.Valid()) {
            inputs.emplace_back(path->CString());
        }
    }
    Prepare(asset, std::move(inputs), tolerance, false);
    return asset;
}

void FlipbookLoaderJob::Setup(const Handle<FlipbookAsset>& asset, float tolerance)
{
    if (!asset.Valid()) {
        Prepare(asset, {}, tolerance, false);
        return;
    }
    Prepare(asset, asset->GetInputFiles(), tolerance, asset->GetDilate());
}

void FlipbookLoaderJob::Prepare(const Handle<FlipbookAsset>& asset, std::vector<std::string> paths, float tolerance,
                                bool dilate)
{
    SetName("FLIPBOOK LOADER");
    mAsset = asset;
    mDone.store(false, std::memory_order_release);
    mIndex.store(0, std::memory_order_release);
    mEncoded = EncodedFlipbook{};
    mEncoded.inputFiles = std::move(paths);
    mEncoded.tolerance = tolerance;
    mEncoded.dilate = dilate;
    mPathCount = int32_t(mEncoded.inputFiles.size());
    mPrevious.Clear();
    mTotalRawBytes = 0;
    if (mPathCount == 0 || !asset.Valid()) {
        mDone.store(true, std::memory_order_release);  // nothing to encode; the asset stays as it is
        return;
    }
    // Taken before the bar is shown: an older job for this asset that ends from now on finds
    // itself superseded and leaves the bar open for this one.
    mEncoded.build = asset->BeginBuild();
    if (RootServices::IsEditor(GetPool())) {
        StartProgress();
        // The file's settings give the rate and loop and decide the fringe removal.
        const std::string name = FlipbookAsset::FlipbookNameFor(mEncoded.inputFiles);
        if (Handle<FlipbookAssetImportSettings> settings = FlipbookAssetImportSettings::ForFile(GetPool(), name.c_str());
            settings.Valid()) {
            settings->Apply(Handle<Asset>(asset.Get()));
            // Must be settled before the first LoadSource below, which reads this flag; a later
            // change would mix treated and untreated frames.
            mEncoded.dilate = settings->mRemoveAlphaFringing;
        }
    }
    mPrevious = LoadSource(mEncoded.inputFiles.front());
    const ImageAsset::Image& first = mPrevious->GetImage();
    // Counts every image at the size of the first. The cast comes before the product because
    // 4,000,000 bytes times 600 paths is 2,400,000,000, more than a signed 32-bit int holds.
    mTotalRawBytes = uint64_t(first.ByteCount()) * uint64_t(mPathCount);
    mEncoded.width = first.width;
    mEncoded.height = first.height;
    mEncoded.bytesPerPixel = first.channels;
    if (!Encode(mPrevious, Handle<ImageAsset>())) {
        // Every later frame is a delta on the first: without it there is no flipbook.
        Abandon();
    }
}

void FlipbookLoaderJob::DropPrevious()
{
    if (mPrevious.Valid()) {
        mPrevious->Discard();
        mPrevious.Clear();
    }
}

void FlipbookLoaderJob::Shutdown()
{
    DropPrevious();
    EndProgress();  // released unfinished, as when its pool goes
    mProgress = ProgressDisplayHold();
    mAsset.Clear();
    Job::Shutdown();
}

void FlipbookLoaderJob::StartProgress()
{
    mProgress = ProgressDisplayHold::Of(GetPool());
    if (!mProgress) {
        return;
    }
    mProgressOpen.store(true, std::memory_order_release);
    mProgress->ShowProgressBar(kProgressTitle);
    mProgress->SetProgressBarStatus(mEncoded.inputFiles.front().c_str(), 0.0f);
}

void FlipbookLoaderJob::EndProgress()
{
    // The exchange lets one caller through, so the later call from Shutdown does nothing after
    // Finish or Abandon has closed the bar.
    if (!mProgressOpen.exchange(false, std::memory_order_acq_rel) || !mProgress) {
        return;
    }
    if (!Superseded()) {
        mProgress->HideProgressBar();
    }
}

bool FlipbookLoaderJob::Superseded() const
{
    return mAsset.Valid() && !mAsset->IsLatestBuild(mEncoded.build);
}

Handle<ImageAsset> FlipbookLoaderJob::LoadSource(const std::string& path) const
{
    Handle<ImageAsset> image(ObjectTracker::GetInstance()->CreateObject<ImageAsset>(GetPool()));
    image->SetPath(path.c_str());
    if (Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool()); database.Valid()) {
        database->LoadAsset(Handle<Asset>(image.Get()), true);
    }
    if (mEncoded.dilate) {
        image->DilateAlpha();
    }
    return image;
}

bool FlipbookLoaderJob::Encode(const Handle<ImageAsset>& image, const Handle<ImageAsset>& previous)
{
    ByteBuffer frame = image->CompressRLE(mEncoded.tolerance, previous);
    if (frame.Empty()) {
        return false;  // an image that did not load or encode is left out
    }
    mEncoded.totalSize += frame.Size();
    mEncoded.frames.push_back(std::move(frame));
    return true;
}

float FlipbookLoaderJob::PrecentComplete() const
{
    if (Done()) {
        return 1.0f;
    }
    // With 4 paths, the step encoding index 1 reports 0.25.
    return mPathCount > 0 ? float(mIndex.load(std::memory_order_acquire)) / float(mPathCount) : 0.0f;
}

void FlipbookLoaderJob::ProcessSingleItem()
{
    if (Done()) {
        return;
    }
    // Setup has done index 0, so with 3 paths the calls see 1, 2 and 3: two encode, and the third
    // finds no path left and finishes.
    const int32_t index = mIndex.load(std::memory_order_acquire) + 1;
    mIndex.store(index, std::memory_order_release);
    if (IsAborted() || Superseded()) {
        Abandon();
        return;
    }
    if (index < mPathCount) {
        if (mProgressOpen.load(std::memory_order_acquire)) {
            mProgress->SetProgressBarStatus(mEncoded.inputFiles[size_t(index)].c_str(), PrecentComplete());
        }
        Handle<ImageAsset> image = LoadSource(mEncoded.inputFiles[size_t(index)]);
        Encode(image, mPrevious);
        // Freed only after Encode has used it as the base of the delta; the new image then takes
        // over as the base.
        mPrevious->Discard();
        mPrevious = image;
        return;
    }
    Finish();
}

void FlipbookLoaderJob::Abandon()
{
    DropPrevious();
    EndProgress();
    mEncoded.frames.clear();
    mEncoded.totalSize = 0;
    mTotalRawBytes = 0;
    // Stored last with release order, so a thread that reads Done as true also sees the cleared
    // frames and totals.
    mDone.store(true, std::memory_order_release);
}

void FlipbookLoaderJob::Finish()
{
    DropPrevious();
    // Share of the raw size saved: 1000 raw bytes encoded in 250 give 0.75. It turns negative when
    // the streams outgrow the raw images.
    mEncoded.compaction =
        mTotalRawBytes > 0 ? float(1.0 - double(mEncoded.totalSize) / double(mTotalRawBytes)) : 0.0f;
    Handle<JobManager> jobs = RootServices::Of<JobManager>(GetPool());
    if (jobs.Valid()) {
        Handle<FlipbookPublishJob> publish(ObjectTracker::GetInstance()->CreateObject<FlipbookPublishJob>(GetPool()));
        // Moving hands over the vectors but only copies the build number, so EndProgress below can
        // still ask Superseded about the right build.
        publish->Setup(mAsset, std::move(mEncoded));
        jobs->RunOnMainThread(Handle<Job>(publish.Get()));
    } else {
        // Without a job manager the job runs on the main thread itself.
        FlipbookPublishJob::Publish(mAsset, std::move(mEncoded));
    }
    // After the frames are on their way: a closed bar means the flipbook lands next frame.
    EndProgress();
    mDone.store(true, std::memory_order_release);
}

} // namespace KS
