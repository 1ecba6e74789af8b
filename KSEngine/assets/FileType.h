#pragma once

#include <cstdint>

namespace KS {

namespace FileType {

// What a file is, by its extension; the values are stored by the editor.
enum FileType : int32_t {
    OTHER = 0,
    IMAGE = 1,
    SOUND = 2,
    FLIPBOOK = 3,
    SCENE = 4,
    SNIPPET = 5,
    TEXT = 6,
    FONT = 7,
    PROJECT = 8,
    AUDIO_SET = 9,
    ASEPRITE = 10,
};

constexpr int32_t kCount = 11;

} // namespace FileType

// The extension is given without its dot and compared without letter case; null is OTHER.
FileType::FileType GetFileType(const char* extension);
// By the extension of the path's last part: a dot in a folder's name is no
// extension. Null is OTHER.
FileType::FileType GetFileTypeOfPath(const char* path);

} // namespace KS
