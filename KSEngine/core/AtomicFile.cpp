#include "core/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/PosixFile.h"

namespace KS {

namespace {

// Temporary names need only be unique among this process's saves: O_EXCL
// settles clashes with anyone else.
std::atomic<uint64_t> sTemporaryCount{0};
constexpr int kNameAttempts = 100;

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Hidden, and tied to the target's name, so a file left by a crash is easy to place.
std::string TemporaryNameFor(const std::string& target)
{
    size_t slash = target.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    char suffix[48];
    std::snprintf(suffix, sizeof(suffix), ".%ld-%llu.tmp", long(::getpid()),
                  (unsigned long long)sTemporaryCount.fetch_add(1, std::memory_order_relaxed));
    return folder + "." + name + suffix;
}

// The rename is only durable once the folder's entry is on disk; file systems
// that cannot sync a folder have nothing more to do.
void SyncFolder(const std::string& folder)
{
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

} // namespace

bool AtomicFile::Replace(const char* path, const uint8_t* bytes, uint64_t length)
{
    AtomicFile file;
    return file.Open(path) && file.Write(bytes, length) && file.Commit();
}

bool AtomicFile::Open(const char* path)
{
    Abandon();
    if (path == nullptr || path[0] == '\0') {
        errno = EINVAL;
        return false;
    }
    mTarget = path;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        mTemporary = TemporaryNameFor(mTarget);
        mFile = ::open(mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (mFile >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (mFile < 0) {
        mTemporary.clear();
        return false;
    }
    // A replaced file keeps its permissions (a private preferences file stays private).
    struct stat status {};
    if (::stat(path, &status) == 0 && S_ISREG(status.st_mode)) {
        ::fchmod(mFile, status.st_mode & 07777);
    }
    return true;
}

bool AtomicFile::Write(const uint8_t* bytes, uint64_t length)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    return PosixFile::WriteAll(mFile, bytes, length);
}

bool AtomicFile::Commit()
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    // A failed sync or close can be the first report of a failed write.
    bool written = ::fsync(mFile) == 0;
    written = ::close(mFile) == 0 && written;
    mFile = -1;
    if (!written || ::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
        int reason = errno;
        Abandon();
        errno = reason;
        return false;
    }
    mTemporary.clear();
    SyncFolder(FolderOf(mTarget));
    return true;
}

void AtomicFile::Abandon()
{
    int reason = errno;
    if (mFile >= 0) {
        ::close(mFile);
        mFile = -1;
    }
    if (!mTemporary.empty()) {
        ::unlink(mTemporary.c_str());
        mTemporary.clear();
    }
    errno = reason;
}

} // namespace KS
