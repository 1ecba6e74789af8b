#include "shell/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KS {

ByteBuffer BoundedFile::Read(const std::string& path, uint64_t limit)
{
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return {};
    }
    struct stat status {};
    if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0 ||
        uint64_t(status.st_size) > limit) {
        ::close(file);
        return {};
    }
    ByteBuffer bytes = ByteBuffer::Allocate(size_t(status.st_size));
    size_t done = 0;
    while (done < bytes.Size()) {
        const ssize_t read = ::read(file, bytes.Data() + done, bytes.Size() - done);
        if (read <= 0) {
            ::close(file);
            return {};
        }
        done += size_t(read);
    }
    ::close(file);
    return bytes;
}

bool BoundedFile::Read(const std::string& path, uint64_t limit, std::string& text)
{
    const ByteBuffer bytes = Read(path, limit);
    text.assign(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
    return bytes.Size() > 0;
}

} // namespace KS
