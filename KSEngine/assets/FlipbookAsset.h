#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "core/ByteBuffer.h"
#include "core/Handle.h"

namespace KS {

class Archive;

// A frame-by-frame animation kept as encoded frames (the RLE codec's word
// streams), saved as a ".flip" archive with every frame zlib-compressed. The
// asset never decodes frames: the flipbook component does, one at a time.
//
// Frames are filled on a loader thread before the loaded flag is set; the
// main thread reads them only once Loaded says so.
class FlipbookAsset : public Asset {
public:
    static constexpr float kDefaultTolerance = 0.7f;
    static constexpr float kLegacyFramesPerSecond = 20.0f;  // an older file's rate that cannot be read
    // What a file may make the loader allocate for one frame, whatever size
    // it states; all frames together are bounded by the decode budget.
    static constexpr uint64_t kMaxFrameBytes = 256ull << 20;

    // The fixed fields of a flipbook stored inside an older scene file.
    struct LegacyRecord {
        int32_t frameCount = 0;  // the record counts only when above 0
        float framesPerSecond = 0.0f;
        float tolerance = 0.0f;
        float compaction = 0.0f;
        int32_t height = 0;
        int32_t width = 0;
        int32_t bytesPerPixel = 0;
        bool loop = false;
    };
    static constexpr size_t kLegacyRecordSize = 29;

    void Init() override;
    void Shutdown() override;
    // Reads a ".flip" file; bytes that are no archive give the defaults and no frames.
    void DecodeRawData(ByteBuffer& bytes) override;
    void Discard() override;
    bool Loaded() const override { return mLoaded.load(std::memory_order_acquire); }
    // A new ".flip" file owned by the caller; an export leaves out the input paths.
    ByteBuffer GetRawData(bool forExport) override;

    // Takes the encoded frames (each an owned word stream) from the encoder job.
    void ManualSetup(std::vector<ByteBuffer>&& frames, std::vector<std::string> inputFiles, float tolerance,
                     bool dilate, uint64_t totalSize, float compaction, int32_t width, int32_t height,
                     int32_t bytesPerPixel);
    // Main thread, as an encoder starts on the asset: the build it runs. Only
    // the latest build's frames may land, so a slower earlier one is dropped.
    uint64_t BeginBuild() { return mLatestBuild.fetch_add(1, std::memory_order_acq_rel) + 1; }
    bool IsLatestBuild(uint64_t build) const { return mLatestBuild.load(std::memory_order_acquire) == build; }
    // Appends the frames and input paths among the children of parent. A
    // frame is at most the longest stream of the flipbook's frame size (none
    // without a size) and, compressed, at most maxFrameSize (none for 0).
    // Records that name the same bytes share one decoded frame; decoding
    // stops, keeping what it made, once the decode budget is spent.
    void DecodeFramesFromArchive(const Archive& archive, int32_t parent, uint64_t maxFrameSize);
    // A flipbook stored inside an older scene file's entry: the record, when
    // the entry holds one; the asset is loaded from it when it counts frames.
    std::optional<LegacyRecord> LegacyDecode(const Archive& archive, int32_t entry);
    // The folder of the first input file, else its name without extension,
    // with ".flip"; empty without input files.
    std::string GetFlipbookNameFromInputFiles() const;
    // The same name for a list of input files.
    static std::string FlipbookNameFor(const std::vector<std::string>& inputFiles);

    size_t GetFrameCount() const { return mFrameBlocks.size(); }
    const ByteBuffer& GetFrame(size_t index) const { return mBlocks[mFrameBlocks[index]]; }
    const std::vector<std::string>& GetInputFiles() const { return mInputFiles; }
    float GetTolerance() const { return mTolerance; }
    bool GetDilate() const { return mDilate; }
    float GetCompaction() const { return mCompaction; }
    uint64_t GetTotalSize() const { return mTotalSize; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetBytesPerPixel() const { return mBytesPerPixel; }
    float GetFramesPerSecond() const { return mFramesPerSecond; }
    void SetFramesPerSecond(float framesPerSecond) { mFramesPerSecond = framesPerSecond; }
    bool GetLoop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }

private:
    // A file from before import settings carries its own rate and loop: they
    // become the file's settings unless it has some already.
    void AdoptLegacyPlayback(float framesPerSecond, bool loop);
    void AppendFrame(ByteBuffer&& frame);

    std::vector<ByteBuffer> mBlocks;        // word streams, each owned, each once
    std::vector<size_t> mFrameBlocks;       // the block of every frame, in playing order
    float mTolerance = 0.0f;                // colour tolerance the frames were encoded with
    bool mDilate = false;                   // the sources had their alpha fringes removed
    float mCompaction = 0.0f;               // 1 - encoded / raw bytes of the whole flipbook
    uint64_t mTotalSize = 0;                // sum of the frames' sizes; kept by Discard
    std::vector<std::string> mInputFiles;   // project-relative source images, in frame order
    int32_t mWidth = 0;                     // frame size in pixels
    int32_t mHeight = 0;
    int32_t mBytesPerPixel = 0;             // 4
    std::atomic<bool> mLoaded{false};
    std::atomic<uint64_t> mLatestBuild{0};  // see BeginBuild
    float mFramesPerSecond = 0.0f;          // set by the import settings or an older file
    bool mLoop = false;
};

} // namespace KS
