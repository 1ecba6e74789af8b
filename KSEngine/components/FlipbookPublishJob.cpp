/*
 * Carries finished frames from the encoder into the asset. Setup takes the frames by move, and the
 * single step passes them to Publish, which the loader also calls directly when there is no job
 * manager.
 */
#include "components/FlipbookPublishJob.h"

#include <utility>

#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "components/FlipbookFileTarget.h"
#include "core/RootServices.h"

namespace KS {

void FlipbookPublishJob::Setup(const Handle<FlipbookAsset>& asset, EncodedFlipbook&& encoded)
{
    mAsset = asset;
    mEncoded = std::move(encoded);
    mDone = false;
    SetName("FLIPBOOK PUBLISH");
}

void FlipbookPublishJob::ProcessSingleItem()
{
    if (!mDone && !IsAborted()) {
        Publish(mAsset, std::move(mEncoded));
    }
    // Released after an abort too, so a dropped job does not keep its hold on the asset.
    mAsset.Clear();
    mDone = true;
}

void FlipbookPublishJob::Publish(const Handle<FlipbookAsset>& asset, EncodedFlipbook&& encoded)
{
    if (!asset.Valid() || !asset->IsLatestBuild(encoded.build)) {
        return;
    }
    asset->ManualSetup(std::move(encoded.frames), std::move(encoded.inputFiles), encoded.tolerance, encoded.dilate,
                       encoded.totalSize, encoded.compaction, encoded.width, encoded.height, encoded.bytesPerPixel);
    const RootServices root(asset->GetPool());
    Handle<AssetDatabase> database = root.Get<AssetDatabase>();
    if (!root.IsEditor() || !database.Valid()) {
        return;
    }
    // Comes after ManualSetup, since the name is derived from the input files just stored.
    MoveFlipbookToFile(*database, asset, asset->GetFlipbookNameFromInputFiles());
}

} // namespace KS
