#pragma once

#include <cstddef>

namespace KS {

// One file built into the program, named as the search directory would name it.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};

// The files a program carries inside itself, so that it runs away from the
// build tree (a game handed to a player): the file system reads a name from
// here before it looks on disk. None until a program installs its table.
class EmbeddedFiles {
public:
    // The table stays the caller's and must outlive every read; null clears it.
    static void Install(const EmbeddedFile* files, size_t count);
    // Null for a name the table does not hold.
    static const EmbeddedFile* Find(const char* name);

private:
    static inline const EmbeddedFile* sFiles = nullptr;
    static inline size_t sCount = 0;
};

} // namespace KS
