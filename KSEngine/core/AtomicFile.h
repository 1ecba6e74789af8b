#pragma once

#include <cstdint>
#include <string>

namespace KS {

// Replaces a file whole or not at all. The bytes go to a new file beside the
// target, which is flushed and renamed over the target only once everything
// was written, so a full disk or a crash mid-save leaves the old file as it
// was. Does not log: on failure errno says why.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile() { Abandon(); }
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Writes length bytes as the new content of path.
    static bool Replace(const char* path, const uint8_t* bytes, uint64_t length);

    // Creates the temporary file for path; abandons one opened before.
    bool Open(const char* path);
    bool IsOpen() const { return mFile >= 0; }
    // The temporary file, for writers that stream into a descriptor; -1 while closed.
    int Descriptor() const { return mFile; }
    // The path being replaced.
    const std::string& Target() const { return mTarget; }
    bool Write(const uint8_t* bytes, uint64_t length);
    // Flushes the temporary file and renames it over the target. On failure
    // the temporary file is removed and the target is untouched.
    bool Commit();
    // Removes the temporary file; the target is untouched.
    void Abandon();

private:
    std::string mTarget;
    std::string mTemporary;  // beside the target, so the rename never crosses file systems
    int mFile = -1;
};

} // namespace KS
