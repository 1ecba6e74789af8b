/*
 * Decides whether a path lies in the project or internal folder by comparing normalized text first
 * and resolved file system locations second. IsPermitted normalizes the path, LexicalFolders picks
 * the folders that match as text, and ResolvesInside checks just those. A path that fails either
 * step is accepted only if Trust added its normalized form to the mutex-guarded set.
 */
#include "assets/AssetPathGuard.h"

#include <vector>

#include "core/GenericStorage.h"
#include "core/PosixPath.h"

namespace KS {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool IsRooted(const std::string& path)
{
    return (!path.empty() && IsSeparator(path[0])) || (path.size() > 1 && path[1] == ':');
}

} // namespace

std::string AssetPathGuard::Normalize(const std::string& path)
{
    // After the prefix is stripped, "a/./b\\..\\c" becomes "a/c", "../x" stays as it is, "/../x"
    // becomes "/x" and "C:\\a\\..\\b" becomes "C:/b".
    std::string text = GenericStorage::SanitizePath(path.c_str());
    std::string root;
    size_t start = 0;
    if (text.size() > 1 && text[1] == ':') {
        root = text.substr(0, 2) + "/";
        start = 2;
    } else if (!text.empty() && IsSeparator(text[0])) {
        root = "/";
    }
    std::vector<std::string> segments;
    size_t cursor = start;
    while (cursor <= text.size()) {
        size_t end = cursor;
        while (end < text.size() && !IsSeparator(text[end])) {
            ++end;
        }
        std::string segment = text.substr(cursor, end - cursor);
        if (segment == "..") {
            // A kept ".." must not be popped by the next one: "../../x" has to stay two levels up.
            if (!segments.empty() && segments.back() != "..") {
                segments.pop_back();
            } else if (root.empty()) {
                segments.push_back(segment);
            }
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        cursor = end + 1;
    }
    std::string normalized = root;
    for (size_t index = 0; index < segments.size(); ++index) {
        if (index > 0) {
            normalized += '/';
        }
        normalized += segments[index];
    }
    return normalized;
}

bool AssetPathGuard::IsInsideFolder(const std::string& path, const std::string& folder)
{
    // An empty folder would be a prefix of every path, so it matches nothing.
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    // The character after the prefix must be a separator: "/game/assets2" starts with
    // "/game/assets" but is not inside it. A folder such as "/" already ends in one.
    return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

std::vector<std::string> AssetPathGuard::LexicalFolders(const std::string& path, const std::string& projectFolder,
                                                        const std::string& internalFolder)
{
    std::vector<std::string> folders;
    for (const std::string* folder : {&projectFolder, &internalFolder}) {
        if (!folder->empty() && IsInsideFolder(path, Normalize(*folder))) {
            folders.push_back(*folder);
        }
    }
    // The path is normalized, so any climb above the start is at its front; a name like "..notes"
    // still passes.
    if (projectFolder.empty() && !IsRooted(path) && path != ".." && path.compare(0, 3, "../") != 0) {
        folders.emplace_back(".");
    }
    return folders;
}

bool AssetPathGuard::ResolvesInside(const std::string& absolutePath, const std::vector<std::string>& folders)
{
    std::string resolvedPath;
    // Resolves the path as given, not its normalized form, because ".." after a link means the
    // parent of the link's target. A path that cannot be resolved is refused.
    if (!PosixPath::Resolve(GenericStorage::SanitizePath(absolutePath.c_str()), resolvedPath)) {
        return false;
    }
    for (const std::string& folder : folders) {
        std::string resolvedFolder;
        if (PosixPath::Resolve(folder, resolvedFolder) && IsInsideFolder(resolvedPath, resolvedFolder)) {
            return true;
        }
    }
    return false;
}

bool AssetPathGuard::IsPermitted(const std::string& absolutePath, const std::string& projectFolder,
                                 const std::string& internalFolder) const
{
    std::string path = Normalize(absolutePath);
    if (ResolvesInside(absolutePath, LexicalFolders(path, projectFolder, internalFolder))) {
        return true;
    }
    ScopedObjectMutex lock(mTrustedMutex);
    return mTrusted.count(path) != 0;
}

void AssetPathGuard::Trust(const std::string& absolutePath)
{
    std::string path = Normalize(absolutePath);
    ScopedObjectMutex lock(mTrustedMutex);
    mTrusted.insert(path);
}

} // namespace KS
