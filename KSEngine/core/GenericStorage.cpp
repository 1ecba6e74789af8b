#include "core/GenericStorage.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PosixFile.h"
#include "core/PosixPages.h"
#include "core/PosixPath.h"

namespace KS {

namespace {

constexpr char kFileScheme[] = "file://";
constexpr size_t kFileSchemeLength = sizeof(kFileScheme) - 1;
// Below two large pages' worth a read gains little from asking for them.
constexpr uint64_t kLargePagesFrom = uint64_t(4) << 20;

} // namespace

void GenericStorage::Shutdown()
{
    ScopedObjectMutex lock(mResultsLock);
    mResults.clear();
}

const char* GenericStorage::SanitizePath(const char* path)
{
    if (path != nullptr && std::strncmp(path, kFileScheme, kFileSchemeLength) == 0) {
        return path + kFileSchemeLength;
    }
    return path;
}

bool GenericStorage::Save(const char* path, const uint8_t* bytes, uint64_t length)
{
    if (path == nullptr || bytes == nullptr || length == 0) {
        KS_ERROR("Save refused: no path or no bytes");
        return false;
    }
    const char* filePath = SanitizePath(path);
    // A link keeps pointing where it did: the new file replaces the one it leads to.
    std::string target;
    if (!PosixPath::Resolve(filePath, target)) {
        target = filePath;
    }
    if (!AtomicFile::Replace(target.c_str(), bytes, length)) {
        KS_ERROR("Cannot write %s, the file is left as it was: %s", filePath, std::strerror(errno));
        return false;
    }
    return true;
}

bool GenericStorage::Load(const char* path, ByteBuffer& outBytes)
{
    outBytes.Reset();
    if (path == nullptr) {
        KS_ERROR("Load refused: no path");
        return false;
    }
    const char* filePath = SanitizePath(path);
    uint64_t length = 0;
    int file = PosixFile::OpenRegularForReading(filePath, &length);
    if (file < 0) {
        KS_LOG("Cannot open %s for reading: %s", filePath, std::strerror(errno));
        return false;
    }
    if (length > kMaxLoadSize) {
        KS_ERROR("Cannot load %s: %llu bytes is too large", filePath, (unsigned long long)length);
        PosixFile::Close(file);
        return false;
    }
    ByteBuffer bytes = ByteBuffer::Allocate(size_t(length));
    if (bytes.Data() == nullptr) {
        KS_ERROR("Cannot load %s: out of memory for %llu bytes", filePath, (unsigned long long)length);
        PosixFile::Close(file);
        return false;
    }
    if (length >= kLargePagesFrom) {
        PosixPages::PreferLargePages(bytes.Data(), bytes.Size());
    }
    // Read, never mapped: a file another program cuts short in place while
    // it loads then gives a short read here, where a mapping would stop the
    // process at its first touch of a page past the new end.
    bool read = PosixFile::ReadAll(file, bytes.Data(), length);
    PosixFile::Close(file);
    if (!read) {
        KS_ERROR("Cannot read all of %s", filePath);
        return false;
    }
    outBytes = std::move(bytes);
    return true;
}

bool GenericStorage::Exists(const char* path)
{
    return PosixPath::Exists(path);
}

void GenericStorage::StartLoad(const char* path)
{
    if (path == nullptr) {
        KS_ERROR("StartLoad refused: no path");
        return;
    }
    ResultData result;
    result.failed = !Load(path, result.bytes);
    ScopedObjectMutex lock(mResultsLock);
    // An earlier parked result goes: views of it end with a new start, as documented.
    mResults[path] = std::move(result);
}

bool GenericStorage::LoadComplete(const char* path, ByteBuffer& outBytes)
{
    outBytes.Reset();
    if (path == nullptr) {
        return false;
    }
    ScopedObjectMutex lock(mResultsLock);
    auto found = mResults.find(path);
    if (found == mResults.end()) {
        return false;
    }
    outBytes = ByteBuffer::Borrow(found->second.bytes.Data(), found->second.bytes.Size());
    return true;
}

bool GenericStorage::LoadError(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    ScopedObjectMutex lock(mResultsLock);
    auto found = mResults.find(path);
    return found != mResults.end() && found->second.failed;
}

ByteBuffer GenericStorage::CompleteLoad(const char* path)
{
    if (path == nullptr) {
        return ByteBuffer();
    }
    ScopedObjectMutex lock(mResultsLock);
    auto found = mResults.find(path);
    if (found == mResults.end()) {
        return ByteBuffer();
    }
    ByteBuffer bytes = std::move(found->second.bytes);
    mResults.erase(found);
    return bytes;
}

} // namespace KS
