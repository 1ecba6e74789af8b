/*
 * Saves objects as snippets into a real project folder and checks where the file goes, which names
 * and paths are refused, which object counts as an instance's root, and how a connection is
 * broken. A save writes the file and connects the object and its children to it; the path and root
 * queries read that connection back, and breaking removes it. The folders lie on disk because
 * links and paths leading out of the project have to be resolved against real directories. Each
 * test gets its own top folder, which is deleted afterwards.
 */
#include "api/SnippetCommands.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "assets/AssetDatabase.h"
#include "assets/ImageAsset.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SnippetComponent.h"
#include "support/EditorTestRoot.h"

namespace {

namespace fs = std::filesystem;
using KS::GameObject;
using KS::Handle;
using KS::SnippetComponent;

// On a thread whose stack holds 512 KiB, a tenth of a main thread's.
void RunOnSmallStack(std::function<void()> work)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 512 * 1024);
    pthread_t thread;
    // pthread_create takes a plain function pointer, so the lambda captures nothing and receives
    // the address of `work`. Joining before the return keeps that address valid for as long as the
    // thread runs.
    auto body = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// A project folder on disk holding Images/hero.png and an empty Snippets/,
// beside a folder outside it that a link inside the project leads to.
class SnippetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name keeps tests that run side by side apart, and the removal below clears
        // what an interrupted run may have left.
        mTop = fs::temp_directory_path() / ("snippets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mTop);
        mProject = mTop / "Project";
        mOutside = mTop / "Outside";
        fs::create_directories(mProject / "Images");
        fs::create_directories(mProject / "Snippets");
        fs::create_directories(mOutside);
        std::ofstream(mProject / "Images" / "hero.png") << "not read";
        // By its text this path lies inside the project, but it resolves to the outside folder.
        fs::create_directory_symlink(mOutside, mProject / "Escape");
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mProject.string() + "/";
        // Kept beside the project and not in it, so that log lines never alter the file lists
        // compared by the tests.
        ASSERT_TRUE(SetDebugLogFile((mTop / "debug").c_str()));
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mHero = mRoot.AddObject("Hero", 0, 0);
        mSword = mRoot.AddChild(mHero, "Sword", 0, 0);
    }
    void TearDown() override { fs::remove_all(mTop); }

    // Every file below the folder, project-relative to it.
    static std::vector<std::string> Files(const fs::path& folder)
    {
        std::vector<std::string> files;
        // The iterator does not follow directory links by default, so the outside folder's files
        // are not listed as the project's. Its order is unspecified, hence the sort.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(fs::relative(entry.path(), folder).string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }
    // The number of lines in the debug log. Comparing it before and after a call shows whether a
    // refusal was reported, and how often.
    int DesignerLines() const
    {
        DebugLogInfo info{};
        GetDebugLogInfo(&info);
        return info.lineCount;
    }
    bool HasSnippet(const Handle<GameObject>& object) const { return object->GetComponent<SnippetComponent>().Valid(); }

    EditorTestRoot mRoot;
    fs::path mTop;
    fs::path mProject;
    fs::path mOutside;
    Handle<GameObject> mHero;
    Handle<GameObject> mSword;
};

TEST_F(SnippetCommandsTest, APathNamesTheFolderTheFileOrTheAssetToSaveBeside)
{
    struct Case {
        std::string path;
        const char* file;
    };
    // A trailing slash names a folder, a path to an existing asset means the folder it lies in,
    // and an empty path means the project root. "Snippets/New" has no extension, so it is taken as
    // a folder and created. A .snip path is used as it stands, whatever the object is called, and
    // an absolute path inside the project becomes relative to it.
    const Case cases[] = {
        {"Snippets/", "Snippets/Hero.snip"},
        {"Images/hero.png", "Images/Hero.snip"},
        {"Snippets/New", "Snippets/New/Hero.snip"},
        {"", "Hero.snip"},
        {"Snippets/Named.snip", "Snippets/Named.snip"},
        {mProject.string() + "/Snippets/Deep/", "Snippets/Deep/Hero.snip"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.path);
        // Starts the case with an unconnected object, so that the paths read below come from this
        // save and not from the case before.
        BreakSnippetConnection(mHero->GetUniqueID());
        ASSERT_TRUE(SaveObjectToSnippet(mHero->GetUniqueID(), test.path.c_str()));
        EXPECT_TRUE(fs::is_regular_file(mProject / test.file));
        EXPECT_STREQ(GetSnippetPath(mHero->GetUniqueID()), test.file);
        EXPECT_STREQ(GetSnippetPath(mSword->GetUniqueID()), test.file);
        EXPECT_TRUE(IsSnippetRoot(mHero->GetUniqueID()));
        EXPECT_FALSE(IsSnippetRoot(mSword->GetUniqueID())) << "inside an instance of the same snippet";
    }
}

TEST_F(SnippetCommandsTest, TheObjectsNameBecomesOneFileNamePart)
{
    for (const char* name : {"../../x", "a/b", "back\\slash", "tab\there"}) {
        SCOPED_TRACE(name);
        BreakSnippetConnection(mHero->GetUniqueID());
        mHero->GetName()->Set(name);
        const std::vector<std::string> before = Files(mProject / "Snippets");
        ASSERT_TRUE(SaveObjectToSnippet(mHero->GetUniqueID(), "Snippets/"));
        const std::vector<std::string> after = Files(mProject / "Snippets");
        // Exactly one more file each time also shows that no two of these names end up in the same
        // file.
        ASSERT_EQ(after.size(), before.size() + 1);
        EXPECT_EQ(Files(mTop / "Outside").size(), 0u);
        const std::string written = GetSnippetPath(mHero->GetUniqueID());
        EXPECT_EQ(written.rfind("Snippets/", 0), 0u) << written;
        // "Snippets/" is 9 characters long, so the search starts behind the folder's own slash and
        // finds any that came from the name.
        EXPECT_EQ(written.find('/', 9), std::string::npos) << written;
    }
}

TEST_F(SnippetCommandsTest, ARefusedSaveWritesNothingAndChangesNoObject)
{
    KS::AssetDatabase& assets = *mRoot.Root().Get<KS::AssetDatabase>();
    // Puts an asset of another type under a .snip path, so that the last case below fails because
    // of the asset and not because of the path's form.
    assets.GetOrCreateAsset<KS::ImageAsset>("Images/Picture.snip");
    std::vector<Handle<KS::Asset>> present;
    assets.GetAllAssets(present);
    const size_t assetsBefore = present.size();
    struct Case {
        const char* what;
        std::string path;
        const char* name;
    };
    const Case cases[] = {
        {"a name of ..", "Snippets/", ".."},
        {"a name of .", "Snippets/", "."},
        {"an empty name", "Snippets/", ""},
        {"a path of ..", "..", "Hero"},
        {"a path climbing out", "Snippets/../../Outside/", "Hero"},
        {"a file climbing out", "../Outside/Hero.snip", "Hero"},
        {"a path outside", mOutside.string() + "/", "Hero"},
        {"a link leading out", "Escape/", "Hero"},
        {"a file through a link", "Escape/Hero.snip", "Hero"},
        {"the engine's own assets", "__Internal/", "Hero"},
        {"an image asset's path", "Images/Picture.snip", "Hero"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        mHero->GetName()->Set(test.name);
        const std::vector<std::string> before = Files(mProject);
        const int lines = DesignerLines();
        EXPECT_FALSE(SaveObjectToSnippet(mHero->GetUniqueID(), test.path.c_str()));
        // One line for each refusal: it is neither silent nor reported twice.
        EXPECT_EQ(DesignerLines(), lines + 1);
        EXPECT_EQ(Files(mProject), before);
        EXPECT_EQ(Files(mOutside).size(), 0u);
        EXPECT_FALSE(HasSnippet(mHero));
        // The child is checked too, because a successful save would have connected it along with
        // its parent.
        EXPECT_FALSE(HasSnippet(mSword));
    }
    std::vector<Handle<KS::Asset>> registered;
    assets.GetAllAssets(registered);
    EXPECT_EQ(registered.size(), assetsBefore) << "no snippet asset registered";
    EXPECT_FALSE(SaveObjectToSnippet(KS::kNullObjectID, "Snippets/"));
}

TEST_F(SnippetCommandsTest, AnInstanceRootIsTheTopOfItsOwnSnippet)
{
    Handle<GameObject> shield = mRoot.AddObject("Shield", 0, 0);
    // Saved on its own before it goes below the sword, so the hero's save meets an object that
    // already belongs to a snippet.
    ASSERT_TRUE(SaveObjectToSnippet(shield->GetUniqueID(), "Snippets/"));
    shield->SetParent(mSword, -1);
    ASSERT_TRUE(SaveObjectToSnippet(mHero->GetUniqueID(), "Snippets/"));
    EXPECT_STREQ(GetSnippetPath(shield->GetUniqueID()), "Snippets/Shield.snip") << "an existing one keeps its snippet";
    EXPECT_TRUE(IsSnippetRoot(mHero->GetUniqueID()));
    EXPECT_FALSE(IsSnippetRoot(mSword->GetUniqueID()));
    EXPECT_TRUE(IsSnippetRoot(shield->GetUniqueID())) << "another snippet's instance inside";

    Handle<GameObject> holder = mRoot.AddObject("Holder", 0, 0);
    // Being top of its snippet is not enough: below a parent that has no snippet, the hero no
    // longer counts as a root.
    mHero->SetParent(holder, -1);
    EXPECT_FALSE(IsSnippetRoot(mHero->GetUniqueID())) << "under a plain object";
    EXPECT_FALSE(IsSnippetRoot(holder->GetUniqueID()));
    EXPECT_FALSE(IsSnippetRoot(KS::kNullObjectID));
    EXPECT_EQ(GetSnippetPath(holder->GetUniqueID()), nullptr);

    // The component stays and merely loses its asset, so the queries have to look at the asset and
    // not just at the component.
    mHero->GetComponent<SnippetComponent>()->SetAsset(Handle<KS::SnippetAsset>());
    EXPECT_EQ(GetSnippetPath(mHero->GetUniqueID()), nullptr);
    EXPECT_FALSE(IsSnippetRoot(mHero->GetUniqueID())) << "a snippet component without its asset";
}

TEST_F(SnippetCommandsTest, BreakingTheConnectionReachesADeepChain)
{
    // Deep enough to overflow the small stack below at any recursion; a
    // chain of 200,000 takes far too long to build under the sanitizers.
    constexpr int kDepth = 20000;
    mHero->AddComponent<SnippetComponent>();
    // A second component of the same type. Breaking must remove both, which the component count of
    // 0 below confirms.
    mHero->AddComponent<SnippetComponent>();
    // Built from the bottom up, so no step walks the chain above it.
    std::vector<Handle<GameObject>> chain(kDepth);
    for (int i = kDepth - 1; i >= 1; --i) {
        chain[size_t(i)] = Handle<GameObject>(KS::ObjectTracker::GetInstance()->CreateObject<GameObject>(mRoot.Pool()));
        chain[size_t(i)]->AddComponent<SnippetComponent>();
        // The object made in the previous pass goes below the new one, which has no parent yet.
        // The last index has no successor, and chain[1] goes below the hero after the loop.
        if (i + 1 < kDepth) {
            chain[size_t(i) + 1]->SetParent(chain[size_t(i)], -1);
        }
    }
    chain[1]->SetParent(mHero, -1);
    chain[0] = mHero;
    RunOnSmallStack([this] { BreakSnippetConnection(mHero->GetUniqueID()); });
    EXPECT_EQ(mHero->GetComponentCount(), 0);
    EXPECT_FALSE(HasSnippet(chain[kDepth / 2]));
    EXPECT_FALSE(HasSnippet(chain.back()));
    // Let go from the top, so no release walks the chain.
    for (size_t i = 1; i < chain.size(); ++i) {
        chain[i]->SetParent(Handle<GameObject>(), -1);
    }
}

} // namespace
