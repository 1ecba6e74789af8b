/*
 * Joins and trims Linux paths and lists a folder tree into a FolderDescription.
 * GetDirectoryListing opens the top folder and hands its descriptor to ListFolder, which calls
 * itself for each subfolder it may enter. One Walk travels through those calls, so the entry
 * budget, the one-time warnings and the chain of open folders belong to the whole listing.
 * Subfolders are opened relative to their parent's descriptor rather than by full path.
 */
#include "platform/FileSystem_Linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "platform/ClientCommon_Linux.h"
#include "platform/FileDescription.h"
#include "platform/FolderDescription.h"

namespace KS {

FileSystem_Linux gFileSystem_Linux;

namespace {

bool EndsWith(const std::string& text, const char* suffix)
{
    // The size test comes first because the subtraction would wrap for a text shorter than the
    // suffix.
    const std::string tail(suffix);
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

FileSystem_Base* gFileSystem = &gFileSystem_Linux;

// One listing's state: what bounds it, and the folders it is inside.
struct FileSystem_Linux::Walk {
    std::string root;  // resolved; links must land inside it
    // Counted across the whole tree, not per folder.
    int entries = 0;
    bool depthReported = false;
    bool entriesReported = false;
    std::vector<std::pair<dev_t, ino_t>> open;  // the folders on the walk, root first
};

// A null relative leaves the executable path itself as the search directory. With "/opt/app/bin"
// and "../data" the joined text is "/opt/app/bin/../data/" before collapsing.
void FileSystem_Linux::Initialize(const char* executablePath, const char* relative)
{
    ClientCommon_Linux::Log_Debug("Initializing File System");
    const std::string executable = MakePathCollapsed(executablePath != nullptr ? executablePath : "");
    ClientCommon_Linux::Log_Debug("Executable Path: %s", executable.c_str());
    std::string search = executable;
    if (relative != nullptr) {
        if (search.empty() || search.back() != '/') {
            search += '/';
        }
        search += relative;
        if (search.back() != '/') {
            search += '/';
        }
    }
    SetSearchDirectory(MakePathCollapsed(search));
    ClientCommon_Linux::Log_Debug("Search Directory: %s", GetSearchDirectory().c_str());
}

bool FileSystem_Linux::FileExists(const char* path) const
{
    // access follows links, so a link whose target is gone counts as missing, while a folder
    // counts as existing.
    return path != nullptr && access(path, F_OK) == 0;
}

std::string FileSystem_Linux::BuildOSPath(const char* directory, const char* name) const
{
    // Plain concatenation: no separator is added, so directory has to bring its own trailing
    // slash.
    return std::string(directory != nullptr ? directory : "") + (name != nullptr ? name : "");
}

std::string FileSystem_Linux::GetFileName(const std::string& path) const
{
    // A path ending in a slash gives an empty name.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileSystem_Linux::RelativeToProject(const std::string& fullPath) const
{
    const std::string& project = GetProjectDirectory();
    // The slash test keeps sibling folders apart: with project "/w/a", "/w/a/x" becomes "x" but
    // "/w/ab/x" is returned whole. The size test makes reading the character after the prefix
    // valid.
    if (project.empty() || fullPath.size() <= project.size() || fullPath.compare(0, project.size(), project) != 0 ||
        fullPath[project.size()] != '/') {
        return fullPath;
    }
    return fullPath.substr(project.size() + 1);
}

void FileSystem_Linux::SetBounds(int maxDepth, int maxEntries)
{
    mMaxDepth = maxDepth;
    mMaxEntries = maxEntries;
}

void FileSystem_Linux::GetDirectoryListing(const std::string& path, FolderDescription& folder)
{
    folder.Reset();
    // The trailing slash lets ListFolder append entry names directly.
    folder.fullPath = path.empty() || path.back() == '/' ? path : path + "/";
    const int folderFd = open(folder.fullPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        return;
    }
    Walk walk;
    // Links may land anywhere in the project, or in the listed folder when it lies outside one.
    const std::string project = ResolvedPath(GetProjectDirectory());
    const std::string listed = ResolvedPath(folder.fullPath);
    walk.root = IsInsideFolder(listed, project) ? project : listed;
    ListFolder(folderFd, 0, walk, folder);
}

void FileSystem_Linux::ListFolder(int folderFd, int depth, Walk& walk, FolderDescription& folder)
{
    // Takes over folderFd and closes it on every way out.
    struct stat self {};
    if (fstat(folderFd, &self) != 0) {
        close(folderFd);
        return;
    }
    // Device and inode identify a folder whatever path led to it, which is how a folder mounted
    // inside itself is recognised.
    walk.open.emplace_back(self.st_dev, self.st_ino);
    // On success the stream owns the descriptor and closedir closes it; only the failure branch
    // closes it by hand.
    DIR* directory = fdopendir(folderFd);
    if (directory == nullptr) {
        close(folderFd);
        walk.open.pop_back();
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.') {
            continue;  // dot-files, "." and ".." alike
        }
        // Because the count is shared, the callers up the tree also stop at their next visible
        // entry. What was gathered so far stays in the listing.
        if (walk.entries >= mMaxEntries) {
            if (!walk.entriesReported) {
                ClientCommon_Linux::Log_Warning("Listing stopped at %d entries: %s", mMaxEntries, folder.fullPath.c_str());
                walk.entriesReported = true;
            }
            break;
        }
        struct stat status {};
        // Not following links here makes a link show up as a link, so the test below can check
        // where it lands.
        if (fstatat(dirfd(directory), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        const std::string fullPath = folder.fullPath + name;
        if (S_ISLNK(status.st_mode)) {
            if (!IsInsideFolder(ResolvedPath(fullPath), walk.root)) {
                continue;
            }
        }
        // Counted only after the link check, so links left out use none of the budget.
        ++walk.entries;
        // Bundles such as "*.app" folders are files to the browser; links are never descended.
        if (S_ISDIR(status.st_mode) && !EndsWith(name, ".app")) {
            // The folder is added before the checks below, so one that is not entered still
            // appears, without children.
            auto child = std::make_unique<FolderDescription>();
            child->name = name;
            child->fullPath = fullPath + "/";
            child->relativePath = RelativeToProject(child->fullPath);
            child->parent = &folder;
            // The reference stays valid after the move and when the vector grows, since only the
            // owning pointer moves.
            FolderDescription& added = *child;
            folder.children.push_back(std::move(child));
            bool onWalk = false;
            for (const std::pair<dev_t, ino_t>& open : walk.open) {
                onWalk = onWalk || (open.first == status.st_dev && open.second == status.st_ino);
            }
            if (onWalk) {
                continue;
            }
            // The top folder is depth 0. With mMaxDepth at 2 it and its direct subfolders are
            // read, and folders one level further down are listed but not opened.
            if (depth + 1 >= mMaxDepth) {
                if (!walk.depthReported) {
                    ClientCommon_Linux::Log_Warning("Listing stopped at %d levels: %s", mMaxDepth, added.fullPath.c_str());
                    walk.depthReported = true;
                }
                continue;
            }
            // O_NOFOLLOW makes the open fail if the folder was swapped for a link after the
            // fstatat above.
            const int childFd =
                openat(dirfd(directory), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                ListFolder(childFd, depth + 1, walk, added);
            }
            continue;
        }
        // Links, ".app" folders and whatever else is not a plain folder end up here as files.
        auto file = std::make_unique<FileDescription>();
        file->name = name;
        file->fullPath = fullPath;
        file->relativePath = RelativeToProject(fullPath);
        file->parent = &folder;
        file->extension = GetFileExtension(name);
        folder.children.push_back(std::move(file));
    }
    closedir(directory);
    // Leaves only the ancestors of the next folder on the walk.
    walk.open.pop_back();
    folder.SortItems();
}

} // namespace KS
