/*
 * Turns a path into its absolute, link-free form by walking it one segment at a time. Resolve
 * works on two lists: pending holds the segments still to read and done the chain built so far. A
 * link's target goes back onto the front of pending, so it is walked by the same rules as the
 * rest. The other methods wrap stat and mkdir.
 */
#include "core/PosixPath.h"

#include <cerrno>
#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace KS {

namespace {

// As many links as the kernel follows before it answers ELOOP.
constexpr int kMaxLinkHops = 40;

// Puts the segments of text in front of pending, keeping their order.
void PushFront(std::deque<std::string>& pending, const std::string& text)
{
    std::vector<std::string> segments;
    size_t cursor = 0;
    // The <= lets a last empty piece through when text ends in '/'. "/a//b" gives "", "a", "",
    // "b", and Resolve skips the empty ones.
    while (cursor <= text.size()) {
        size_t end = text.find('/', cursor);
        if (end == std::string::npos) {
            end = text.size();
        }
        segments.push_back(text.substr(cursor, end - cursor));
        cursor = end + 1;
    }
    pending.insert(pending.begin(), segments.begin(), segments.end());
}

std::string Join(const std::vector<std::string>& segments)
{
    std::string joined;
    for (const std::string& segment : segments) {
        joined += '/';
        joined += segment;
    }
    return joined.empty() ? "/" : joined;
}

bool ReadLink(const std::string& path, std::string& target)
{
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink cuts a long target without an error, so a filled buffer is treated as a cut one and
    // refused.
    if (length < 0 || size_t(length) >= buffer.size()) {
        return false;
    }
    target.assign(buffer.data(), size_t(length));
    return true;
}

} // namespace

bool PosixPath::Resolve(const std::string& path, std::string& resolved)
{
    std::deque<std::string> pending;
    PushFront(pending, path);
    // The working folder is pushed after the path and so lands ahead of it: "a/b" under /home is
    // walked as home, a, b.
    if (path.empty() || path[0] != '/') {
        std::vector<char> working(PATH_MAX);
        if (::getcwd(working.data(), working.size()) == nullptr) {
            return false;
        }
        PushFront(pending, working.data());
    }
    std::vector<std::string> done;  // a real folder chain: no links, no dots
    bool present = true;            // cleared at the first missing entry
    int hops = 0;
    while (!pending.empty()) {
        std::string segment = std::move(pending.front());
        pending.pop_front();
        if (segment.empty() || segment == ".") {
            continue;
        }
        if (segment == "..") {
            // At the root there is nothing to drop, so "/.." stays "/".
            if (!done.empty()) {
                done.pop_back();
            }
            continue;
        }
        done.push_back(std::move(segment));
        if (!present) {
            continue;
        }
        std::string current = Join(done);
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) {
                return false;
            }
            // Nothing the OS opens can pass a missing entry, so no link follows it.
            present = false;
            continue;
        }
        if (!S_ISLNK(status.st_mode)) {
            continue;
        }
        std::string target;
        // The count runs over the whole path, so a loop such as a -> b -> a fails at the 41st
        // link.
        if (++hops > kMaxLinkHops || !ReadLink(current, target)) {
            return false;
        }
        // The link's own name goes, since a relative target starts at the folder holding the link:
        // /a/l -> ../b leaves /a in done and ends as /b.
        done.pop_back();
        if (!target.empty() && target[0] == '/') {
            done.clear();
        }
        PushFront(pending, target);
    }
    resolved = Join(done);
    return true;
}

bool PosixPath::Exists(const char* path)
{
    struct stat status {};
    return path != nullptr && ::stat(path, &status) == 0;
}

bool PosixPath::IsFolder(const char* path)
{
    struct stat status {};
    return path != nullptr && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

int PosixPath::MakeFolder(const char* path)
{
    return ::mkdir(path, 0755);
}

void PosixPath::MakeFolders(const char* path)
{
    if (path == nullptr) {
        return;
    }
    const std::string folder(path);
    // Starts at 1 so that a leading '/' does not ask for an empty name.
    for (size_t at = 1; at < folder.size(); ++at) {
        if (folder[at] == '/' || folder[at] == '\\') {
            MakeFolder(folder.substr(0, at).c_str());
        }
    }
    MakeFolder(folder.c_str());
}

} // namespace KS
