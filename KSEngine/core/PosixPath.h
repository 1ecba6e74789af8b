#pragma once

#include <string>

namespace KS {

// Where the host file system takes a path: links are followed as open() and
// creat() follow them, and each ".." leaves the folder a link led to, not the
// one the text names. Path checks compare this form, so a link inside the
// project cannot carry a read or a write outside it.
class PosixPath {
public:
    // Every link of path replaced by its target ("/" separators, no "." or
    // ".." left). From the first missing entry on the rest is kept as written,
    // so a file not yet created is judged by its folder and a dangling link by
    // what it names. A relative path starts at the working folder. False for a
    // link loop or an entry that cannot be examined.
    static bool Resolve(const std::string& path, std::string& resolved);

    // Whether anything, or a folder, is there once links are followed.
    static bool Exists(const char* path);
    static bool IsFolder(const char* path);
    // Creates one folder (mode 0755 less the umask): 0, or -1 with errno, as
    // for a folder that exists already or a missing parent.
    static int MakeFolder(const char* path);
    // The folder and every missing folder above it; those present are left be.
    static void MakeFolders(const char* path);
};

} // namespace KS
