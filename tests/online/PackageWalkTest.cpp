#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../core/SystemTar.h"
#include "../core/TempFolder.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "core/JobManager.h"
#include "core/StringObject.h"
#include "online/ExternalDeploymentManager.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "scene/SnippetAsset.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;

// An editor-like root over a project folder whose database already holds what
// the start scene would bring in: the walk decides the package from it alone.
class PackageWalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        std::filesystem::create_directory(mFolder / "Rooms");
        mRoot.Add<KS::Project>();
        mRoot.AddStorage();
        mDatabase = mRoot.AddAssetDatabase(mFolder.Path() + "/");
        mRoot.Add<KS::JobManager>();
        mRoot.Add<KS::SceneManager>();
        mBuilder = mRoot.Add<KS::PackageBuilder>();
        mDeployment = mRoot.Add<KS::ExternalDeploymentManager>();
        KS::Handle<KS::Project> project = mRoot.Root().Get<KS::Project>();
        project->mStartScenePath = KS::StringObject::CreateFromCString("Start.sne", mRoot.Pool());
        mTarget = project->mExportPackages.CreateNewExportPackage();
        project->mExportPackages.SetExportPackageType(mTarget, KS::ExportPackageList::kWeb);
    }

    // A scene file with no objects, registered (and held) under its path.
    void AddSceneFile(const char* path)
    {
        Handle<KS::SceneAsset> scene = mDatabase->GetOrCreateAsset<KS::SceneAsset>(path);
        scene->SetScene(mRoot.Make<KS::Scene>());
        ASSERT_TRUE(mDatabase->SaveAsset(scene)) << path;
        scene->Discard();
        mHeld.push_back(scene);
    }
    void AddImage(const char* path)
    {
        Handle<KS::ImageAsset> image = mDatabase->GetOrCreateAsset<KS::ImageAsset>(path);
        image->SetRawData(new uint8_t[2 * 2 * 4](), 2, 2, 4);
        mHeld.push_back(image);
    }
    std::vector<std::string> Export()
    {
        const std::string package = RunExport();
        ChildResult listing = RunSystemTar({"-tf", package});
        EXPECT_EQ(listing.exitStatus, 0);
        return Lines(listing.output);
    }
    // The package's path, once the export has ended.
    std::string RunExport()
    {
        const std::string package = mFolder / "walk.kpk";
        mDeployment->BeginExport(package.c_str(), mTarget);
        // Frames as the host runs them; the asset pass runs on a worker meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (mBuilder->IsExportInProgress() && std::chrono::steady_clock::now() < deadline) {
            mRoot.Root().Get<KS::JobManager>()->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(mBuilder->IsExportInProgress());
        return package;
    }

    TempFolder mFolder;
    TestRootBuilder mRoot{KS::AppRoot::kModeEditor};
    Handle<KS::AssetDatabase> mDatabase;
    Handle<KS::PackageBuilder> mBuilder;
    Handle<KS::ExternalDeploymentManager> mDeployment;
    std::vector<Handle<KS::Asset>> mHeld;  // as a scene's objects would hold them
    uint64_t mTarget = 0;
};

TEST_F(PackageWalkTest, ScenesFoundByAPassFollowInByteOrderAndEveryAssetIsWrittenOnce)
{
    AddSceneFile("Start.sne");
    AddSceneFile("Rooms/Hall.sne");
    AddSceneFile("Attic.sne");
    // Not a scene by its extension: written as it is, and nothing it uses is followed.
    AddSceneFile("Cellar.SNE");
    AddImage("Images/b.png");
    AddImage("Images/a.png");
    // A snippet whose file is missing is written empty, recorded and skipped;
    // the scene it would have been placed into stays out of the package.
    mHeld.push_back(mDatabase->GetOrCreateAsset<KS::SnippetAsset>("Lamp.snip"));

    const std::vector<std::string> expected = {"Start.sne", "Cellar.SNE", "Images/a.png", "Images/b.png",
                                               "Lamp.snip", "Attic.sne",  "Rooms/Hall.sne", "project.ksp"};
    EXPECT_EQ(Export(), expected);
    // A second export walks the same way: nothing of the first one is kept.
    EXPECT_EQ(Export(), expected);
}

// A package without its start scene plays nothing: it is not written, and the user is told.
TEST_F(PackageWalkTest, AStartSceneThatCannotBeLoadedFailsTheExport)
{
    AddImage("Images/a.png");
    EXPECT_FALSE(std::filesystem::exists(RunExport()));
    EXPECT_TRUE(mDeployment->HasNotice());
    EXPECT_STREQ(mDeployment->GetNoticeText(),
                 "The game data could not be exported. See the debug log for the reason.");
    mDeployment->Acknowledge();
    EXPECT_FALSE(mDeployment->HasNotice());
}

} // namespace
