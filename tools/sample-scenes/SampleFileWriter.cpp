#include "SampleFileWriter.h"

#include <cstdio>
#include <utility>

#include "core/AtomicFile.h"

SampleFileWriter::SampleFileWriter(const char* program, int32_t pool, std::filesystem::path projectFolder)
    : mProgram(program), mPool(pool), mProjectFolder(std::move(projectFolder))
{
}

bool SampleFileWriter::WriteFile(const std::string& path, const uint8_t* bytes, size_t size) const
{
    const std::filesystem::path file = mProjectFolder / path;
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (size == 0 || !KS::AtomicFile::Replace(file.c_str(), bytes, size)) {
        std::fprintf(stderr, "%s: %s was not written\n", mProgram, file.c_str());
        return false;
    }
    std::printf("Wrote %s\n", file.c_str());
    return true;
}
