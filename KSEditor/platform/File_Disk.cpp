/*
 * Reads and writes a disk file through a C stream that the constructor opens and the destructor
 * closes. The constructor also measures the length by seeking to the end, and Write raises it as
 * the file grows. Without a stream, Read, Write and Tell give 0, and Seek with a valid origin
 * gives -1.
 */
#include "platform/File_Disk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ClientCommon_Linux.h"

namespace KS {

namespace {

// Indexed by FileMode_t, so the order must match the enum; the constructor's range check guards
// the lookup.
const char* const MODE_MAPPING[] = {"rb", "wb", "r+b", "a+"};
// Indexed by FileOrigin_t in the order current, end, beginning.
const int SEEK_MAPPING[] = {SEEK_CUR, SEEK_END, SEEK_SET};

// Append mode is refused for reading even though its "a+" stream would allow it.
bool CanRead(FileMode_t mode)
{
    return mode == kFileModeRead || mode == kFileModeReadWrite;
}

} // namespace

File_Disk::File_Disk(const char* name, const char* fullPath, FileMode_t mode, bool create)
    : mName(name != nullptr ? name : ""), mFullPath(fullPath != nullptr ? fullPath : ""), mMode(mode)
{
    if (mode < kFileModeRead || mode > kFileModeAppend) {
        ClientCommon_Linux::Log_Warning(" %s Invalid file open mode", "File_Disk");
        return;
    }
    mStream = std::fopen(mFullPath.c_str(), MODE_MAPPING[mode]);
    // "r+b" fails on a missing file, and "w+b" creates one. The order matters because "w+b" would
    // empty an existing file.
    if (mStream == nullptr && create && mode == kFileModeReadWrite) {
        mStream = std::fopen(mFullPath.c_str(), "w+b");
    }
    if (mStream == nullptr) {
        // Saved first, since logging may change errno.
        const int error = errno;
        ClientCommon_Linux::Log_Warning("Failed to open %s (%d: %s)", mName.c_str(), error, std::strerror(error));
        return;
    }
    // The length comes from the end position, then the stream returns to where it was. A failed
    // ftell gives -1, which is clamped to 0.
    const int64_t remembered = Tell();
    Seek(0, kFileOriginEnd);
    mLength = std::max<int64_t>(Tell(), 0);
    Seek(remembered, kFileOriginBeginning);
}

File_Disk::~File_Disk()
{
    if (mStream != nullptr) {
        std::fclose(mStream);
    }
}

size_t File_Disk::Read(void* buffer, size_t count)
{
    if (count == 0) {
        ClientCommon_Linux::Log_Warning("%s %s File is Empty!", "Read", mName.c_str());
    }
    if (!CanRead(mMode)) {
        ClientCommon_Linux::Log_Warning("%s %s not opened in read mode", "Read", mName.c_str());
        return 0;
    }
    if (count == 0 || mStream == nullptr) {
        return 0;
    }
    const size_t read = std::fread(buffer, 1, count, mStream);
    // A short read at the end of the file is normal and stays silent. Only a stream error is
    // logged, and it is cleared so that it is not reported again by the next read.
    if (read < count && std::ferror(mStream) != 0) {
        const int error = std::ferror(mStream);
        std::clearerr(mStream);
        ClientCommon_Linux::Log_Warning("%s fread %s: fserror %d\n", "Read", mName.c_str(), error);
    }
    return read;
}

// The length follows the stream position: in a 100-byte file, 10 bytes written at 20 end at 30 and
// the length stays 100, while 10 written at 95 raise it to 105.
size_t File_Disk::Write(const void* data, size_t count)
{
    if (mMode == kFileModeRead) {
        ClientCommon_Linux::Log_Warning("%s %s not opened in write mode", "Write", mName.c_str());
        return 0;
    }
    if (count == 0 || mStream == nullptr) {
        return 0;
    }
    const char* next = static_cast<const char*>(data);
    size_t left = count;
    while (left > 0) {
        const size_t written = std::fwrite(next, 1, left, mStream);
        if (written == 0) {
            return 0;
        }
        next += written;
        left -= written;
    }
    // Rewriting inside the file leaves its size; only bytes past the end grow it.
    mLength = std::max(mLength, Tell());
    return count;
}

int64_t File_Disk::Tell() const
{
    return mStream != nullptr ? int64_t(std::ftell(mStream)) : 0;
}

int File_Disk::Seek(int64_t offset, FileOrigin_t origin)
{
    // Keeps the lookup in SEEK_MAPPING within its three entries.
    if (origin < kFileOriginCurrent || origin > kFileOriginBeginning) {
        ClientCommon_Linux::Log_Warning("%s bad origin for %s\n", "Seek", mName.c_str());
        return 0;
    }
    if (mStream == nullptr) {
        return -1;
    }
    // From the end, a negative offset moves back into the file, as fseek defines it.
    return std::fseek(mStream, long(offset), SEEK_MAPPING[origin]);
}

} // namespace KS
