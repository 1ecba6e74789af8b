#include "platform/PngImageWriter.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/AtomicFile.h"

namespace KS {

namespace {

constexpr int kMaxSide = 16384;

// The PNG file's bytes for RGBA rows, top row first; empty when libpng refuses the image.
std::vector<uint8_t> EncodePng(const uint8_t* rgba, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = png_int_32(width) * 4;
    // Room for the largest file the image can make, so it is compressed once.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba, stride, nullptr) == 0) {
        png_image_free(&image);
        return {};
    }
    bytes.resize(size);
    return bytes;
}

std::string Reason(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// Opens the temporary file beside path; false, with the reason, when that cannot be done.
bool OpenBeside(const std::string& path, AtomicFile& file, std::string& error)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        error = path + " is a folder";
        return false;
    }
    if (!file.Open(path.c_str())) {
        error = Reason("cannot write beside " + path);
        return false;
    }
    return true;
}

} // namespace

bool PngImageWriter::Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error)
{
    if (rgba == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "no image to write";
        return false;
    }
    AtomicFile file;
    if (!OpenBeside(path, file, error)) {
        return false;
    }
    const std::vector<uint8_t> png = EncodePng(rgba, width, height);
    if (png.empty()) {
        error = "the image could not be encoded as PNG";
        return false;
    }
    if (!file.Write(png.data(), uint64_t(png.size())) || !file.Commit()) {
        error = Reason("writing " + path + " failed");
        return false;
    }
    return true;
}

bool PngImageWriter::CanWrite(const std::string& path, std::string& error)
{
    AtomicFile probe;
    if (!OpenBeside(path, probe, error)) {
        return false;
    }
    probe.Abandon();
    return true;
}

} // namespace KS
