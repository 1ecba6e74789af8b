#pragma once

#include <cstdint>
#include <string>

namespace KS {

// Writes RGBA8 pixels, top row first, as a PNG file: into a temporary file
// beside the target, renamed over it once complete, so a failed write leaves
// any earlier file as it was.
class PngImageWriter {
public:
    // False, with the reason in error, when the image or the write fails.
    static bool Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);
};

} // namespace KS
