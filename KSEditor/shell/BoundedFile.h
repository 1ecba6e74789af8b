#pragma once

#include <cstdint>
#include <string>

#include "core/ByteBuffer.h"

namespace KS {

// Reads a settings file whole when it is a regular file of 1 to limit
// bytes; anything else (missing, a folder, a FIFO, too large) reads as
// nothing. Opened without blocking, so a FIFO in its place cannot stall.
class BoundedFile {
public:
    static ByteBuffer Read(const std::string& path, uint64_t limit);
    // The same as text; false for nothing read.
    static bool Read(const std::string& path, uint64_t limit, std::string& text);

    // A settings file that is there but could not be read or made sense of
    // moves aside to "<path>.bad" (an older one replaced), said in one line,
    // before the defaults are written in its place. Nothing for no entry.
    static void KeepUnreadable(const std::string& path);
    // Where a save of path lands: the file a link there leads to, followed
    // through a chain of links, so the link stays; path itself otherwise.
    static std::string WriteTarget(const std::string& path);
};

} // namespace KS
