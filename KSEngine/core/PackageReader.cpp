/*
 * Reads plain tar packages through libarchive, from a file descriptor or from bytes in memory. An
 * open call drops the old source, records the new one with its length and proves that a first
 * header parses, or closes again. VisitMembers walks the headers and hands out name, header
 * position and size; ReadMember takes the same three values back and starts a new parse at that
 * header. Parses of a file share one descriptor and its offset, so one must end before the next
 * begins.
 */
#include "core/PackageReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <utility>

#include "core/Log.h"
#include "core/PosixFile.h"
#include "core/StorageInterface.h"

namespace KS {

namespace {

constexpr size_t kReadBlockSize = 64 * 1024;
constexpr uint64_t kHeaderSize = 512;  // every member's data follows at least one tar header

// Packages hold plain files only; links, folders and devices are never served.
bool IsPlainFile(struct archive_entry* entry)
{
    // The size must be set and not negative because callers cast it to uint64_t, where -1 would
    // turn into a huge length.
    return archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
           archive_entry_size_is_set(entry) && archive_entry_size(entry) >= 0 && archive_entry_pathname(entry) != nullptr;
}

// ARCHIVE_WARN still delivers a usable header; anything below it does not.
bool HeaderRead(int status)
{
    // ARCHIVE_EOF gives false too, which is how a package without members fails to open.
    return status == ARCHIVE_OK || status == ARCHIVE_WARN;
}

} // namespace

bool PackageReader::OpenFile(const char* path)
{
    // Closing comes before the path check, so a refused call also leaves the reader closed.
    Close();
    if (path == nullptr) {
        KS_ERROR("Cannot open a package: no path");
        return false;
    }
    uint64_t size = 0;
    int file = PosixFile::OpenRegularForReading(path, &size);
    if (file < 0) {
        KS_ERROR("Cannot open package %s: %s", path, std::strerror(errno));
        return false;
    }
    // Set ahead of the header test: StartParse needs an open source, and its messages use mName.
    mFile = file;
    mPackageSize = size;
    mName = path;
    if (!FirstHeaderReadable()) {
        Close();
        return false;
    }
    return true;
}

bool PackageReader::OpenBuffer(const uint8_t* bytes, uint64_t length)
{
    Close();
    if (bytes == nullptr || length == 0) {
        KS_ERROR("Cannot open a package from memory: no bytes");
        return false;
    }
    // Close has left mFile at -1, so just one source is set; a non-null mBuffer selects the memory
    // branch in StartParse.
    mBuffer = bytes;
    mBufferLength = length;
    mPackageSize = length;
    mName = "in memory";
    if (!FirstHeaderReadable()) {
        Close();
        return false;
    }
    return true;
}

void PackageReader::Close()
{
    // Resetting mFile to -1 lets a failed open and the destructor both come here without closing
    // the descriptor twice. The buffer is merely forgotten, as it belongs to the caller.
    if (mFile >= 0) {
        PosixFile::Close(mFile);
        mFile = -1;
    }
    mBuffer = nullptr;
    mBufferLength = 0;
    mPackageSize = 0;
    mName.clear();
}

// The caller frees the returned parse with archive_read_free.
struct archive* PackageReader::StartParse(uint64_t position)
{
    if (!IsOpen()) {
        return nullptr;
    }
    struct archive* parse = archive_read_new();
    if (parse == nullptr) {
        KS_ERROR("Cannot read a package: out of memory");
        return nullptr;
    }
    // Only plain tar: header positions must be offsets into the stored bytes.
    archive_read_support_format_tar(parse);
    // Stays ARCHIVE_FATAL when no open is tried, so a bad position or a failed seek takes the same
    // error path. libarchive has no message then, hence the fallback text below.
    int status = ARCHIVE_FATAL;
    if (mBuffer != nullptr) {
        // A position equal to the length is refused as well: no bytes remain there, and a larger
        // one would wrap the subtraction.
        if (position < mBufferLength) {
            status = archive_read_open_memory(parse, mBuffer + position, size_t(mBufferLength - position));
        }
    } else if (PosixFile::Seek(mFile, position)) {
        // libarchive reads on from the descriptor's current offset, hence the seek first. Freeing
        // the parse does not close the descriptor, so mFile serves the next one.
        status = archive_read_open_fd(parse, mFile, kReadBlockSize);
    }
    if (status != ARCHIVE_OK) {
        // The text belongs to the parse, so it is logged before the free.
        const char* reason = archive_error_string(parse);
        KS_ERROR("Cannot read package %s at %llu: %s", mName.c_str(), (unsigned long long)position,
                 reason != nullptr ? reason : "position outside the package");
        archive_read_free(parse);
        return nullptr;
    }
    return parse;
}

bool PackageReader::FirstHeaderReadable()
{
    struct archive* parse = StartParse(0);
    if (parse == nullptr) {
        return false;
    }
    struct archive_entry* entry = nullptr;
    // Only the header counts here, not the kind of member: a package that begins with a folder
    // still opens.
    bool readable = HeaderRead(archive_read_next_header(parse, &entry));
    if (!readable) {
        const char* reason = archive_error_string(parse);
        KS_ERROR("Cannot open package %s: no readable member (%s)", mName.c_str(),
                 reason != nullptr ? reason : "empty package");
    }
    archive_read_free(parse);
    return readable;
}

// In a package of 2048 bytes with a header at 1024, 1024 bytes remain and the header takes 512, so
// a member of 512 bytes fits and one of 513 does not.
bool PackageReader::MemberFits(uint64_t headerPosition, uint64_t size) const
{
    // Sizes come from the header: checked without wrap-around before anyone allocates them.
    return size <= StorageInterface::kMaxLoadSize && headerPosition <= mPackageSize &&
           kHeaderSize + size <= mPackageSize - headerPosition;
}

void PackageReader::VisitMembers(Visitor visitor, void* context)
{
    struct archive* parse = StartParse(0);
    if (parse == nullptr) {
        return;
    }
    struct archive_entry* entry = nullptr;
    for (int members = 0;; ++members) {
        // Moving to the next header skips the current member's data, so the walk never loads any.
        int status = archive_read_next_header(parse, &entry);
        if (status == ARCHIVE_EOF) {
            break;
        }
        if (!HeaderRead(status)) {
            const char* reason = archive_error_string(parse);
            KS_ERROR("Package %s: header of member %d cannot be read, so it and the rest are ignored: %s",
                     mName.c_str(), members + 1,
                     reason != nullptr ? reason : "unreadable header");
            // Without this header there is no telling where the next one starts, so the walk ends
            // instead of skipping one member.
            break;
        }
        if (!IsPlainFile(entry)) {
            continue;
        }
        // The parse began at offset 0, so this position is an offset into the whole package, as
        // ReadMember expects.
        uint64_t position = uint64_t(archive_read_header_position(parse));
        uint64_t size = uint64_t(archive_entry_size(entry));
        if (!MemberFits(position, size)) {
            KS_ERROR("Package %s: member %s claims %llu bytes, more than the package holds or a file may have; "
                     "it is ignored",
                     mName.c_str(), archive_entry_pathname(entry), (unsigned long long)size);
            continue;
        }
        // The name belongs to the entry and changes with the next header, so a visitor that keeps
        // it must copy it.
        visitor(context, archive_entry_pathname(entry), position, size);
    }
    archive_read_free(parse);
}

bool PackageReader::ReadMember(uint64_t headerPosition, const char* name, uint64_t size, ByteBuffer& outBytes)
{
    if (!MemberFits(headerPosition, size)) {
        KS_ERROR("Package %s: member %s of %llu bytes cannot lie inside the package", mName.c_str(), name,
                 (unsigned long long)size);
        return false;
    }
    struct archive* parse = StartParse(headerPosition);
    if (parse == nullptr) {
        return false;
    }
    struct archive_entry* entry = nullptr;
    // The order matters: IsPlainFile rules out a null name before strcmp and a negative size
    // before the cast.
    if (!HeaderRead(archive_read_next_header(parse, &entry)) || !IsPlainFile(entry) ||
        std::strcmp(archive_entry_pathname(entry), name) != 0 || uint64_t(archive_entry_size(entry)) != size) {
        KS_ERROR("Package %s: member %s is not where the directory says", mName.c_str(), name);
        archive_read_free(parse);
        return false;
    }
    ByteBuffer bytes = ByteBuffer::Allocate(size_t(size));
    if (bytes.Data() == nullptr) {
        KS_ERROR("Cannot read %s from package %s: out of memory", name, mName.c_str());
        archive_read_free(parse);
        return false;
    }
    uint64_t got = 0;
    // A read may deliver less than asked. End of data (0) and errors (negative) both leave the
    // loop with got below size, which is reported after it.
    while (got < size) {
        la_ssize_t chunk = archive_read_data(parse, bytes.Data() + got, size_t(size - got));
        if (chunk <= 0) {
            break;
        }
        got += uint64_t(chunk);
    }
    archive_read_free(parse);
    if (got != size) {
        KS_ERROR("Package %s: member %s is cut short, %llu of %llu bytes", mName.c_str(), name,
                 (unsigned long long)got, (unsigned long long)size);
        return false;
    }
    // Handed over only when complete; on every failure outBytes keeps what it held.
    outBytes = std::move(bytes);
    return true;
}

} // namespace KS
