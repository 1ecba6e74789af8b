#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// The engine's file calls over POSIX descriptors. With PosixPath (paths and
// folders), PosixPages (read bytes given back) and AtomicFile (whole-file
// replacement) this is the file layer:
// no other engine code calls the host's file functions. None logs: on
// failure errno says why.
class PosixFile {
public:
    // A descriptor of a regular file opened for reading and its size; -1 otherwise
    // (errno EISDIR or EINVAL for a folder or another kind of entry). Without
    // followLinks a link as the last component is refused (errno ELOOP).
    static int OpenRegularForReading(const char* path, uint64_t* outSize, bool followLinks = true);
    // A descriptor for reading and writing an existing file; -1 otherwise.
    static int OpenForUpdate(const char* path);
    // A descriptor for reading and appending, creating the file; -1 otherwise.
    static int OpenForAppending(const char* path);
    // Empties the file at path, creating it when missing.
    static bool CreateEmpty(const char* path);
    // False when closing reports an earlier write's failure; file is closed either way.
    static bool Close(int file);

    // Both retry short and interrupted transfers; reading past the end fails.
    static bool ReadAll(int file, uint8_t* bytes, uint64_t length);
    static bool WriteAll(int file, const uint8_t* bytes, uint64_t length);
    // Bytes read at offset, fewer when the file ends first; the file position stays.
    static size_t ReadAt(int file, uint8_t* bytes, size_t length, int64_t offset);
    // Writes every byte at offset; the file position stays.
    static bool WriteAt(int file, const uint8_t* bytes, size_t length, int64_t offset);

    static bool Seek(int file, uint64_t position);
    // The descriptor's position; -1 on failure.
    static int64_t Position(int file);
    static bool Size(int file, uint64_t* outSize);
    static bool Resize(int file, uint64_t length);

    // The size of the regular file path names, following links, without opening it.
    static bool RegularFileSize(const char* path, uint64_t* outSize);
    // Removes a file or an empty folder.
    static bool Remove(const char* path);
};

} // namespace KS
