#pragma once

#include <cstdint>
#include <string>

#include "assets/FileType.h"
#include "platform/DirectoryItem.h"

namespace KS {

// A file's thumbnail texture; loading while a decoder works on it.
struct ThumbnailRecord {
    static constexpr uint16_t kNoTexture = 0xFFFF;
    uint16_t texture = kNoTexture;
    bool loading = false;
    int32_t width = 0;
    int32_t height = 0;
};

struct FileDescription : DirectoryItem {
    // Where image files ask for their thumbnails; the shell installs it.
    using ThumbnailRequester = void (*)(FileDescription& file, int width, int height);
    static constexpr int kThumbnailSide = 128;
    static void SetThumbnailRequester(ThumbnailRequester requester);

    // The kind an extension names, without regard to case.
    static FileType::FileType TypeOfExtension(const std::string& extension)
    {
        return KS::GetFileType(extension.c_str());
    }
    FileType::FileType GetFileType() const { return TypeOfExtension(extension); }
    // An image without a thumbnail asks for one of 128 by 128; the requester
    // ignores a file whose thumbnail is present or loading.
    void RefreshThumbnail() override;

    std::string extension;  // as the name gives it, case kept
    ThumbnailRecord thumbnail;
};

} // namespace KS
