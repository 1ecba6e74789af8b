#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../core/TempFolder.h"
#include "MinimalProjectFile.h"
#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "app/AppRoot.h"
#include "core/JobManager.h"
#include "core/ObjectTracker.h"
#include "data/TextAsset.h"

// Roots replaced or deleted while hundreds of loads and decodes run on the
// workers: whichever thread lets go of a root or its job manager last, the
// process goes on and the next root works.
namespace {

constexpr int kFiles = 400;
constexpr int kRounds = 6;

class RootReplacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mProjectPath = mFolder / "Game.ksp";
        ASSERT_TRUE(WriteMinimalProjectFile(mProjectPath));
        for (int i = 0; i < kFiles; ++i) {
            std::ofstream(mFolder / FileName(i), std::ios::binary) << "line " << i << "\n";
        }
    }

    void TearDown() override
    {
        for (int32_t slot = 0; slot < 4; ++slot) {
            KS::AppRoot::DeleteInstance(KS::GetPlayerPool(slot));
        }
        ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    }

    static std::string FileName(int index) { return "text" + std::to_string(index) + ".txt"; }

    // Queues every file without waiting and keeps no handle on the assets.
    static void QueueLoads(const KS::Handle<KS::AppRoot>& root)
    {
        ASSERT_TRUE(root.Valid());
        for (int i = 0; i < kFiles; ++i) {
            root->Get<KS::AssetDatabase>()->LoadAsset<KS::TextAsset>(FileName(i).c_str(), false);
        }
    }

    // The ids of a root and of the job manager and database it owns.
    static std::vector<uint64_t> OwnedIDs(const KS::Handle<KS::AppRoot>& root)
    {
        return {root.GetUniqueID(), root->Get<KS::JobManager>().GetUniqueID(), root->Get<KS::AssetDatabase>().GetUniqueID()};
    }

    // Gone by the time the main thread's call returned, not later on a worker.
    static void ExpectGone(const std::vector<uint64_t>& ids)
    {
        for (uint64_t id : ids) {
            EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(id)) << std::hex << id;
        }
    }

    // The root left behind still loads: a blocking load of one file reads it.
    void ExpectWorkingRoot()
    {
        KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
        ASSERT_TRUE(root.Valid());
        root->Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        KS::Handle<KS::TextAsset> text = root->Get<KS::AssetDatabase>()->LoadAsset<KS::TextAsset>(FileName(7).c_str(), true);
        ASSERT_TRUE(text.Valid());
        EXPECT_TRUE(text->Loaded());
    }

    TempFolder mFolder;
    std::string mProjectPath;
};

TEST_F(RootReplacementTest, LoadingAProjectAgainWhileLoadsRun)
{
    std::vector<uint64_t> previous;
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
        ExpectGone(previous);
        previous = OwnedIDs(KS::GetAppRoot());
        QueueLoads(KS::GetAppRoot());
        RunFrame();
    }
    ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
    ExpectGone(previous);
    ExpectWorkingRoot();
}

TEST_F(RootReplacementTest, DeletingTheEditorRootWhileLoadsRun)
{
    for (int round = 0; round < kRounds; ++round) {
        KS::Handle<KS::AppRoot> root = KS::GetAppRoot();
        root->Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        QueueLoads(root);
        std::vector<uint64_t> owned = OwnedIDs(root);
        root.Clear();
        KS::AppRoot::DeleteInstance(0);
        ExpectGone(owned);
    }
    ExpectWorkingRoot();
}

// Play-mode roots load through the editor's job manager: ending a game leaves
// the workers running; ending the editor root stops them, game loads and all.
TEST_F(RootReplacementTest, EndingPlayModeAndEditorRootsWhileTheirLoadsRun)
{
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(LoadProject(mProjectPath.c_str()));
        KS::Handle<KS::AppRoot> play = KS::GetEditorPlayerRoot(true, 1);
        ASSERT_TRUE(play.Valid());
        // The game first: it would take the editor's assets already queued instead of loading its own.
        QueueLoads(play);
        QueueLoads(KS::GetEditorRoot(false));
        KS::Handle<KS::AssetDatabase> playAssets = play->Get<KS::AssetDatabase>();
        play.Clear();
        if (round % 2 == 0) {
            KS::AppRoot::DeleteInstance(KS::GetPlayerPool(1));
        } else {
            // The workers go with the editor root; the game's cut-off loads are given up, not left running.
            KS::AppRoot::DeleteInstance(0);
            RunFrame();
            EXPECT_FALSE(playAssets->LoadingInProgress());
            KS::AppRoot::DeleteInstance(KS::GetPlayerPool(1));
        }
        playAssets.Clear();
    }
    ExpectWorkingRoot();
}

} // namespace
