/*
 * Runs one colour pick on an image from press to release. Press saves the pixels and the picked
 * pixel, Preview redoes the removal each frame with a moving tolerance, and Release or Abandon
 * ends the pick. A valid mImage is what marks a pick as running, and mSavedPixels is the untouched
 * copy that previews, Abandon and the undo step all go back to.
 */
#include "editor/MaskTool.h"

#include <cmath>
#include <cstring>

#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "editor/UndoChangeImageBits.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Used when the mouse is released where it was pressed, since the distance then gives no
// tolerance.
constexpr float kClickTolerance = 8.0f;
// Numbered names tried before the mask is refused.
constexpr int32_t kMaskNameAttempts = 100;

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    // The length test comes first because the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

} // namespace

bool MaskTool::Press(const Handle<GameObject>& object, const Vector2& point)
{
    if (!object.Valid() || !object->PointInBounds(point)) {
        return false;
    }
    Handle<RenderImageComponent> component = object->GetComponent<RenderImageComponent>();
    Handle<ImageAsset> image = component.Valid() ? component->GetImage() : Handle<ImageAsset>();
    // Nothing to pick from, yet the press did hit the object, so the answer is still true and the
    // tool stays active.
    if (!image.Valid() || image->GetLevelCount() == 0 || image->GetImage(0).pixels == nullptr) {
        return true;
    }
    // The object's rotation is not taken into account.
    const Vector2 display = component->GetSize();
    const Vector2 scale = object->GetScale();
    const Vector2 size{display.x * scale.x, display.y * scale.y};
    const Vector2 centre = object->GetPosition();
    // The fractions run from the lower left corner. With the centre at 100 and a shown width of
    // 200, a point at 50 gives u = 0.25, which is x = 16 in an image 64 pixels wide.
    const float u = (point.x - (centre.x - size.x / 2.0f)) / size.x;
    const float v = (point.y - (centre.y - size.y / 2.0f)) / size.y;
    // In the image's own pixels, whatever size it is shown at; rows count downward.
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    const float x = u * float(width);
    // A v of 0 gives y equal to the height, one past the last row, which the test below turns
    // away.
    const float y = (1.0f - v) * float(height);
    // A zero display size or scale gives no point at all.
    if (!(x >= 0.0f && x < float(width) && y >= 0.0f && y < float(height))) {
        return true;
    }
    // An earlier pick is undone before the pixels are saved; on the same image, the copy would
    // otherwise hold its half-finished removal.
    Abandon();
    const ImageAsset::Image& pixels = image->GetImage(0);
    mImage = image;
    mSavedPixels.assign(pixels.pixels, pixels.pixels + pixels.ByteCount());
    mPressPoint = point;
    mPickX = int32_t(x);
    mPickY = int32_t(y);
    mTolerance = 0.0f;
    return true;
}

void MaskTool::Preview(const Vector2& mouse)
{
    if (!IsPicking()) {
        return;
    }
    const Vector2 offset = mouse - mPressPoint;
    const float distance = std::sqrt(offset.LengthSquared());
    if (!(distance > 0.001f)) {
        return;
    }
    // Up by at most 1 and down by at most 2 a frame.
    if (distance > mTolerance) {
        // At a distance of 5 the tolerance goes 1, 2, 3, 4, 5 over five frames; if the distance
        // then drops to 1, it goes 3, 1. It never passes the distance, so only one of the two
        // adjustments acts in a frame.
        mTolerance = mTolerance + 1.0f > distance ? distance : mTolerance + 1.0f;
    }
    if (distance < mTolerance) {
        mTolerance = distance > mTolerance - 2.0f ? distance : mTolerance - 2.0f;
    }
    Apply(mTolerance);
}

void MaskTool::Apply(float tolerance) const
{
    const ImageAsset::Image& pixels = mImage->GetImage(0);
    // The saved copy fits only an image of the same byte count; otherwise the pixels are left
    // alone.
    if (pixels.pixels == nullptr || pixels.ByteCount() != mSavedPixels.size()) {
        return;
    }
    // Starting from the saved pixels each time lets a shrinking tolerance bring colour back.
    std::memcpy(pixels.pixels, mSavedPixels.data(), mSavedPixels.size());
    mImage->ConvertClearColorToAlpha(mPickX, mPickY, tolerance);
    mImage->MarkPixelsChanged();
}

void MaskTool::Release(const Vector2& point, const Handle<UndoManager>& undo)
{
    if (!IsPicking()) {
        return;
    }
    // Squared, so this means less than about 0.32 units from the press. After a longer drag, the
    // pixels of the last Preview stand as they are.
    if ((point - mPressPoint).LengthSquared() < 0.1f) {
        Apply(kClickTolerance);
    }
    // Written before the rename, so a failed write leaves the scene naming the old file.
    const std::string before = mImage->GetPath();
    const std::string path = MaskPath(mImage);
    bool written = false;
    if (path.empty()) {
        KS_ERROR("\"%s\" is not masked into a file: every name for it is taken", mImage->GetPath());
    } else if (UndoChangeImageBits::SavePNG(mImage, path.c_str())) {
        written = true;
        if (Handle<AssetDatabase> assets = RootServices(mImage->GetPool()).Get<AssetDatabase>(); assets.Valid()) {
            assets->RenameAsset(mImage, path.c_str());
        }
    }
    if (undo.Valid()) {
        Handle<UndoChangeImageBits> step =
            UndoManager::CreateCheckpoint<UndoChangeImageBits>(kStepName, undo->GetPool());
        if (step.Valid()) {
            // The step takes over the pixels from before the pick, which leaves mSavedPixels
            // unusable until Reset.
            step->SetObject(mImage, std::move(mSavedPixels));
            step->SetRename(before.c_str());
            // Without its own file the step must not write over the original one.
            step->SetSaveToFile(written);
            undo->SetUndoCheckpoint(step);
        }
    }
    Reset();
}

void MaskTool::Abandon()
{
    if (!IsPicking()) {
        return;
    }
    const ImageAsset::Image& pixels = mImage->GetImage(0);
    if (pixels.pixels != nullptr && pixels.ByteCount() == mSavedPixels.size()) {
        std::memcpy(pixels.pixels, mSavedPixels.data(), mSavedPixels.size());
        mImage->MarkPixelsChanged();
    }
    Reset();
}

void MaskTool::Reset()
{
    mImage.Clear();
    mSavedPixels = {};
    mTolerance = 0.0f;
}

std::string MaskTool::MaskPath(const Handle<ImageAsset>& image)
{
    const std::string path = image->GetPath();
    // A mask made earlier is written over in its own file instead of gaining a second suffix.
    if (EndsWith(path, kSuffix)) {
        return path;
    }
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts as the start of an extension only after the last slash: "a/hero.jpg" gives
    // "a/hero", while "a.b/hero" stays whole. The names tried are then
    // "a/hero_transparentMask.png", "a/hero_2_transparentMask.png" and so on.
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path.substr(0, dot)
                                 : path;
    Handle<AssetDatabase> assets = RootServices(image->GetPool()).Get<AssetDatabase>();
    for (int32_t attempt = 1; attempt <= kMaskNameAttempts; ++attempt) {
        const std::string candidate =
            attempt == 1 ? base + kSuffix : base + "_" + std::to_string(attempt) + kSuffix;
        // Another image's file is never overwritten. A path the project may not
        // use is the writer's to refuse, so it is not asked about here.
        const bool taken = assets.Valid() && (assets->GetAsset(candidate.c_str()).Valid() ||
                                              (assets->IsPathPermitted(candidate.c_str()) &&
                                               assets->AssetExists(candidate.c_str())));
        if (!taken) {
            return candidate;
        }
    }
    // The empty path tells Release to log the failure and write no file.
    return std::string();
}

} // namespace KS
