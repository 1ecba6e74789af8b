/*
 * Checks that a sound asset holds the encoded file bytes unchanged and reports its load state
 * correctly. Bytes enter through DecodeRawData, directly or by way of the asset database, and
 * leave through GetRawData, either as a borrowed view of the stored file or as a newly encoded MP3
 * that the caller owns. The tests share a temporary folder that serves as the asset root and one
 * short constant WAV.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "assets/FileType.h"
#include "assets/SoundAsset.h"
#include "audio/SoundTestSupport.h"
#include "core/TempFolder.h"

namespace {

class SoundAssetTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against a folder that
    // could not be made.
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    // Declaration order matters: the root is built from the folder's path and the database pointer
    // comes from the root. Destruction runs the other way, so the folder goes last.
    TempFolder mFolder;
    AssetTest::TestRoot mRoot{mFolder.Path() + "/", false};
    KS::AssetDatabase* mDatabase = mRoot.Database();
    std::vector<uint8_t> mWav = SoundTest::ConstantWav(1200, 0.5f, 0.25f);
};

TEST_F(SoundAssetTest, KeepsTheFileBytesAsTheyAre)
{
    KS::Handle<KS::SoundAsset> sound = AssetTest::Create<KS::SoundAsset>(mRoot.Pool());
    EXPECT_FALSE(sound->Loaded());
    KS::ByteBuffer file = KS::ByteBuffer::Allocate(mWav.size());
    std::memcpy(file.Data(), mWav.data(), mWav.size());
    // Remembered so that the check on raw can tell the same array from an equal copy.
    const uint8_t* bytes = file.Data();
    sound->DecodeRawData(file);
    EXPECT_EQ(file.Data(), nullptr) << "the asset frees the bytes";
    EXPECT_TRUE(sound->Loaded());
    EXPECT_FALSE(sound->IsLoadFailed());

    // This view borrows the asset's array, so it is examined before Discard.
    KS::ByteBuffer raw = sound->GetRawData(false);
    EXPECT_FALSE(raw.Owned()) << "the asset keeps its own bytes";
    EXPECT_EQ(raw.Data(), bytes);
    EXPECT_EQ(raw.Size(), mWav.size());

    sound->Discard();
    EXPECT_FALSE(sound->Loaded());
    EXPECT_EQ(sound->GetEncodedData().bytes, nullptr);
}

TEST_F(SoundAssetTest, NoBytesIsTheFailedState)
{
    KS::Handle<KS::SoundAsset> sound = AssetTest::Create<KS::SoundAsset>(mRoot.Pool());
    KS::ByteBuffer none;
    sound->DecodeRawData(none);
    EXPECT_FALSE(sound->Loaded());
    EXPECT_TRUE(sound->IsLoadFailed());
    // A real pointer with size 0, unlike the null buffer above: both must end in the failed state,
    // and this one also has an array to free.
    KS::ByteBuffer empty = KS::ByteBuffer::Adopt(new uint8_t[1], 0);
    sound->DecodeRawData(empty);
    EXPECT_EQ(empty.Data(), nullptr) << "an empty file's array is the asset's to free";
    EXPECT_FALSE(sound->Loaded());
    EXPECT_TRUE(sound->IsLoadFailed());
}

TEST_F(SoundAssetTest, ExportGivesAnMP3ForTheCallerToFree)
{
    KS::Handle<KS::SoundAsset> sound = SoundTest::MakeSound(mRoot.Pool(), mWav);
    KS::ByteBuffer mp3 = sound->GetRawData(true);
    EXPECT_TRUE(mp3.Owned());
    ASSERT_NE(mp3.Data(), nullptr);
    // 1200 frames do not fit one pass of 1152, so a second pass of 384 bytes follows.
    EXPECT_EQ(mp3.Size(), 2u * 384u) << "two passes of 1152 frames at 128 kbit/s";
    EXPECT_EQ(mp3.Data()[0], 0xFF);
}

TEST_F(SoundAssetTest, TheDatabaseLoadsSoundFilesAsSoundAssets)
{
    // None of these files exists; the extension alone picks the class. The last entry shows that
    // upper case works too.
    for (const char* extension : {"wav", "mp3", "flac", "ogg", "WAV"}) {
        std::string path = std::string("sounds/a.") + extension;
        KS::Handle<KS::Asset> asset =
            KS::GetOrCreateAssetByType(path.c_str(), KS::GetFileType(extension), mRoot.Pool());
        EXPECT_NE(dynamic_cast<KS::SoundAsset*>(asset.Get()), nullptr) << extension;
    }

    // Building the string from a range keeps the zero bytes of the WAV, which a C string would cut
    // off.
    ASSERT_TRUE(AssetTest::WriteFile(mFolder / "beep.wav", std::string(mWav.begin(), mWav.end())));
    KS::Handle<KS::SoundAsset> sound = mDatabase->LoadAsset<KS::SoundAsset>("beep.wav", true);
    ASSERT_TRUE(sound->Loaded());
    KS::SoundAsset::EncodedData encoded = sound->GetEncodedData();
    ASSERT_EQ(encoded.size, mWav.size());
    EXPECT_EQ(std::memcmp(encoded.bytes.get(), mWav.data(), mWav.size()), 0);
}

} // namespace
