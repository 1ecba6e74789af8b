/*
 * Walks a folder tree with a stack of pending folders instead of recursion, collecting regular
 * files and pushing the subfolders it finds. Links must resolve to a place inside the root, and
 * device and inode pairs keep a folder from being entered twice. The files found are sorted once
 * the walk ends.
 */
#include "core/PosixFolder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "core/PosixPath.h"

namespace KS {

namespace {

struct PendingFolder {
    std::string path;  // ends in '/'
    int depth = 0;
};

bool Inside(const std::string& resolved, const std::string& root)
{
    // For root "/a/b", "/a/bc" shares the prefix but has 'c' where '/' must stand, so it is
    // refused. The root itself is refused too, being no longer than root.
    return resolved.size() > root.size() && resolved.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || resolved[root.size()] == '/');
}

} // namespace

bool PosixFolder::ListFiles(const std::string& folder, size_t maxFiles, std::vector<std::string>& paths)
{
    std::string root;
    struct stat status {};
    if (folder.empty() || !PosixPath::Resolve(folder, root) || ::stat(root.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode)) {
        return false;
    }
    // The caller's earlier entries count neither towards maxFiles nor in the sort.
    const size_t first = paths.size();
    std::set<std::pair<dev_t, ino_t>> entered{{status.st_dev, status.st_ino}};
    std::vector<PendingFolder> pending{{folder.back() == '/' ? folder : folder + "/", 0}};
    while (!pending.empty() && paths.size() - first < maxFiles) {
        PendingFolder current = std::move(pending.back());
        pending.pop_back();
        DIR* listing = ::opendir(current.path.c_str());
        // A folder that cannot be opened is skipped and the walk goes on.
        if (listing == nullptr) {
            continue;
        }
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
                continue;
            }
            std::string path = current.path + entry->d_name;
            // The entry's type spares a plain file its two stat calls; links
            // and file systems that do not say are examined.
            bool file = entry->d_type == DT_REG;
            struct stat followed {};
            if (!file) {
                std::string target;
                if ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                    (!PosixPath::Resolve(path, target) || !Inside(target, root))) {
                    continue;
                }
                if (::stat(path.c_str(), &followed) != 0) {
                    continue;
                }
                file = S_ISREG(followed.st_mode);
            }
            // Depth is tested before the insert, so a folder refused as too deep is not marked
            // entered and a shorter route can still reach it. The root has depth 0, so the deepest
            // folder entered has depth 63.
            if (file) {
                paths.push_back(std::move(path));
                if (paths.size() - first >= maxFiles) {
                    break;
                }
            } else if (S_ISDIR(followed.st_mode) && current.depth + 1 < kMaxDepth &&
                       entered.insert({followed.st_dev, followed.st_ino}).second) {
                pending.push_back({path + "/", current.depth + 1});
            }
        }
        ::closedir(listing);
    }
    std::sort(paths.begin() + std::ptrdiff_t(first), paths.end());
    return true;
}

} // namespace KS
