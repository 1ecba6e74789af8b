#pragma once

#include <cstdint>

#include "core/ByteBuffer.h"
#include "core/Object.h"

namespace KS {

// Every file the engine reads or writes goes through one of these. Paths are
// NUL-terminated UTF-8. A successful load, direct or asynchronous, hands the
// caller an owning buffer.
//
// Asynchronous protocol, driven by a loader job for one path:
//   StartLoad(path); then on each step: LoadError -> CompleteLoad(path);
//   else LoadComplete -> CompleteLoad(path) hands over the bytes; else retry.
class StorageInterface : public Object {
public:
    // Asset decoders take int32 lengths, so no storage reads a larger file:
    // it is refused from its size, before anything is allocated.
    static constexpr uint64_t kMaxLoadSize = uint64_t(INT32_MAX);

    // Writes the whole file; the caller keeps its bytes.
    virtual bool Save(const char* path, const uint8_t* bytes, uint64_t length) = 0;
    // Reads the whole file into an owning buffer; on failure outBytes is left empty.
    virtual bool Load(const char* path, ByteBuffer& outBytes) = 0;
    virtual bool Exists(const char* path) = 0;

    virtual void StartLoad(const char* path) = 0;
    // True once a result is parked for the path, failed or not; the result
    // stays parked and outBytes borrows its bytes (none for a failure) until
    // the path's next StartLoad or CompleteLoad.
    virtual bool LoadComplete(const char* path, ByteBuffer& outBytes) = 0;
    // True when the parked result for the path is a failure.
    virtual bool LoadError(const char* path) = 0;
    // Forgets the parked result and hands over its bytes, which the caller
    // keeps or lets go; empty for a failure or a path with nothing parked.
    virtual ByteBuffer CompleteLoad(const char* path) = 0;

    // Storages that buffer their writes flush them here; false when any write
    // since the last commit was lost.
    virtual bool CommitToDisk() { return true; }
};

} // namespace KS
