#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

enum FileMode_t : int32_t {
    kFileModeRead = 0,
    kFileModeWrite = 1,      // truncates
    kFileModeReadWrite = 2,  // the file must exist
    kFileModeAppend = 3,
};

// Beginning is 2, not 0.
enum FileOrigin_t : int32_t {
    kFileOriginCurrent = 0,
    kFileOriginEnd = 1,
    kFileOriginBeginning = 2,
};

// An open file the platform layer and the render system read by name. No
// operation throws: misuse is one warning line and a neutral answer. The
// caller owns the object and deletes it through this base.
class File {
public:
    File() = default;
    virtual ~File() = default;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // The name the file was opened with.
    virtual const char* GetName() const = 0;
    // The path actually opened.
    virtual const char* GetFullPath() const = 0;
    // Bytes read.
    virtual size_t Read(void* buffer, size_t count) = 0;
    size_t ReadOffset(int64_t offset, void* buffer, size_t count);
    // Bytes written.
    virtual size_t Write(const void* data, size_t count) = 0;
    size_t WriteOffset(int64_t offset, const void* data, size_t count);
    virtual int64_t Length() const = 0;
    virtual void SetLength(size_t length) = 0;
    // Bytes from the beginning.
    virtual int64_t Tell() const = 0;
    // 0 on success, -1 on failure.
    virtual int Seek(int64_t offset, FileOrigin_t origin) = 0;
};

} // namespace KS
