#include "platform/PngImageWriter.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "core/AtomicFile.h"

namespace KS {

namespace {

constexpr int kMaxSide = 16384;

// Where the encoder's bytes go; the first failed write is kept in written.
struct PngSink {
    AtomicFile file;
    bool written = true;
};

void AppendToFile(void* context, void* data, int size)
{
    auto* sink = static_cast<PngSink*>(context);
    if (sink->written && size > 0) {
        sink->written = sink->file.Write(static_cast<const uint8_t*>(data), uint64_t(size));
    }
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
    PngSink sink;
    if (!OpenBeside(path, sink.file, error)) {
        return false;
    }
    if (stbi_write_png_to_func(AppendToFile, &sink, width, height, 4, rgba, width * 4) == 0) {
        error = "the image could not be encoded as PNG";
        return false;
    }
    if (!sink.written || !sink.file.Commit()) {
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
