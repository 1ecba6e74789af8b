#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// The zip steps of standalone builds: unpacking a prebuilt player template, and
// copying one under a new bundle name with each entry's creating system and
// Unix mode restored, so the copied player stays executable.
class PlayerArchive {
public:
    struct EntryAttributes {
        std::string name;                // the entry's name in the new zip
        uint16_t versionMadeBy = 0;      // from the source's central directory record
        uint32_t externalAttributes = 0; // from the source's central directory record
    };

    // Writes every entry below folder. Names that would leave folder are refused.
    static bool Extract(const char* zipPath, const char* folder);

    // Copies every entry of sourceZip into a new destinationZip without
    // recompressing, renaming names that begin with oldPrefix (empty matches
    // all) to begin with newPrefix, and records each entry's attributes. The
    // extra file is added last, deflated, when both its path and name are given.
    bool CopyEntries(const char* sourceZip, const char* destinationZip, const char* oldPrefix, const char* newPrefix,
                     const char* extraFilePath, const char* extraFileName);
    // Writes the recorded attributes into the zip's central directory in place.
    bool MatchAttributes(const char* zipPath) const;
    // CopyEntries, then MatchAttributes on the destination.
    static bool Transcribe(const char* sourceZip, const char* destinationZip, const char* oldPrefix,
                           const char* newPrefix, const char* extraFilePath, const char* extraFileName);

    // Creates every folder along path; existing folders are no error.
    static void CreateFolders(const char* path);

private:
    std::vector<EntryAttributes> mEntryAttributes;
};

} // namespace KS
