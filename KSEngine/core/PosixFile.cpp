#include "core/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KS {

int PosixFile::OpenRegularForReading(const char* path, uint64_t* outSize)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once to be
    // refused below instead of waiting for ever; regular files then read as usual.
    int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) {
        return -1;
    }
    // Folders and devices are refused here, before anyone sizes a buffer from them.
    struct stat status {};
    int reason = 0;
    if (::fstat(file, &status) != 0) {
        reason = errno;
    } else if (!S_ISREG(status.st_mode)) {
        reason = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    } else {
        int flags = ::fcntl(file, F_GETFL);
        if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            reason = errno;
        }
    }
    if (reason != 0) {
        ::close(file);
        errno = reason;
        return -1;
    }
    *outSize = uint64_t(status.st_size);
    return file;
}

bool PosixFile::ReadAll(int file, uint8_t* bytes, uint64_t length)
{
    while (length > 0) {
        ssize_t got = ::read(file, bytes, size_t(length));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got == 0) {
                errno = EIO;  // the file ended early
            }
            return false;
        }
        bytes += got;
        length -= uint64_t(got);
    }
    return true;
}

bool PosixFile::WriteAll(int file, const uint8_t* bytes, uint64_t length)
{
    while (length > 0) {
        ssize_t written = ::write(file, bytes, size_t(length));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        bytes += written;
        length -= uint64_t(written);
    }
    return true;
}

} // namespace KS
