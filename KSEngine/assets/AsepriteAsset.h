#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/AsepriteFile.h"
#include "assets/ImageAsset.h"
#include "core/Vector2.h"

namespace KS {

class FrameAnimationTarget;

// An Aseprite sprite file used directly: an image whose pixels are an atlas
// with one cell per frame (per frame and top-level group when every group is
// imported on its own), composited from the layers, beside what a sprite
// animation needs: cell size, columns, durations, tags, pivot, group names.
// Decoded on a loader thread; the animation data is filled after the pixels
// and read only once the load has been announced.
class AsepriteAsset : public ImageAsset {
public:
    using Tag = AsepriteFile::Tag;

    static constexpr int32_t kLargeAtlasSide = 4096;  // beyond this a texture may not fit; said, then made anyway
    // Beyond these nothing is made: a sprite file's header must not decide how much is allocated.
    static constexpr uint64_t kMaxCanvasPixels = 1ull << 24;
    // An atlas is held to what its file can fill: every file may have one
    // of this many pixels (a 4096 x 4096 cell, 64 MB), and a pixel more for
    // each fraction of a byte that zlib's greatest ratio (about 1032 to 1)
    // lets a file's cels inflate to, four bytes a pixel. Empty frames of a
    // huge canvas, which a few hundred bytes can declare, make no more.
    static constexpr uint64_t kFreeAtlasPixels = 1ull << 24;
    static constexpr uint64_t kAtlasPixelsPerFileByte = 1032 / 4;

    void Init() override;
    void Discard() override;
    // Takes nothing out of the buffer. A file that does not parse gives the
    // image's magenta placeholder and no animation data.
    void DecodeRawData(ByteBuffer& bytes) override;

    void ClearAnimationData();
    // Frame rectangles in cell order and one sequence per tag (or "All
    // Frames") per imported group; nothing without frames.
    void ApplyToFrameAnimation(FrameAnimationTarget& target) const;
    std::string GetSequenceName(const std::string& name, size_t groupIndex) const;

    void SetImportEveryTopLevelGroup(bool every) { mImportEveryTopLevelGroup.store(every, std::memory_order_release); }
    bool GetImportEveryTopLevelGroup() const { return mImportEveryTopLevelGroup.load(std::memory_order_acquire); }
    int32_t GetCellWidth() const { return mCellWidth; }
    int32_t GetCellHeight() const { return mCellHeight; }
    int32_t GetColumns() const { return mColumns; }
    const Vector2& GetPivotOffset() const { return mPivotOffset; }
    const std::vector<float>& GetFrameDurations() const { return mFrameDurations; }
    const std::vector<Tag>& GetTags() const { return mTags; }
    const std::vector<std::string>& GetGroupNames() const { return mGroupNames; }

private:
    void FailToPlaceholder();

    int32_t mCellWidth = 0;  // one atlas cell: the file's canvas
    int32_t mCellHeight = 0;
    int32_t mColumns = 0;                 // cells per atlas row
    Vector2 mPivotOffset;                 // from the file's pivot to the cell centre, y up
    std::vector<float> mFrameDurations;   // seconds, in file order
    std::vector<Tag> mTags;
    std::vector<std::string> mGroupNames; // imported top-level groups, in layer order
    std::atomic<bool> mImportEveryTopLevelGroup{false};
};

} // namespace KS
