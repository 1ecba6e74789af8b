/*
 * Exercises KS::GenericStorage on real files in a temporary folder: direct saves and loads, path
 * handling, refused input, and the load interface with its parked results. In that interface
 * StartLoad leaves a result under its path, LoadError and LoadComplete look at it, and
 * CompleteLoad hands it over and removes it. The tests follow who owns the bytes at each of these
 * steps, through shutdown and with several threads on one storage.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/GenericStorage.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "TempFolder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each test its own folder and its own storage, so neither files nor parked results carry
// over from one test to the next.
class GenericStorageTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Valid()); }

    bool SaveBytes(const std::string& path, const Bytes& bytes)
    {
        return mStorage->Save(path.c_str(), bytes.data(), bytes.size());
    }

    // Loads through the storage, copying the bytes out of its buffer.
    bool LoadBytes(const std::string& path, Bytes* out)
    {
        // The buffer belongs to this call and is freed on return, hence the copy. When the load
        // fails, out is left untouched.
        KS::ByteBuffer bytes;
        if (!mStorage->Load(path.c_str(), bytes)) {
            return false;
        }
        // Checked on every successful load made through this helper: the buffer is present, even
        // for an empty file, and it owns its bytes.
        EXPECT_NE(bytes.Data(), nullptr);
        EXPECT_TRUE(bytes.Owned());
        out->assign(bytes.Data(), bytes.Data() + bytes.Size());
        return true;
    }

    TempFolder mFolder;
    KS::Handle<KS::GenericStorage> mStorage{KS::ObjectTracker::GetInstance()->CreateObject<KS::GenericStorage>(0)};
    // The zero bytes would cut the data short if it were handled as a C string anywhere on the
    // way.
    const Bytes mSample{0x00, 0x01, 0xFF, 'K', 'S', 0x00, 0x7F};
};

TEST(GenericStorageSanitize, StripsOnlyALeadingFileScheme)
{
    struct Case {
        const char* path;
        size_t skipped;
    };
    const Case cases[] = {
        {"file:///folder/name", 7}, {"file://relative", 7}, {"xfile:///folder", 0}, {"/a/file://b", 0},
        {"file:/folder", 0},        {"FILE:///folder", 0},  {"", 0},
    };
    for (const Case& c : cases) {
        // Two pointers are compared, not two texts: the result has to point into the string passed
        // in, so it is valid only as long as that string is.
        EXPECT_EQ(KS::GenericStorage::SanitizePath(c.path), c.path + c.skipped) << c.path;
    }
    EXPECT_EQ(KS::GenericStorage::SanitizePath(nullptr), nullptr);
}

TEST_F(GenericStorageTest, SavesAndLoadsThroughPlainAndFileSchemePaths)
{
    const std::string plain = mFolder / "data.bin";
    const std::string scheme = "file://" + plain;
    const std::pair<std::string, std::string> routes[] = {{plain, plain}, {scheme, plain}, {plain, scheme}};
    for (const auto& [savePath, loadPath] : routes) {
        // Without this, a save that wrote nothing could pass on the file left by the previous
        // route.
        std::filesystem::remove(plain);
        ASSERT_TRUE(SaveBytes(savePath, mSample)) << savePath;
        Bytes loaded;
        ASSERT_TRUE(LoadBytes(loadPath, &loaded)) << loadPath;
        EXPECT_EQ(loaded, mSample);
    }
}

// A file of several large pages, not a whole number of them, is read into
// a buffer asked for on large pages: every byte arrives, the last included.
TEST_F(GenericStorageTest, FileOfSeveralLargePagesLoadsWhole)
{
    const std::string path = mFolder / "large.bin";
    // 6 MiB and 4099 bytes, 6295555 in all. As 4099 is 4096 + 3, the end falls inside a small page
    // as well as inside a large one.
    Bytes large((size_t(6) << 20) + 4099);
    for (size_t i = 0; i < large.size(); ++i) {
        // The multiplication scatters the index over the byte values, so a block read to the wrong
        // place shows up. Indices 0, 1 and 2 give 0x00, 0x9E and 0x3C.
        large[i] = uint8_t(i * 2654435761u >> 24);
    }
    ASSERT_TRUE(SaveBytes(path, large));
    Bytes loaded;
    ASSERT_TRUE(LoadBytes(path, &loaded));
    // Compared as a single bool, so a mismatch doesn't print the contents.
    EXPECT_TRUE(loaded == large);
}

TEST_F(GenericStorageTest, SchemeInsideAPathIsPartOfTheName)
{
    // "xfile:" is a folder here, so the path only works when left unchanged.
    ASSERT_TRUE(std::filesystem::create_directory(mFolder / "xfile:"));
    ASSERT_TRUE(SaveBytes(mFolder / "xfile://name", mSample));
    // The file system treats the doubled slash as one, so the file is found inside the folder
    // "xfile:".
    EXPECT_TRUE(std::filesystem::exists(mFolder / "xfile:/name"));
}

TEST_F(GenericStorageTest, SaveReplacesAnExistingLongerFile)
{
    const std::string path = mFolder / "data.bin";
    // 4096 bytes come first, then the 7 of the sample. If the second save didn't shorten the file,
    // the load would return the old tail as well.
    ASSERT_TRUE(SaveBytes(path, Bytes(4096, 0xAB)));
    ASSERT_TRUE(SaveBytes(path, mSample));
    Bytes loaded;
    ASSERT_TRUE(LoadBytes(path, &loaded));
    EXPECT_EQ(loaded, mSample);
}

TEST_F(GenericStorageTest, SaveRefusesMissingInputAndCreatesNoFile)
{
    const std::string path = mFolder / "refused.bin";
    // Each call lacks just one thing: the path, the data or the size. The last two have a usable
    // path, so they could leave an empty file behind if the refusal came after creating it.
    EXPECT_FALSE(mStorage->Save(nullptr, mSample.data(), mSample.size()));
    EXPECT_FALSE(mStorage->Save(path.c_str(), nullptr, mSample.size()));
    EXPECT_FALSE(mStorage->Save(path.c_str(), mSample.data(), 0));
    EXPECT_FALSE(std::filesystem::exists(path));
    // Missing folders are not created.
    EXPECT_FALSE(SaveBytes(mFolder / "missing/refused.bin", mSample));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "missing"));
}

TEST_F(GenericStorageTest, EmptyFileLoadsAsZeroLengthArray)
{
    const std::string path = mFolder / "empty.txt";
    // Made with fopen because Save refuses a size of 0.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    KS::ByteBuffer bytes;
    ASSERT_TRUE(mStorage->Load(path.c_str(), bytes));
    // The pointer is what sets an empty file apart from a failed load: both have size 0, but a
    // failure leaves null.
    EXPECT_NE(bytes.Data(), nullptr);
    EXPECT_TRUE(bytes.Owned());
    EXPECT_EQ(bytes.Size(), 0u);
}

TEST_F(GenericStorageTest, LoadFailsForMissingFilesFoldersAndNoPath)
{
    Bytes loaded;
    EXPECT_FALSE(LoadBytes(mFolder / "missing.bin", &loaded));
    // POSIX lets a folder be opened for reading, so a successful open is not enough to accept the
    // path.
    EXPECT_FALSE(LoadBytes(mFolder / "", &loaded));  // the folder itself
    const std::string path = mFolder / "data.bin";
    ASSERT_TRUE(SaveBytes(path, mSample));
    KS::ByteBuffer bytes;
    ASSERT_TRUE(mStorage->Load(path.c_str(), bytes));
    // A failed load leaves the buffer empty, freeing what it held before.
    EXPECT_FALSE(mStorage->Load(nullptr, bytes));
    EXPECT_EQ(bytes.Data(), nullptr);
    // Filled again because the failed load above emptied the buffer, and the next failure needs
    // something to free.
    ASSERT_TRUE(mStorage->Load(path.c_str(), bytes));
    EXPECT_FALSE(mStorage->Load((mFolder / "missing.bin").c_str(), bytes));
    EXPECT_EQ(bytes.Data(), nullptr);
}

TEST_F(GenericStorageTest, LoadRefusesAPipeWithoutWaitingForAWriter)
{
    const std::string path = mFolder / "pipe";
    // Opening a pipe for reading normally blocks until somebody opens it for writing.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // Should the load wait in open, a writer turns up after a while so the test
    // ends, and the wait is reported.
    std::atomic<bool> loadReturned{false};
    std::atomic<bool> neededWriter{false};
    std::thread watchdog([&] {
        // The load has half a second before the watchdog steps in. Polling every 5 ms lets the
        // thread end soon after a load that returns at once.
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (!loadReturned.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (std::chrono::steady_clock::now() < giveUp) {
                continue;
            }
            // With O_NONBLOCK, opening a pipe for writing fails while nobody has it open for
            // reading. A valid descriptor therefore means the load is in there, and closing it
            // again gives that reader an end of file. Without the flag, this open could itself
            // block and the join would hang.
            int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                neededWriter = true;
                ::close(writer);
            }
        }
    });
    Bytes loaded;
    EXPECT_FALSE(LoadBytes(path, &loaded));
    // Has to come before the join, since the watchdog loops until it sees this flag.
    loadReturned = true;
    watchdog.join();
    EXPECT_FALSE(neededWriter.load());
}

TEST_F(GenericStorageTest, LoadRefusesAFileLargerThanTheLimitFromItsSize)
{
    // Sparse: no disk space and no reading, unless the load reads it whole.
    const std::string path = mFolder / "huge.sne";
    int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    // One byte over the limit, the smallest size that must be refused. The file reports that size
    // although nothing has been written to it.
    ASSERT_EQ(::ftruncate(file, off_t(KS::StorageInterface::kMaxLoadSize + 1)), 0);
    ::close(file);
    Bytes loaded;
    EXPECT_FALSE(LoadBytes(path, &loaded));
    EXPECT_TRUE(loaded.empty());
}

TEST_F(GenericStorageTest, ExistsSeesFilesAndFoldersButNotTheSchemeForm)
{
    const std::string path = mFolder / "data.bin";
    ASSERT_TRUE(SaveBytes(path, mSample));
    EXPECT_TRUE(mStorage->Exists(path.c_str()));
    EXPECT_TRUE(mStorage->Exists((mFolder / "").c_str()));
    // Save and Load accept this form, but Exists doesn't strip the scheme. A caller holding such a
    // path must pass it through SanitizePath first.
    EXPECT_FALSE(mStorage->Exists(("file://" + path).c_str()));
    EXPECT_FALSE(mStorage->Exists((mFolder / "missing.bin").c_str()));
    EXPECT_FALSE(mStorage->Exists(nullptr));
}

TEST_F(GenericStorageTest, AsyncLoadParksBytesUntilCompletedWithoutFreeing)
{
    const std::string path = mFolder / "data.bin";
    ASSERT_TRUE(SaveBytes(path, mSample));
    for (int round = 0; round < 2; ++round) {  // the same path loads again after completion
        // The result is there as soon as StartLoad returns, so the test looks at it without
        // waiting or polling.
        mStorage->StartLoad(path.c_str());
        EXPECT_FALSE(mStorage->LoadError(path.c_str()));
        KS::ByteBuffer view;
        ASSERT_TRUE(mStorage->LoadComplete(path.c_str(), view));
        // The record stays until CompleteLoad: a second look sees the same bytes.
        KS::ByteBuffer again;
        ASSERT_TRUE(mStorage->LoadComplete(path.c_str(), again));
        // Both looks get the same address: LoadComplete lends the parked bytes and makes no copy.
        EXPECT_EQ(again.Data(), view.Data());
        KS::ByteBuffer bytes = mStorage->CompleteLoad(path.c_str());
        // CompleteLoad passes on the parked buffer itself. From here on the two views depend on
        // bytes staying alive.
        EXPECT_EQ(bytes.Data(), view.Data());
        EXPECT_FALSE(mStorage->LoadComplete(path.c_str(), again));
        // Ours now: still readable, and freeing it must not be a double free.
        EXPECT_EQ(Bytes(bytes.Data(), bytes.Data() + bytes.Size()), mSample);
    }
}

TEST_F(GenericStorageTest, AsyncLoadOfMissingFileParksAFailure)
{
    const std::string path = mFolder / "missing.bin";
    mStorage->StartLoad(path.c_str());
    // Starts out with a non-null pointer and a size of 99, so the null and 0 below prove that
    // LoadComplete overwrote it. It is borrowed, so replacing it frees nothing.
    KS::ByteBuffer bytes = KS::ByteBuffer::Borrow(reinterpret_cast<const uint8_t*>(this), 99);
    // A failed load counts as complete too. Code that asks only LoadComplete gets true with a null
    // buffer and has to ask LoadError to know why.
    EXPECT_TRUE(mStorage->LoadError(path.c_str()));
    EXPECT_TRUE(mStorage->LoadComplete(path.c_str(), bytes));
    EXPECT_EQ(bytes.Data(), nullptr);
    EXPECT_EQ(bytes.Size(), 0u);
    // Completing a failure returns an empty buffer and still removes the record, after which the
    // path is neither failed nor complete.
    EXPECT_TRUE(mStorage->CompleteLoad(path.c_str()).Empty());
    EXPECT_FALSE(mStorage->LoadError(path.c_str()));
    EXPECT_FALSE(mStorage->LoadComplete(path.c_str(), bytes));
}

TEST_F(GenericStorageTest, NeverStartedPathHasNoRecord)
{
    const std::string path = mFolder / "never.bin";
    KS::ByteBuffer bytes;
    // A path that was not started reports neither an error nor completion, so waiting for one of
    // them would not end.
    EXPECT_FALSE(mStorage->LoadError(path.c_str()));
    EXPECT_FALSE(mStorage->LoadComplete(path.c_str(), bytes));
    EXPECT_TRUE(mStorage->CompleteLoad(path.c_str()).Empty());  // nothing to do, nothing to free
}

// Tells what was still parked for its one path once it had shut down.
class WatchedStorage : public KS::GenericStorage {
public:
    void Shutdown() override
    {
        // The base class goes first, so the lookup afterwards sees what its shutdown left behind.
        GenericStorage::Shutdown();
        KS::ByteBuffer bytes;
        sParkedAfterShutdown = LoadComplete(sPath.c_str(), bytes);
        sShutDown = true;
    }

    // Static because the test reads the results after the storage is gone. The path must be set
    // before the shutdown, which looks it up.
    static inline std::string sPath;
    static inline bool sShutDown = false;
    static inline bool sParkedAfterShutdown = false;
};

TEST_F(GenericStorageTest, ResultsNeverCompletedAreFreedWithTheStorage)
{
    WatchedStorage::sPath = mFolder / "data.bin";
    ASSERT_TRUE(SaveBytes(WatchedStorage::sPath, mSample));
    KS::Handle<WatchedStorage> storage(KS::ObjectTracker::GetInstance()->CreateObject<WatchedStorage>(0));
    storage->StartLoad(WatchedStorage::sPath.c_str());
    KS::ByteBuffer bytes;
    ASSERT_TRUE(storage->LoadComplete(WatchedStorage::sPath.c_str(), bytes));
    // Compared before the storage is cleared: bytes only views the parked memory and must not be
    // read after that.
    EXPECT_EQ(Bytes(bytes.Data(), bytes.Data() + bytes.Size()), mSample);
    // The leak checker also reports the parked bytes if they are dropped without being freed.
    storage.Clear();
    // sParkedAfterShutdown starts as false, so the check after this one would pass by itself if
    // Shutdown had not run.
    EXPECT_TRUE(WatchedStorage::sShutDown);
    EXPECT_FALSE(WatchedStorage::sParkedAfterShutdown);
}

TEST_F(GenericStorageTest, LoaderThreadsShareOneStorage)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 50;
    for (int t = 0; t < kThreads; ++t) {
        // Each file has its own length and content, for example 102 bytes of value 2 for thread 2,
        // so a result handed to the wrong thread is noticed.
        ASSERT_TRUE(SaveBytes(mFolder / std::to_string(t), Bytes(size_t(100 + t), uint8_t(t))));
    }
    // Each thread counts in its own element, so the counters need no lock. They are read only
    // after all the joins.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            const std::string path = mFolder / std::to_string(t);
            for (int round = 0; round < kRounds; ++round) {
                mStorage->StartLoad(path.c_str());
                KS::ByteBuffer bytes;
                // The order counts: bytes is filled by LoadComplete before the comparison reads
                // it, and a failed load stops at the first test.
                if (mStorage->LoadError(path.c_str()) || !mStorage->LoadComplete(path.c_str(), bytes) ||
                    Bytes(bytes.Data(), bytes.Data() + bytes.Size()) != Bytes(size_t(100 + t), uint8_t(t))) {
                    ++mismatches[size_t(t)];
                }
                // Runs after a mismatch too, so the next round starts with no record for this
                // path. The returned buffer is dropped at once, which ends the life of the bytes
                // viewed above.
                mStorage->CompleteLoad(path.c_str());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

} // namespace
