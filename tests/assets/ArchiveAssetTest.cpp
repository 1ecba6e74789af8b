/*
 * Saves an archive to disk through an ArchiveAsset, loads it back, and checks how empty, missing
 * and truncated files are reported. The fixture points an asset database at a temporary folder;
 * the tests write damaged input there directly and read it through the database. A file that
 * yields no archive is a failed load, while one that yields part of an archive counts as loaded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assets/ArchiveAsset.h"
#include "assets/AssetTestSupport.h"
#include "core/Archive.h"
#include "core/TempFolder.h"

using namespace AssetTest;

namespace {

class ArchiveAssetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    LogCapture mLog;
    // The order of these members matters: mRoot is built from the folder's path and mDatabase from
    // mRoot, and members are initialised in the order of declaration and destroyed in reverse.
    TempFolder mFolder;
    TestRoot mRoot{mFolder.Path() + "/", false};
    KS::AssetDatabase* mDatabase = mRoot.Database();
};

TEST_F(ArchiveAssetTest, SavesAndLoadsItsArchive)
{
    KS::Handle<KS::ArchiveAsset> slot = mDatabase->GetOrCreateAsset<KS::ArchiveAsset>("Slot 1.save");
    EXPECT_FALSE(slot->Loaded());
    KS::Handle<KS::Archive> archive = Create<KS::Archive>(mRoot.Pool());
    int32_t group = archive->Add('SAVE', -1, "\0", 1, true);
    KS::CopyStringToArchive(archive, 'NAME', "hero", group);
    slot->SetArchive(archive);
    ASSERT_TRUE(mDatabase->SaveAsset(slot));

    slot->Discard();
    EXPECT_FALSE(slot->Loaded());
    mDatabase->LoadAssetData(slot, true);
    ASSERT_TRUE(slot->Loaded());
    EXPECT_FALSE(slot->IsLoadFailed());
    KS::Handle<KS::Archive> loaded = slot->GetArchive();
    // A different handle shows that the archive was read from the file and is not the one set
    // before Discard.
    EXPECT_FALSE(loaded.Equal(archive));
    int32_t name = loaded->FindChildIDByType('NAME', loaded->FindChildIDByType('SAVE', -1));
    ASSERT_GE(name, 0);
    EXPECT_STREQ(static_cast<const char*>(loaded->Get(name)), "hero");
}

TEST_F(ArchiveAssetTest, EmptyOrMissingFileIsTheFailedState)
{
    ASSERT_TRUE(WriteFile(mFolder / "empty.save", ""));
    for (const char* path : {"empty.save", "missing.save"}) {
        KS::Handle<KS::ArchiveAsset> slot = mDatabase->LoadAsset<KS::ArchiveAsset>(path, true);
        EXPECT_FALSE(slot->Loaded()) << path;
        EXPECT_TRUE(slot->IsLoadFailed()) << path;
        KS::ByteBuffer bytes = slot->GetRawData(false);
        EXPECT_EQ(bytes.Data(), nullptr);
        EXPECT_EQ(bytes.Size(), 0u);
    }
}

TEST_F(ArchiveAssetTest, DamagedFileKeepsWhatWasRead)
{
    KS::Handle<KS::Archive> archive = Create<KS::Archive>(mRoot.Pool());
    archive->Add('ONE ', -1, "12345678", 8, true);
    archive->Add('TWO ', -1, "abcdefgh", 8, true);
    KS::ByteBuffer encoded;
    ASSERT_TRUE(archive->EncodeBuffer(encoded));
    // Cut into the second block: the second record no longer fits.
    std::string damaged(reinterpret_cast<const char*>(encoded.Data()), encoded.Size() - 1);
    ASSERT_TRUE(WriteFile(mFolder / "damaged.save", damaged));

    KS::Handle<KS::ArchiveAsset> slot = mDatabase->LoadAsset<KS::ArchiveAsset>("damaged.save", true);
    ASSERT_TRUE(slot->Loaded());
    EXPECT_FALSE(slot->IsLoadFailed());
    // 'ONE ' is complete and stays; 'TWO ' lacks its last byte and is dropped whole, without
    // turning the load into a failure.
    EXPECT_EQ(slot->GetArchive()->GetEntryCount(), 1);
    EXPECT_TRUE(slot->SharableAcrossPools());
}

} // namespace
