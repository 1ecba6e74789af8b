#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "components/FlipbookPublishJob.h"
#include "components/ProgressDisplay.h"
#include "core/Handle.h"
#include "core/Job.h"
#include "core/StringObject.h"

namespace KS {

class FlipbookAsset;
class ImageAsset;

// Builds a flipbook from a list of images, or encodes a flipbook's images
// again at another colour tolerance: Setup encodes the first frame on the
// calling thread, a worker encodes one more per step, each against the one
// before. Only the image being encoded and the one before it are in memory.
//
// The worker never touches state the main thread uses. Its source images are
// its own (loaded through the asset database, so the project's confinement
// and import settings apply, but not registered there), and the finished
// frames reach the asset through a main-thread job (FlipbookPublishJob). So
// the asset is filled, renamed and written on the main thread, between frames.
//
// In an editor root the job shows "Compressing Flipbook" from Setup, posts
// each input path with its fraction from the worker, and hides the bar
// however it ends: done, aborted, first image unreadable, or released
// unfinished. A job an Apply pressed again has overtaken stops early and
// leaves both the asset and the bar to the newer one.
class FlipbookLoaderJob : public Job {
public:
    static constexpr const char* kProgressTitle = "Compressing Flipbook";

    void Shutdown() override;
    // Creates the asset "Flipbook Processing (<job id>)" for the paths and prepares the job.
    Handle<FlipbookAsset> Setup(const std::vector<Handle<StringObject>>& paths, float tolerance);
    // Prepares the job for the asset's own input files.
    void Setup(const Handle<FlipbookAsset>& asset, float tolerance);

    void ProcessSingleItem() override;
    bool Done() const override { return mDone.load(std::memory_order_acquire); }
    // 1 when done, else the index of the path being encoded over the path count.
    float PrecentComplete() const override;

    const Handle<FlipbookAsset>& GetAsset() const { return mAsset; }
    size_t GetEncodedFrameCount() const { return mEncoded.frames.size(); }

private:
    void Prepare(const Handle<FlipbookAsset>& asset, std::vector<std::string> paths, float tolerance, bool dilate);
    // A private image of the path, decoded at once; its pixels are freed after use.
    Handle<ImageAsset> LoadSource(const std::string& path) const;
    bool Encode(const Handle<ImageAsset>& image, const Handle<ImageAsset>& previous);
    // The asset has begun a newer build since this one.
    bool Superseded() const;
    void Finish();
    // The last frame's decoded source, freed once no frame is diffed against it.
    void DropPrevious();
    // Frees what was encoded and leaves the asset untouched.
    void Abandon();
    void StartProgress();
    // Hides the bar once, unless a newer build of the asset owns it now.
    void EndProgress();

    std::atomic<int32_t> mIndex{0};   // the input path being encoded; 0 is encoded by Setup
    int32_t mPathCount = 0;           // set by Setup
    std::atomic<bool> mDone{false};
    uint64_t mTotalRawBytes = 0;      // of the first image, times the path count
    EncodedFlipbook mEncoded;         // frames, paths and totals so far
    Handle<ImageAsset> mPrevious;     // the last image encoded
    Handle<FlipbookAsset> mAsset;
    ProgressDisplayHold mProgress;       // the editor's bar; empty elsewhere
    std::atomic<bool> mProgressOpen{false};
};

} // namespace KS
