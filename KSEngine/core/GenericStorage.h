#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ObjectMutex.h"
#include "core/StorageInterface.h"

namespace KS {

// Storage on the host file system. Asynchronous loads finish inside
// StartLoad and park their result until CompleteLoad.
class GenericStorage : public StorageInterface {
public:
    struct ResultData {
        ByteBuffer bytes;  // empty after a failed load
        bool failed = false;
    };

    // Frees the bytes of results that were parked and never completed.
    void Shutdown() override;

    // "file://name" -> "name"; any other path unchanged. Points into the given text.
    static const char* SanitizePath(const char* path);

    // Replaces the file whole or not at all: a failed save leaves the old file as it was.
    bool Save(const char* path, const uint8_t* bytes, uint64_t length) override;
    // Refuses anything but a regular file, and files over kMaxLoadSize.
    bool Load(const char* path, ByteBuffer& outBytes) override;
    // Looks at the path as given: a "file://" form is not sanitised.
    bool Exists(const char* path) override;

    // Loads through this object's Load, so a subclass's source serves the result.
    void StartLoad(const char* path) override;
    bool LoadComplete(const char* path, ByteBuffer& outBytes) override;
    bool LoadError(const char* path) override;
    ByteBuffer CompleteLoad(const char* path) override;

private:
    std::map<std::string, ResultData> mResults;  // loads started and not yet completed
    ObjectMutex mResultsLock;                    // guards mResults only, never the file reads
};

} // namespace KS
