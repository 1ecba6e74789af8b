#pragma once

#include <cstdio>
#include <string>

#include "platform/File.h"

namespace KS {

// A file on disk over a C stream. An open that failed leaves a null stream;
// the file system never hands such an object out.
class File_Disk : public File {
public:
    // create: in read-and-write mode, a missing file is created.
    File_Disk(const char* name, const char* fullPath, FileMode_t mode, bool create);
    ~File_Disk() override;

    bool IsOpen() const { return mStream != nullptr; }

    const char* GetName() const override { return mName.c_str(); }
    const char* GetFullPath() const override { return mFullPath.c_str(); }
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    // The size at open, or the furthest byte written since when further.
    int64_t Length() const override { return mLength; }
    void SetLength(size_t) override {}
    int64_t Tell() const override;
    int Seek(int64_t offset, FileOrigin_t origin) override;

private:
    std::string mName;
    std::string mFullPath;
    FileMode_t mMode;
    int64_t mLength = 0;
    std::FILE* mStream = nullptr;  // null when the open failed
};

} // namespace KS
