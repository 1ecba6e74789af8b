/*
 * Checks which files game data may reach through the asset database. The first two tests try the
 * path rules on plain strings, where no file needs to exist. The fixture then sets up three
 * temporary folders, for the project, the internal assets and everything outside, and runs
 * blocking loads, queued loads, saves and existence checks against them. Refusals are confirmed
 * through the asset's state, the number of log lines, the storage's records and the untouched file
 * outside. The last test adds symbolic links, where the text of a path alone can't tell where it
 * leads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/AssetPathGuard.h"
#include "assets/AssetTestSupport.h"
#include "core/TempFolder.h"

using namespace AssetTest;

namespace {

TEST(AssetPathGuard, NormalizesLexically)
{
    struct Case {
        const char* path;
        const char* normalized;
    };
    const Case cases[] = {
        {"/P/a/../b.png", "/P/b.png"},   {"/P//./b.png", "/P/b.png"},   {"/P/../../etc", "/etc"},
        {"a/../../x", "../x"},           {"a\\..\\..\\x", "../x"},      {"./a/", "a"},
        {"file:///etc/passwd", "/etc/passwd"}, {"C:\\P\\..\\x", "C:/x"}, {"", ""},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KS::AssetPathGuard::Normalize(c.path), c.normalized) << c.path;
    }
    EXPECT_TRUE(KS::AssetPathGuard::IsInsideFolder("/P/a", "/P"));
    EXPECT_TRUE(KS::AssetPathGuard::IsInsideFolder("/P", "/P"));
    // Folders are compared by whole names: "/PX/a" begins with the text "/P" but lies in another
    // folder. The root in the next line needs care too, since it already ends in the separator.
    EXPECT_FALSE(KS::AssetPathGuard::IsInsideFolder("/PX/a", "/P"));
    EXPECT_TRUE(KS::AssetPathGuard::IsInsideFolder("/x", "/"));
}

TEST(AssetPathGuard, PermitsTheProjectAndInternalFoldersOnly)
{
    KS::AssetPathGuard guard;
    struct Case {
        const char* path;
        const char* project;
        bool permitted;
    };
    // A path is judged after normalizing, so "/I/../P/a" passes as a file of the project. With an
    // empty project folder, relative paths are accepted as long as they don't climb out, and
    // absolute ones are refused.
    const Case cases[] = {
        {"/P/a.png", "/P/", true},        {"/P/sub/../a.png", "/P/", true}, {"/P/../a.png", "/P/", false},
        {"/PX/a.png", "/P/", false},      {"/I/Fonts/a.ttf", "/P/", true},  {"/I/../P/a", "/P/", true},
        {"/etc/passwd", "/P/", false},    {"a.png", "", true},              {"../a.png", "", false},
        {"/etc/passwd", "", false},       {"file:///etc/passwd", "", false}, {"a/..\\..\\b", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guard.IsPermitted(c.path, c.project, "/I/"), c.permitted) << c.path << " in " << c.project;
    }
    // Admits this one path and not its folder. The comparison uses the normalized form, so the
    // spelling with "./" matches as well.
    guard.Trust("/home/user/picked.png");
    EXPECT_TRUE(guard.IsPermitted("/home/user/./picked.png", "/P/", "/I/"));
    EXPECT_FALSE(guard.IsPermitted("/home/user/other.png", "/P/", "/I/"));
}

// Game data naming files outside the project gets nothing read or written.
class AssetConfinementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mOutside.Valid() && mProject.Valid() && mInternal.Valid());
        ASSERT_TRUE(WriteFile(mOutside / "secret.txt", "secret"));
        ASSERT_TRUE(WriteFile(mInternal / "builtin.txt", "builtin"));
        ASSERT_TRUE(WriteFile(mProject / "inside.txt", "inside"));
        // The folder has to exist on disk, as several paths below go through "sub/../".
        ASSERT_TRUE(std::filesystem::create_directory(mProject / "sub"));
        KS::AssetDatabase::SetInternalAssetDirectory((mInternal.Path() + "/").c_str());
    }
    // The internal directory is static and outlives the fixture, so it is reset here; otherwise
    // later tests would point at a deleted folder.
    void TearDown() override { KS::AssetDatabase::SetInternalAssetDirectory(""); }

    // Escapes from the project folder; "secret.txt" sits next to it.
    std::vector<std::string> Escapes() const
    {
        std::string up = "../" + std::filesystem::path(mOutside.Path()).filename().string() + "/secret.txt";
        // These are spellings of the same target: relative, through a subfolder, absolute, behind
        // the internal prefix, with a backslash, and absolute starting with the project's own
        // path. substr(3) cuts off the leading "../" so that "..\" can take its place.
        return {up, "sub/../" + up, mOutside / "secret.txt", "__Internal/" + up, "..\\" + up.substr(3),
                mProject / up};
    }

    // The order of these members matters: the root needs the project folder's path, and the
    // database comes from the root. Being first, the log capture is also the last to be destroyed.
    LogCapture mLog;
    TempFolder mOutside;
    TempFolder mProject;
    TempFolder mInternal;
    TestRoot mRoot{mProject.Path() + "/", false};
    KS::AssetDatabase* mDatabase = mRoot.Database();
};

TEST_F(AssetConfinementTest, RefusesToReadOrWriteOutside)
{
    for (const std::string& path : Escapes()) {
        LogCapture::Clear();
        KS::Handle<TextFileAsset> blocking = mDatabase->LoadAsset<TextFileAsset>(path.c_str(), true);
        ASSERT_TRUE(blocking.Valid()) << path;
        EXPECT_FALSE(blocking->Loaded()) << path;
        EXPECT_TRUE(blocking->IsLoadFailed()) << path;
        EXPECT_FALSE(mDatabase->AssetExists(path.c_str())) << path;

        // One line from the load and one from the existence check; the refused save below adds the
        // third.
        EXPECT_EQ(LogCapture::Count("** Asset path"), 2) << path;

        // Saving puts the project folder in front of any relative path, internal ones included.
        if (!KS::AssetDatabase::IsInternalPath(path.c_str())) {
            blocking->SetContent("overwrite");
            EXPECT_FALSE(mDatabase->SaveAsset(blocking)) << path;
            EXPECT_EQ(LogCapture::Count("** Asset path"), 3) << path;
            blocking->Discard();
        }
    }
    // The storage has recorded nothing, so the refusals came before it was asked for any file.
    EXPECT_TRUE(mRoot.Storage()->Touched().empty());
    EXPECT_EQ(ReadFile(mOutside / "secret.txt"), "secret");
}

TEST_F(AssetConfinementTest, QueuedLoadOutsideFailsWithoutEvent)
{
    KS::DebugManager* debugLog = mRoot.KeepDebugLog(mProject / "debug");
    std::string path = Escapes()[0];
    KS::Handle<TextFileAsset> queued = mDatabase->GetOrCreateAsset<TextFileAsset>(path.c_str());
    KS::Handle<CountingReceiver> receiver = mRoot.Listen(queued);
    // Passing false queues the load instead of blocking, so the result is checked after
    // FinishLoading. A refused load must not stay pending, or whatever waits for it would never go
    // on.
    mDatabase->LoadAssetData(queued, false);
    mRoot.FinishLoading();
    EXPECT_TRUE(queued->IsLoadFailed());
    EXPECT_FALSE(queued->IsLoadPending());
    EXPECT_EQ(receiver->mCount, 0);
    EXPECT_TRUE(mRoot.Storage()->Started().empty());
    EXPECT_EQ(LogCapture::Count("** Asset path"), 1);
    ASSERT_EQ(debugLog->GetTotalLogCount(), 1);
    std::string line = debugLog->GetLogTextAbsolute(0);
    EXPECT_NE(line.find("Error: ** Asset path \"" + path + "\" leads outside the project folder"), std::string::npos)
        << line;
}

TEST_F(AssetConfinementTest, InsidePathsAndTrustedFilesWork)
{
    EXPECT_EQ(mDatabase->LoadAsset<TextFileAsset>("sub/../inside.txt", true)->Content(), "inside");
    EXPECT_EQ(mDatabase->LoadAsset<TextFileAsset>("__Internal/builtin.txt", true)->Content(), "builtin");

    // The same file that the tests above are refused; the call to TrustExternalPath is what makes
    // the difference.
    std::string picked = mOutside / "secret.txt";
    mDatabase->TrustExternalPath(picked.c_str());
    EXPECT_TRUE(mDatabase->IsPathPermitted(picked.c_str()));
    EXPECT_EQ(mDatabase->LoadAsset<TextFileAsset>(picked.c_str(), true)->Content(), "secret");
    EXPECT_EQ(LogCapture::Count("** Asset path"), 0);
}

// Links are judged by where they lead, for reads, writes and existence alike.
TEST_F(AssetConfinementTest, LinksCountWhereTheyLead)
{
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::create_directory(mOutside / "deeper"));
    // A relative target is resolved from the folder holding the link, here the project. The
    // targets of dangling.txt and later.txt don't exist yet, so a write through either link would
    // create the file at its far end.
    const std::pair<const char*, std::string> links[] = {
        {"out.txt", mOutside / "secret.txt"},
        {"outdir", mOutside.Path()},
        {"dangling.txt", mOutside / "missing.txt"},
        {"chain1.txt", "chain2.txt"},
        {"chain2.txt", mOutside / "secret.txt"},
        {"deep", mOutside / "deeper"},
        {"alias.txt", "sub/../inside.txt"},
        {"subdir", "sub"},
        {"later.txt", "sub/created.txt"},
    };
    for (const auto& [name, target] : links) {
        fs::create_symlink(target, mProject / name);
    }
    struct Case {
        const char* path;
        bool permitted;
        const char* content;  // what a read finds; null when there is no file yet
    };
    // For "deep/../secret.txt" the text alone suggests a file in the project. The file system
    // follows the link to "deeper" first, and ".." then leads to the outside folder and its
    // secret.txt.
    const Case cases[] = {
        {"out.txt", false, nullptr},            // file link out
        {"outdir/secret.txt", false, nullptr},  // folder link out
        {"outdir/new.txt", false, nullptr},     // a new file in a folder link out
        {"dangling.txt", false, nullptr},       // would create the file outside
        {"chain1.txt", false, nullptr},         // link to a link out
        {"deep/../secret.txt", false, nullptr},  // ".." leaves the folder the link led to
        {"alias.txt", true, "inside"},
        {"subdir/new.txt", true, nullptr},
        {"later.txt", true, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture::Clear();
        EXPECT_EQ(mDatabase->AssetExists(c.path), c.content != nullptr) << c.path;
        KS::Handle<TextFileAsset> asset = mDatabase->LoadAsset<TextFileAsset>(c.path, true);
        ASSERT_TRUE(asset.Valid()) << c.path;
        EXPECT_EQ(asset->Loaded(), c.content != nullptr) << c.path;
        if (c.content != nullptr) {
            EXPECT_EQ(asset->Content(), c.content) << c.path;
        }
        asset->SetContent("overwrite");
        EXPECT_EQ(mDatabase->SaveAsset(asset), c.permitted) << c.path;
        EXPECT_EQ(mDatabase->AssetExists(c.path), c.permitted) << c.path;
        // The loop body makes four checked calls: exists, load, save and exists again. A refused
        // path logs one line for each, a permitted one none.
        EXPECT_EQ(LogCapture::Count("** Asset path"), c.permitted ? 0 : 4) << c.path;
        if (c.permitted) {
            EXPECT_EQ(ReadFile(mProject / c.path), "overwrite") << c.path;
        }
        asset->Discard();
    }
    EXPECT_EQ(ReadFile(mOutside / "secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(mOutside / "missing.txt"));
    // Where "outdir/new.txt" would have landed had the save followed the folder link.
    EXPECT_FALSE(fs::exists(mOutside / "new.txt"));
    EXPECT_TRUE(fs::exists(mProject / "sub/created.txt"));

    // A project opened through a link to its folder keeps its own links.
    std::string linkedFolder = mOutside / "project";
    // Links inside the project lead to its real location, so the project folder has to be resolved
    // the same way. Compared with the linked spelling, alias.txt would seem to lie outside.
    fs::create_directory_symlink(mProject.Path(), linkedFolder);
    TestRoot linked{linkedFolder + "/", false};
    // Reads "overwrite" because the loop above saved through alias.txt into inside.txt.
    EXPECT_EQ(linked.Database()->LoadAsset<TextFileAsset>("alias.txt", true)->Content(), "overwrite");
    EXPECT_FALSE(linked.Database()->IsPathPermitted("out.txt"));
}

} // namespace
