/*
 * Turns a source path and a target folder into one checked copy. Copy builds the destination with
 * FileName and Destination, resolves it and the project folder, and compares the two before it
 * opens the source. CopyBytes then streams the open source into an AtomicFile, and Copy closes the
 * source whether or not that succeeded.
 */
#include "editor/ProjectFileCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "assets/AssetPathGuard.h"
#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PosixFile.h"
#include "core/PosixPath.h"

namespace KS {

namespace {

constexpr size_t kChunkBytes = 1 << 16;

} // namespace

std::string ProjectFileCopy::FileName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? std::string(slash + 1) : std::string(path);
}

std::string ProjectFileCopy::Destination(const std::string& folder, const std::string& name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool ProjectFileCopy::Copy(const char* sourcePath, const char* destinationFolder, const std::string& projectFolder)
{
    if (sourcePath == nullptr || destinationFolder == nullptr || destinationFolder[0] == '\0') {
        KS_ERROR("CopyFileToProject: no source file or no destination folder");
        return false;
    }
    const std::string name = FileName(sourcePath);
    // A path ending in '/' gives an empty name, and "." or ".." would name a folder instead of a
    // file in it.
    if (name.empty() || name == "." || name == "..") {
        KS_ERROR("CopyFileToProject: \"%s\" names no file", sourcePath);
        return false;
    }
    const std::string destination = Destination(destinationFolder, name);
    std::string resolvedProject;
    std::string resolvedDestination;
    // The last test demands at least one character beyond the folder and its slash: for /p, of 2
    // characters, the destination needs more than 3, so /p/a passes and the folder itself does
    // not.
    if (projectFolder.empty() || !PosixPath::Resolve(projectFolder, resolvedProject) ||
        !PosixPath::Resolve(destination, resolvedDestination) ||
        !AssetPathGuard::IsInsideFolder(resolvedDestination, resolvedProject) ||
        resolvedDestination.size() <= resolvedProject.size() + 1) {
        KS_ERROR("CopyFileToProject: %s lies outside the project folder", destination.c_str());
        return false;
    }
    std::string resolvedSource;
    if (PosixPath::Resolve(sourcePath, resolvedSource) && resolvedSource == resolvedDestination) {
        return true;
    }
    uint64_t size = 0;
    const int source = PosixFile::OpenRegularForReading(sourcePath, &size);
    if (source < 0) {
        KS_ERROR("CopyFileToProject: %s is no regular file that can be read", sourcePath);
        return false;
    }
    // The resolved path is written, the same one the folder check passed, while the log shows the
    // path as it was asked for.
    const bool copied = CopyBytes(source, size, resolvedDestination);
    PosixFile::Close(source);
    if (!copied) {
        KS_ERROR("CopyFileToProject: %s could not be written; what was there stays", destination.c_str());
    }
    return copied;
}

bool ProjectFileCopy::CopyBytes(int source, uint64_t size, const std::string& destination)
{
    AtomicFile target;
    if (!target.Open(destination.c_str())) {
        return false;
    }
    std::vector<uint8_t> chunk(kChunkBytes);
    // The size was taken when the source was opened, so bytes appended since are not copied. A
    // file of 150000 bytes goes as 65536, 65536 and 18928; a shorter read moves the offset by less
    // and the loop goes on.
    for (uint64_t offset = 0; offset < size;) {
        const size_t wanted = size_t(std::min<uint64_t>(kChunkBytes, size - offset));
        const size_t read = PosixFile::ReadAt(source, chunk.data(), wanted, int64_t(offset));
        // A file cut short while copying is not copied half.
        if (read == 0 || !target.Write(chunk.data(), read)) {
            return false;
        }
        offset += read;
    }
    // Reached only with all the bytes written; the early returns leave without a commit. An empty
    // source skips the loop and commits an empty file.
    return target.Commit();
}

} // namespace KS
