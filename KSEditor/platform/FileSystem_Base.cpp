/*
 * Opens files by name and holds the path helpers this takes. A read tries the embedded table, then
 * the search directory, then the project directory, and the first that yields a file wins; writes
 * go to the search directory alone. The two directories are set beforehand, and an empty one
 * counts as unset. Failure is a null file, an empty string or false.
 */
#include "platform/FileSystem_Base.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/ClientCommon_Linux.h"
#include "platform/EmbeddedFiles.h"
#include "platform/File_Disk.h"
#include "platform/File_Memory.h"

namespace KS {

namespace {

// Both slashes count, so MakePathCollapsed takes names written either way.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string WithSlash(const std::string& directory)
{
    return directory.empty() || directory.back() == '/' ? directory : directory + "/";
}

} // namespace

// Follows every link and needs the whole path to exist. Empty can only mean failure, as a resolved
// path holds at least "/".
std::string FileSystem_Base::ResolvedPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Compares text only, so both paths should be resolved already. The character after the prefix
// must be a slash: "/a/bc" is not inside "/a/b", though it begins with it. A folder that ends in a
// slash, such as "/", has that boundary in itself.
bool FileSystem_Base::IsInsideFolder(const std::string& path, const std::string& folder)
{
    return !folder.empty() &&
           (path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                               (folder.back() == '/' || path[folder.size()] == '/')));
}

// Where opening the path would end up: the resolved path if it exists, or the resolved folder of a
// file yet to be created. With "/p" present and "/p/new.txt" not, the answer is "/p". Empty when
// neither can be told.
std::string FileSystem_Base::LandingPlace(const std::string& path)
{
    std::string resolved = FileSystem_Base::ResolvedPath(path);
    if (!resolved.empty()) {
        return resolved;
    }
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0) {
        return "";  // a link to nowhere could point anywhere once its target appears
    }
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // After "." or ".." the text before the last slash is not the folder the path leads to.
    if (slash == std::string::npos || name == ".." || name == ".") {
        return "";
    }
    // The slash is kept so that a file directly under the root gives "/" and not an empty path.
    return FileSystem_Base::ResolvedPath(path.substr(0, slash + 1));
}

std::string FileSystem_Base::BuildOSPath(const char* directory, const char* name) const
{
    return SlashesToBackSlashes(std::string(directory != nullptr ? directory : "") + (name != nullptr ? name : ""));
}

void FileSystem_Base::SetSearchDirectory(const std::string& directory)
{
    // OpenInside joins directory and name as they are, so the slash has to be there already.
    mSearchDirectory = WithSlash(directory);
}

void FileSystem_Base::SetProjectDirectory(const std::string& directory)
{
    mProjectDirectory = directory;
    // FileRead adds the slash back. The root "/" keeps its only character, or it would read as no
    // project.
    while (mProjectDirectory.size() > 1 && mProjectDirectory.back() == '/') {
        mProjectDirectory.pop_back();
    }
}

std::unique_ptr<File> FileSystem_Base::OpenInside(const std::string& directory, const char* name,
                                                  FileMode_t mode) const
{
    const std::string path = BuildOSPath(directory.c_str(), name);
    const std::string folder = FileSystem_Base::ResolvedPath(directory);
    const std::string landing = LandingPlace(path);
    if (!folder.empty() && !landing.empty() && !IsInsideFolder(landing, folder)) {
        ClientCommon_Linux::Log_Warning("Refused to open %s: it lies outside %s", name, directory.c_str());
        return nullptr;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        return nullptr;
    }
    auto file = std::make_unique<File_Disk>(name, path.c_str(), mode, false);
    // The object exists even when the open failed; callers are given null instead.
    if (!file->IsOpen()) {
        return nullptr;
    }
    return file;
}

std::unique_ptr<File> FileSystem_Base::FileRead(const char* name) const
{
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    // An embedded file hides one of the same name on disk.
    if (const EmbeddedFile* embedded = EmbeddedFiles::Find(name)) {
        return std::make_unique<File_Memory>(name, reinterpret_cast<const char*>(embedded->data), embedded->size);
    }
    if (!mSearchDirectory.empty()) {
        if (std::unique_ptr<File> file = OpenInside(mSearchDirectory, name, kFileModeRead)) {
            return file;
        }
    }
    // With no project open there is no second place: "/" + name would reach the whole disk.
    if (mProjectDirectory.empty()) {
        return nullptr;
    }
    return OpenInside(mProjectDirectory + "/", name, kFileModeRead);
}

std::unique_ptr<File> FileSystem_Base::FileWrite(const char* name) const
{
    if (name == nullptr || name[0] == '\0' || mSearchDirectory.empty()) {
        return nullptr;
    }
    return OpenInside(mSearchDirectory, name, kFileModeWrite);
}

std::unique_ptr<File> FileSystem_Base::FileReadWrite(const char* name) const
{
    if (name == nullptr || name[0] == '\0' || mSearchDirectory.empty()) {
        return nullptr;
    }
    return OpenInside(mSearchDirectory, name, kFileModeReadWrite);
}

// Leaves bytes one longer than the file, with a zero at the end, so text can be read as a C
// string. When the file does not open or exceeds the limit, bytes stays as it was; after a short
// read it has already been overwritten.
bool FileSystem_Base::ReadWhole(const char* name, size_t limit, std::vector<char>& bytes) const
{
    std::unique_ptr<File> file = FileRead(name);
    if (file == nullptr) {
        return false;
    }
    const int64_t length = file->Length();
    if (length < 0 || uint64_t(length) > limit) {
        return false;
    }
    bytes.assign(size_t(length) + 1, '\0');
    // An empty file succeeds without a read and leaves the single zero.
    return length == 0 || file->Read(bytes.data(), size_t(length)) == size_t(length);
}

// The text after the last dot, or the whole name without one: "a.tar.gz" gives "gz", "Makefile"
// gives "Makefile".
std::string FileSystem_Base::GetFileExtension(const std::string& name)
{
    // The final character is never the dot: "name." keeps its whole text.
    for (size_t i = name.size() < 2 ? 0 : name.size() - 1; i-- > 0;) {
        if (name[i] == '.') {
            return name.substr(i + 1);
        }
    }
    return name;
}

// Works on the text alone, without asking the disk, so links are not followed. "./" is dropped and
// "../" takes back the component before it: "a/b/../c" has "a/b/" in out, is cut to "a/", and ends
// as "a/c". A final "." or ".." with no separator after it is kept.
std::string FileSystem_Base::MakePathCollapsed(const std::string& path)
{
    std::string out;
    out.reserve(path.size());
    const size_t n = path.size();
    for (size_t i = 0; i < n;) {
        const bool componentStart = i == 0 || IsSeparator(path[i - 1]);
        if (componentStart && path[i] == '.' && i + 1 < n && IsSeparator(path[i + 1])) {
            i += 2;
            continue;
        }
        if (componentStart && path.compare(i, 2, "..") == 0 && i + 2 < n && IsSeparator(path[i + 2])) {
            const size_t size = out.size();
            // A "../" that was kept cannot be taken back, so "../../x" stays whole. The separator
            // test tells it from a name that ends in two dots, such as "x..".
            const bool lastIsParent = size >= 3 && out.compare(size - 3, 2, "..") == 0 &&
                                      (size == 3 || IsSeparator(out[size - 4]));
            if (size >= 2 && IsSeparator(out.back()) && !lastIsParent) {
                size_t cut = size - 1;
                while (cut > 0 && !IsSeparator(out[cut - 1])) {
                    --cut;
                }
                out.resize(cut);
                i += 3;
                continue;
            }
            // Nothing is left to take back, so the step up stays in the result.
            out.append(path, i, 3);
            i += 3;
            continue;
        }
        out += path[i++];
    }
    return out;
}

std::string FileSystem_Base::SlashesToBackSlashes(std::string text)
{
    for (char& c : text) {
        if (c == '/') {
            c = '\\';
        }
    }
    return text;
}

} // namespace KS
