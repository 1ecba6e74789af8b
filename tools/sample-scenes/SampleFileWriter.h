#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// What the writers of a sample's images and sounds share: the writer's name
// for its messages, the pool their assets are made in, and writing one file
// into the project folder.
class SampleFileWriter {
public:
    // Writes the bytes as the project-relative path, making its folder;
    // false after an error line.
    bool WriteFile(const std::string& path, const uint8_t* bytes, size_t size) const;
    // The same for any file, by program: every write of a writer says what it
    // wrote or, on one error line, why it did not.
    static bool Write(const char* program, const std::filesystem::path& file, const uint8_t* bytes, size_t size);

protected:
    SampleFileWriter(const char* program, int32_t pool, std::filesystem::path projectFolder);

    int32_t Pool() const { return mPool; }

private:
    const char* mProgram;
    int32_t mPool;
    std::filesystem::path mProjectFolder;
};
