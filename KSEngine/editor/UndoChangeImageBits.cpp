/*
 * Swaps the pixels of an image's first level between two saved copies, along with the asset's path
 * and, if asked for, a PNG file in the project. SetObject supplies the old pixels, while the new
 * ones are read from the image at the first Undo. Restore does the work for both directions and
 * refuses pixels whose size no longer matches.
 */
#include "editor/UndoChangeImageBits.h"

#include <cstring>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "core/ByteBuffer.h"
#include "core/Log.h"
#include "core/RootServices.h"
#include "core/StorageInterface.h"

namespace KS {

namespace {

// Counts the first level only. An image without levels gives 0, which Undo and Redo take as
// nothing to do.
uint64_t PixelBytes(const ImageAsset& image)
{
    return image.GetLevelCount() > 0 ? uint64_t(image.GetImage(0).ByteCount()) : 0;
}

} // namespace

void UndoChangeImageBits::Init()
{
    Checkpoint::Init();
    mBeforePixels.clear();
    mAfterPixels.clear();
    mLength = 0;
    mSaveToFile = false;
    mPathBefore.clear();
    mPathAfter.clear();
}

void UndoChangeImageBits::Shutdown()
{
    mBeforePixels = {};
    mAfterPixels = {};
    mImage.Clear();
}

void UndoChangeImageBits::SetObject(const Handle<ImageAsset>& image, std::vector<uint8_t> beforePixels)
{
    mImage = image;
    mBeforePixels = std::move(beforePixels);
    // The size comes from the image as it is now, not from the pixels passed in; Restore compares
    // both with it later.
    mLength = image.Valid() ? PixelBytes(*image) : 0;
    mPathBefore = mPathAfter = image.Valid() ? image->GetPath() : "";
}

// Changes the old path only. Call it after SetObject, which sets both paths to the current one.
void UndoChangeImageBits::SetRename(const char* pathBefore)
{
    mPathBefore = pathBefore != nullptr ? pathBefore : "";
}

void UndoChangeImageBits::Undo()
{
    if (mBeforePixels.empty() || mLength == 0 || !mImage.Valid()) {
        return;
    }
    // The image still holds the edited pixels at the first Undo, so they are copied just before
    // being overwritten. Later runs keep that copy, and until it exists Redo does nothing.
    if (mAfterPixels.empty() && PixelBytes(*mImage) == mLength) {
        const uint8_t* pixels = mImage->GetImage(0).pixels;
        mAfterPixels.assign(pixels, pixels + mLength);
    }
    Restore(mBeforePixels, mPathBefore);
}

void UndoChangeImageBits::Redo()
{
    if (mAfterPixels.empty() || mLength == 0 || !mImage.Valid()) {
        return;
    }
    Restore(mAfterPixels, mPathAfter);
}

void UndoChangeImageBits::Restore(const std::vector<uint8_t>& pixels, const std::string& path) const
{
    // Reloaded or resized since the edit: these pixels no longer fit.
    if (PixelBytes(*mImage) != mLength || pixels.size() != mLength) {
        KS_ERROR("\"%s\" changed size since \"%s\"; its pixels are left as they are", mImage->GetPath(), GetName());
        return;
    }
    // Both sizes were found equal to mLength above, so the copy stays inside both buffers.
    std::memcpy(mImage->GetImage(0).pixels, pixels.data(), mLength);
    mImage->MarkPixelsChanged();
    SaveImage();
    Handle<AssetDatabase> assets = RootServices(mImage->GetPool()).Get<AssetDatabase>();
    // Skipped when the image already has the wanted path, as after an edit without a rename.
    if (assets.Valid() && path != mImage->GetPath()) {
        assets->RenameAsset(mImage, path.c_str());
    }
}

void UndoChangeImageBits::SaveImage() const
{
    if (mSaveToFile && mImage.Valid()) {
        SavePNG(mImage, mPathAfter.c_str());
    }
}

bool UndoChangeImageBits::SavePNG(const Handle<ImageAsset>& image, const char* path)
{
    if (!image.Valid() || path == nullptr) {
        return false;
    }
    Handle<AssetDatabase> assets = RootServices(image->GetPool()).Get<AssetDatabase>();
    if (!assets.Valid() || assets->mRootFolder.empty()) {
        KS_ERROR("\"%s\" is not written: no project is open", path);
        return false;
    }
    // Joined as they stand, with no separator added between folder and path.
    const std::string file = assets->mRootFolder + path;
    // The path is tested by itself and again joined to the root, before any compression, so a
    // refused path costs no encoding work.
    if (AssetDatabase::IsInternalPath(path) || AssetDatabase::IsAbsolutePath(path) ||
        !assets->IsPathPermitted(file.c_str())) {
        KS_ERROR("\"%s\" is not in the project folder; it is not written", path);
        return false;
    }
    Handle<StorageInterface> storage = assets->GetStorage();
    const ByteBuffer png = image->CompressPNG();
    // An empty result is not saved, so a failed compression leaves the file on disk as it was.
    if (png.Empty() || !storage.Valid()) {
        return false;
    }
    return storage->Save(file.c_str(), png.Data(), png.Size());
}

} // namespace KS
