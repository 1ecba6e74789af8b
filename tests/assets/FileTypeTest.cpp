/*
 * Checks the lookup of a file type from a bare extension and from a whole path; in both, null and
 * anything unrecognized give OTHER.
 */
#include <gtest/gtest.h>

#include "assets/FileType.h"

namespace {

TEST(FileType, ByExtensionWithoutCase)
{
    struct Case {
        const char* extension;
        KS::FileType::FileType type;
    };
    // The extension is passed without its dot, so ".png" is not recognized, and it must match
    // whole: neither the shorter "pn" nor the longer "pngx" counts as an image.
    const Case cases[] = {
        {"PNG", KS::FileType::IMAGE},     {"webp", KS::FileType::IMAGE},  {"Jpeg", KS::FileType::IMAGE},
        {"ogg", KS::FileType::SOUND},     {"Flip", KS::FileType::FLIPBOOK}, {"sne", KS::FileType::SCENE},
        {"snip", KS::FileType::SNIPPET},  {"CSV", KS::FileType::TEXT},    {"otf", KS::FileType::FONT},
        {"ksp", KS::FileType::PROJECT},   {"aset", KS::FileType::AUDIO_SET}, {"ase", KS::FileType::ASEPRITE},
        {"Aseprite", KS::FileType::ASEPRITE}, {"", KS::FileType::OTHER}, {".png", KS::FileType::OTHER},
        {"pn", KS::FileType::OTHER},      {"pngx", KS::FileType::OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::GetFileType(c.extension), c.type) << c.extension;
    }
    EXPECT_EQ(KS::GetFileType(nullptr), KS::FileType::OTHER);
}

TEST(FileType, ByThePathsLastPart)
{
    struct Case {
        const char* path;
        KS::FileType::FileType type;
    };
    // A dot in a folder name must not supply the extension: "Frames.png/walk" is no image, because
    // its last part, "walk", has none. A path ending in a slash has an empty last part.
    const Case cases[] = {
        {"Images/Walk.png", KS::FileType::IMAGE}, {"Art/Hero.Aseprite", KS::FileType::ASEPRITE},
        {"Frames.v2/walk", KS::FileType::OTHER},  {"Frames.png/walk", KS::FileType::OTHER},
        {"walk", KS::FileType::OTHER},            {"Sounds/", KS::FileType::OTHER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::GetFileTypeOfPath(c.path), c.type) << c.path;
    }
    EXPECT_EQ(KS::GetFileTypeOfPath(nullptr), KS::FileType::OTHER);
}

} // namespace
