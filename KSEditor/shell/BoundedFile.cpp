#include "shell/BoundedFile.h"

#include "core/PosixFile.h"

namespace KS {

ByteBuffer BoundedFile::Read(const std::string& path, uint64_t limit)
{
    uint64_t size = 0;
    const int file = PosixFile::OpenRegularForReading(path.c_str(), &size);
    if (file < 0) {
        return {};
    }
    ByteBuffer bytes;
    if (size > 0 && size <= limit) {
        bytes = ByteBuffer::Allocate(size_t(size));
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

} // namespace KS
