#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "core/Vector2.h"

namespace KS {

class GameObject;
class ImageAsset;
class UndoManager;

// The mask tool's pick: a press inside an image object saves its pixels and
// the pixel under the mouse; while the mouse is held the colour around that
// pixel turns transparent, with a tolerance that follows the mouse's distance
// from the press; the release records the change and writes the image as a
// new PNG file beside the old one.
class MaskTool {
public:
    static constexpr const char* kSuffix = "_transparentMask.png";
    static constexpr const char* kStepName = "Remove Image Color";

    // False (the caller leaves the tool) when the press misses the object's
    // bounds. An object without an image, or a pick point off the image,
    // starts nothing.
    bool Press(const Handle<GameObject>& object, const Vector2& point);
    // One frame of the live preview, with the mouse at this stage point.
    void Preview(const Vector2& mouse);
    // The change becomes one step on undo, and the file is written.
    void Release(const Vector2& point, const Handle<UndoManager>& undo);
    // An unfinished pick puts the saved pixels back.
    void Abandon();
    bool IsPicking() const { return mImage.Valid(); }
    float GetTolerance() const { return mTolerance; }

    // The image's path with the suffix in place of its extension, kept when
    // it has the suffix already; another image's file gets a numbered name.
    static std::string MaskPath(const Handle<ImageAsset>& image);

private:
    // The saved pixels back in the image, then the colour removed.
    void Apply(float tolerance) const;
    void Reset();

    Handle<ImageAsset> mImage;
    std::vector<uint8_t> mSavedPixels;
    Vector2 mPressPoint;
    int32_t mPickX = 0;
    int32_t mPickY = 0;
    float mTolerance = 0.0f;
};

} // namespace KS
