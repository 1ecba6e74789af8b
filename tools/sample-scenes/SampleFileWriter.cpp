/*
 * Puts finished bytes on disk for the sample writers and reports each outcome in one line, success
 * on stdout and failure on stderr. WriteFile resolves a path against the project folder and hands
 * over to the static Write, which callers without a writer object can use directly.
 */
#include "SampleFileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/AtomicFile.h"

SampleFileWriter::SampleFileWriter(const char* program, int32_t pool, std::filesystem::path projectFolder)
    : mProgram(program), mPool(pool), mProjectFolder(std::move(projectFolder))
{
}

bool SampleFileWriter::WriteFile(const std::string& path, const uint8_t* bytes, size_t size) const
{
    // path must be relative: joining an absolute one would discard the project folder.
    return Write(mProgram, mProjectFolder / path, bytes, size);
}

bool SampleFileWriter::Write(const char* program, const std::filesystem::path& file, const uint8_t* bytes,
                             size_t size)
{
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "%s: %s was not written: %s\n", program, file.c_str(), error.message().c_str());
        return false;
    }
    // Refusing an empty buffer keeps it from replacing an existing file.
    if (size == 0) {
        std::fprintf(stderr, "%s: %s was not written: nothing was made to write\n", program, file.c_str());
        return false;
    }
    if (!KS::AtomicFile::Replace(file.c_str(), bytes, size)) {
        std::fprintf(stderr, "%s: %s was not written: %s\n", program, file.c_str(), std::strerror(errno));
        return false;
    }
    std::printf("Wrote %s\n", file.c_str());
    return true;
}
