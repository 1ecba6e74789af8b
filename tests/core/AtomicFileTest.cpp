/*
 * Checks that replacing a file on disk is all or nothing: the target holds either its old bytes or
 * the complete new ones, and no stray file stays in the folder. Each test starts from a temporary
 * folder holding one 300-byte file, runs a writer against it, then compares the file's bytes and
 * the folder's listing. The last test puts three different writers through the same failure and
 * recovery.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "FileSizeLimit.h"
#include "ByteFiles.h"
#include "TempFolder.h"
#include "core/AtomicFile.h"
#include "core/GenericStorage.h"
#include "core/Handle.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Hidden files are listed too, so a leftover temporary file shows up. The iteration order is
// unspecified, so callers compare whole lists only when one name is expected, and otherwise just
// the count.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Values wrap at 256: seed 1 gives 1, 8, 15 and so on. Contents made with different seeds differ
// from the first byte, so old and new data can't be confused.
Bytes Pattern(size_t length, uint8_t seed)
{
    Bytes bytes(length);
    for (size_t at = 0; at < length; ++at) {
        bytes[at] = uint8_t(seed + at * 7);
    }
    return bytes;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        WriteFile(mTarget, mOld);
        // Swallows log messages, since several tests provoke failures on purpose; TearDown clears
        // the callback again.
        KS::HostCallbacks::SetLog(nullptr, [](const char*) {});
    }
    void TearDown() override { KS::HostCallbacks::SetLog(nullptr, nullptr); }

    TempFolder mFolder;
    // Initialised from mFolder, so it must stay declared after it.
    const std::string mTarget = mFolder / "Main Scene.sne";
    const Bytes mOld = Pattern(300, 1);
};

TEST_F(AtomicFileTest, ReplaceLeavesOnlyTheTargetWithItsMode)
{
    ASSERT_EQ(chmod(mTarget.c_str(), 0600), 0);
    // 10 bytes over 300: a tail left from the old content would fail the comparison.
    const Bytes shorter = Pattern(10, 9);
    ASSERT_TRUE(KS::AtomicFile::Replace(mTarget.c_str(), shorter.data(), shorter.size()));
    EXPECT_EQ(ReadFile(mTarget), shorter);
    EXPECT_EQ(Names(mFolder.Path()), std::vector<std::string>{"Main Scene.sne"});
    struct stat status {};
    ASSERT_EQ(stat(mTarget.c_str(), &status), 0);
    // The mask drops the file type bits and keeps only the permission bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(AtomicFileTest, TargetIsUntouchedUntilCommit)
{
    // What a crash mid-save leaves: the old file, and at worst a hidden stray beside it.
    const Bytes fresh = Pattern(5000, 3);
    KS::AtomicFile file;
    ASSERT_TRUE(file.Open(mTarget.c_str()));
    ASSERT_TRUE(file.Write(fresh.data(), fresh.size()));
    EXPECT_EQ(ReadFile(mTarget), mOld);
    // The target plus the file holding the uncommitted bytes.
    EXPECT_EQ(Names(mFolder.Path()).size(), 2u);
    file.Abandon();
    EXPECT_EQ(ReadFile(mTarget), mOld);
    EXPECT_EQ(Names(mFolder.Path()), std::vector<std::string>{"Main Scene.sne"});

    // The same object is opened again after Abandon, so this also covers reuse.
    ASSERT_TRUE(file.Open(mTarget.c_str()));
    ASSERT_TRUE(file.Write(fresh.data(), fresh.size()));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadFile(mTarget), fresh);
    EXPECT_EQ(Names(mFolder.Path()).size(), 1u);
}

TEST_F(AtomicFileTest, MissingFolderFailsAndCreatesNothing)
{
    const std::string path = mFolder / "missing/file.bin";
    EXPECT_FALSE(KS::AtomicFile::Replace(path.c_str(), mOld.data(), mOld.size()));
    EXPECT_EQ(Names(mFolder.Path()).size(), 1u);
}

// Every writer that puts a whole file on disk, failing on a full disk.
TEST_F(AtomicFileTest, FullDiskLeavesTheOldFileByteForByte)
{
    using Writer = std::function<bool(const std::string& path, const Bytes& bytes)>;
    struct Case {
        const char* label;
        Writer write;
    };
    const Case cases[] = {
        {"atomic file", [](const std::string& path, const Bytes& bytes) {
             return KS::AtomicFile::Replace(path.c_str(), bytes.data(), bytes.size());
         }},
        {"file storage", [](const std::string& path, const Bytes& bytes) {
             KS::Handle<KS::GenericStorage> storage(
                 KS::ObjectTracker::GetInstance()->CreateObject<KS::GenericStorage>(0));
             return storage->Save(("file://" + path).c_str(), bytes.data(), bytes.size());
         }},
        {"package storage", [](const std::string& path, const Bytes& bytes) {
             KS::Handle<KS::PackageStorage> storage(
                 KS::ObjectTracker::GetInstance()->CreateObject<KS::PackageStorage>(0));
             bool saved = storage->SetOutputPackage(path.c_str()) && storage->Save("a.bin", bytes.data(), bytes.size());
             storage->CommitToDisk();  // refuses to put a damaged package in place
             return saved;
         }},
    };
    const Bytes fresh = Pattern(64 * 1024, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Restores the old content, because the previous case ended by replacing it.
        WriteFile(mTarget, mOld);
        {
            // The 65536-byte payload can't fit under 4096. The inner block ends the limit before
            // the retry below.
            FileSizeLimit fullDisk(4096);
            ASSERT_TRUE(fullDisk.Valid());
            EXPECT_FALSE(c.write(mTarget, fresh));
        }
        EXPECT_EQ(ReadFile(mTarget), mOld);
        EXPECT_EQ(Names(mFolder.Path()), std::vector<std::string>{"Main Scene.sne"});
        // With room again the same writer replaces the file.
        EXPECT_TRUE(c.write(mTarget, fresh));
        // Only a change is checked, as a package need not equal the raw payload.
        EXPECT_NE(ReadFile(mTarget), mOld);
        EXPECT_EQ(Names(mFolder.Path()).size(), 1u);
    }
}

} // namespace
