/*
 * Covers a project's default settings, loading it from a file, copying it to another pool and
 * passing its clocks on to the time manager. The fixture makes a project and a storage in a new
 * pool and offers a temporary folder for project files. The clock test works on the project of the
 * editor root instead, as it needs that root's time manager.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../core/TempFolder.h"
#include "assets/Project.h"
#include "core/AppRoot.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/TimeManager.h"
#include "data/StringObject.h"

namespace {

class ProjectTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mPool = KS::ObjectTracker::GetInstance()->CreatePool();
        mProject = KS::ObjectTracker::GetInstance()->CreateObject<KS::Project>(mPool);
        mStorage = KS::ObjectTracker::GetInstance()->CreateObject<KS::GenericStorage>(mPool);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        std::string path = mFolder / name;
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before Load opens it. Binary mode keeps line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempFolder mFolder;
    int32_t mPool = 0;
    KS::Handle<KS::Project> mProject;
    KS::Handle<KS::StorageInterface> mStorage;
};

TEST_F(ProjectTest, NewProjectHasTheDocumentedSettings)
{
    EXPECT_EQ(mProject->mStageWidth, 1024);
    EXPECT_EQ(mProject->mStageHeight, 768);
    EXPECT_EQ(mProject->mOriginLocation, KS::Project::kOriginCenter);
    EXPECT_EQ(mProject->mResizeBehavior, KS::Project::kPreserveAspect);
    EXPECT_EQ(mProject->mGridUnits, 50);
    EXPECT_EQ(mProject->mRulerUnits, 100);
    EXPECT_FALSE(mProject->mAntiAliasing);
    EXPECT_TRUE(mProject->mAnalyticsEnabled);
    EXPECT_STREQ(mProject->mTitle->CString(), "");
    EXPECT_STREQ(mProject->GetStartScenePath(), "");
    // A new project already has one clock, with id 0. The clock counts in the tests below include
    // it.
    ASSERT_EQ(mProject->mClocks.size(), 1u);
    EXPECT_EQ(mProject->mClocks[0].id, 0u);
    EXPECT_STREQ(mProject->mClocks[0].name->CString(), "Default");
}

TEST_F(ProjectTest, UnreadableFilesLeaveTheProjectAsItWas)
{
    // 300 differs from the default of 1024, so the checks would notice a failed load that resets
    // the project as well as one that changes it.
    mProject->mStageWidth = 300;
    const std::string emptyFile = WriteFile("empty.ksp", "");
    // No file, a file without bytes, and a folder in place of a file.
    for (const std::string& path : {mFolder / "missing.ksp", emptyFile, mFolder.Path()}) {
        EXPECT_FALSE(mProject->Load(path.c_str(), mStorage)) << path;
        EXPECT_EQ(mProject->mStageWidth, 300) << path;
    }
    EXPECT_FALSE(mProject->Load(nullptr, mStorage));
    EXPECT_FALSE(mProject->Load(emptyFile.c_str(), KS::Handle<KS::StorageInterface>()));
}

TEST_F(ProjectTest, ReadableFileLoads)
{
    // Four bytes are enough for Load to succeed, and the project still has its single clock
    // afterwards.
    const std::string path = WriteFile("Game.ksp", "KSAR");
    EXPECT_TRUE(mProject->Load(path.c_str(), mStorage));
    EXPECT_EQ(mProject->mClocks.size(), 1u);
}

TEST_F(ProjectTest, DuplicateCopiesTheSettingsIntoAnotherPool)
{
    mProject->mStageHeight = 600;
    mProject->mOriginLocation = KS::Project::kOriginBottomLeft;
    mProject->mAntiAliasing = true;
    mProject->mStartScenePath->Set("Scenes/Start.sne");
    KS::Project::ClockRecord clock;
    clock.id = 77;
    clock.timeScale = 2.0f;
    mProject->mClocks.push_back(clock);

    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::Project> copy = mProject->Duplicate(pool);
    ASSERT_TRUE(copy.Valid());
    EXPECT_EQ(copy->GetPool(), pool);
    EXPECT_EQ(copy->mStageHeight, 600);
    EXPECT_EQ(copy->mOriginLocation, KS::Project::kOriginBottomLeft);
    EXPECT_TRUE(copy->mAntiAliasing);
    EXPECT_STREQ(copy->GetStartScenePath(), "Scenes/Start.sne");
    // The copy's handle equals the original's: the string object is shared between the two
    // projects and not cloned.
    EXPECT_TRUE(copy->mStartScenePath.Equal(mProject->mStartScenePath));
    ASSERT_EQ(copy->mClocks.size(), 2u);
    // The default clock stays first, so the added one is at index 1.
    EXPECT_EQ(copy->mClocks[1].id, 77u);
    EXPECT_EQ(copy->mClocks[1].timeScale, 2.0f);
}

TEST_F(ProjectTest, ClocksReachTheTimeManagerOfTheProjectsRoot)
{
    KS::Handle<KS::AppRoot> root = KS::GetEditorRoot(true);
    ASSERT_TRUE(root.Valid());
    KS::Handle<KS::Project> project = root->mProject;
    KS::Project::ClockRecord clock;
    clock.id = 1234;
    clock.timeScale = 0.25f;
    project->mClocks.push_back(clock);

    // Adding a record to mClocks does not tell the time manager; this call does.
    project->SyncClocksToTimeManager();
    ASSERT_TRUE(root->mTimeManager->HasClock(1234));
    EXPECT_EQ(root->mTimeManager->GetClock(1234).scale, 0.25f);

    // Cuts the list back to the default clock and also removes the others from the time manager,
    // with no second sync needed.
    project->ResetClocks();
    EXPECT_EQ(project->mClocks.size(), 1u);
    EXPECT_FALSE(root->mTimeManager->HasClock(1234));
    EXPECT_EQ(root->mTimeManager->GetClockCount(), 1u);
}

} // namespace
