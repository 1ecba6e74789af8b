/*
 * Checks that paths become absolute ones with links followed, even where the last parts do not
 * exist. Expected results hang below the resolved temporary folder, since its own path may pass
 * through links. The second test changes the working folder, which the whole process shares, and
 * has to put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/PosixPath.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(PosixPath, FollowsLinksAsTheFileSystemDoes)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string base;
    ASSERT_TRUE(KS::PosixPath::Resolve(folder.Path(), base));  // the temporary folder may itself be a link
    ASSERT_TRUE(fs::create_directories(folder / "real/inner"));
    fs::create_directory_symlink("real/inner", folder / "hop");
    fs::create_symlink("hop", folder / "second");
    fs::create_symlink(folder / "nowhere/file", folder / "dangling");
    // These two name each other, so following them never reaches an entry and Resolve has to give
    // up with false.
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");

    struct Case {
        std::string path;
        std::string resolved;  // below base
    };
    // hop leads to real/inner, whose parent is real, so "hop/../x" is "/real/x"; shortening the
    // text alone would give "/x". second passes through hop, two links in a row.
    const Case cases[] = {
        {folder / "real/./inner", "/real/inner"},
        {folder / "hop/../x", "/real/x"},  // ".." leaves the folder the link led to
        {folder / "second/new.txt", "/real/inner/new.txt"},
        {folder / "dangling", "/nowhere/file"},
        {folder / "missing/../x", "/x"},  // past a missing entry the text is taken as written
    };
    for (const Case& c : cases) {
        std::string resolved;
        ASSERT_TRUE(KS::PosixPath::Resolve(c.path, resolved)) << c.path;
        EXPECT_EQ(resolved, base + c.resolved) << c.path;
    }
    std::string unused;
    EXPECT_FALSE(KS::PosixPath::Resolve(folder / "loop1/x", unused));

    std::string root;
    // The root is its own parent, so ".." stays there.
    ASSERT_TRUE(KS::PosixPath::Resolve("/..", root));
    EXPECT_EQ(root, "/");
}

TEST(PosixPath, RelativePathsStartAtTheWorkingFolder)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::string base;
    ASSERT_TRUE(KS::PosixPath::Resolve(folder.Path(), base));
    std::string previous = fs::current_path().string();
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    std::string resolved;
    // The result is only stored here and asserted after the way back: a fatal assertion returns
    // from the test, which would leave later tests in the temporary folder.
    bool done = KS::PosixPath::Resolve("a/../b", resolved);
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    ASSERT_TRUE(done);
    EXPECT_EQ(resolved, base + "/b");
}

} // namespace
