#pragma once

#include <cstdint>
#include <string>

namespace KS {

// Writes RGBA8 pixels, top row first, as a PNG file through core/AtomicFile:
// into a temporary file beside the target, renamed over it once complete, so
// a failed write leaves any earlier file as it was. A new file gets the
// usual mode (0666 less the umask), a replaced one keeps its own.
class PngImageWriter {
public:
    // False, with the reason in error, when the image or the write fails.
    static bool Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);
    // Whether a file could be written at path now (its folder takes a new
    // file, and path is no folder), for callers that would rather know
    // before the work that makes the image; false with the reason in error.
    static bool CanWrite(const std::string& path, std::string& error);
};

} // namespace KS
