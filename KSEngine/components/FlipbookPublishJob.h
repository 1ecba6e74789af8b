#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/Handle.h"
#include "core/Job.h"

namespace KS {

class FlipbookAsset;

// What an encoded flipbook hands to its asset.
struct EncodedFlipbook {
    std::vector<ByteBuffer> frames;  // RLE streams in playing order
    std::vector<std::string> inputFiles;
    float tolerance = 0.0f;
    bool dilate = false;
    uint64_t totalSize = 0;  // bytes of all frames
    float compaction = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    uint64_t build = 0;  // the asset's build these frames come from (FlipbookAsset::BeginBuild)
};

// Hands a flipbook encoded on a worker to its asset on the main thread, where
// every other user of the asset runs, and in the editor gives it its ".flip"
// name and writes it. One step.
class FlipbookPublishJob : public Job {
public:
    void Setup(const Handle<FlipbookAsset>& asset, EncodedFlipbook&& encoded);
    void ProcessSingleItem() override;
    bool Done() const override { return mDone; }
    float PrecentComplete() const override { return mDone ? 1.0f : 0.0f; }

    // The same work at once, on the calling thread, which must be the main
    // thread. Frames of a build the asset has since replaced are dropped.
    static void Publish(const Handle<FlipbookAsset>& asset, EncodedFlipbook&& encoded);

private:
    Handle<FlipbookAsset> mAsset;
    EncodedFlipbook mEncoded;
    bool mDone = false;  // main thread only
};

} // namespace KS
