#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "support/EditorTestRoot.h"

// A project folder of the test's own under the temporary folder, the root's
// asset database pointed at it, where PNG pictures are written; removed with it.
class PictureFolder {
public:
    PictureFolder(const EditorTestRoot& root, const char* stem)
        : mRoot(root),
          mFolder(std::filesystem::temp_directory_path() /
                  (std::string(stem) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(mFolder);
        std::filesystem::create_directories(mFolder);
        root.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.string() + "/";
    }
    ~PictureFolder() { std::filesystem::remove_all(mFolder); }
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    const std::filesystem::path& Path() const { return mFolder; }
    // A flat grey picture of the size, written over any earlier one.
    void WritePicture(const char* name, int32_t width, int32_t height) const
    {
        KS::Handle<KS::ImageAsset> picture(
            KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(mRoot.Pool()));
        const size_t size = size_t(width) * size_t(height) * 4;
        uint8_t* pixels = new uint8_t[size];
        std::memset(pixels, 90, size);
        picture->SetRawData(pixels, width, height, 4);
        const KS::ByteBuffer png = picture->CompressPNG();
        std::ofstream(mFolder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.Data()), std::streamsize(png.Size()));
    }

private:
    const EditorTestRoot& mRoot;
    std::filesystem::path mFolder;
};
