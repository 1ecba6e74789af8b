#pragma once

#include <memory>
#include <string>

#include "platform/File.h"

namespace KS {

// A file held in memory: a buffer of its own that grows on write, a buffer
// lent by the caller, or the caller's constant bytes. Bytes it does not own
// are never freed, replaced or written past their size: writes are cut to fit.
class File_Memory : public File {
public:
    File_Memory();
    explicit File_Memory(const char* name);
    File_Memory(const char* name, const char* path);
    // A lent buffer of size bytes, written from its start.
    File_Memory(const char* name, char* buffer, size_t size);
    // Read-only over the caller's bytes, all size of them readable.
    File_Memory(const char* name, const char* data, size_t size);

    const char* GetName() const override { return mName.c_str(); }
    const char* GetFullPath() const override { return mName.c_str(); }
    size_t Read(void* buffer, size_t count) override;
    size_t Write(const void* data, size_t count) override;
    int64_t Length() const override { return int64_t(mLength); }
    void SetLength(size_t length) override;
    int64_t Tell() const override { return int64_t(mPosition); }
    int Seek(int64_t offset, FileOrigin_t origin) override;

    // release: an owned buffer is freed; otherwise it is kept for reuse.
    void Clear(bool release);
    // Becomes a read-only view of the caller's bytes, which the caller keeps.
    void SetData(const char* data, int length);
    // Bytes allocated or lent.
    size_t Capacity() const { return mCapacity; }

private:
    bool Owns() const { return mOwned != nullptr; }
    // Room for needed bytes, content and terminating zero together: an owned
    // buffer grows; false when a buffer not owned is too small.
    bool Reserve(size_t needed, const char* operation);

    std::string mName;
    std::string mPath;
    FileMode_t mMode = kFileModeWrite;
    size_t mMaxSize = 0;    // bytes of a lent buffer; 0 otherwise
    size_t mLength = 0;     // at most mCapacity
    size_t mCapacity = 0;   // bytes allocated or lent
    size_t mPosition = 0;   // offset from mStart, at most mLength
    std::unique_ptr<char[]> mOwned;  // set exactly when the buffer is the file's own
    char* mStart = nullptr;          // the owned buffer or the caller's bytes
};

} // namespace KS
