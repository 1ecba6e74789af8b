/*
 * Reads small files whole within a size limit, moves unusable ones aside, and finds the real file
 * behind a symbolic link before a save. The functions keep no state between calls; a failed read
 * comes back as an empty buffer, so callers test the size.
 */
#include "shell/BoundedFile.h"

#include "core/PosixFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace KS {

ByteBuffer BoundedFile::Read(const std::string& path, uint64_t limit)
{
    uint64_t size = 0;
    const int file = PosixFile::OpenRegularForReading(path.c_str(), &size);
    if (file < 0) {
        return {};
    }
    ByteBuffer bytes;
    // The size is checked before allocating, so an oversized file costs no memory.
    if (size > 0 && size <= limit) {
        bytes = ByteBuffer::Allocate(size_t(size));
        // A partly read file is dropped whole, so callers do not see truncated settings.
        if (!PosixFile::ReadAll(file, bytes.Data(), bytes.Size())) {
            bytes = {};
        }
    }
    PosixFile::Close(file);
    return bytes;
}

bool BoundedFile::Read(const std::string& path, uint64_t limit, std::string& text)
{
    const ByteBuffer bytes = Read(path, limit);
    text.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    return bytes.Size() > 0;
}

void BoundedFile::KeepUnreadable(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    const std::string kept = path + ".bad";
    bool moved = ::rename(path.c_str(), kept.c_str()) == 0;
    struct stat older {};
    // The plain rename is tried first. The older entry is removed only after that fails, and rmdir
    // succeeds only on an empty folder.
    if (!moved && ::lstat(kept.c_str(), &older) == 0) {
        // A file over a folder or a folder over a file: the older copy goes first.
        moved = (S_ISDIR(older.st_mode) ? ::rmdir(kept.c_str()) : ::unlink(kept.c_str())) == 0 &&
                ::rename(path.c_str(), kept.c_str()) == 0;
    }
    if (moved) {
        std::fprintf(stderr, "%s could not be read: kept as %s, the defaults used\n", path.c_str(), kept.c_str());
    } else {
        std::fprintf(stderr, "%s could not be read nor kept aside (%s): the defaults used\n", path.c_str(),
                     std::strerror(errno));
    }
}

std::string BoundedFile::WriteTarget(const std::string& path)
{
    std::string target = path;
    // A bounded chain: a loop of links ends as the path it started from.
    for (int step = 0; step < 40; ++step) {
        struct stat status {};
        // A link to a missing file ends here too, so the save creates the file the link names.
        if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return target;
        }
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof(link) - 1);
        if (length <= 0) {
            return path;
        }
        const std::string next(link, size_t(length));
        const size_t slash = target.find_last_of('/');
        // A relative link counts from the link's own folder: "/a/b.ini" leading to "c.ini" gives
        // "/a/c.ini".
        target = next[0] == '/' || slash == std::string::npos ? next : target.substr(0, slash + 1) + next;
    }
    return path;
}

} // namespace KS
