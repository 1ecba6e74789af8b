#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem_Base.h"

namespace KS {

// The file system on Linux paths. Listings never leave the project: links
// are listed as files, never descended, and left out when they resolve
// outside it; depth and entries are bounded, and a folder already on the
// walk is not entered again.
class FileSystem_Linux : public FileSystem_Base {
public:
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxEntries = 200000;

    void Initialize(const char* executablePath, const char* relative) override;
    bool FileExists(const char* path) const override;
    std::string BuildOSPath(const char* directory, const char* name) const override;
    void GetDirectoryListing(const std::string& path, FolderDescription& folder) override;
    std::string GetFileName(const std::string& path) const override;

    // The relative path of a full path: cut only where it starts with the
    // project folder and "/".
    std::string RelativeToProject(const std::string& fullPath) const;

    // Bounds of one listing, lowered by tests.
    void SetBounds(int maxDepth, int maxEntries);

private:
    struct Walk;
    void ListFolder(int folderFd, int depth, Walk& walk, FolderDescription& folder);

    int mMaxDepth = kMaxDepth;
    int mMaxEntries = kMaxEntries;
};

// The client's one file system, and the same as the base the rest reaches.
extern FileSystem_Linux gFileSystem_Linux;

} // namespace KS
