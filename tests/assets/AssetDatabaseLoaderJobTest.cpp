/*
 * Exercises loads that are queued and finished by jobs, mostly by stepping a TestRoot frame by
 * frame. A test asks the database for an asset without blocking, then calls Frame or FinishLoading
 * to let reads, decodes and events happen. It checks the outcome in the asset's state, in the
 * receivers' counts and in the storage's list of started reads. Later tests abort the jobs midway,
 * share one job manager between an editor and a player, and run real worker threads.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/TempFolder.h"

using namespace AssetTest;

namespace {

// Queued loads over a temporary project, stepped frame by frame without workers.
class AssetLoaderJobTest : public ::testing::Test {
protected:
    // Each file's content holds its own name, so a test can see which file an asset was read from.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            ASSERT_TRUE(WriteFile(mFolder / name, std::string("content of ") + name));
        }
    }
    std::string Absolute(const std::string& name) const { return mFolder / name; }

    // The order of the members matters: the root is built from the folder's path, and it is
    // destroyed before the folder and the log capture go.
    LogCapture mLog;
    TempFolder mFolder;
    TestRoot mRoot{mFolder.Path() + "/", false};
    KS::AssetDatabase* mDatabase = mRoot.Database();
};

TEST_F(AssetLoaderJobTest, ReadsPendingAssetsByIdOnceEach)
{
    KS::Handle<TextFileAsset> a = mDatabase->GetOrCreateAsset<TextFileAsset>("a.txt");
    KS::Handle<TextFileAsset> b = mDatabase->GetOrCreateAsset<TextFileAsset>("b.txt");
    KS::Handle<TextFileAsset> c = mDatabase->GetOrCreateAsset<TextFileAsset>("c.txt");
    std::vector<KS::Handle<CountingReceiver>> receivers = {mRoot.Listen(a), mRoot.Listen(b), mRoot.Listen(c)};

    // Asked for as c, a, b, a, but read as a, b, c, the order in which the assets were created
    // above. The second request for a finds it already pending and adds no read.
    mDatabase->LoadAsset<TextFileAsset>("c.txt", false);
    mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    mDatabase->LoadAsset<TextFileAsset>("b.txt", false);
    mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    EXPECT_TRUE(a->IsLoadPending());
    EXPECT_FALSE(a->Loaded());
    EXPECT_TRUE(mDatabase->LoadingInProgress());
    mRoot.FinishLoading();

    EXPECT_EQ(mRoot.Storage()->Started(),
              (std::vector<std::string>{Absolute("a.txt"), Absolute("b.txt"), Absolute("c.txt")}));
    for (const KS::Handle<TextFileAsset>& asset : {a, b, c}) {
        EXPECT_EQ(asset->Content(), std::string("content of ") + asset->GetPath());
        EXPECT_FALSE(asset->IsLoadPending());
        EXPECT_EQ(asset->mDecodeCount.load(), 1);
    }
    // One event per asset, also for a, which was asked for twice.
    for (const KS::Handle<CountingReceiver>& receiver : receivers) {
        EXPECT_EQ(receiver->mCount, 1);
    }
    EXPECT_FALSE(mDatabase->LoadingInProgress());
}

TEST_F(AssetLoaderJobTest, QueuedLoadReadsTheOwnPathNotTheRemap)
{
    // A blocking load of a.txt would read b.txt here; the queued one has to ignore the remap.
    mDatabase->RemapFilePath("a.txt", "b.txt");
    KS::Handle<TextFileAsset> a = mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    mRoot.FinishLoading();
    EXPECT_EQ(a->Content(), "content of a.txt");
}

TEST_F(AssetLoaderJobTest, ProgressCountsQueuedDecodes)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        mDatabase->LoadAsset<TextFileAsset>(name, false);
    }
    // Each frame the loader hands one read to a decoder, which runs the frame after.
    std::vector<float> progress;
    for (int frame = 0; frame < 5; ++frame) {
        mRoot.Frame();
        progress.push_back(mDatabase->GetLoadingPercentComplete());
    }
    // Each finished decode adds a quarter of the four loads. The last frame goes from 0.5 straight
    // to 1, so 0.75 is not seen. Quarters are exact in a float, so comparing for equality works.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.0f, 0.25f, 0.5f, 1.0f}));
    EXPECT_FALSE(mDatabase->LoadingInProgress());

    // The counter went back to 0 once idle: one new load is all there is to count.
    mDatabase->LoadAsset<TextFileAsset>("e.txt", false);
    mRoot.Frame();
    EXPECT_EQ(mDatabase->GetLoadingPercentComplete(), 0.0f);
    mRoot.FinishLoading();
    EXPECT_EQ(mDatabase->GetLoadingPercentComplete(), 1.0f);
}

TEST_F(AssetLoaderJobTest, MissingFileFailsOnceWithoutEvent)
{
    // Created before it is loaded, so that the receiver listens from the start and could not miss
    // an event.
    KS::Handle<TextFileAsset> missing = mDatabase->GetOrCreateAsset<TextFileAsset>("missing.txt");
    KS::Handle<CountingReceiver> receiver = mRoot.Listen(missing);
    mDatabase->LoadAssetData(missing, false);
    mRoot.FinishLoading();
    EXPECT_TRUE(missing->IsLoadFailed());
    EXPECT_FALSE(missing->IsLoadPending());
    EXPECT_EQ(receiver->mCount, 0);
    EXPECT_EQ(LogCapture::Count("Loading of asset failed: missing.txt"), 1);

    // Not loaded, so the next request queues it again.
    ASSERT_TRUE(WriteFile(mFolder / "missing.txt", "found"));
    mDatabase->LoadAssetData(missing, false);
    mRoot.FinishLoading();
    EXPECT_EQ(missing->Content(), "found");
    EXPECT_EQ(receiver->mCount, 1);
}

TEST_F(AssetLoaderJobTest, ImportSettingsApplyBeforeTheDecode)
{
    // The tag is recorded at decode time, so settings applied later would leave mDecodedWith
    // without "loop".
    KS::Handle<TagSettings> settings = Create<TagSettings>(mRoot.Pool());
    settings->mTag = "loop";
    mRoot.GetProject()->SetImportSettingsForFile("a.txt", settings);
    KS::Handle<TextFileAsset> a = mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    mRoot.FinishLoading();
    EXPECT_EQ(a->mDecodedWith, "loop");
}

TEST_F(AssetLoaderJobTest, BlockingLoadSupersedesAQueuedOne)
{
    KS::Handle<TextFileAsset> a = mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    // Loads at once while the queued request still waits. The queued one then has to notice that
    // its work is done: no read is started and the decode count stays at 1.
    mDatabase->LoadAssetData(a, true);
    EXPECT_EQ(a->Content(), "content of a.txt");
    EXPECT_FALSE(a->IsLoadPending());
    mRoot.FinishLoading();
    EXPECT_TRUE(mRoot.Storage()->Started().empty());
    EXPECT_EQ(a->mDecodeCount.load(), 1);
}

TEST_F(AssetLoaderJobTest, AbortedLoaderLeavesNothingPending)
{
    // Holding the storage keeps a's read open, so the abort meets both states at once: a is being
    // read while b still waits in the queue.
    mRoot.Storage()->Hold(true);
    KS::Handle<TextFileAsset> a = mDatabase->LoadAsset<TextFileAsset>("a.txt", false);
    KS::Handle<TextFileAsset> b = mDatabase->LoadAsset<TextFileAsset>("b.txt", false);
    mRoot.Frame();  // a's read has started and cannot finish
    ASSERT_EQ(mRoot.Storage()->Started().size(), 1u);

    mRoot.Jobs()->AbortAllJobsFromPool(mRoot.Pool());
    // The abort takes effect in this frame, which clears the pending state of both assets.
    mRoot.Frame();
    EXPECT_FALSE(a->IsLoadPending());
    EXPECT_FALSE(b->IsLoadPending());
    EXPECT_FALSE(mDatabase->LoadingInProgress());

    // Both can be asked for again, and the idle loader serves them.
    mRoot.Storage()->Hold(false);
    // Listens only now, so the count of 1 belongs to the second load.
    KS::Handle<CountingReceiver> receiver = mRoot.Listen(a);
    mDatabase->LoadAssetData(a, false);
    mDatabase->LoadAssetData(b, false);
    mRoot.FinishLoading();
    EXPECT_EQ(a->Content(), "content of a.txt");
    EXPECT_EQ(b->Content(), "content of b.txt");
    EXPECT_EQ(receiver->mCount, 1);
}

TEST(AssetLoaderJobPlayMode, AbortedPlayerLoadFreesABorrowedAsset)
{
    LogCapture log;
    TempFolder folder;
    ASSERT_TRUE(folder.Valid() && WriteFile(folder / "shared.txt", "shared"));
    TestRoot editor(folder.Path() + "/", false);
    KS::Handle<TextFileAsset> shared = editor.Database()->GetOrCreateAsset<TextFileAsset>("shared.txt");
    {
        // The player runs on the editor's jobs and storage but has a pool of its own, so its jobs
        // can be aborted without touching the editor's.
        KS::Handle<KS::JobManager> editorJobs(editor.Jobs());
        TestRoot player(folder.Path() + "/", false, editorJobs, KS::Handle<RecordingStorage>(editor.Storage()));
        player.Database()->SetFallbackDatabase(editor.DatabaseHandle());
        // The player borrows the editor's asset, so a job from the player's pool marks an asset
        // that outlives the player.
        EXPECT_TRUE(player.Database()->LoadAsset<TextFileAsset>("shared.txt", false).Equal(shared));
        EXPECT_TRUE(shared->IsLoadPending());
        // Disposing the player aborts its queued jobs before the root goes.
        editor.Jobs()->AbortAllJobsFromPool(player.Pool());
    }
    // The player is gone by now, and the frame lets the aborted jobs wind up. If the asset stayed
    // pending, nobody would be left to finish it.
    editor.Frame();
    EXPECT_FALSE(shared->IsLoadPending());
    // The editor can load the asset itself, which shows that no trace of the player's request
    // blocks it.
    editor.Database()->LoadAssetData(shared, false);
    editor.FinishLoading();
    EXPECT_EQ(shared->Content(), "shared");
}

// Numbered("f", 7, ".txt") gives "f7.txt".
std::string Numbered(const char* prefix, int index, const char* suffix)
{
    std::string text = prefix;
    text += std::to_string(index);
    text += suffix;
    return text;
}

// Many loads at once on the worker threads, from two databases sharing one
// storage, while another thread registers, renames and loads in the registry.
TEST(AssetLoaderJobWorkers, LoadsManyAssetsConcurrently)
{
    constexpr int kCount = 200;
    LogCapture log;
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    for (int index = 0; index < kCount; ++index) {
        ASSERT_TRUE(WriteFile(folder / Numbered("f", index, ".txt"), Numbered("file ", index, "")));
    }
    TestRoot editor(folder.Path() + "/", true);
    // The player brings no threads of its own, since it shares the editor's job manager, whose
    // workers are running.
    TestRoot player(folder.Path() + "/", false, KS::Handle<KS::JobManager>(editor.Jobs()),
                    KS::Handle<RecordingStorage>(editor.Storage()));
    ASSERT_TRUE(editor.Jobs()->AreThreadsRunning());

    std::vector<KS::Handle<TextFileAsset>> assets;
    std::vector<KS::Handle<CountingReceiver>> receivers;
    for (int index = 0; index < kCount; ++index) {
        std::string name = Numbered("f", index, ".txt");
        assets.push_back(editor.Database()->GetOrCreateAsset<TextFileAsset>(name.c_str()));
        receivers.push_back(editor.Listen(assets.back()));
    }

    // Between here and the join the main thread must not leave the test early, because destroying
    // a thread that was not joined ends the process. The references it captures have to live until
    // then as well.
    std::thread registrar([&] {
        for (int index = 0; index < kCount; ++index) {
            std::string name = Numbered("f", index, ".txt");
            // Even indexes load blocking and odd ones are queued, so both ways run against the
            // editor's loads of the same files.
            KS::Handle<TextFileAsset> own = player.Database()->LoadAsset<TextFileAsset>(name.c_str(), index % 2 == 0);
            KS::Handle<TextFileAsset> extra = player.Database()->GetOrCreateAsset<TextFileAsset>("extra.txt");
            // The rename frees the key "extra.txt", so the next round creates a new asset and the
            // registry keeps changing.
            player.Database()->RenameAsset(extra, Numbered("renamed", index, ".txt").c_str());
            EXPECT_TRUE(editor.Database()->GetAsset(name.c_str()).Valid());
            EXPECT_TRUE(own.Valid());
        }
    });
    for (const KS::Handle<TextFileAsset>& asset : assets) {
        editor.Database()->LoadAssetData(asset, false);
    }
    registrar.join();

    // The editor's loads are counted by their events. The player is asked for its progress
    // instead, because its blocking loads send none.
    auto allHeard = [&] {
        for (const KS::Handle<CountingReceiver>& receiver : receivers) {
            if (receiver->mCount == 0) {
                return false;
            }
        }
        return !player.Database()->LoadingInProgress();
    };
    while (!allHeard()) {
        editor.Frame();
        player.Frame();
        // Gives the workers a chance to run while this thread does nothing but wait.
        std::this_thread::yield();
    }
    // Lets whatever is still queued finish, so a second event or decode would show in the exact
    // counts below.
    editor.FinishLoading();
    player.FinishLoading();

    for (int index = 0; index < kCount; ++index) {
        EXPECT_EQ(assets[size_t(index)]->Content(), Numbered("file ", index, ""));
        EXPECT_EQ(assets[size_t(index)]->mDecodeCount.load(), 1);
        EXPECT_EQ(receivers[size_t(index)]->mCount, 1);
        std::string name = Numbered("f", index, ".txt");
        EXPECT_EQ(player.Database()->GetAsset<TextFileAsset>(name.c_str())->Content(), Numbered("file ", index, ""));
    }
    EXPECT_EQ(editor.Database()->GetLoadingPercentComplete(), 1.0f);
    EXPECT_EQ(LogCapture::Count("failed"), 0);
}

} // namespace
