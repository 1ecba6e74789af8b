#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/GenericStorage.h"
#include "core/ObjectMutex.h"
#include "core/PackageReader.h"
#include "core/PackageWriter.h"

namespace KS {

// Storage over game data packages (tar): reads files from a source package,
// opened from a file or from memory, and writes an output package. Paths are
// package member names, matched exactly.
class PackageStorage : public GenericStorage {
public:
    struct CachedEntry {
        uint32_t headerPosition = 0;  // byte offset of the member's tar header
        uint32_t size = 0;            // byte length of the member's data
    };

    void Init() override;
    void Shutdown() override;

    // Both replace the source package; on failure there is none and the directory is empty.
    bool AddSourcePackage(const char* path);
    // The bytes are read in place and must stay valid while the source package is open.
    bool AddSourcePackageFromBuffer(const uint8_t* bytes, uint64_t length);
    bool PackageLoaded() const { return mSource.IsOpen(); }
    // Re-reads the source package's members; of a name held twice the later copy wins.
    void RebuildDirectoryCache();

    // Commits the output package being written, then starts a new one at path.
    bool SetOutputPackage(const char* path);
    bool OutputPackageOpened() const { return mOutput.IsOpen(); }

    // Appends a member to the output package. Refuses a name of 100 bytes or
    // more, one ending in "/", and data that would take the package past 4 GiB.
    bool Save(const char* path, const uint8_t* bytes, uint64_t length) override;
    // Reads from the source package only, never from the output package.
    bool Load(const char* path, ByteBuffer& outBytes) override;
    // Members are read whole, as Load does: the package is no file to map.
    // True for a member of the source package or one saved to the output package.
    bool Exists(const char* path) override;
    // Writes the end-of-archive marker and closes the output package, if one
    // is open. False, with the file at its path left as it was, when a write
    // failed part way or the package could not be put in place.
    bool CommitToDisk() override;
    // A Save into the open output package was refused: the package lacks a member.
    bool SaveRefused() const { return mSaveRefused; }
    // Drops the output package; the file at its path is left as it was.
    void AbandonOutput();

private:
    static void CacheMember(void* context, const char* name, uint64_t headerPosition, uint64_t size);
    bool FinishOpen(bool opened);

    PackageReader mSource;
    PackageWriter mOutput;
    ObjectMutex mPackageLock;  // Save, Load and Exists share the reader, the writer and both maps
    std::unordered_map<std::string, CachedEntry> mDirectoryCache;  // source package members
    // Names saved to the output package since the last rebuild; kept apart so that a
    // position in the output package is never used to read the source package.
    std::unordered_set<std::string> mSavedMembers;
    bool mSaveRefused = false;  // a Save since the output package was opened returned false
};

} // namespace KS
