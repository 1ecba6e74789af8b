/*
 * Plays a run-length encoded flipbook by decoding one frame at a time into a single image owned by
 * the component. RenderFrame drives everything: it waits for the asset, makes the image when none
 * fits, and then turns elapsed time into frame steps. mStartTime is negative while stopped, and
 * mAccountedTime is the part of the elapsed time already turned into frames. Play, Stop and Resume
 * only adjust these values, and Reset puts frame 0 back. Loading takes either a path to an asset
 * or an older entry that holds the frames itself.
 */
#include "components/FlipbookComponent.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

#include "assets/AssetDatabase.h"
#include "assets/FlipbookAsset.h"
#include "assets/FlipbookAssetImportSettings.h"
#include "assets/ImageAsset.h"
#include "assets/RLECodec.h"
#include "components/ComponentArchive.h"
#include "components/FlipbookFileTarget.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/StructDescription.h"

namespace KS {

namespace {

constexpr int32_t kCurrentLayoutTag = 'FPS!';
constexpr int32_t kAssetPathTag = 'APID';
constexpr const char kNoAsset[] = "(none)";
constexpr size_t kStatsBufferSize = 64;
// Frames are RLE streams of 32-bit RGBA pixels.
constexpr int32_t kFrameBytesPerPixel = 4;

constexpr FieldInfo kFields[] = {
    {.id = 'FBNM', .label = "Flipbook", .type = FieldType::kAssetReference},
    {.id = 'FBFS', .label = "Frame stats", .type = FieldType::kLabel},
    {.id = 'FBCS', .label = "Compression stats", .type = FieldType::kLabel},
};
const StructDescription sDescription{'FLIP', "Flipbook", nullptr, 3, kFields};

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : "";
}

// A frame size from a file is only trusted within what an image may hold.
bool UsableFrameSize(const FlipbookAsset& asset)
{
    const int64_t width = asset.GetWidth();
    const int64_t height = asset.GetHeight();
    // Both sides are limited before they are multiplied, and the product is taken in 64 bits, so
    // it cannot overflow. The byte check matches the fixed pixel size used for the buffer.
    return width > 0 && height > 0 && width <= ImageAsset::kMaxDimension && height <= ImageAsset::kMaxDimension &&
           uint64_t(width * height) <= ImageAsset::kMaxPixels && asset.GetBytesPerPixel() == kFrameBytesPerPixel;
}

} // namespace

Object* FlipbookComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<FlipbookComponent>(pool);
}

void FlipbookComponent::Init()
{
    mAsset.Clear();
    mFrameImage.Clear();
    mFrameStats.Clear();
    mCompressionStats.Clear();
    mFrameIndex = 0;
    mAccountedTime = 0.0f;
    // Any negative start time means stopped; zero already counts as playing.
    mStartTime = -1.0f;
    mPaused = false;
}

void FlipbookComponent::Shutdown()
{
    mAsset.Clear();
    mFrameImage.Clear();
    mFrameStats.Clear();
    mCompressionStats.Clear();
    GameComponent::Shutdown();
}

const StructDescription* FlipbookComponent::Describe() const
{
    return &sDescription;
}

// Playback ----------------------------------------------------------------------

void FlipbookComponent::SetAsset(const Handle<FlipbookAsset>& asset)
{
    // Setting the same asset again does not disturb playback.
    if (asset.Equal(mAsset)) {
        return;
    }
    mAsset = asset;
    // With the image gone, the Reset below only clears the counters; RenderFrame makes a new image
    // once the asset has loaded.
    mFrameImage.Clear();
    Reset();
}

bool FlipbookComponent::CheckLoadCompleted() const
{
    return mAsset.Valid() && mAsset->Loaded();
}

void FlipbookComponent::Reset()
{
    mFrameIndex = 0;
    mAccountedTime = 0.0f;
    // DecodeFrame uses the asset and the image unchecked, so both must be known to be there and to
    // agree in size.
    if (CheckLoadCompleted() && FrameImageFits()) {
        DecodeFrame(0);
    }
}

void FlipbookComponent::Play(float time)
{
    mPaused = false;
    // At index 0 the image already holds frame 0 and need not be decoded again.
    if (mFrameIndex != 0) {
        Reset();
    }
    mFrameIndex = 0;
    mAccountedTime = 0.0f;
    mStartTime = time;
}

void FlipbookComponent::Stop()
{
    mPaused = false;
    mStartTime = -1.0f;
    Reset();
}

void FlipbookComponent::Resume(float time)
{
    if (!mPaused) {
        return;
    }
    mPaused = false;
    if (mStartTime >= 0.0f) {
        // Everything up to now counts as played, so the pause is not caught up. Started at 10 and
        // resumed at 15, the accounted time is 5 and the next frame is due one full frame duration
        // after 15.
        mAccountedTime = time - mStartTime;
    }
}

bool FlipbookComponent::IsRunning() const
{
    const int64_t frames = mAsset.Valid() ? int64_t(mAsset->GetFrameCount()) : 0;
    // A paused flipbook still counts as running. One that does not loop stops running when its
    // index steps past the last frame.
    return mStartTime >= 0.0f && mFrameIndex < frames;
}

bool FlipbookComponent::FrameImageFits() const
{
    // A flipbook encoded again may come back with another frame size.
    return mFrameImage.Valid() && mAsset.Valid() && mFrameImage->GetWidth() == mAsset->GetWidth() &&
           mFrameImage->GetHeight() == mAsset->GetHeight();
}

void FlipbookComponent::DecodeFrame(int32_t index)
{
    // An index past the end leaves the picture alone, which keeps the last decoded frame in view.
    if (index < 0 || size_t(index) >= mAsset->GetFrameCount()) {
        return;
    }
    const ImageAsset::Image& target = mFrameImage->GetImage();
    const ByteBuffer& frame = mAsset->GetFrame(size_t(index));
    DecodeRLE(frame.Data(), frame.Size(), target.pixels, target.ByteCount());
    mFrameImage->MarkPixelsChanged();
}

bool FlipbookComponent::CreateCurrentFrame()
{
    if (!CheckLoadCompleted()) {
        return false;
    }
    // Checked before the size is used for an allocation, since the numbers come from the asset's
    // data.
    if (!UsableFrameSize(*mAsset)) {
        KS_ERROR("Flipbook %s has no usable frame size (%d x %d, %d bytes per pixel)",
                 mAsset->GetPathCopy().c_str(), mAsset->GetWidth(), mAsset->GetHeight(),
                 mAsset->GetBytesPerPixel());
        return false;
    }
    // Each factor is widened before multiplying; a frame of 4 x 2 pixels needs 32 bytes.
    const size_t bytes = size_t(mAsset->GetWidth()) * size_t(mAsset->GetHeight()) * kFrameBytesPerPixel;
    // The parentheses zero the buffer, so pixels the decoder does not reach are transparent black.
    // The nothrow form returns null instead of throwing, which the next check depends on.
    auto* pixels = new (std::nothrow) uint8_t[bytes]();
    if (pixels == nullptr) {
        KS_ERROR("No memory for a %zu-byte flipbook frame", bytes);
        return false;
    }
    mFrameImage = Handle<ImageAsset>(ObjectTracker::GetInstance()->CreateObject<ImageAsset>(GetPool()));
    mFrameImage->SetRawData(pixels, mAsset->GetWidth(), mAsset->GetHeight(), kFrameBytesPerPixel);
    DecodeFrame(0);
    UpdateStatsString();
    return true;
}

void FlipbookComponent::RenderFrame(float time)
{
    if (!CheckLoadCompleted()) {
        return;
    }
    if (!FrameImageFits()) {
        if (!CreateCurrentFrame()) {
            return;
        }
        mFrameIndex = 0;
        // A playing flipbook starts its clock when its image is made, so the time spent loading
        // skips no frames.
        if (mStartTime >= 0.0f) {
            mStartTime = time;
            mAccountedTime = 0.0f;
        } else {
            // For a stopped flipbook a nonzero accounted time marks frame 0 as already shown.
            mAccountedTime = time;
        }
        return;
    }
    if (mStartTime < 0.0f) {
        // After Stop, frame 0 is shown once.
        if (mAccountedTime == 0.0f) {
            Reset();
            mAccountedTime = time;
        }
        return;
    }
    if (mPaused) {
        return;
    }
    const float framesPerSecond = mAsset->GetFramesPerSecond();
    // Written as a negation so that a NaN rate is caught as well as zero and negative ones.
    if (!(framesPerSecond > 0.0f)) {
        return;  // an endless frame: frame 0 stays
    }
    const float elapsed = time - mStartTime;
    const float duration = 1.0f / framesPerSecond;
    float delta = elapsed - mAccountedTime;
    // Also returns when the clock has gone backwards, as delta is then negative.
    if (!(delta >= duration)) {
        return;
    }
    // Clamped so a huge clock jump converts to a defined step count.
    int64_t steps = int64_t(std::min(std::trunc(double(delta) / double(duration)), double(INT32_MAX)));
    const int64_t frames = int64_t(mAsset->GetFrameCount());
    int64_t budget = kStepBudget;
    // With 10 frames, index 8 and 5 steps due, 13 reaches the end and wraps to 3. Frame 0 is
    // decoded, two durations are taken off delta, and the loop below makes the other three steps
    // up to frame 3.
    if (mAsset->GetLoop() && frames > 0 && int64_t(mFrameIndex) + steps >= frames) {
        // Whole cycles are skipped with one decode of frame 0.
        const int64_t wrapped = (int64_t(mFrameIndex) + steps) % frames;
        DecodeFrame(0);
        mFrameIndex = 0;
        delta -= float(steps - wrapped) * duration;
        steps = wrapped;
        // Decoding frame 0 has used up one step of the budget.
        budget = kStepBudget - 1;
    }
    // Frames are decoded one after another, at most a budget's worth per call. Steps beyond it
    // stay in delta and are made by later calls.
    for (int64_t step = 0; step < std::min(steps, budget); ++step) {
        if (mFrameIndex < INT32_MAX) {
            ++mFrameIndex;
        }
        // Past the end of a flipbook that does not loop, the index still advances but nothing is
        // decoded.
        if (mFrameIndex < frames) {
            DecodeFrame(mFrameIndex);
        }
        delta -= duration;
    }
    // Whatever was not turned into frames stays due. At 1.0 elapsed, none accounted and 0.3 per
    // frame, three steps leave 0.1 over and 0.9 is accounted, so timing does not drift by the
    // remainder.
    mAccountedTime = elapsed - delta;
}

void FlipbookComponent::UpdateStatsString()
{
    if (!RootServices::IsEditor(GetPool()) || !mAsset.Valid()) {
        return;
    }
    // Both strings are made together, so checking one covers the other.
    if (!mFrameStats.Valid()) {
        mFrameStats = StringObject::CreateFromCString("", GetPool());
        mCompressionStats = StringObject::CreateFromCString("", GetPool());
    }
    char text[kStatsBufferSize];
    std::snprintf(text, sizeof(text), "Frame Count: %d", int32_t(mAsset->GetFrameCount()));
    mFrameStats->Set(text);
    // A total of 10240 bytes and a compaction of 0.25 read as 10 KB and 25.00%.
    std::snprintf(text, sizeof(text), "Compressed Size: %d KB (%.2f%%)", int32_t(mAsset->GetTotalSize() / 1024),
                  double(mAsset->GetCompaction()) * 100.0);
    mCompressionStats->Set(text);
}

// Archive -----------------------------------------------------------------------

int32_t FlipbookComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = GameComponent::Serialize(archive, parent, exportFlag);
    if (entry < 0) {
        return entry;
    }
    // Only the presence of this child matters: Deserialize takes it as the sign of the layout with
    // a path and never reads its value.
    AddChildValue(*archive, kCurrentLayoutTag, entry, int32_t(0));
    if (mAsset.Valid()) {
        CopyStringToArchive(archive, kAssetPathTag, mAsset->GetPathCopy().c_str(), entry);
    }
    return entry;
}

void FlipbookComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    if (archive->FindChildIDByType(kCurrentLayoutTag, entry) >= 0) {
        const int32_t pathEntry = archive->FindChildIDByType(kAssetPathTag, entry);
        if (pathEntry >= 0) {
            const std::string path = GetArchiveText(*archive, pathEntry);
            Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
            if (path != "none" && database.Valid()) {
                mAsset = database->LoadAsset<FlipbookAsset>(path.c_str(), false);
            }
        }
        // The image is left for RenderFrame to make.
        mFrameImage.Clear();
    } else {
        DeserializeLegacy(archive, entry);
    }
    UpdateStatsString();
    // In the path layout zero merely marks the flipbook as playing; RenderFrame sets the real
    // start time when it makes the image.
    if (RootServices(GetPool()).IsPlayer()) {
        // Playing from the first frame after the asset has loaded.
        mStartTime = 0.0f;
    }
}

void FlipbookComponent::DeserializeLegacy(const Handle<Archive>& archive, int32_t entry)
{
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    if (!database.Valid()) {
        return;
    }
    char name[64];
    // The unique id keeps the temporary names of several old components apart.
    std::snprintf(name, sizeof(name), "Flipbook Temp (%" PRIu64 ")", GetUniqueID());
    mAsset = database->CreateAsset<FlipbookAsset>(name);
    if (!mAsset.Valid()) {
        return;
    }
    const std::optional<FlipbookAsset::LegacyRecord> record = mAsset->LegacyDecode(*archive, entry);
    if (!record.has_value() || record->frameCount <= 0) {
        return;
    }
    mFrameImage.Clear();
    if (mAsset->GetFrameCount() > 0) {
        CreateCurrentFrame();
    }
    if (RootServices::IsEditor(GetPool())) {
        // The name comes from the scene file: it is written only where it may be.
        const std::string name = mAsset->GetFlipbookNameFromInputFiles();
        // Rate and loop are carried over only when the move succeeds.
        if (MoveFlipbookToFile(*database, mAsset, name)) {
            // The file itself keeps no rate or loop: the project's settings for it do.
            Handle<FlipbookAssetImportSettings> settings =
                FlipbookAssetImportSettings::ForFile(GetPool(), name.c_str());
            if (settings.Valid()) {
                settings->mFramesPerSecond = record->framesPerSecond;
                settings->mLoop = record->loop;
            }
        }
    }
}

// Reflection --------------------------------------------------------------------

void FlipbookComponent::FillFields(FieldInstance* cells)
{
    // The path is kept in a member because the cell holds just a pointer; a temporary string would
    // be gone before the cell is read.
    mPathCell = mAsset.Valid() ? mAsset->GetPathCopy() : std::string(kNoAsset);
    cells[0].value.text = mPathCell.c_str();
    cells[1].value.text = TextOf(mFrameStats);
    cells[2].value.text = TextOf(mCompressionStats);
}

void FlipbookComponent::ApplyFields(const FieldInstance* cells)
{
    const char* path = cells[0].value.text;
    // Neither an empty cell nor the "(none)" placeholder is taken as a path, so the current asset
    // stays.
    if (path == nullptr || path[0] == '\0' || std::string(path) == kNoAsset) {
        return;
    }
    if (mAsset.Valid() && mAsset->GetPathCopy() == path) {
        return;
    }
    Handle<AssetDatabase> database = RootServices::Of<AssetDatabase>(GetPool());
    if (!database.Valid()) {
        return;
    }
    // A path that does not load leaves the current asset and its playback as they were.
    if (Handle<FlipbookAsset> asset = database->LoadAsset<FlipbookAsset>(path, true); asset.Valid()) {
        SetAsset(asset);
    }
}

} // namespace KS
