#pragma once

#include <cstdint>

#include "core/AtomicFile.h"

struct archive;

namespace KS {

// Writes an uncompressed ustar package: one regular-file member (mode 0664)
// per Append, in order, and the end-of-archive marker on Close. The package
// is written beside its path and only replaces the file there once complete.
class PackageWriter {
public:
    // A member name fills the 100-byte ustar name field with its NUL.
    static constexpr uint64_t kMaxNameLength = 99;
    // Header positions and sizes are kept as 32-bit values.
    static constexpr uint64_t kMaxPackageSize = uint64_t(1) << 32;

    PackageWriter() = default;
    ~PackageWriter() { Close(); }
    PackageWriter(const PackageWriter&) = delete;
    PackageWriter& operator=(const PackageWriter&) = delete;

    // Starts a new package for path; closes (commits) any package open before.
    bool Open(const char* path);
    bool IsOpen() const { return mArchive != nullptr; }
    // Appends one member. Refuses, writing nothing,
    // a name or size the package cannot hold; after a failed write every later
    // Append is refused too, since the package is damaged from there on.
    bool Append(const char* name, const uint8_t* bytes, uint64_t length);
    // Writes the end-of-archive marker and puts the package in place. When any
    // write failed, the package is dropped and the file at the path is left as it was.
    bool Close();
    // Drops the package being written; the file at the path is left as it was.
    void Abandon();

private:
    bool Accepts(const char* name, const uint8_t* bytes, uint64_t length) const;

    struct archive* mArchive = nullptr;  // null while closed
    AtomicFile mFile;
    uint64_t mPosition = 0;  // where the next member's header goes
    bool mDamaged = false;   // a write failed part way
};

} // namespace KS
