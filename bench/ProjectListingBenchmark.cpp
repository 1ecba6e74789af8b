// Listing a project tree of 10,000 files into the file browser's records,
// against its floor: readdir and lstat of the same tree in a plain loop.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileSystem_Linux.h"
#include "platform/FolderDescription.h"

namespace {

// Times GetDirectoryListing and a recursive directory walk over one shared temporary tree, so that
// the two figures can be compared. The tree is built at the first call of Tree::Path(), and later
// calls return the same folder. Both loops pass their result to DoNotOptimize, which keeps the
// work from being dropped as unused.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// 100 folders of 100 files, made once and removed at exit.
class Tree {
public:
    Tree()
    {
        // mkdtemp overwrites the X characters in place, so it needs a writable string. If it
        // fails, mPath stays empty and the destructor removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "ks-listing-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return;
        }
        mPath = pattern;
        for (int folder = 0; folder < kFolders; ++folder) {
            const std::string path = mPath + "/Folder " + std::to_string(folder);
            std::filesystem::create_directory(path);
            for (int file = 0; file < kFilesPerFolder; ++file) {
                std::ofstream(path + "/Image " + std::to_string(file) + ".png") << "x";
            }
        }
    }
    ~Tree()
    {
        std::error_code ignored;
        if (!mPath.empty()) {
            std::filesystem::remove_all(mPath, ignored);
        }
    }
    static const std::string& Path()
    {
        static const Tree tree;
        return tree.mPath;
    }

private:
    std::string mPath;
};

// Counts the entries below path, folders included: 100 + 10,000 = 10,100 for the whole tree. A
// folder that cannot be opened counts as 0.
int PlainWalk(const std::string& path)
{
    int count = 0;
    DIR* directory = opendir(path.c_str());
    if (directory == nullptr) {
        return 0;
    }
    while (const dirent* entry = readdir(directory)) {
        // This also skips "." and "..", which would otherwise send the recursion back into the
        // same folder or its parent.
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat status {};
        // The name is looked up relative to the open directory, and a link is not followed, so a
        // link to a folder is counted but not walked.
        if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        ++count;
        if (S_ISDIR(status.st_mode)) {
            count += PlainWalk(path + "/" + entry->d_name);
        }
    }
    closedir(directory);
    return count;
}

void BM_ListProject(benchmark::State& state)
{
    KS::FileSystem_Linux files;
    // Asking for the path here builds the tree before the timed loop starts.
    files.SetProjectDirectory(Tree::Path());
    KS::FolderDescription folder;
    for (auto _ : state) {
        files.GetDirectoryListing(Tree::Path(), folder);
        benchmark::DoNotOptimize(folder.children.data());
    }
}
BENCHMARK(BM_ListProject)->Unit(benchmark::kMillisecond);

void BM_ListProjectFloor(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainWalk(Tree::Path()));
    }
}
BENCHMARK(BM_ListProjectFloor)->Unit(benchmark::kMillisecond);

} // namespace
