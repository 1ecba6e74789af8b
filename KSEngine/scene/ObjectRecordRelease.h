#pragma once

#include <cstdint>

namespace KS {

class Archive;

// Gives the memory of the object records a scene load has read back to the
// system as the load goes, a run of records at a time, when the archive's
// owner allows it: the objects are then not built beside the whole file. A
// record goes with the entries laid out after it that descend from it,
// unless one of them is read again later: another object's record, or what
// the scene reads by type once its objects exist.
class ObjectRecordRelease {
public:
    explicit ObjectRecordRelease(Archive& archive);
    // Lets the last run go.
    ~ObjectRecordRelease();
    ObjectRecordRelease(const ObjectRecordRelease&) = delete;
    ObjectRecordRelease& operator=(const ObjectRecordRelease&) = delete;

    // After the object record at entry has been read.
    void Read(int32_t entry);

private:
    // About a megabyte of records: few system calls, little held.
    static constexpr int32_t kRunEntries = 32768;

    // True when no entry of [begin, end) is read after the objects.
    bool ReadOnce(int32_t begin, int32_t end) const;
    void LetRunGo();

    Archive& mArchive;
    bool mAllowed;
    int32_t mBegin = 0;  // the run of read entries not yet let go
    int32_t mEnd = 0;
};

} // namespace KS
