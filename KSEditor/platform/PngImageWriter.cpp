#include "platform/PngImageWriter.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace KS {

namespace {

constexpr int kMaxSide = 16384;

void AppendToFile(void* context, void* data, int size)
{
    auto* file = static_cast<std::FILE**>(context);
    if (*file != nullptr && size > 0 && std::fwrite(data, 1, size_t(size), *file) != size_t(size)) {
        std::fclose(*file);
        *file = nullptr;
    }
}

} // namespace

bool PngImageWriter::Write(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error)
{
    if (rgba == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        error = "no image to write";
        return false;
    }
    std::string temporary = path + ".tmp-XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        unlink(temporary.c_str());
        error = std::strerror(errno);
        return false;
    }
    int encoded = stbi_write_png_to_func(AppendToFile, &file, width, height, 4, rgba, width * 4);
    bool written = encoded != 0 && file != nullptr;
    if (file != nullptr && std::fclose(file) != 0) {
        written = false;
    }
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "writing " + path + " failed" + (written ? std::string(": ") + std::strerror(errno) : "");
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace KS
