/*
 * Exports real projects to package files and checks the result from outside. The member list comes
 * from the system's tar, and the contents are read back through PackageStorage in a root separate
 * from the editor's. Each test adds an export target to the fixture's project, runs the export to
 * its end and then opens the file it wrote. Image limits, the engine's own font, a write that
 * fails and a second export during the first are covered too.
 */
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../core/SystemTar.h"
#include "ExportFixture.h"
#include "FileSizeLimit.h"
#include "KSBuildPaths.h"
#include "api/ConstructionCommands.h"
#include "api/HostInterface.h"
#include "api/ProjectCommands.h"
#include "assets/AssetDatabase.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "core/PackageStorage.h"
#include "online/ExternalDeploymentManager.h"
#include "online/PackageBuilder.h"
#include "project/Project.h"
#include "scene/Scene.h"
#include "scene/SceneAsset.h"
#include "scene/SceneManager.h"
#include "support/TestRootBuilder.h"

namespace {

using KS::Handle;
using PackageExportTest = ExportFixture;

// Names come back in archive order, which the tests of the first, last and in-between members
// depend on.
std::vector<std::string> MemberNames(const std::string& package)
{
    ChildResult listing = RunSystemTar({"-tf", package});
    EXPECT_EQ(listing.exitStatus, 0) << listing.output;
    return Lines(listing.output);
}

// The length test keeps compare from starting before the string and leaves out a bare ".sne". The
// match is case-sensitive, so "Hall.SNE" is not a scene here.
bool IsScene(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".sne") == 0;
}

// A scene that failed to load counts as 0. Two failed loads would therefore compare equal, which
// is why the caller also asks for more than 0 in the original.
int32_t ObjectCountOf(const Handle<KS::SceneAsset>& asset)
{
    return asset.Valid() && asset->GetScene().Valid() ? asset->GetScene()->GetObjectCount() : 0;
}

// The largest side of an exported image: WebP, or PNG for other channel counts.
int LongerSide(const KS::ByteBuffer& bytes)
{
    int width = 0;
    int height = 0;
    // WebPGetInfo reads just the header and returns 0 for bytes that are not WebP. The -1 this
    // gives cannot pass for a size: the clamp test stops at its check that the image's own side is
    // above 4.
    if (WebPGetInfo(bytes.Data(), bytes.Size(), &width, &height) == 0) {
        return -1;
    }
    return std::max(width, height);
}

TEST_F(PackageExportTest, TheSampleBecomesAPackageThatReloadsAsTheSameProject)
{
    const uint64_t target = AddTarget(KS::ExportPackageList::kWeb);
    KS::Handle<KS::Project> project = mRoot->Get<KS::Project>();
    // The address is set so that the reloaded project has something to have lost: the package must
    // not carry it.
    project->mExportPackages.SetExternalDeploymentAddress(target, "sample-game");
    const std::string package = mFolder / "sample.kpk";
    ASSERT_TRUE(Export(package, target));

    const std::vector<std::string> names = MemberNames(package);
    ASSERT_GE(names.size(), 3u);
    const std::string start = project->GetStartScenePath();
    EXPECT_EQ(names.front(), start) << "the start scene comes first";
    EXPECT_EQ(names.back(), "project.ksp") << "the project file comes last";
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "every name once";
    EXPECT_EQ(std::count(names.begin(), names.end(), "__temp export scene"), 0);
    // After each scene its pass follows in the database's order: byte order of the paths.
    for (size_t i = 1; i + 1 < names.size(); ++i) {
        // A scene ends one pass and starts the next, so a pair that touches a scene is not
        // compared. The loop also stops short of the last name, the project file, which stands
        // outside the order.
        if (!IsScene(names[i]) && !IsScene(names[i - 1]) && names[i - 1] != "project.ksp") {
            EXPECT_LT(names[i - 1], names[i]) << "within one pass";
        }
    }
    // Headers and data padded to 512 bytes, then the two zero blocks and nothing more.
    ChildResult verbose = ListWithSystemTar(package);
    // Starts at the two closing blocks, 2 * 512 = 1024. Each member then adds its header and its
    // data rounded up to whole blocks: 513 bytes add 512 + 1024 = 1536, an empty member just the
    // 512 of its header.
    uint64_t expectedSize = 1024;
    for (const std::string& line : Lines(verbose.output)) {
        EXPECT_EQ(line.substr(0, 10), "-rw-rw-r--") << line;
        std::istringstream fields(line);
        std::string mode, owner;
        uint64_t size = 0;
        fields >> mode >> owner >> size;
        expectedSize += 512 + (size + 511) / 512 * 512;
    }
    EXPECT_EQ(std::filesystem::file_size(package), expectedSize);

    // Read back through the storage a game reads from.
    TestRootBuilder player;
    Handle<KS::PackageStorage> storage = player.Make<KS::PackageStorage>();
    ASSERT_TRUE(storage->AddSourcePackage(package.c_str()));
    Handle<KS::Project> reloaded = player.Make<KS::Project>();
    ASSERT_TRUE(reloaded->Load("project.ksp", storage));
    EXPECT_STREQ(reloaded->GetStartScenePath(), start.c_str());
    EXPECT_STREQ(reloaded->mTitle.Valid() ? reloaded->mTitle->CString() : "",
                 project->mTitle.Valid() ? project->mTitle->CString() : "");
    ASSERT_EQ(reloaded->mExportPackages.GetAll().size(), 1u) << "only the exported target";
    EXPECT_EQ(reloaded->mExportPackages.GetAll()[0].id, target);
    EXPECT_STREQ(reloaded->mExportPackages.GetExternalDeploymentAddress(target), "") << "no publishing address";

    // Every scene in the package builds with the objects its file has.
    TestRootBuilder fromFiles;
    fromFiles.AddStorage();
    Handle<KS::AssetDatabase> files = fromFiles.AddAssetDatabase(SampleFolder());
    // Every name listed must load from the storage, but the object counts are compared for scenes
    // alone.
    for (const std::string& name : names) {
        KS::ByteBuffer bytes;
        ASSERT_TRUE(storage->Load(name.c_str(), bytes)) << name;
        if (!IsScene(name)) {
            continue;
        }
        // The two counts come from separate reads: the packaged scene is decoded from the bytes in
        // the player's root, the original is loaded through a database over the sample folder.
        Handle<KS::SceneAsset> exported = player.Make<KS::SceneAsset>();
        exported->DecodeRawData(bytes);
        exported->ConstructScene();
        Handle<KS::SceneAsset> original = files->LoadAsset<KS::SceneAsset>(name.c_str(), true);
        original->ConstructScene();
        EXPECT_GT(ObjectCountOf(original), 0) << name;
        EXPECT_EQ(ObjectCountOf(exported), ObjectCountOf(original)) << name;
    }

    // The editor is left with the scene it had (none here: a new one) and synchronous loading off.
    EXPECT_FALSE(mRoot->Get<KS::AssetDatabase>()->IsSynchronous());
    ASSERT_TRUE(mRoot->Get<KS::SceneManager>()->GetCurrentSceneAsset().Valid());
    EXPECT_STREQ(mRoot->Get<KS::SceneManager>()->GetCurrentSceneAsset()->GetPath(), "New Scene");
}

TEST_F(PackageExportTest, ATargetsImageClampLimitsTheExportedImages)
{
    struct Case {
        bool clamp;
        int32_t maxDimension;
        int expectedLongerSide;  // -1: the image's own
    };
    // The case without a clamp must stay first, because it records ownSide for the ones after it.
    // A clamp to 4 gives a longer side of 4, while a clamp to 4096 leaves the image at its own
    // size: the limit shrinks and does not enlarge.
    const Case cases[] = {{false, 4, -1}, {true, 4, 4}, {true, 4096, -1}};
    const std::string image = "Images/TitleSky.png";
    int ownSide = -1;
    for (const Case& c : cases) {
        const uint64_t target = AddTarget(KS::ExportPackageList::kConsole);
        mRoot->Get<KS::Project>()->mExportPackages.SetExportPackageQualitySettings(target, {c.clamp, c.maxDimension});
        const std::string package = mFolder / ("clamp" + std::to_string(target) + ".kpk");
        ASSERT_TRUE(Export(package, target));
        // A new root for each case holds this one package, so the image cannot come from the
        // package of an earlier case.
        TestRootBuilder reader;
        Handle<KS::PackageStorage> storage = reader.Make<KS::PackageStorage>();
        ASSERT_TRUE(storage->AddSourcePackage(package.c_str()));
        KS::ByteBuffer bytes;
        ASSERT_TRUE(storage->Load(image.c_str(), bytes)) << "the start scene uses " << image;
        const int side = LongerSide(bytes);
        if (!c.clamp) {
            ownSide = side;
        }
        ASSERT_GT(ownSide, 4) << "the image is larger than the clamp";
        EXPECT_EQ(side, c.expectedLongerSide < 0 ? ownSide : c.expectedLongerSide)
            << "clamp " << c.clamp << " to " << c.maxDimension;
    }
    // Outside an export the limit does not apply.
    EXPECT_EQ(KS::PackageBuilder::GetExportImageDimension(mRoot->GetPool()), 0);
}

// A text box made with the editor's own font: the package carries that
// font under its "__Internal/" name, so the exported game shows its text.
TEST_F(PackageExportTest, TheEngineFontATextBoxUsesTravelsInThePackage)
{
    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    const std::filesystem::path copy = mFolder / "Sample";
    // The test saves over the start scene, so it works on a copy and leaves the shared sample as
    // it was.
    std::filesystem::copy(SampleFolder(), copy, std::filesystem::copy_options::recursive);
    ASSERT_TRUE(LoadProject((copy / "Sample.ksp").c_str()));
    // The root is taken again after LoadProject, so the start scene path below is that of the
    // copied project.
    mRoot = KS::GetEditorRoot(false);
    const std::string start = (copy / mRoot->Get<KS::Project>()->GetStartScenePath()).string();
    ASSERT_TRUE(LoadScene(start.c_str()));
    AddFontToScene(nullptr, 0, 0);
    ASSERT_TRUE(SaveSceneToPath(start.c_str()));

    const uint64_t target = AddTarget(KS::ExportPackageList::kWeb);
    const std::string package = mFolder / "texts.kpk";
    ASSERT_TRUE(Export(package, target));
    TestRootBuilder reader;
    Handle<KS::PackageStorage> storage = reader.Make<KS::PackageStorage>();
    ASSERT_TRUE(storage->AddSourcePackage(package.c_str()));
    KS::ByteBuffer bytes;
    ASSERT_TRUE(storage->Load("__Internal/KleeOne-SemiBold.ttf", bytes));
    std::ifstream font(std::string(KS_INTERNAL_ASSET_DIR) + "KleeOne-SemiBold.ttf", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>());
    // A font file that does not open reads as an empty string. The size check stops a wrong folder
    // here, before two empty strings could count as a match.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()), expected);
    SetInternalAssetDirectoryPath("");
}

TEST_F(PackageExportTest, AFailedWriteLeavesThePackageThatWasThere)
{
    const std::string package = mFolder / "kept.kpk";
    {
        // The block closes the stream, so the old contents are on disk before the export starts.
        std::ofstream earlier(package, std::ios::binary);
        earlier << "an earlier package";
    }
    const uint64_t target = AddTarget(KS::ExportPackageList::kWeb);
    bool finished = false;
    {
        // The limit lives in this block alone. The result is kept in a variable outside it and
        // checked once the limit object is gone.
        FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Valid());
        finished = Export(package, target);
    }
    // True means here that the run came to its end, not that a package was written. That the write
    // failed shows in the old contents still being there.
    ASSERT_TRUE(finished) << "the export runs to its end";

    std::ifstream kept(package, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "an earlier package");
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
}

TEST_F(PackageExportTest, ASecondExportWhileOneRunsIsRefusedBeforeItsFileIsTouched)
{
    const uint64_t target = AddTarget(KS::ExportPackageList::kWeb);
    const std::string first = mFolder / "first.kpk";
    const std::string second = mFolder / "second.kpk";
    Handle<KS::ExternalDeploymentManager> deployment = mRoot->Get<KS::ExternalDeploymentManager>();
    // No frame is run between the two calls, so the first export is still under way when the
    // second one is asked for. The first must then finish as usual, with members in its package.
    deployment->BeginExport(first.c_str(), target);
    EXPECT_FALSE(deployment->WritePackage(second.c_str(), target));
    ASSERT_TRUE(RunUntilExported());
    EXPECT_FALSE(MemberNames(first).empty());
    EXPECT_FALSE(std::filesystem::exists(second));
}

} // namespace
