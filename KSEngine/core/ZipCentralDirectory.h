#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// Reads and patches the central directory of a zip file in place. Zip writers
// choose the version-made-by and attribute fields themselves; this is how a
// caller sets them verbatim. Classic (non-zip64) archives only. Files are
// PosixFile descriptors, read and written at offsets.
class ZipCentralDirectory {
public:
    struct Record {
        int64_t offset = 0;            // file offset of the record's signature
        uint16_t versionMadeBy = 0;    // high byte: creating system (3 = Unix)
        uint32_t externalAttributes = 0; // for Unix, the file mode in the high 16 bits
        std::string name;              // raw bytes as stored
    };

    // All records in directory order. False, with records emptied, when the file
    // holds no end record, is zip64, or a record is short or lacks its signature.
    static bool Read(int file, std::vector<Record>& records);
    // Overwrites the record's version made by and external attributes.
    static bool WriteAttributes(int file, const Record& record);
    // An archive with no entries is just its end record. Replaces the file at
    // path whole or not at all.
    static bool WriteEmpty(const char* path);
};

} // namespace KS
