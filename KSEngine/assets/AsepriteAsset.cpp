/*
 * Turns a sprite file into one atlas image plus the data for playing it. DecodeRawData parses the
 * file, checks the atlas size, draws one cell per frame and group, hands the pixels to ImageAsset
 * and only then fills the animation fields. ApplyToFrameAnimation later rebuilds the same cell
 * numbering as rectangles and sequences, so the two must agree on cell order. Failures end in the
 * base class's placeholder with the animation data empty.
 */
#include "assets/AsepriteAsset.h"

#include <algorithm>
#include <new>

#include "assets/AsepriteCompositor.h"
#include "assets/AsepriteFileReader.h"
#include "assets/DecodeBudget.h"
#include "assets/FrameAnimationTarget.h"
#include "core/Log.h"

namespace KS {

void AsepriteAsset::Init()
{
    ImageAsset::Init();
    ClearAnimationData();
    mImportEveryTopLevelGroup.store(false, std::memory_order_release);
}

void AsepriteAsset::ClearAnimationData()
{
    mCellWidth = mCellHeight = 0;
    mColumns = 0;
    mPivotOffset = Vector2();
    mFrameDurations.clear();
    mTags.clear();
    mGroupNames.clear();
}

void AsepriteAsset::Discard()
{
    // The group import option is left alone, so decoding again after a discard uses the same
    // setting; only Init resets it.
    ClearAnimationData();
    ImageAsset::Discard();
}

void AsepriteAsset::FailToPlaceholder()
{
    // An empty buffer sends the base class down its own failure path, which supplies the
    // placeholder.
    ByteBuffer none;
    ImageAsset::DecodeRawData(none);
}

void AsepriteAsset::DecodeRawData(ByteBuffer& bytes)
{
    ClearAnimationData();
    AsepriteFile file;
    // Parsing and compositing draw on the same budget, so an expensive parse leaves less for
    // drawing.
    DecodeBudget budget(*this);
    if (bytes.Data() == nullptr || !AsepriteFileReader().ParseFile(bytes.Data(), bytes.Size(), file, &budget)) {
        KS_ERROR("Failed to parse Aseprite file %s.", GetPathCopy().c_str());
        FailToPlaceholder();
        return;
    }
    if (file.hasTilemaps) {
        KS_ERROR("Aseprite file %s contains tilemap layers, which are not supported and were skipped.",
                 GetPathCopy().c_str());
    }
    std::vector<int32_t> groups;
    if (GetImportEveryTopLevelGroup()) {
        AsepriteCompositor::FindTopLevelGroups(file, groups);
    }
    // Without groups there is still one pass, using the layer visibility stored in the file.
    const int64_t passes = std::max<int64_t>(1, int64_t(groups.size()));
    const int64_t frames = int64_t(file.frames.size());
    const int64_t cells = passes * frames;
    const int32_t columns = AsepriteCompositor::ComputeAtlasColumns(int32_t(cells), file.width, file.height);
    const int64_t width = int64_t(columns) * file.width;
    // Rounds the row count up: 20 cells in 6 columns give (20 + 5) / 6 = 4 rows.
    const int64_t height = (cells + columns - 1) / columns * file.height;
    // A 1,000-byte file may fill 16,777,216 + 1,000 * 258 = 17,035,216 pixels, unless kMaxPixels
    // is lower.
    const uint64_t fillable = std::min<uint64_t>(kMaxPixels, kFreeAtlasPixels + bytes.Size() * kAtlasPixelsPerFileByte);
    // Tested before allocating. The sizes are 64-bit up to here, so the later casts to int32_t
    // happen only on sizes that passed.
    if (uint64_t(file.width) * uint64_t(file.height) > kMaxCanvasPixels || uint64_t(width) * uint64_t(height) > fillable) {
        KS_ERROR("Aseprite file %s needs a %lldx%lld atlas, too large to make.", GetPathCopy().c_str(),
                 static_cast<long long>(width), static_cast<long long>(height));
        FailToPlaceholder();
        return;
    }
    if (width > kLargeAtlasSide || height > kLargeAtlasSide) {
        KS_ERROR("Aseprite file %s produces a %dx%d atlas, which may exceed the maximum texture size.",
                 GetPathCopy().c_str(), int32_t(width), int32_t(height));
    }
    // The trailing parentheses zero the memory, so undrawn cells and spare slots in the last row
    // stay transparent.
    uint8_t* atlas = new (std::nothrow) uint8_t[size_t(width) * size_t(height) * 4]();
    if (atlas == nullptr) {
        KS_ERROR("Aseprite file %s: no memory for its %dx%d atlas.", GetPathCopy().c_str(), int32_t(width),
                 int32_t(height));
        FailToPlaceholder();
        return;
    }
    // A file whose frames cost more than the budget keeps the cells drawn before it ran out.
    AsepriteCompositor compositor(file, &budget);
    for (int64_t pass = 0; pass < passes; ++pass) {
        // Only the parsed copy changes: one group shown per pass.
        for (size_t g = 0; g < groups.size(); ++g) {
            int32_t& flags = file.layers[size_t(groups[g])].flags;
            // With groups at layers 2 and 5, pass 0 shows 2 and hides 5, and pass 1 does the
            // reverse. Layers not in the list keep their own flags in every pass.
            flags = int32_t(g == size_t(pass) ? (uint32_t(flags) | AsepriteFile::kVisible)
                                              : (uint32_t(flags) & ~AsepriteFile::kVisible));
        }
        for (int64_t frame = 0; frame < frames; ++frame) {
            // Groups follow one another, each with all its frames: pass 1, frame 2 of 10 is cell
            // 12, which in 5 columns is column 2, row 2.
            const int64_t cell = pass * frames + frame;
            compositor.RenderFrame(int32_t(frame), atlas, int32_t(cell % columns) * file.width,
                                   int32_t(cell / columns) * file.height, int32_t(width));
        }
    }
    // SetRawData may discard, which clears the animation data: fill it after.
    SetRawData(atlas, int32_t(width), int32_t(height), 4);
    mCellWidth = file.width;
    mCellHeight = file.height;
    mColumns = columns;
    mTags = file.tags;
    for (int32_t group : groups) {
        mGroupNames.push_back(file.layers[size_t(group)].name);
    }
    if (file.hasPivot) {
        // 64-bit: a pivot near the integer limits must not wrap.
        mPivotOffset = {float(int64_t(mCellWidth / 2) - file.pivotX), float(int64_t(file.pivotY) - mCellHeight / 2)};
    }
    for (const AsepriteFile::Frame& frame : file.frames) {
        mFrameDurations.push_back(float(frame.durationMs) / 1000.0f);
    }
    SetLoadFailed(false);
}

std::string AsepriteAsset::GetSequenceName(const std::string& name, size_t groupIndex) const
{
    if (mGroupNames.empty() || groupIndex >= mGroupNames.size()) {
        return name;
    }
    // "Run" for a group named "Hero" becomes "Run (Hero)", which tells apart the sequences one tag
    // produces for several groups.
    return name + " (" + mGroupNames[groupIndex] + ")";
}

void AsepriteAsset::ApplyToFrameAnimation(FrameAnimationTarget& target) const
{
    // Returns before ClearAll, so a placeholder image leaves the target's existing animation
    // untouched.
    if (mFrameDurations.empty() || mColumns <= 0) {
        return;
    }
    const int32_t frames = int32_t(mFrameDurations.size());
    const int32_t groups = std::max<int32_t>(1, int32_t(mGroupNames.size()));
    target.ClearAll();
    target.SetAuthoredImageSize({float(GetWidth()), float(GetHeight())});
    for (int32_t n = 0; n < std::max(1, frames * groups); ++n) {
        FrameAnimationTarget::Rect rect;
        rect.offsetX = mPivotOffset.x;
        rect.offsetY = mPivotOffset.y;
        // With 3 columns of 32 x 16 cells, cell 7 is column 1, row 2: left 32, top 32, right 64,
        // bottom 48.
        rect.left = float(mCellWidth * (n % mColumns));
        rect.top = float(mCellHeight * (n / mColumns));
        rect.right = rect.left + float(mCellWidth);
        rect.bottom = rect.top + float(mCellHeight);
        target.AddRect(rect);
    }
    auto addSequence = [&](const std::string& name, int32_t group, int32_t from, int32_t to, bool reverse,
                           int32_t mode) {
        const int32_t sequence = target.CreateSequence(GetSequenceName(name, size_t(group)));
        for (int32_t k = 0; k <= to - from; ++k) {
            // A reversed range of 2 to 4 adds frames 4, 3, 2. Each frame keeps its own duration.
            const int32_t frame = reverse ? to - k : from + k;
            target.AddFrame(sequence, group * frames + frame, mFrameDurations[size_t(frame)]);
        }
        target.SetMode(sequence, mode);
    };
    if (mTags.empty()) {
        for (int32_t g = 0; g < groups; ++g) {
            addSequence("All Frames", g, 0, frames - 1, false, FrameAnimationTarget::kLoop);
        }
    }
    for (const Tag& tag : mTags) {
        const int32_t from = std::clamp(tag.from, 0, frames - 1);
        // Tags may point outside the file. With 6 frames, 3 to 9 becomes 3 to 5, and an end before
        // the start, such as 4 to 2, becomes the single frame 4.
        const int32_t to = tag.to >= frames ? frames - 1 : std::max(tag.to, from);
        const bool pingPong = tag.direction == 2 || tag.direction == 3;
        // Ping-pong takes precedence over the repeat count; a repeat of 1 means play once only for
        // the other directions.
        const int32_t mode = pingPong ? FrameAnimationTarget::kPingPong
                                      : tag.repeat == 1 ? FrameAnimationTarget::kOnce : FrameAnimationTarget::kLoop;
        const bool reverse = tag.direction == 1 || tag.direction == 3;
        for (int32_t g = 0; g < groups; ++g) {
            addSequence(tag.name, g, from, to, reverse, mode);
        }
    }
    target.SetPlayOnStart(0);
}

} // namespace KS
