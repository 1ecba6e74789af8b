/*
 * Finds per-user folders from environment variables, with fixed fallbacks; it reads the
 * environment on each call and does not check that a folder exists.
 */
#include "platform/UserFolder.h"

#include <cstdlib>

namespace KS {

std::filesystem::path UserFolder::Kestrine(const char* variable, const char* fallback)
{
    const char* base = std::getenv(variable);
    const char* home = std::getenv("HOME");
    if (base != nullptr && base[0] == '/') {
        return std::filesystem::path(base) / "Kestrine";
    }
    if (home != nullptr && home[0] == '/') {
        // The fallback must be relative, since joining an absolute path would discard home.
        return std::filesystem::path(home) / fallback / "Kestrine";
    }
    return {};
}

std::string UserFolder::Home()
{
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] != '\0' ? home : "/";
}

std::string UserFolder::Temporary()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] == '/' ? folder : "/tmp";
}

} // namespace KS
