/*
 * Writes a ustar package through libarchive into mFile, which is committed to its path only when
 * everything succeeded. Append lets Accepts check a member, writes header, data and padding, and
 * counts the bytes in mPosition. A write that fails part way sets mDamaged; from then on members
 * are refused and Close abandons the file instead of committing it.
 */
#include "core/PackageWriter.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>

#include "core/Log.h"

namespace KS {

namespace {

constexpr uint64_t kBlockSize = 512;  // a ustar header, and the unit member data is padded to
constexpr int kMemberMode = 0664;

// A member name is project-relative: no leading '/', no '\\', no drive colon,
// and no empty, "." or ".." segment, so that nothing unpacked leaves the package.
bool StaysInsidePackage(const char* name, size_t length)
{
    if (name[0] == '/' || std::memchr(name, '\\', length) != nullptr || std::memchr(name, ':', length) != nullptr) {
        return false;
    }
    size_t start = 0;
    // The bound includes length so that a trailing "/" yields one last empty segment and is
    // refused. "a//b" fails at its second segment, which is empty; "a/b" passes with two segments
    // of one byte.
    while (start <= length) {
        const char* end = static_cast<const char*>(std::memchr(name + start, '/', length - start));
        const size_t segment = (end != nullptr ? size_t(end - name) : length) - start;
        // Only whole segments count: "..a" and "..." are accepted.
        if (segment == 0 || (segment == 1 && name[start] == '.') ||
            (segment == 2 && name[start] == '.' && name[start + 1] == '.')) {
            return false;
        }
        start += segment + 1;
    }
    return true;
}

uint64_t PaddedSize(uint64_t length)
{
    // Rounds up to whole blocks: 0 stays 0, 1 and 512 give 512, 513 gives 1024.
    return (length + kBlockSize - 1) / kBlockSize * kBlockSize;
}

const char* ReasonOf(struct archive* package)
{
    const char* reason = archive_error_string(package);
    return reason != nullptr ? reason : "unknown error";
}

} // namespace

bool PackageWriter::Open(const char* path)
{
    // Finishes and commits a package still being written before the new one starts.
    Close();
    if (path == nullptr || path[0] == '\0') {
        KS_ERROR("Cannot create a package: no path");
        return false;
    }
    if (!mFile.Open(path)) {
        KS_ERROR("Cannot create package %s: %s", path, std::strerror(errno));
        return false;
    }
    struct archive* package = archive_write_new();
    if (package == nullptr) {
        KS_ERROR("Cannot create package %s: out of memory", path);
        mFile.Abandon();
        return false;
    }
    // Unblocked: member data goes to the file in one write, not in 10 KiB records, and
    // the package ends with its two zero blocks rather than padding to a record.
    if (archive_write_set_format_ustar(package) != ARCHIVE_OK || archive_write_add_filter_none(package) != ARCHIVE_OK ||
        archive_write_set_bytes_per_block(package, 0) != ARCHIVE_OK ||
        archive_write_open_fd(package, mFile.Descriptor()) != ARCHIVE_OK) {
        KS_ERROR("Cannot create package %s: %s", path, ReasonOf(package));
        // Comes after ReasonOf, whose text belongs to the archive.
        archive_write_free(package);
        mFile.Abandon();
        return false;
    }
    mArchive = package;
    mPosition = 0;
    mDamaged = false;
    return true;
}

// Only checks and writes nothing, so a refusal here does not damage the package and later members
// can still be added.
bool PackageWriter::Accepts(const char* name, const uint8_t* bytes, uint64_t length) const
{
    if (!IsOpen()) {
        KS_ERROR("Cannot save %s: no package is open for writing", name != nullptr ? name : "(null)");
        return false;
    }
    if (mDamaged) {
        KS_ERROR("Cannot save %s: an earlier write to the package failed", name != nullptr ? name : "(null)");
        return false;
    }
    // Null bytes are fine with length 0, which makes an empty member.
    if (name == nullptr || (bytes == nullptr && length > 0)) {
        KS_ERROR("Cannot save to the package: no name or no bytes");
        return false;
    }
    size_t nameLength = std::strlen(name);
    // A name ending in "/" would read back as a folder, not as this file.
    if (nameLength == 0 || nameLength > kMaxNameLength || name[nameLength - 1] == '/') {
        KS_ERROR("Cannot save %s: a package member name has 1 to %llu bytes and does not end in /", name,
                 (unsigned long long)kMaxNameLength);
        return false;
    }
    if (!StaysInsidePackage(name, nameLength)) {
        KS_ERROR("Cannot save %s: a package member name is relative and has no empty, . or .. part", name);
        return false;
    }
    // The length is tested alone first because PaddedSize wraps near the top of uint64_t:
    // UINT64_MAX would pad to 0 and pass the sum.
    if (length > kMaxPackageSize || mPosition + kBlockSize + PaddedSize(length) > kMaxPackageSize) {
        KS_ERROR("Cannot save %s: %llu bytes would take the package past 4 GiB", name, (unsigned long long)length);
        return false;
    }
    return true;
}

bool PackageWriter::Append(const char* name, const uint8_t* bytes, uint64_t length)
{
    if (!Accepts(name, bytes, length)) {
        return false;
    }
    struct archive_entry* entry = archive_entry_new();
    if (entry == nullptr) {
        KS_ERROR("Cannot save %s: out of memory", name);
        return false;
    }
    archive_entry_copy_pathname(entry, name);
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, kMemberMode);
    // The header goes out ahead of the data, so the size has to be declared here.
    archive_entry_set_size(entry, la_int64_t(length));
    // Even a warning counts as failure, stricter than the reader, which accepts ARCHIVE_WARN.
    bool written = archive_write_header(mArchive, entry) == ARCHIVE_OK;
    archive_entry_free(entry);
    uint64_t done = 0;
    while (written && done < length) {
        la_ssize_t chunk = archive_write_data(mArchive, bytes + done, size_t(length - done));
        // Zero is treated as failure too; otherwise the loop would never end.
        if (chunk <= 0) {
            written = false;
        } else {
            done += uint64_t(chunk);
        }
    }
    // Pads the data to a full block, so the next header starts on a block boundary.
    written = written && archive_write_finish_entry(mArchive) == ARCHIVE_OK;
    if (!written) {
        KS_ERROR("Cannot save %s to the package: %s", name, ReasonOf(mArchive));
        // Part of the member may already be in the file, so nothing valid can follow it.
        mDamaged = true;
        return false;
    }
    // A member of 700 bytes adds 512 + 1024 = 1536.
    mPosition += kBlockSize + PaddedSize(length);
    return true;
}

bool PackageWriter::Close()
{
    if (!IsOpen()) {
        return true;
    }
    // Writes the end-of-archive blocks, so it has to succeed before the file may be committed.
    bool closed = archive_write_close(mArchive) == ARCHIVE_OK;
    if (!closed) {
        KS_ERROR("Cannot finish package %s: %s", mFile.Target().c_str(), ReasonOf(mArchive));
    }
    archive_write_free(mArchive);
    mArchive = nullptr;
    // A failed Append spoils the package even when the archive itself closes without error.
    if (!closed || mDamaged) {
        KS_ERROR("Package %s is incomplete and was not written; the file there is left as it was",
                 mFile.Target().c_str());
        mFile.Abandon();
        return false;
    }
    if (!mFile.Commit()) {
        KS_ERROR("Cannot write package %s, the file there is left as it was: %s", mFile.Target().c_str(),
                 std::strerror(errno));
        return false;
    }
    return true;
}

void PackageWriter::Abandon()
{
    // Makes Close take its abandon branch, which also logs the package as incomplete. The next
    // successful Open clears the flag.
    mDamaged = true;
    Close();
}

} // namespace KS
