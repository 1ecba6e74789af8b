#include "core/PlayerArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "core/AtomicFile.h"
#include "core/Log.h"
#include "core/PosixFile.h"
#include "core/PosixPath.h"
#include "core/ZipCentralDirectory.h"

namespace KS {

namespace {

std::string ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// libzip takes an empty file for an empty archive; a template cut to nothing
// must not extract as a success. Only regular files: opening a pipe would wait.
zip_t* OpenZipForReading(const char* path)
{
    uint64_t size = 0;
    if (!PosixFile::RegularFileSize(path, &size) || size == 0) {
        KS_ERROR("Cannot open zip %s: missing, empty or not a file", path);
        return nullptr;
    }
    int code = 0;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &code);
    if (archive == nullptr) {
        KS_ERROR("Cannot open zip %s: %s", path, ZipErrorText(code).c_str());
    }
    return archive;
}

// Entry names come from outside: refuse any that would land outside the
// extraction folder, taking "\" as a separator as Windows-made zips do.
bool IsContainedName(const std::string& name)
{
    bool hasDriveLetter = name.size() >= 2 && name[1] == ':' &&
                          ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (name[0] == '/' || name[0] == '\\' || hasDriveLetter) {
        return false;
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (end - start == 2 && name.compare(start, 2, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

// Modes come from a template we did not write: a restored mode never makes a
// setuid or setgid program, and never a link, device or pipe (only regular
// files and folders keep their type).
uint32_t SafeExternalAttributes(uint32_t attributes)
{
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kRegular = 0100000;
    constexpr uint32_t kFolder = 0040000;
    constexpr uint32_t kSetIDBits = 0006000;
    uint32_t mode = attributes >> 16;
    uint32_t type = mode & kTypeMask;
    if (type != 0 && type != kFolder) {
        type = kRegular;
    }
    mode = (mode & ~(kTypeMask | kSetIDBits)) | type;
    return (mode << 16) | (attributes & 0xFFFFu);
}

// The file appears only once whole; a link or pipe already at the target is
// replaced, never written through.
bool WriteEntry(zip_t* archive, zip_uint64_t index, const std::string& target)
{
    AtomicFile file;
    if (!file.Open(target.c_str())) {
        KS_ERROR("Cannot create %s: %s", target.c_str(), std::strerror(errno));
        return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    bool ok = entry != nullptr;
    if (!ok) {
        KS_ERROR("Cannot read zip entry for %s: %s", target.c_str(), zip_strerror(archive));
    }
    uint8_t buffer[65536];
    while (ok) {
        zip_int64_t length = zip_fread(entry, buffer, sizeof(buffer));
        if (length == 0) {
            break;
        }
        if (length < 0) {
            KS_ERROR("Cannot extract %s: %s", target.c_str(), zip_file_strerror(entry));
            ok = false;
        } else if (!file.Write(buffer, uint64_t(length))) {
            KS_ERROR("Cannot write %s: %s", target.c_str(), std::strerror(errno));
            ok = false;
        }
    }
    if (entry != nullptr) {
        zip_fclose(entry);
    }
    if (ok && !file.Commit()) {
        KS_ERROR("Cannot write %s: %s", target.c_str(), std::strerror(errno));
        ok = false;
    }
    return ok;
}

// The destination keeps the source's compression method, so libzip passes the
// compressed bytes through instead of inflating and deflating them again.
bool CopyEntry(zip_t* source, zip_t* destination, zip_uint64_t index, const PlayerArchive::EntryAttributes& attributes)
{
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat_index(source, index, 0, &info) != 0 || (info.valid & ZIP_STAT_COMP_METHOD) == 0) {
        KS_ERROR("Cannot read zip entry %s: %s", attributes.name.c_str(), zip_strerror(source));
        return false;
    }
    zip_source_t* data = zip_source_zip(destination, source, index, ZIP_FL_COMPRESSED, 0, -1);
    if (data == nullptr) {
        KS_ERROR("Cannot copy zip entry %s: %s", attributes.name.c_str(), zip_strerror(destination));
        return false;
    }
    zip_int64_t added = zip_file_add(destination, attributes.name.c_str(), data, 0);
    if (added < 0) {
        KS_ERROR("Cannot add zip entry %s: %s", attributes.name.c_str(), zip_strerror(destination));
        zip_source_free(data);
        return false;
    }
    if (zip_set_file_compression(destination, zip_uint64_t(added), info.comp_method, 0) != 0 ||
        zip_file_set_external_attributes(destination, zip_uint64_t(added), 0, zip_uint8_t(attributes.versionMadeBy >> 8),
                                         SafeExternalAttributes(attributes.externalAttributes)) != 0) {
        KS_ERROR("Cannot keep the form of zip entry %s: %s", attributes.name.c_str(), zip_strerror(destination));
        return false;
    }
    return true;
}

bool AddExtraFile(zip_t* destination, const char* path, const char* name)
{
    zip_source_t* data = zip_source_file(destination, path, 0, -1);
    if (data == nullptr) {
        KS_ERROR("Cannot add %s to zip: %s", path, zip_strerror(destination));
        return false;
    }
    zip_int64_t added = zip_file_add(destination, name, data, 0);
    if (added < 0) {
        KS_ERROR("Cannot add zip entry %s: %s", name, zip_strerror(destination));
        zip_source_free(data);
        return false;
    }
    // Level 1: the added file is a game package, mostly compressed images and sounds.
    if (zip_set_file_compression(destination, zip_uint64_t(added), ZIP_CM_DEFLATE, 1) != 0) {
        KS_ERROR("Cannot deflate zip entry %s: %s", name, zip_strerror(destination));
        return false;
    }
    return true;
}

// Writes the central directory when keep is set; frees the archive either way.
bool CloseDestination(zip_t* destination, const char* path, bool keep)
{
    if (!keep) {
        zip_discard(destination);
        return false;
    }
    // libzip writes no archive at all for zero entries; an empty source still
    // gives a valid empty zip.
    if (zip_get_num_entries(destination, 0) == 0) {
        zip_discard(destination);
        return ZipCentralDirectory::WriteEmpty(path);
    }
    if (zip_close(destination) != 0) {
        KS_ERROR("Cannot write zip %s: %s", path, zip_strerror(destination));
        zip_discard(destination);
        return false;
    }
    return true;
}

// A descriptor for reading and, when update is set, patching the zip in place.
int OpenZipFile(const char* path, bool update)
{
    uint64_t size = 0;
    int file = update ? PosixFile::OpenForUpdate(path) : PosixFile::OpenRegularForReading(path, &size);
    if (file < 0) {
        KS_ERROR("Cannot open zip %s: %s", path, std::strerror(errno));
    }
    return file;
}

} // namespace

bool PlayerArchive::Extract(const char* zipPath, const char* folder)
{
    if (zipPath == nullptr || folder == nullptr) {
        KS_ERROR("Zip extraction needs a zip and a folder");
        return false;
    }
    zip_t* archive = OpenZipForReading(zipPath);
    if (archive == nullptr) {
        return false;
    }
    bool ok = true;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t index = 0; ok && index < count; ++index) {
        const char* name = zip_get_name(archive, zip_uint64_t(index), ZIP_FL_ENC_RAW);
        if (name == nullptr || name[0] == '\0') {
            KS_ERROR("Zip %s: entry %lld has no name", zipPath, static_cast<long long>(index));
            ok = false;
        } else if (!IsContainedName(name)) {
            KS_ERROR("Zip %s: refused entry %s, it would leave the folder", zipPath, name);
            ok = false;
        } else {
            std::string target = std::string(folder) + "/" + name;
            if (target.back() == '/') {
                CreateFolders(target.c_str());
                ok = PosixPath::IsFolder(target.c_str());
                if (!ok) {
                    KS_ERROR("Cannot create folder %s", target.c_str());
                }
            } else {
                CreateFolders(target.substr(0, target.find_last_of("/\\")).c_str());
                ok = WriteEntry(archive, zip_uint64_t(index), target);
            }
        }
    }
    zip_discard(archive);
    return ok;
}

bool PlayerArchive::CopyEntries(const char* sourceZip, const char* destinationZip, const char* oldPrefix,
                                const char* newPrefix, const char* extraFilePath, const char* extraFileName)
{
    if (sourceZip == nullptr || destinationZip == nullptr || oldPrefix == nullptr || newPrefix == nullptr) {
        KS_ERROR("Zip copy needs both zips and both prefixes");
        return false;
    }
    // libzip hides the low byte of version made by, so the attributes are read
    // from the central directory itself.
    mEntryAttributes.clear();
    zip_t* source = OpenZipForReading(sourceZip);
    if (source == nullptr) {
        return false;
    }
    int sourceFile = OpenZipFile(sourceZip, false);
    std::vector<ZipCentralDirectory::Record> records;
    bool readable = sourceFile >= 0 && ZipCentralDirectory::Read(sourceFile, records);
    if (sourceFile >= 0) {
        PosixFile::Close(sourceFile);
    }
    if (!readable) {
        zip_discard(source);
        return false;
    }
    PosixFile::Remove(destinationZip);
    int code = 0;
    zip_t* destination = zip_open(destinationZip, ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (destination == nullptr) {
        KS_ERROR("Cannot create zip %s: %s", destinationZip, ZipErrorText(code).c_str());
        zip_discard(source);
        return false;
    }

    bool ok = uint64_t(zip_get_num_entries(source, 0)) == records.size();
    if (!ok) {
        KS_ERROR("Zip %s: central directory and entry count disagree", sourceZip);
    }
    size_t oldLength = std::strlen(oldPrefix);
    for (size_t index = 0; ok && index < records.size(); ++index) {
        const ZipCentralDirectory::Record& record = records[index];
        const char* name = zip_get_name(source, index, ZIP_FL_ENC_RAW);
        if (record.name.empty() || name == nullptr || record.name != name) {
            KS_ERROR("Zip %s: entry %zu has no usable name", sourceZip, index);
            ok = false;
            break;
        }
        std::string newName = record.name.compare(0, oldLength, oldPrefix) == 0
                                  ? newPrefix + record.name.substr(oldLength)
                                  : record.name;
        // The copy is extracted by whoever receives it: it obeys the rules Extract enforces.
        if (newName.empty() || !IsContainedName(newName)) {
            KS_ERROR("Zip %s: refused entry %s, named %s it would leave the folder it is extracted into", sourceZip,
                     record.name.c_str(), newName.c_str());
            ok = false;
            break;
        }
        mEntryAttributes.push_back({newName, record.versionMadeBy, record.externalAttributes});
        ok = CopyEntry(source, destination, index, mEntryAttributes.back());
    }
    bool hasExtraFile = extraFilePath != nullptr && extraFilePath[0] != '\0' && extraFileName != nullptr &&
                        extraFileName[0] != '\0';
    if (ok && hasExtraFile) {
        ok = AddExtraFile(destination, extraFilePath, extraFileName);
    }
    // The copied entries read from the source until the destination is written.
    ok = CloseDestination(destination, destinationZip, ok);
    zip_discard(source);
    return ok;
}

bool PlayerArchive::MatchAttributes(const char* zipPath) const
{
    if (zipPath == nullptr) {
        KS_ERROR("No zip to restore attributes in");
        return false;
    }
    int file = OpenZipFile(zipPath, true);
    if (file < 0) {
        return false;
    }
    // Every record is read before any is written, so a damaged directory is left as it was.
    std::vector<ZipCentralDirectory::Record> records;
    bool ok = ZipCentralDirectory::Read(file, records);
    // The first recorded entry of a name wins, as duplicates cannot be told apart.
    std::unordered_map<std::string, const EntryAttributes*> byName;
    for (const EntryAttributes& attributes : mEntryAttributes) {
        byName.emplace(attributes.name, &attributes);
    }
    for (size_t index = 0; ok && index < records.size(); ++index) {
        ZipCentralDirectory::Record& record = records[index];
        auto found = byName.find(record.name);
        if (found == byName.end()) {
            continue;
        }
        record.versionMadeBy = found->second->versionMadeBy;
        record.externalAttributes = SafeExternalAttributes(found->second->externalAttributes);
        ok = ZipCentralDirectory::WriteAttributes(file, record);
    }
    if (!PosixFile::Close(file) && ok) {
        KS_ERROR("Cannot write zip %s: %s", zipPath, std::strerror(errno));
        ok = false;
    }
    return ok;
}

bool PlayerArchive::Transcribe(const char* sourceZip, const char* destinationZip, const char* oldPrefix,
                               const char* newPrefix, const char* extraFilePath, const char* extraFileName)
{
    PlayerArchive archive;
    if (!archive.CopyEntries(sourceZip, destinationZip, oldPrefix, newPrefix, extraFilePath, extraFileName)) {
        return false;
    }
    return archive.MatchAttributes(destinationZip);
}

void PlayerArchive::CreateFolders(const char* path)
{
    PosixPath::MakeFolders(path);
}

} // namespace KS
