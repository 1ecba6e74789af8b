#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

namespace KS {

class FolderDescription;

// Turns names into paths and opens files: relative names are tried under the
// search directory, then the open project's folder. Neither is left: a name
// that resolves outside the folder it is tried in is refused there.
class FileSystem_Base {
public:
    virtual ~FileSystem_Base() = default;

    virtual void Initialize(const char* /*executablePath*/, const char* /*relative*/) {}
    virtual void Shutdown() {}
    virtual bool FileExists(const char* /*path*/) const { return false; }
    virtual std::string BuildOSPath(const char* directory, const char* name) const;
    // Fills folder with the tree under path; an unreadable path leaves it empty.
    virtual void GetDirectoryListing(const std::string& path, FolderDescription& folder) = 0;
    virtual std::string GetApplicationLocalDataDirectory() const { return ""; }
    virtual std::string GetFileName(const std::string& /*path*/) const { return ""; }

    // Ends in "/".
    void SetSearchDirectory(const std::string& directory);
    const std::string& GetSearchDirectory() const { return mSearchDirectory; }
    // Without a trailing "/"; empty while no project is open.
    void SetProjectDirectory(const std::string& directory);
    const std::string& GetProjectDirectory() const { return mProjectDirectory; }

    // The program's embedded file of the name first; null when the name opens in neither directory.
    std::unique_ptr<File> FileRead(const char* name) const;
    // In the search directory only; FileReadWrite's file must exist.
    std::unique_ptr<File> FileWrite(const char* name) const;
    std::unique_ptr<File> FileReadWrite(const char* name) const;
    // Reads a whole file of at most limit bytes, with a zero byte after it;
    // false when it is missing, larger or cannot be read.
    bool ReadWhole(const char* name, size_t limit, std::vector<char>& bytes) const;

    // After the last "." but the final character; the whole name without one.
    static std::string GetFileExtension(const std::string& name);
    // Drops "." components and folds "name/.." away, either slash a separator.
    static std::string MakePathCollapsed(const std::string& path);
    static std::string SlashesToBackSlashes(std::string text);

    // The path with every link resolved; empty when some component is missing.
    static std::string ResolvedPath(const std::string& path);
    // True when path is folder or lies under it; both resolved.
    static bool IsInsideFolder(const std::string& path, const std::string& folder);
    // Where the name would land once its links are followed: itself when it
    // exists, else its folder (a file about to be made); empty when unknown.
    static std::string LandingPlace(const std::string& path);

private:
    std::unique_ptr<File> OpenInside(const std::string& directory, const char* name, FileMode_t mode) const;

    std::string mSearchDirectory;
    std::string mProjectDirectory;
};

// The one file system of the client.
extern FileSystem_Base* gFileSystem;

} // namespace KS
