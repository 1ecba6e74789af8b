/*
 * Turns image files into pixel arrays on worker threads and keeps them until the caller polls for
 * them. Request queues a job; a worker in Work takes the oldest one, and DecodeBounded opens the
 * file, peeks at its header, reserves bytes, decodes and releases them. The result goes to the
 * finished or the failed list, where TakeNewest and TakeFailures collect it. One mutex guards the
 * lists, the counters and the epoch, and it is not held while a file is read or decoded. The
 * static Decode shares the file checks and the decoding but stands outside the queue and the byte
 * bound.
 */
#include "platform/ThumbnailLoader.h"

#include <algorithm>
#include <cstring>

#include "assets/ImageAsset.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "core/PosixFile.h"
#include "platform/FileSystem_Base.h"

#include <climits>
#include <unistd.h>

namespace KS {

namespace {

// Where an open descriptor's file lies; empty when the system does not say.
std::string OpenedPlace(int file)
{
    char place[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(file);
    // readlink writes no terminating zero, so the string is built from the length it returns; a
    // failure gives -1 and so an empty string.
    const ssize_t length = ::readlink(link.c_str(), place, sizeof(place) - 1);
    return length > 0 ? std::string(place, size_t(length)) : std::string();
}

// An open image file: regular, opened without blocking or following a link,
// of a known size, and inside the root when there is one.
class ImageFile {
public:
    ImageFile(const std::string& path, uint64_t maxSize, const std::string& root)
    {
        // Both paths are resolved before they are compared, so a link that lies in the root but
        // leads out of it is judged by where it leads.
        const std::string resolved = FileSystem_Base::ResolvedPath(path);
        const std::string folder = root.empty() ? std::string() : FileSystem_Base::ResolvedPath(root);
        if (resolved.empty() || (!root.empty() && !FileSystem_Base::IsInsideFolder(resolved, folder))) {
            return;
        }
        mFile = PosixFile::OpenRegularForReading(resolved.c_str(), &mSize, false);
        // A folder on the way swapped for a link since the path was resolved still shows here.
        const bool landed = mFile >= 0 && (root.empty() || FileSystem_Base::IsInsideFolder(OpenedPlace(mFile), folder));
        // An open file that landed outside, is empty or is over the limit is closed at once; mFile
        // at -1 then tells IsOpen and the destructor that there is nothing to use or close.
        if (mFile >= 0 && (!landed || mSize == 0 || mSize > maxSize)) {
            PosixFile::Close(mFile);
            mFile = -1;
        }
    }
    ~ImageFile()
    {
        if (mFile >= 0) {
            PosixFile::Close(mFile);
        }
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    bool IsOpen() const { return mFile >= 0; }
    uint64_t Size() const { return mSize; }

    // The pixel bytes a decode would make, from the first bytes: 0 when the
    // image cannot decode, unknown when its header lies further in.
    static constexpr uint64_t kUnknown = UINT64_MAX;
    uint64_t PeekPixelBytes() const
    {
        std::vector<uint8_t> head(size_t(std::min<uint64_t>(mSize, ThumbnailLoader::kHeaderBytes)));
        if (PosixFile::ReadAt(mFile, head.data(), head.size(), 0) != head.size()) {
            return 0;
        }
        int32_t width = 0, height = 0;
        if (ImageDecoder::PeekSize(head.data(), head.size(), &width, &height)) {
            // Four bytes a pixel, whatever channels the file has: 4000 x 3000 counts as 48,000,000
            // bytes.
            return uint64_t(width) * uint64_t(height) * 4;
        }
        // A JPEG's size may follow its metadata, and a GIF without a screen size takes its first
        // frame's; any other header that does not read never decodes.
        const ImageDecoder::Format format = ImageDecoder::Sniff(head.data(), head.size());
        const bool whole = head.size() == mSize;
        return (format == ImageDecoder::Format::kJPEG && !whole) || format == ImageDecoder::Format::kGIF ? kUnknown : 0;
    }

    ByteBuffer ReadWhole() const
    {
        ByteBuffer bytes = ByteBuffer::Allocate(size_t(mSize));
        if (!PosixFile::Seek(mFile, 0) || !PosixFile::ReadAll(mFile, bytes.Data(), bytes.Size())) {
            return {};
        }
        return bytes;
    }

private:
    int mFile = -1;
    uint64_t mSize = 0;
};

bool DecodeFile(const ImageFile& file, int maxWidth, int maxHeight, ThumbnailData& data)
{
    ByteBuffer bytes = file.ReadWhole();
    if (bytes.Data() == nullptr) {
        return false;
    }
    // A temporary asset: the decoders the engine's own image loads use.
    Handle<ImageAsset> image(ObjectTracker::GetInstance()->CreateObject<ImageAsset>(0));
    image->DecodeRawData(bytes);
    if (!image->Loaded() || image->IsTexturePlaceholder()) {
        return false;
    }
    int32_t width = image->GetWidth();
    int32_t height = image->GetHeight();
    ThumbnailLoader::FitWithin(width, height, maxWidth, maxHeight);
    if (width != image->GetWidth() || height != image->GetHeight()) {
        image->Resize(width, height);
    }
    const ImageAsset::Image& level = image->GetImage();
    // A resize that did not give the size asked for counts as a failed decode, so the sizes in
    // data match its pixels.
    if (level.pixels == nullptr || level.width != width || level.height != height) {
        return false;
    }
    data.width = level.width;
    data.height = level.height;
    data.channels = level.channels;
    data.pixels.assign(level.pixels, level.pixels + level.ByteCount());
    return true;
}

} // namespace

ThumbnailLoader::ThumbnailLoader(uint64_t maxBytesInFlight, uint64_t maxFileSize)
    : mMaxBytesInFlight(maxBytesInFlight), mMaxFileSize(maxFileSize)
{
}

ThumbnailLoader::~ThumbnailLoader()
{
    {
        // The flag is set under the lock so that a worker between testing its condition and
        // falling asleep cannot miss the notify. Both conditions are notified because a worker may
        // be waiting for a request or, inside Reserve, for room. A decode already running is
        // waited for by the join.
        std::lock_guard<std::mutex> lock(mMutex);
        mStopping = true;
        mQueue.clear();
    }
    mWork.notify_all();
    mRoom.notify_all();
    for (std::thread& worker : mWorkers) {
        worker.join();
    }
}

void ThumbnailLoader::FitWithin(int32_t& width, int32_t& height, int maxWidth, int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0 || width <= 0 || height <= 0) {
        return;
    }
    // Width is fitted first, but only if the height that follows also fits. 4000 x 3000 into 256 x
    // 256 gives height 192, so it becomes 256 x 192 here. 3000 x 4000 would give height 341, so it
    // is left to the next step, which makes it 192 x 256.
    if (width > maxWidth && float(maxWidth) * float(height) / float(width) <= float(maxHeight)) {
        height = int32_t(float(maxWidth) * float(height) / float(width));
        width = maxWidth;
    }
    if (height > maxHeight) {
        width = int32_t(float(maxHeight) * float(width) / float(height));
        height = maxHeight;
    }
    // A sliver still keeps a pixel.
    width = std::max(width, 1);
    height = std::max(height, 1);
}

bool ThumbnailLoader::Decode(const std::string& path, int maxWidth, int maxHeight, uint64_t maxFileSize,
                             ThumbnailData& data, const std::string& root)
{
    const ImageFile file(path, maxFileSize, root);
    return file.IsOpen() && DecodeFile(file, maxWidth, maxHeight, data);
}

void ThumbnailLoader::Request(ThumbnailRequest request)
{
    std::lock_guard<std::mutex> lock(mMutex);
    ++mRequests;
    mQueue.push_back(std::move(request));
    // A worker more while none is free, up to the limit.
    if (mIdle == 0 && int(mWorkers.size()) < kMaxWorkers) {
        // A new worker joins mIdle only once it runs Work, and it tests the queue before it
        // sleeps, so it needs no notify.
        mWorkers.emplace_back(&ThumbnailLoader::Work, this);
    } else {
        mWork.notify_one();
    }
}

bool ThumbnailLoader::TakeNewest(ThumbnailData& data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mFinished.empty()) {
        return false;
    }
    // Taken from the back, so the latest result comes out first and older ones wait behind it.
    data = std::move(mFinished.back());
    mFinished.pop_back();
    return true;
}

std::vector<ThumbnailData> ThumbnailLoader::TakeFailures()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<ThumbnailData> failed;
    failed.swap(mFailed);
    return failed;
}

void ThumbnailLoader::Clear()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mQueue.clear();
    mFinished.clear();
    mFailed.clear();
    ++mEpoch;
}

void ThumbnailLoader::WaitIdle()
{
    std::unique_lock<std::mutex> lock(mMutex);
    // An empty queue is not enough, since a worker may still be decoding what it took. A worker
    // that was just started is not idle yet either, so its first request is waited for too.
    mIdleChanged.wait(lock, [this] { return mQueue.empty() && mIdle == int(mWorkers.size()); });
}

uint64_t ThumbnailLoader::RequestCount() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
}

uint64_t ThumbnailLoader::PeakBytesInFlight() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPeakBytesInFlight;
}

uint64_t ThumbnailLoader::Reserve(uint64_t bytes)
{
    // Cut to the bound, an oversized request fits once nothing else is in flight; uncut, it would
    // never fit. The cut value is returned because Release must subtract exactly what was added
    // here.
    bytes = std::min(bytes, mMaxBytesInFlight);
    std::unique_lock<std::mutex> lock(mMutex);
    mRoom.wait(lock, [&] { return mStopping || mBytesInFlight + bytes <= mMaxBytesInFlight; });
    mBytesInFlight += bytes;
    mPeakBytesInFlight = std::max(mPeakBytesInFlight, mBytesInFlight);
    return bytes;
}

void ThumbnailLoader::Release(uint64_t bytes)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mBytesInFlight -= bytes;
    }
    mRoom.notify_all();
}

bool ThumbnailLoader::DecodeBounded(const ThumbnailRequest& request, ThumbnailData& data)
{
    const ImageFile file(request.fullPath, mMaxFileSize, request.root);
    if (!file.IsOpen()) {
        return false;
    }
    const uint64_t pixels = file.PeekPixelBytes();
    if (pixels == 0) {
        return false;
    }
    // A header that does not tell its size could be the largest image there is.
    const uint64_t reserved = Reserve(pixels == ImageFile::kUnknown ? mMaxBytesInFlight : file.Size() + pixels);
    const bool decoded = DecodeFile(file, request.maxWidth, request.maxHeight, data);
    Release(reserved);
    return decoded;
}

void ThumbnailLoader::Work()
{
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        // The lock is held at the top of each round and given up only while asleep or decoding.
        // WaitIdle is woken here because this is where a worker becomes idle again, after its
        // result has been stored or dropped.
        ++mIdle;
        mIdleChanged.notify_all();
        mWork.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        --mIdle;
        // Tested before the queue is touched: the destructor empties it, so there may be no front
        // to take.
        if (mStopping) {
            return;
        }
        const ThumbnailRequest request = std::move(mQueue.front());
        mQueue.pop_front();
        // Noted under the same lock that takes the request, so a Clear at any point during the
        // decode shows as a difference afterwards.
        const uint64_t epoch = mEpoch;
        lock.unlock();
        ThumbnailData data;
        const bool decoded = DecodeBounded(request, data);
        // Set for a failed decode as well, so the caller can tell which request failed and for
        // which listing.
        data.relativePath = request.relativePath;
        data.generation = request.generation;
        lock.lock();
        if (epoch != mEpoch || mStopping) {
            continue;
        }
        (decoded ? mFinished : mFailed).push_back(std::move(data));
    }
}

} // namespace KS
