#include "platform/FileWatcher_Linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/ClientCommon_Linux.h"
#include "platform/FileSystem_Base.h"

namespace KS {

namespace {

constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                 IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
constexpr uint32_t kFileChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE;

} // namespace

FileWatcher_Linux::FileWatcher_Linux(Hooks hooks, double latencySeconds)
    : mHooks(std::move(hooks)), mLatency(latencySeconds)
{
}

FileWatcher_Linux::~FileWatcher_Linux()
{
    Stop();
}

void FileWatcher_Linux::Stop()
{
    if (mInotify >= 0) {
        close(mInotify);
    }
    mInotify = -1;
    mFolders.clear();
    mChanged.clear();
    mBatchOpen = mRelist = mRewatch = false;
}

bool FileWatcher_Linux::SubscribeFileSystemChanges(const std::string& folder)
{
    Stop();
    mRoot = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    mResolvedRoot = FileSystem_Base::ResolvedPath(mRoot);
    mLimitReported = false;
    mInotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mInotify < 0) {
        ClientCommon_Linux::Log_Warning("File watching not started: %s", std::strerror(errno));
        return false;
    }
    WatchTree(mRoot, 0);
    return true;
}

void FileWatcher_Linux::WatchTree(const std::string& folder, int depth)
{
    // The project folder is watched where it leads. Below it a path ending in "/" would make the kernel
    // follow a link at its end despite IN_DONT_FOLLOW, so the slash goes; a folder on the way swapped
    // for a link since is caught by where the watched folder lies.
    const std::string watched = depth == 0 || folder.size() < 2 ? folder : folder.substr(0, folder.size() - 1);
    const int watch = inotify_add_watch(mInotify, watched.c_str(), kFolderMask);
    if (watch >= 0 && depth > 0 && !FileSystem_Base::IsInsideFolder(FileSystem_Base::ResolvedPath(watched), mResolvedRoot)) {
        // A folder already watched answers with its own descriptor: only a new watch is taken away.
        if (mFolders.count(watch) == 0) {
            inotify_rm_watch(mInotify, watch);
        }
        return;
    }
    if (watch < 0) {
        if (errno == ENOSPC && !mLimitReported) {
            ClientCommon_Linux::Log_Warning(
                "File watching is partial: the system's limit of watches is reached (fs.inotify.max_user_watches)");
            mLimitReported = true;
        }
        return;
    }
    mFolders[watch] = folder;
    if (depth + 1 >= kMaxDepth) {
        return;
    }
    const int handle = open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (depth > 0 ? O_NOFOLLOW : 0));
    DIR* directory = handle >= 0 ? fdopendir(handle) : nullptr;
    if (directory == nullptr) {
        if (handle >= 0) {
            close(handle);
        }
        return;
    }
    while (const dirent* entry = readdir(directory)) {
        // Dot-folders stay unlisted, so their churn (a .git folder) is not watched either.
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat status {};
        if (fstatat(dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            WatchTree(folder + entry->d_name + "/", depth + 1);
        }
    }
    closedir(directory);
}

bool FileWatcher_Linux::Update()
{
    if (mInotify < 0) {
        return false;
    }
    ReadEvents();
    if (!mBatchOpen || std::chrono::steady_clock::now() - mBatchStart < mLatency) {
        return false;
    }
    CloseBatch();
    return true;
}

void FileWatcher_Linux::ReadEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t length = read(mInotify, buffer, sizeof(buffer));
        if (length <= 0) {
            if (length < 0 && errno == EINTR) {
                continue;
            }
            return;  // EAGAIN: nothing more now
        }
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            const ssize_t size = ssize_t(sizeof(inotify_event) + event->len);
            if (size > length - offset) {
                break;
            }
            Note(event->wd, event->mask, event->len > 0 ? event->name : "");
            offset += size;
        }
    }
}

void FileWatcher_Linux::Note(int watch, uint32_t mask, const char* name)
{
    // A watch taken away (its folder gone, or a rewatch) is no change of its own.
    if ((mask & IN_IGNORED) != 0) {
        mFolders.erase(watch);
        return;
    }
    if (!mBatchOpen) {
        mBatchOpen = true;
        mBatchStart = std::chrono::steady_clock::now();
    }
    if ((mask & IN_Q_OVERFLOW) != 0) {
        mRelist = mRewatch = true;
        return;
    }
    const auto folder = mFolders.find(watch);
    if (folder == mFolders.end() || name[0] == '\0') {
        mRelist = mRelist || (mask & IN_DELETE_SELF) != 0;
        return;
    }
    const std::string path = folder->second + name;
    if ((mask & IN_ISDIR) != 0) {
        mRelist = true;
        if ((mask & (IN_MOVED_FROM | IN_MOVED_TO)) != 0) {
            mRewatch = true;  // the watches below it name the old path
        } else if ((mask & IN_CREATE) != 0 && name[0] != '.') {
            WatchTree(path + "/", 1);
        }
        return;
    }
    if ((mask & kFileChanges) == 0) {
        return;
    }
    mRelist = true;
    Change& change = mChanged[path];
    if ((mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
        change.appeared = true;
        change.vanished = false;
    } else if ((mask & (IN_DELETE | IN_MOVED_FROM)) != 0) {
        change.vanished = true;
    }
}

void FileWatcher_Linux::CloseBatch()
{
    if (mRewatch) {
        const std::string root = mRoot;
        const int inotify = mInotify;
        for (const auto& [watch, folder] : mFolders) {
            inotify_rm_watch(inotify, watch);
        }
        mFolders.clear();
        WatchTree(root, 0);
    }
    std::map<std::string, Change> changed;
    changed.swap(mChanged);
    const bool relist = mRelist;
    mBatchOpen = mRelist = mRewatch = false;
    if (relist && mHooks.relist) {
        mHooks.relist();
    }
    for (const auto& [path, change] : changed) {
        // A file that came and went inside one batch (a save's temporary file) was never an asset.
        if (change.appeared && change.vanished) {
            continue;
        }
        ClientCommon_Linux::Log_Info("Refresh asset: %s", path.c_str());
        if (mHooks.reload) {
            mHooks.reload(path);
        }
    }
}

} // namespace KS
