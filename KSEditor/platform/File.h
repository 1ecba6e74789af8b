#pragma once

#include <cstdio>

namespace KS {

// A file opened for reading by FileSystem_Base; closed when deleted.
class File {
public:
    explicit File(std::FILE* stream) : mStream(stream) {}
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Size in bytes; 0 when it cannot be told.
    virtual unsigned long Length() const;
    // Reads up to bytes from the current position; answers the bytes read.
    virtual unsigned long Read(void* buffer, unsigned long bytes);

private:
    std::FILE* mStream;
};

} // namespace KS
