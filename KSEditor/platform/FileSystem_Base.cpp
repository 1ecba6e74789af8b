#include "platform/FileSystem_Base.h"

#include <sys/stat.h>

namespace KS {

std::string FileSystem_Base::sFirst;
std::string FileSystem_Base::sSecond;

void FileSystem_Base::SetSearchDirectories(const std::string& first, const std::string& second)
{
    sFirst = first;
    sSecond = second;
}

std::unique_ptr<File> FileSystem_Base::FileRead(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    for (const std::string* directory : {&sFirst, &sSecond}) {
        if (directory->empty()) {
            continue;
        }
        std::string path = *directory;
        if (path.back() != '/') {
            path += '/';
        }
        path += name;
        struct stat status {};
        if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            continue;
        }
        if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
            return std::make_unique<File>(stream);
        }
    }
    return nullptr;
}

bool FileSystem_Base::ReadWhole(const char* name, size_t limit, std::vector<char>& bytes)
{
    std::unique_ptr<File> file = FileRead(name);
    if (file == nullptr) {
        return false;
    }
    unsigned long length = file->Length();
    if (length > limit) {
        return false;
    }
    bytes.assign(length + 1, '\0');
    return file->Read(bytes.data(), length) == length;
}

} // namespace KS
