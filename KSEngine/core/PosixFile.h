#pragma once

#include <cstdint>

namespace KS {

// Whole-file helpers over POSIX descriptors shared by the storages. None logs:
// on failure errno says why.
class PosixFile {
public:
    // A descriptor of a regular file opened for reading and its size; -1 otherwise
    // (errno EISDIR or EINVAL for a folder or another kind of entry).
    static int OpenRegularForReading(const char* path, uint64_t* outSize);
    // Both retry short and interrupted transfers; reading past the end fails.
    static bool ReadAll(int file, uint8_t* bytes, uint64_t length);
    static bool WriteAll(int file, const uint8_t* bytes, uint64_t length);
};

} // namespace KS
