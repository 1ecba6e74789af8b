#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Handle.h"
#include "editor/UndoManager.h"

namespace KS {

class ImageAsset;

// An in-place edit of an image's pixels (the mask tool's). Undo and redo
// copy the whole buffer back and forth and, with the save flag, write the
// image's file again, so the file follows the undo stack. An edit that moved
// the image to a file of its own moves it back on undo, so the scene names
// the file it named before.
class UndoChangeImageBits : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UIMG';

    void Init() override;
    void Shutdown() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    // The edited image and its pixels before the edit, which the step now owns.
    void SetObject(const Handle<ImageAsset>& image, std::vector<uint8_t> beforePixels);
    void SetSaveToFile(bool save) { mSaveToFile = save; }
    // The image was renamed from pathBefore to its present path by the edit.
    void SetRename(const char* pathBefore);
    // With the save flag: the image's pixels as PNG at the path the edit gave it.
    void SaveImage() const;

    // The image's pixels as a PNG file at the project-relative path, through
    // the root's storage. Refused, with one log line, for a built-in image
    // and for a path that leads outside the project.
    static bool SavePNG(const Handle<ImageAsset>& image, const char* path);

private:
    // Length bytes into the image, when its buffer still has that length;
    // then the file written and the image under the path.
    void Restore(const std::vector<uint8_t>& pixels, const std::string& path) const;

    Handle<ImageAsset> mImage;
    std::vector<uint8_t> mBeforePixels;
    std::vector<uint8_t> mAfterPixels;  // taken at the first undo
    uint64_t mLength = 0;               // width x height x bytes per pixel when filled
    std::string mPathBefore;            // the image's path before the edit
    std::string mPathAfter;             // and after it: where its file is written
    bool mSaveToFile = false;
};

} // namespace KS
