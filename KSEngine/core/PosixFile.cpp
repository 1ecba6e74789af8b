/*
 * Wraps the POSIX descriptor calls and keeps no state of its own: a caller gets a descriptor from
 * an opening call, passes it to the others and ends with Close. ReadAll and WriteAll move the
 * descriptor's position, which Seek sets and Position reports, while ReadAt and WriteAt take their
 * own offset. The four transfer loops start again after EINTR and carry on after a partial
 * transfer, so callers need no loop.
 */
#include "core/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KS {

int PosixFile::OpenRegularForReading(const char* path, uint64_t* outSize, bool followLinks)
{
    // Non-blocking, so that opening a FIFO without a writer returns at once to be
    // refused below instead of waiting for ever; regular files then read as usual.
    int file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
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
        // Only O_NONBLOCK is cleared; the other status flags are written back as they were read.
        int flags = ::fcntl(file, F_GETFL);
        if (flags < 0 || ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            reason = errno;
        }
    }
    // The reason was saved because close may overwrite errno; outSize stays untouched on this
    // path.
    if (reason != 0) {
        ::close(file);
        errno = reason;
        return -1;
    }
    *outSize = uint64_t(status.st_size);
    return file;
}

int PosixFile::OpenForUpdate(const char* path)
{
    return ::open(path, O_RDWR | O_CLOEXEC);
}

int PosixFile::OpenForAppending(const char* path)
{
    // With O_APPEND each write lands at the end of the file, wherever Seek has put the position.
    // The umask narrows 0666.
    return ::open(path, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

bool PosixFile::CreateEmpty(const char* path)
{
    int file = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return file >= 0 && Close(file);
}

bool PosixFile::Close(int file)
{
    return ::close(file) == 0;
}

bool PosixFile::ReadAll(int file, uint8_t* bytes, uint64_t length)
{
    // With length 10 and a first read of 4, bytes moves on by 4 and 6 remain for the next turn. A
    // length of zero succeeds without a read.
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

// An error and the end of the file both end the loop with a short count, so a caller compares the
// result with length.
size_t PosixFile::ReadAt(int file, uint8_t* bytes, size_t length, int64_t offset)
{
    size_t done = 0;
    while (done < length) {
        ssize_t got = ::pread(file, bytes + done, length - done, off_t(offset) + off_t(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += size_t(got);
    }
    return done;
}

bool PosixFile::WriteAt(int file, const uint8_t* bytes, size_t length, int64_t offset)
{
    size_t done = 0;
    while (done < length) {
        ssize_t written = ::pwrite(file, bytes + done, length - done, off_t(offset) + off_t(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            return false;
        }
        done += size_t(written);
    }
    return true;
}

bool PosixFile::Seek(int file, uint64_t position)
{
    return ::lseek(file, off_t(position), SEEK_SET) == off_t(position);
}

int64_t PosixFile::Position(int file)
{
    // Moving by zero from the current place changes nothing and returns the offset.
    return int64_t(::lseek(file, 0, SEEK_CUR));
}

bool PosixFile::Size(int file, uint64_t* outSize)
{
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        return false;
    }
    *outSize = uint64_t(status.st_size);
    return true;
}

bool PosixFile::Resize(int file, uint64_t length)
{
    // Growing the file fills the new part with zeros; the descriptor's position does not move.
    return ::ftruncate(file, off_t(length)) == 0;
}

bool PosixFile::RegularFileSize(const char* path, uint64_t* outSize)
{
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    *outSize = uint64_t(status.st_size);
    return true;
}

bool PosixFile::Remove(const char* path)
{
    return std::remove(path) == 0;
}

} // namespace KS
