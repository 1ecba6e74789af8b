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
    // The kind of the extension, without regard to case.
    FileType::FileType GetFileType() const { return KS::GetFileType(extension.c_str()); }

    std::string extension;  // as the name gives it, case kept
    ThumbnailRecord thumbnail;
};

} // namespace KS
