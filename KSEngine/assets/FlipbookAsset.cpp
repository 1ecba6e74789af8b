/*
 * Reads and writes flipbook archives and holds their encoded frames in memory. Distinct frames are
 * stored once as blocks, and a second list gives the block of each frame in playing order.
 * DecodeRawData, LegacyDecode and ManualSetup each discard the old content, fill the fields and
 * frames, and raise the loaded flag last, which is what lets another thread read them. GetRawData
 * turns the same state back into an archive that DecodeRawData can read.
 */
#include "assets/FlipbookAsset.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include <zlib.h>

#include "assets/AssetArchiveDecoder.h"
#include "assets/DecodeBudget.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImportSettingsSource.h"
#include "assets/RLECodec.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"

namespace KS {

namespace {

// Entry types as they stand in saved files; changing one makes the entries of existing files
// unfindable.
constexpr int32_t kToleranceTag = 'COMP';
constexpr int32_t kDilateTag = 'DFRG';
constexpr int32_t kWidthTag = 'WIDH';
constexpr int32_t kHeightTag = 'HIGT';
constexpr int32_t kBytesPerPixelTag = 'BPPX';
constexpr int32_t kCompactionTag = 'CPCT';
constexpr int32_t kCompressedFrameTag = 'RLCF';
constexpr int32_t kRawFrameTag = 'RLEF';
constexpr int32_t kMaxFrameSizeTag = 'MAXL';
constexpr int32_t kInputFileTag = 'APID';
constexpr int32_t kFramesPerSecondTag = 'FPS!';
constexpr int32_t kLoopTag = 'LOOP';

// The root entry's payload as a value of T; fallback when missing or short.
template <typename T>
T ReadRoot(const Archive& archive, int32_t type, T fallback)
{
    const uint8_t* payload = GetArchivePayload(archive, archive.FindChildIDByType(type, -1), sizeof(T));
    if (payload == nullptr) {
        return fallback;
    }
    T value;
    // Copied rather than cast, since the payload need not be aligned for the value's type.
    std::memcpy(&value, payload, sizeof(T));
    return value;
}

template <typename T>
void AddValue(Archive& archive, int32_t type, T value)
{
    archive.Add(type, -1, &value, sizeof(T), true);
}

float LoadFloat(const uint8_t* bytes)
{
    const uint32_t word = LoadLittleEndian32(bytes);
    float value;
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

ByteBuffer CopyBytes(const uint8_t* bytes, size_t size)
{
    // An empty result means there was nothing to copy or no memory for it; the frame decoder
    // treats both as a failed frame.
    ByteBuffer copy = ByteBuffer::Allocate(size);
    if (!copy.Empty()) {
        std::memcpy(copy.Data(), bytes, size);
    }
    return copy;
}

} // namespace

void FlipbookAsset::Init()
{
    Asset::Init();
    Discard();
    mTolerance = 0.0f;
    mDilate = false;
    mCompaction = 0.0f;
    mTotalSize = 0;
    mWidth = 0;
    mHeight = 0;
    mBytesPerPixel = 0;
    mFramesPerSecond = 0.0f;
    mLoop = false;
}

void FlipbookAsset::Shutdown()
{
    Discard();
    Asset::Shutdown();
}

void FlipbookAsset::Discard()
{
    // The flag falls before the lists are cleared, so Loaded stops announcing frames that are
    // about to go. The sizes, encoding values and playback settings stay as they were.
    mLoaded.store(false, std::memory_order_release);
    mBlocks.clear();
    mFrameBlocks.clear();
    mInputFiles.clear();
}

void FlipbookAsset::DecodeRawData(ByteBuffer& bytes)
{
    SetLoadFailed(false);
    if (bytes.Data() == nullptr) {
        SetLoadFailed(true);
        return;
    }
    Discard();
    mTotalSize = 0;  // Discard keeps it; a reload counts its frames afresh
    Handle<Archive> archive = AssetArchiveDecoder::DecodeWhatRemains(*this, bytes, "Flipbook");
    mTolerance = ReadRoot<float>(*archive, kToleranceTag, kDefaultTolerance);
    mDilate = ReadRoot<uint8_t>(*archive, kDilateTag, 0) != 0;
    // Width and height must be read before the frames, because DecodeFramesFromArchive bounds each
    // frame by them.
    mWidth = ReadRoot<int32_t>(*archive, kWidthTag, 0);
    mHeight = ReadRoot<int32_t>(*archive, kHeightTag, 0);
    mBytesPerPixel = ReadRoot<int32_t>(*archive, kBytesPerPixelTag, 0);
    mCompaction = ReadRoot<float>(*archive, kCompactionTag, 0.0f);
    // Only a file that has a rate entry goes this way. An entry too short to hold a float still
    // counts, with the legacy rate of 20.
    if (archive->FindChildIDByType(kFramesPerSecondTag, -1) >= 0) {
        AdoptLegacyPlayback(ReadRoot<float>(*archive, kFramesPerSecondTag, kLegacyFramesPerSecond),
                            ReadRoot<uint8_t>(*archive, kLoopTag, 0) != 0);
    }
    DecodeFramesFromArchive(*archive, -1, ReadRoot<uint64_t>(*archive, kMaxFrameSizeTag, 0));
    // Released only after the frames and fields are written, so a thread that sees true through
    // Loaded also sees them.
    mLoaded.store(true, std::memory_order_release);
}

void FlipbookAsset::AdoptLegacyPlayback(float framesPerSecond, bool loop)
{
    const std::string path = GetPathCopy();
    Handle<ImportSettingsSource> project = ImportSettingsSource::OfPool(GetPool());
    if (project.Valid() && project->GetImportSettingsForFile(path.c_str()).Valid()) {
        return;  // the file's settings were applied before this decode and win
    }
    Handle<FlipbookAssetImportSettings> settings(
        ObjectTracker::GetInstance()->CreateObject<FlipbookAssetImportSettings>(GetPool()));
    settings->mFramesPerSecond = framesPerSecond;
    settings->mLoop = loop;
    // Applied even without a project to record them in, so the asset still takes the file's own
    // rate and loop.
    settings->Apply(Handle<Asset>(this));
    if (project.Valid()) {
        project->SetImportSettingsForFile(path.c_str(), settings);
    }
}

void FlipbookAsset::AppendFrame(ByteBuffer&& frame)
{
    mTotalSize += frame.Size();
    // The size before the push is the index the new block is about to get, so these two lines must
    // keep their order.
    mFrameBlocks.push_back(mBlocks.size());
    mBlocks.push_back(std::move(frame));
}

void FlipbookAsset::DecodeFramesFromArchive(const Archive& archive, int32_t parent, uint64_t maxFrameSize)
{
    // No frame needs more than the longest stream of its size, whatever the
    // file claims: one scratch buffer of that size serves every inflation.
    const uint64_t frameBound = std::min(RLECodec::MaxStreamBytes(mWidth, mHeight), kMaxFrameBytes);
    // The stated size can only lower the bound. A stated size of 0 gives no scratch buffer, and
    // compressed frames are then skipped while raw ones still decode.
    const size_t scratchSize = size_t(std::min(maxFrameSize, frameBound));
    // A failed allocation gives null instead of throwing, with the same effect as a size of 0.
    std::unique_ptr<uint8_t[]> scratch(scratchSize > 0 ? new (std::nothrow) uint8_t[scratchSize] : nullptr);
    // Records naming the same bytes decode once: the block, or none for bytes that failed.
    constexpr size_t kFailed = SIZE_MAX;
    // The key is the address and length of the stored bytes, not their content, so equal bytes
    // stored at two places are decoded twice.
    std::map<std::pair<const uint8_t*, size_t>, size_t> decoded;
    DecodeBudget budget(*this);
    const int32_t count = archive.GetChildCount(parent);
    for (int32_t n = 0; n < count && !budget.Exhausted(); ++n) {
        const int32_t entry = archive.GetChildID(parent, n);
        const int32_t type = archive.GetChildType(parent, n);
        const uint8_t* data = static_cast<const uint8_t*>(archive.Get(entry));
        const size_t length = archive.GetLength(entry);
        if (type == kInputFileTag) {
            mInputFiles.push_back(GetArchiveText(archive, entry));
            continue;
        }
        const bool compressed = type == kCompressedFrameTag && scratch != nullptr;
        const bool raw = type == kRawFrameTag && length > 0 && length <= frameBound;
        // At the root this loop also meets the plain values, such as width and tolerance; they are
        // neither kind of frame and are passed over here.
        if (data == nullptr || !(compressed || raw)) {
            continue;
        }
        const auto key = std::make_pair(data, length);
        const auto seen = decoded.find(key);
        if (seen != decoded.end()) {
            if (seen->second != kFailed) {
                // A repeat counts towards the total size but not the budget, as nothing new is
                // made. Records A, B, A give two blocks, the frame list 0, 1, 0 and a total of
                // twice A plus B.
                mTotalSize += mBlocks[seen->second].Size();
                mFrameBlocks.push_back(seen->second);
            }
            continue;
        }
        ByteBuffer frame;
        if (compressed) {
            // Goes in as the room in the scratch buffer and comes back as the number of bytes
            // written.
            uLongf inflated = uLongf(scratchSize);
            const int code = uncompress(scratch.get(), &inflated, data, uLong(length));
            // A failed inflation costs what it wrote, which zlib reports.
            if (!budget.SpendBytes(inflated)) {
                break;
            }
            // A frame that does not inflate into the scratch is left out.
            if (code == Z_OK) {
                frame = CopyBytes(scratch.get(), size_t(inflated));
            }
        } else if (budget.SpendBytes(length)) {
            frame = CopyBytes(data, length);
        }
        // A raw frame refused by the budget also ends up here; the loop condition then stops the
        // decode.
        if (frame.Empty()) {
            decoded.emplace(key, kFailed);
            continue;
        }
        // Must come before AppendFrame, while the block count is still the index this frame will
        // get.
        decoded.emplace(key, mBlocks.size());
        AppendFrame(std::move(frame));
    }
}

// Builds the archive from the current fields, then compresses the frames in playing order, a
// repeated one once for each time it plays. Rate and loop are not written, as they belong to the
// import settings, so reading the result back does not take the legacy path.
ByteBuffer FlipbookAsset::GetRawData(bool forExport)
{
    Handle<Archive> archive(ObjectTracker::GetInstance()->CreateObject<Archive>(GetPool()));
    AddValue(*archive, kToleranceTag, mTolerance);
    AddValue(*archive, kDilateTag, uint8_t(mDilate ? 1 : 0));
    AddValue(*archive, kWidthTag, mWidth);
    AddValue(*archive, kHeightTag, mHeight);
    AddValue(*archive, kBytesPerPixelTag, mBytesPerPixel);
    AddValue(*archive, kCompactionTag, mCompaction);
    uint64_t largest = 0;
    std::vector<uint8_t> compressed;
    for (const size_t block : mFrameBlocks) {
        const ByteBuffer& frame = mBlocks[block];
        // The worst-case size for this frame; compress replaces it with the size it used, and only
        // that much is added to the archive.
        uLongf size = compressBound(uLong(frame.Size()));
        compressed.resize(size_t(size));
        if (compress(compressed.data(), &size, frame.Data(), uLong(frame.Size())) != Z_OK) {
            continue;  // left out rather than written damaged
        }
        archive->Add(kCompressedFrameTag, -1, compressed.data(), size_t(size), true);
        // The largest uncompressed size among the frames written. DecodeRawData sizes its scratch
        // buffer from it, so a smaller value would make the larger frames fail to inflate.
        largest = std::max<uint64_t>(largest, frame.Size());
    }
    AddValue(*archive, kMaxFrameSizeTag, largest);
    if (!forExport) {
        for (const std::string& path : mInputFiles) {
            // The extra byte stores the terminating zero with the path.
            archive->Add(kInputFileTag, -1, path.c_str(), path.size() + 1, true);
        }
    }
    return archive->Encode();
}

void FlipbookAsset::ManualSetup(std::vector<ByteBuffer>&& frames, std::vector<std::string> inputFiles,
                                float tolerance, bool dilate, uint64_t totalSize, float compaction, int32_t width,
                                int32_t height, int32_t bytesPerPixel)
{
    Discard();
    mBlocks = std::move(frames);
    // Each frame gets a block of its own here: three frames give the list 0, 1, 2, even when two
    // of them hold equal bytes.
    for (size_t i = 0; i < mBlocks.size(); ++i) {
        mFrameBlocks.push_back(i);
    }
    mInputFiles = std::move(inputFiles);
    mTolerance = tolerance;
    mDilate = dilate;
    mTotalSize = totalSize;
    mCompaction = compaction;
    mWidth = width;
    mHeight = height;
    mBytesPerPixel = bytesPerPixel;
    mLoaded.store(true, std::memory_order_release);
}

// Discards the old content first, even when the entry turns out to hold no record. A record that
// counts no frames is still returned, but the asset then stays unloaded and its fields are left
// alone.
std::optional<FlipbookAsset::LegacyRecord> FlipbookAsset::LegacyDecode(const Archive& archive, int32_t entry)
{
    Discard();
    const uint8_t* payload = GetArchivePayload(archive, entry, kLegacyRecordSize);
    if (payload == nullptr) {
        return std::nullopt;
    }
    // Seven four-byte little-endian values fill bytes 0 to 27, height before width, and the loop
    // byte at 28 makes up the 29 bytes.
    LegacyRecord record;
    record.frameCount = int32_t(LoadLittleEndian32(payload));
    record.framesPerSecond = LoadFloat(payload + 4);
    record.tolerance = LoadFloat(payload + 8);
    record.compaction = LoadFloat(payload + 12);
    record.height = int32_t(LoadLittleEndian32(payload + 16));
    record.width = int32_t(LoadLittleEndian32(payload + 20));
    record.bytesPerPixel = int32_t(LoadLittleEndian32(payload + 24));
    record.loop = payload[28] != 0;
    if (record.frameCount > 0) {
        mTotalSize = 0;
        mTolerance = record.tolerance;
        mWidth = record.width;
        mHeight = record.height;
        mBytesPerPixel = record.bytesPerPixel;
        mCompaction = record.compaction;
        mFramesPerSecond = record.framesPerSecond;
        mLoop = record.loop;
        // The 0 means no scratch buffer, so only raw frames are taken from the entry. The count in
        // the record merely decides whether to load; the children decide how many frames there
        // are.
        DecodeFramesFromArchive(archive, entry, 0);
        mLoaded.store(true, std::memory_order_release);
    }
    return record;
}

std::string FlipbookAsset::GetFlipbookNameFromInputFiles() const
{
    return FlipbookNameFor(mInputFiles);
}

std::string FlipbookAsset::FlipbookNameFor(const std::vector<std::string>& inputFiles)
{
    if (inputFiles.empty()) {
        return std::string();
    }
    const std::string& first = inputFiles.front();
    const size_t slash = first.rfind('/');
    // "art/walk/01.png" becomes "art/walk.flip" and "walk.png" becomes "walk.flip". With neither
    // slash nor dot the cut is npos and the whole name is kept.
    const size_t cut = slash != std::string::npos ? slash : first.rfind('.');
    return first.substr(0, cut) + ".flip";
}

} // namespace KS
