#pragma once

#include <cstdint>
#include <string>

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
    std::string extension;  // as the name gives it, case kept
    ThumbnailRecord thumbnail;
};

} // namespace KS
