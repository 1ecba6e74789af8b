#pragma once

#include <string>

namespace KS {

// A file dropped onto the editor, copied into a folder of the project. The
// source may lie anywhere; the copy is written only inside the project folder
// once links are resolved, through a temporary file renamed over the target,
// and read only from a regular file, so a pipe or a device cannot hold the
// editor up. Each refusal is one log line. Main thread only.
class ProjectFileCopy {
public:
    // False when it refused or failed; true when copied, and for a source
    // that is its own destination, which is left alone.
    static bool Copy(const char* sourcePath, const char* destinationFolder, const std::string& projectFolder);

    // The part of the path after its last '/'; the whole path without one.
    static std::string FileName(const char* path);
    // folder + '/' + name, with no second '/' when the folder ends in one.
    static std::string Destination(const std::string& folder, const std::string& name);

private:
    static bool CopyBytes(int source, uint64_t size, const std::string& destination);
};

} // namespace KS
