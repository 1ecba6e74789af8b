#include "platform/File.h"

#include <sys/stat.h>

namespace KS {

File::~File()
{
    std::fclose(mStream);
}

unsigned long File::Length() const
{
    struct stat status {};
    if (fstat(fileno(mStream), &status) != 0 || status.st_size < 0) {
        return 0;
    }
    return (unsigned long)status.st_size;
}

unsigned long File::Read(void* buffer, unsigned long bytes)
{
    return (unsigned long)std::fread(buffer, 1, bytes, mStream);
}

} // namespace KS
