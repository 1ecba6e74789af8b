/*
 * Exercises the Linux file system class against real folders: recursive listings, path helpers,
 * and opening files by relative name. The listing tests share a project tree with links, loops and
 * dot-files, built anew for each test. The read test makes its own search and project folders with
 * a file outside both. Warnings are checked by capturing stderr around the calls, so a capture has
 * to exist before the call it observes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/TempFolder.h"
#include "platform/FileDescription.h"
#include "platform/FileSystem_Linux.h"
#include "platform/FolderDescription.h"
#include "platform/StderrCapture.h"

namespace {

using KS::FileSystem_Base;
using KS::FileSystem_Linux;

// Makes the parent folders first, because an ofstream doesn't create them and would fail without a
// word.
void Write(const std::string& path, const std::string& content = "x")
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> Names(const KS::FolderDescription& folder)
{
    std::vector<std::string> names;
    for (const auto& child : folder.children) {
        names.push_back(child->name);
    }
    return names;
}

// The result points into the folder's own children, so it is good only until that folder is listed
// again or destroyed. Null means no direct child has the name.
const KS::DirectoryItem* Child(const KS::FolderDescription& folder, const std::string& name)
{
    for (const auto& child : folder.children) {
        if (child->name == name) {
            return child.get();
        }
    }
    return nullptr;
}

// A project beside a sibling named like it plus a suffix, with the hostile
// entries a project folder can hold.
class FileSystemListingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.Valid());
        mProject = mRoot / "Game";
        Write(mProject + "/Scene 10.sne");
        Write(mProject + "/Scene 2.sne");
        Write(mProject + "/images/hero.png");
        Write(mProject + "/.hidden");
        Write(mProject + "/.git/config");
        Write(mProject + "/Player.app/Contents/binary");
        Write(mRoot / "Game2/secret.txt");
        // Two links lead out of the project, one to a folder and one to a file. The third,
        // "pictures", stays inside and must be listed. The last two point at each other, so
        // resolving either can't end at a real file.
        std::filesystem::create_directory_symlink(mRoot / "Game2", mProject + "/out");
        std::filesystem::create_symlink(mRoot / "Game2/secret.txt", mProject + "/images/out.txt");
        std::filesystem::create_directory_symlink(mProject + "/images", mProject + "/pictures");
        std::filesystem::create_symlink(mProject + "/loopB", mProject + "/loopA");
        std::filesystem::create_symlink(mProject + "/loopA", mProject + "/loopB");
        mFiles.SetProjectDirectory(mProject);
    }

    TempFolder mRoot;
    std::string mProject;
    FileSystem_Linux mFiles;
};

TEST_F(FileSystemListingTest, ListsTheProjectNaturallyAndStaysInsideIt)
{
    StderrCapture capture;
    KS::FolderDescription folder;
    mFiles.GetDirectoryListing(mProject, folder);

    // The path was given without a final slash, and the listing adds it. The order below ignores
    // case, as "pictures" comes before "Player.app", and compares digits as numbers, as "Scene 2"
    // comes before "Scene 10".
    EXPECT_EQ(folder.fullPath, mProject + "/");
    // Dot-files, links out and link loops are left out; folders and files mix in one order.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"images", "pictures", "Player.app", "Scene 2.sne", "Scene 10.sne"}));
    const auto* images = dynamic_cast<const KS::FolderDescription*>(Child(folder, "images"));
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->fullPath, mProject + "/images/");
    EXPECT_EQ(images->relativePath, "images/");
    EXPECT_EQ(images->parent, &folder);
    // The link "out.txt" in this folder is missing from the names, so the check on links holds in
    // sub-folders as well as at the top.
    EXPECT_EQ(Names(*images), (std::vector<std::string>{"hero.png"}));
    const auto* hero = dynamic_cast<const KS::FileDescription*>(images->children[0].get());
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->relativePath, "images/hero.png");
    EXPECT_EQ(hero->extension, "png");
    EXPECT_EQ(hero->thumbnail.texture, KS::ThumbnailRecord::kNoTexture);
    EXPECT_FALSE(hero->thumbnail.loading);

    // A bundle and a link inside the project are files, never descended.
    const auto* bundle = dynamic_cast<const KS::FileDescription*>(Child(folder, "Player.app"));
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->extension, "app");
    const auto* pictures = Child(folder, "pictures");
    ASSERT_NE(pictures, nullptr);
    // The link leads to a real folder, yet its kind is file. Descending it would list the images a
    // second time.
    EXPECT_EQ(pictures->kind, KS::DirectoryItem::kFile);
    EXPECT_TRUE(capture.Lines().empty());
}

// "Game2" begins with "Game", so a bare prefix test would take it for part of the project and cut
// ".../Game2/secret.txt" down to "2/secret.txt". The match has to end at a path separator; a file
// outside the project keeps its full path as its relative one.
TEST_F(FileSystemListingTest, ASiblingNamedLikeTheProjectKeepsItsFullPaths)
{
    KS::FolderDescription folder;
    mFiles.GetDirectoryListing(mRoot / "Game2", folder);
    ASSERT_EQ(Names(folder), (std::vector<std::string>{"secret.txt"}));
    EXPECT_EQ(folder.children[0]->relativePath, mRoot / "Game2/secret.txt");

    // With no project folder set there is nothing to be relative to, so the full path is expected
    // again.
    FileSystem_Linux noProject;
    noProject.GetDirectoryListing(mProject + "/images/", folder);
    ASSERT_EQ(Names(folder), (std::vector<std::string>{"hero.png"}));
    EXPECT_EQ(folder.children[0]->relativePath, mProject + "/images/hero.png");
}

// The same folder object is filled first and then listed for a path that doesn't exist. The old
// children must go and the path must change, while the name the caller set stays.
TEST_F(FileSystemListingTest, AMissingFolderIsEmpty)
{
    KS::FolderDescription folder;
    folder.name = "kept";
    Write(mProject + "/x");
    mFiles.GetDirectoryListing(mProject, folder);
    ASSERT_FALSE(folder.children.empty());
    mFiles.GetDirectoryListing(mProject + "/none", folder);
    EXPECT_TRUE(folder.children.empty());
    EXPECT_EQ(folder.fullPath, mProject + "/none/");
    EXPECT_EQ(folder.name, "kept");
}

TEST_F(FileSystemListingTest, DepthAndEntriesAreBoundedWithOneLineEach)
{
    std::string deep = mProject + "/deep";
    // 80 nested folders below "deep" go well past the depth limit of 64.
    for (int level = 0; level < 80; ++level) {
        deep += "/d";
    }
    std::filesystem::create_directories(deep);
    for (int i = 0; i < 30; ++i) {
        Write(mProject + "/many/f" + std::to_string(i));
    }

    StderrCapture capture;
    KS::FolderDescription folder;
    mFiles.GetDirectoryListing(mProject, folder);
    const KS::DirectoryItem* item = Child(folder, "deep");
    // Counting starts at 1 for "deep" itself and adds one for each child reached, so 64 means
    // "deep" and 63 of the 80 folders below it.
    int levels = 1;
    while (const auto* inner = dynamic_cast<const KS::FolderDescription*>(item)) {
        item = inner->children.empty() ? nullptr : inner->children[0].get();
        levels += item != nullptr ? 1 : 0;
    }
    EXPECT_EQ(levels, FileSystem_Linux::kMaxDepth);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("Listing stopped at 64 levels"), std::string::npos);

    // A second instance takes the small limit of 10 entries, so 10 of the 30 files are kept and
    // one line names the folder where the listing stopped.
    FileSystem_Linux bounded;
    bounded.SetBounds(FileSystem_Linux::kMaxDepth, 10);
    StderrCapture entries;
    bounded.GetDirectoryListing(mProject + "/many", folder);
    EXPECT_EQ(folder.children.size(), 10u);
    EXPECT_EQ(entries.Lines(), (std::vector<std::string>{"Listing stopped at 10 entries: " + mProject + "/many/"}));
}

TEST(FileSystemPathTest, ExtensionsAndCollapsing)
{
    // The extension is what follows the last dot in the whole string. With no dot, or with nothing
    // after it, the whole string comes back. Slashes don't matter, so "folder.v2/file" gives
    // "v2/file".
    const std::pair<const char*, const char*> extensions[] = {
        {"image.PNG", "PNG"}, {"archive.tar.gz", "gz"}, {"README", "README"}, {"name.", "name."},
        {"folder.v2/file", "v2/file"}, {"", ""},
    };
    for (const auto& [name, extension] : extensions) {
        EXPECT_EQ(FileSystem_Base::GetFileExtension(name), extension) << name;
    }
    // A ".." removes the name before it only when a separator follows, so "a/b/.." stays whole. A
    // ".." with no name left to remove is kept: in "a/../../b" the first one cancels "a" and the
    // second remains, giving "../b". Backslashes separate names too, and the dot ending "file." is
    // part of the name.
    const std::pair<const char*, const char*> collapses[] = {
        {"x/../y", "y"}, {"x\\..\\y", "y"}, {"a/b/..", "a/b/.."}, {"a/b/../c", "a/c"}, {"/a/../b", "/b"},
        {"../../x", "../../x"}, {"/../x", "/../x"}, {"a/./b", "a/b"}, {"./a", "a"},
        {"a/../../b", "../b"}, {"file./x", "file./x"},
    };
    for (const auto& [path, collapsed] : collapses) {
        EXPECT_EQ(FileSystem_Base::MakePathCollapsed(path), collapsed) << path;
    }
    FileSystem_Linux files;
    EXPECT_EQ(files.GetFileName("a/b.txt"), "b.txt");
    EXPECT_EQ(files.GetFileName("b.txt"), "b.txt");
    EXPECT_EQ(files.GetFileName("a/"), "");
}

TEST(FileSystemReadTest, FindsNamesInItsFoldersAndRefusesWhatLeavesThem)
{
    TempFolder root;
    ASSERT_TRUE(root.Valid());
    Write(root / "search/both.txt", "search");
    Write(root / "project/both.txt", "project");
    Write(root / "project/only.txt", "only");
    Write(root / "outside.txt", "secret");
    std::filesystem::create_symlink(root / "outside.txt", root / "project/escape.txt");
    FileSystem_Linux files;
    files.SetSearchDirectory(root / "search");
    files.SetProjectDirectory(root / "project");

    std::vector<char> bytes;
    {
        StderrCapture capture;
        // Both folders hold this name; the search folder wins, and since it is tried first there
        // is no warning.
        ASSERT_TRUE(files.ReadWhole("both.txt", 100, bytes));
        EXPECT_STREQ(bytes.data(), "search");
        EXPECT_TRUE(capture.Lines().empty());
    }
    {
        StderrCapture capture;
        ASSERT_TRUE(files.ReadWhole("only.txt", 100, bytes));
        EXPECT_STREQ(bytes.data(), "only");
        EXPECT_EQ(capture.Lines().size(), 1u);  // not in the search folder
        // "only" is 4 bytes, so a limit of 3 makes the read fail.
        EXPECT_FALSE(files.ReadWhole("only.txt", 3, bytes));
    }
    // Three ways out of the folders: climbing with "..", following a link placed inside the
    // project, and stepping into the project by name before climbing out of it.
    const char* refused[] = {"../outside.txt", "escape.txt", "../project/../outside.txt"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        StderrCapture capture;
        EXPECT_EQ(files.FileRead(name), nullptr);
        bool said = false;
        // rfind from position 0 tests whether the line starts with the text. Other lines may come
        // with it, as two folders are tried.
        for (const std::string& line : capture.Lines()) {
            said = said || line.rfind(std::string("Refused to open ") + name, 0) == 0;
        }
        EXPECT_TRUE(said);
    }
    EXPECT_EQ(files.FileWrite("../made.txt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root / "made.txt"));
    EXPECT_NE(files.FileWrite("made.txt"), nullptr);

    FileSystem_Linux noProject;
    noProject.SetSearchDirectory(root / "search");
    // Dropping the leading slash makes a relative name. If an unset project folder were joined as
    // an empty string plus "/", "tmp/x" would turn back into "/tmp/x" and reach the outside file.
    const std::string absolute = (root / "outside.txt").substr(1);
    EXPECT_EQ(noProject.FileRead(absolute.c_str()), nullptr);
}

} // namespace
