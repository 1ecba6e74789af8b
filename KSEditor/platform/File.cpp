/*
 * Seeks from the beginning, then reads or writes, so the file's own position moves with each call.
 */
#include "platform/File.h"

namespace KS {

size_t File::ReadOffset(int64_t offset, void* buffer, size_t count)
{
    Seek(offset, kFileOriginBeginning);
    return Read(buffer, count);
}

size_t File::WriteOffset(int64_t offset, const void* data, size_t count)
{
    Seek(offset, kFileOriginBeginning);
    return Write(data, count);
}

} // namespace KS
