#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/File.h"

namespace KS {

// The client's read access to its own files (shaders, program files):
// relative names are tried under the search directory, then the second one.
class FileSystem_Base {
public:
    static void SetSearchDirectories(const std::string& first, const std::string& second);
    // Null when the name is found under neither directory.
    static std::unique_ptr<File> FileRead(const char* name);
    // Reads a whole file of at most limit bytes, with a zero byte after it;
    // false when it is missing, larger or cannot be read.
    static bool ReadWhole(const char* name, size_t limit, std::vector<char>& bytes);

private:
    static std::string sFirst;
    static std::string sSecond;
};

} // namespace KS
