/*
 * Watches real temporary folders and checks which relistings and reloads the watcher reports.
 * Shell commands change the files, and the tests then call Update repeatedly, because the hooks
 * run from inside that call and not from another thread. The hooks only count relistings and
 * collect paths, which the tests compare or reset between steps. Changes close together form one
 * batch, so a test has to wait out the latency before it counts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/TempFolder.h"
#include "platform/FileWatcher_Linux.h"
#include "platform/StderrCapture.h"

namespace {

constexpr double kLatency = 0.2;

class FileWatcher_LinuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mProject.Valid());
        ASSERT_TRUE(mWatcher.SubscribeFileSystemChanges(mProject.Path()));
    }

    // Another process does it, as an outside editor would.
    void Run(const std::string& command)
    {
        // The exit status must be 0, so a command that failed can't pass for a change the watcher
        // missed. The folder is quoted for the shell.
        ASSERT_EQ(std::system(("cd '" + mProject.Path() + "' && " + command).c_str()), 0) << command;
    }

    // Updates until a batch has closed and a further latency passed quietly.
    void Settle()
    {
        // The limit of 20 seconds turns a change that is never reported into a failed check
        // instead of an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const int before = mRelists;
        const size_t reloads = mReloads.size();
        while (mRelists == before && std::chrono::steady_clock::now() < deadline) {
            // Told on the very call whose hooks ran, so a resting loop draws the change.
            const bool closed = mWatcher.Update();
            EXPECT_EQ(closed, mRelists != before || mReloads.size() != reloads);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // 40 rounds of 10 ms make about 0.4 seconds, twice the latency, so a wrongly split second
        // batch would show up in the counts.
        for (int i = 0; i < 40; ++i) {
            mWatcher.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    TempFolder mProject;
    int mRelists = 0;
    std::vector<std::string> mReloads;
    // Declared last on purpose: the hooks use the two members above, which must exist before the
    // watcher and outlive it. Members are destroyed in reverse order.
    KS::FileWatcher_Linux mWatcher{{[this] { ++mRelists; }, [this](const std::string& path) { mReloads.push_back(path); }},
                                   kLatency};
};

TEST_F(FileWatcher_LinuxTest, AFileWrittenOrRenamedOverIsOneRelistingAndOneReload)
{
    // The first command writes the file twice and still expects one reload. The second writes a
    // temporary dot-file and renames it over the target; just the final name may be reported.
    const std::string commands[] = {
        "printf one > hero.png && printf two >> hero.png",
        "printf three > .hero.png.1-2.tmp && mv .hero.png.1-2.tmp hero.png",
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        mRelists = 0;
        mReloads.clear();
        StderrCapture capture;
        Run(command);
        Settle();
        EXPECT_EQ(mRelists, 1);
        EXPECT_EQ(mReloads, (std::vector<std::string>{mProject / "hero.png"}));
        EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Refresh asset: " + (mProject / "hero.png")}));
    }
}

TEST_F(FileWatcher_LinuxTest, ANewFolderRelistsAndAFileWrittenInItIsSeen)
{
    Run("mkdir scenes");
    Settle();
    EXPECT_EQ(mRelists, 1);
    EXPECT_TRUE(mReloads.empty());

    Run("printf x > scenes/Road.sne");
    Settle();
    // The count runs on from the mkdir above, so 2 means one more relisting.
    EXPECT_EQ(mRelists, 2);
    EXPECT_EQ(mReloads, (std::vector<std::string>{mProject / "scenes/Road.sne"}));

    // A folder moved keeps being watched under its new name.
    Run("mv scenes levels");
    Settle();
    // The rename may report paths of its own; clearing them leaves just the write under the new
    // name to be checked.
    mReloads.clear();
    Run("printf y > levels/Road.sne");
    Settle();
    EXPECT_EQ(mReloads, (std::vector<std::string>{mProject / "levels/Road.sne"}));
}

TEST_F(FileWatcher_LinuxTest, ASecondSubscriptionWatchesOnlyTheNewFolder)
{
    TempFolder other;
    ASSERT_TRUE(other.Valid());
    ASSERT_TRUE(mWatcher.SubscribeFileSystemChanges(other.Path()));
    // The old folder is written to first, so if it were still watched its path would be in the
    // list along with the new one.
    Run("printf x > old.txt");
    std::system(("printf x > '" + (other / "new.txt") + "'").c_str());
    Settle();
    EXPECT_EQ(mReloads, (std::vector<std::string>{other / "new.txt"}));
}

// A folder made and swapped for a link to an outside tree before the watcher reads of it leaves that tree unwatched.
TEST_F(FileWatcher_LinuxTest, AFolderSwappedForALinkOutOfTheProjectIsNotWatched)
{
    TempFolder outside;
    ASSERT_TRUE(outside.Valid());
    ASSERT_EQ(std::system(("mkdir '" + (outside / "deep") + "'").c_str()), 0);
    Run("mkdir Levels && rmdir Levels && ln -s '" + outside.Path() + "' Levels");
    Settle();
    EXPECT_EQ(mWatcher.WatchCount(), 1) << "the project folder alone";
    mReloads.clear();
    // The swap itself may relist the project, so the later check is against this count and not
    // against zero.
    const int relists = mRelists;
    ASSERT_EQ(std::system(("printf x > '" + (outside / "Road.sne") + "' && printf y > '" + (outside / "deep/Hill.sne") + "'").c_str()), 0);
    // Settle isn't used here because it waits for a relisting, and none is expected. 60 rounds of
    // 10 ms, about 0.6 seconds, are three times the latency.
    for (int i = 0; i < 60; ++i) {
        mWatcher.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(mRelists, relists);
    EXPECT_TRUE(mReloads.empty());
}

} // namespace
