/*
 * Keeps one process-wide table of built-in files and looks names up in it, front to back and by
 * exact spelling.
 */
#include "platform/EmbeddedFiles.h"

#include <cstring>

namespace KS {

void EmbeddedFiles::Install(const EmbeddedFile* files, size_t count)
{
    sFiles = files;
    // A null table counts as empty, so Find never reads through it.
    sCount = files != nullptr ? count : 0;
}

const EmbeddedFile* EmbeddedFiles::Find(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (size_t index = 0; index < sCount; ++index) {
        if (std::strcmp(sFiles[index].name, name) == 0) {
            return &sFiles[index];
        }
    }
    return nullptr;
}

} // namespace KS
