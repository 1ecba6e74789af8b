/*
 * Maps a file extension to its type by a linear search of a small table, ignoring letter case.
 * Paths go through the same search once their extension is cut off, and whatever the table lacks
 * is OTHER.
 */
#include "assets/FileType.h"

#include <cstring>
#include <strings.h>

namespace KS {

namespace {

struct ExtensionType {
    const char* extension;
    FileType::FileType type;
};

constexpr ExtensionType kExtensions[] = {
    {"jpg", FileType::IMAGE},      {"png", FileType::IMAGE},    {"gif", FileType::IMAGE},
    {"jpeg", FileType::IMAGE},     {"bmp", FileType::IMAGE},    {"tga", FileType::IMAGE},
    {"psd", FileType::IMAGE},      {"webp", FileType::IMAGE},   {"wav", FileType::SOUND},
    {"mp3", FileType::SOUND},      {"flac", FileType::SOUND},   {"ogg", FileType::SOUND},
    {"flip", FileType::FLIPBOOK},  {"sne", FileType::SCENE},    {"snip", FileType::SNIPPET},
    {"txt", FileType::TEXT},       {"csv", FileType::TEXT},     {"ttf", FileType::FONT},
    {"otf", FileType::FONT},       {"ksp", FileType::PROJECT},  {"aset", FileType::AUDIO_SET},
    {"aseprite", FileType::ASEPRITE}, {"ase", FileType::ASEPRITE},
};

} // namespace

FileType::FileType GetFileType(const char* extension)
{
    if (extension == nullptr) {
        return FileType::OTHER;
    }
    for (const ExtensionType& entry : kExtensions) {
        if (strcasecmp(extension, entry.extension) == 0) {
            return entry.type;
        }
    }
    return FileType::OTHER;
}

FileType::FileType GetFileTypeOfPath(const char* path)
{
    if (path == nullptr) {
        return FileType::OTHER;
    }
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    // The dot must come after the last slash: "art/Walk.PNG" looks up "PNG" and is IMAGE, while
    // "v1.2/readme" has its last dot in the folder and is OTHER. A trailing dot gives an empty
    // extension, which matches no entry.
    return dot != nullptr && (slash == nullptr || dot > slash) ? GetFileType(dot + 1) : FileType::OTHER;
}

} // namespace KS
