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
};

} // namespace KS
