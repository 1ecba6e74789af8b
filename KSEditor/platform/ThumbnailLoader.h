#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace KS {

// One image to decode off the main thread. It names the file, never its
// record: the listing may be rebuilt while the decode runs.
struct ThumbnailRequest {
    std::string fullPath;
    std::string relativePath;
    int maxWidth = -1;  // -1, -1: the natural size
    int maxHeight = -1;
    uint64_t generation = 0;  // of the listing that asked
    std::string root;  // the project folder the file must land in; empty: anywhere
};

// Decoded pixels for the main thread; none when the file did not decode.
struct ThumbnailData {
    std::string relativePath;
    uint64_t generation = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t channels = 0;
    std::vector<uint8_t> pixels;
};

// Decodes images on at most eight worker threads through the engine's image
// asset. Files are bounded in size before they are read, and the bytes of
// the decodes in flight (file and pixels, sized from the header before any
// pixel is made) are bounded together, so huge images wait for each other
// instead of all landing at once. Finished decodes wait for the main thread.
class ThumbnailLoader {
public:
    static constexpr int kMaxWorkers = 8;
    static constexpr uint64_t kDefaultBytesInFlight = 512ull << 20;
    static constexpr uint64_t kDefaultMaxFileSize = 256ull << 20;
    // Enough of a file for any header but that of a JPEG with much metadata first.
    static constexpr size_t kHeaderBytes = 64 << 10;

    explicit ThumbnailLoader(uint64_t maxBytesInFlight = kDefaultBytesInFlight,
                             uint64_t maxFileSize = kDefaultMaxFileSize);
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    void Request(ThumbnailRequest request);
    // The most recently finished decode; false when none waits.
    bool TakeNewest(ThumbnailData& data);
    // The decodes that failed since the last call.
    std::vector<ThumbnailData> TakeFailures();
    // Forgets the queued requests and the finished decodes; those running are dropped when done.
    void Clear();
    // Blocks until every request made so far has been decoded or dropped.
    void WaitIdle();
    // The most bytes the decodes ever held at once.
    uint64_t PeakBytesInFlight() const;
    uint64_t RequestCount() const;

    // The file read whole (at most maxFileSize bytes) and decoded, scaled
    // down to fit maxWidth x maxHeight; false when it does not open or decode.
    // The path's links are resolved once and the file opened without following
    // any more; with a root, what was opened must lie inside it.
    static bool Decode(const std::string& path, int maxWidth, int maxHeight, uint64_t maxFileSize, ThumbnailData& data,
                       const std::string& root = std::string());
    // Scales down, never up, to fit keeping the proportions; -1, -1 keeps the size.
    static void FitWithin(int32_t& width, int32_t& height, int maxWidth, int maxHeight);

private:
    void Work();
    bool DecodeBounded(const ThumbnailRequest& request, ThumbnailData& data);
    // Blocks until the bytes fit beside those in flight; a request larger than the bound waits for all to end.
    uint64_t Reserve(uint64_t bytes);
    void Release(uint64_t bytes);

    const uint64_t mMaxBytesInFlight;
    const uint64_t mMaxFileSize;

    mutable std::mutex mMutex;  // guards everything below
    std::condition_variable mWork;
    std::condition_variable mRoom;
    std::condition_variable mIdleChanged;
    std::deque<ThumbnailRequest> mQueue;
    std::vector<ThumbnailData> mFinished;
    std::vector<ThumbnailData> mFailed;
    std::vector<std::thread> mWorkers;
    int mIdle = 0;
    uint64_t mEpoch = 0;  // grows on Clear: decodes begun before it are dropped
    uint64_t mBytesInFlight = 0;
    uint64_t mPeakBytesInFlight = 0;
    uint64_t mRequests = 0;
    bool mStopping = false;
};

} // namespace KS
