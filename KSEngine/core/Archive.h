#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/ByteOrder.h"
#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class StringObject;

// The container of every structured file: an in-memory forest of entries,
// each a four-character type, a parent and a block of bytes. Built by Add and
// then encoded, or filled once by DecodeBuffer and then read; entries are
// never removed or changed. Indices are int32, -1 standing for no entry; a
// negative parent means the root list.
//
// File form, integers little-endian: a 16-byte header (magic 'KSAR', version
// 1, entry count, 0), one 32-byte record per entry in index order (type,
// index, parent, 4 fill bytes, u64 data offset, u64 data length), then the
// data area: every block in index order, padded with 0xEF to a multiple of 8.
//
// A decoded archive reads its entries from the file's own record table and
// keeps beside it only their types and their children grouped in one array:
// a scene's file has dozens of records an object.
class Archive : public Object {
public:
    static constexpr int32_t kMagic = 'KSAR';
    static constexpr int32_t kVersion = 1;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kRecordSize = 32;
    // The fields of a record.
    static constexpr size_t kRecordParent = 8;
    static constexpr size_t kRecordOffset = 16;
    static constexpr size_t kRecordLength = 24;
    static constexpr uint8_t kFillByte = 0xEF;

    ~Archive() override;
    void Init() override;
    void Shutdown() override;

    // The file form in an owning buffer. False, with outBytes empty, when the
    // array cannot be allocated.
    virtual bool EncodeBuffer(ByteBuffer& outBytes) const;
    // The same, for callers that only look at emptiness.
    ByteBuffer Encode() const;
    // Always takes bytes, whether or not they decode; entries then point into
    // them. A borrowed buffer is copied first, so no entry points into bytes
    // someone else frees. Any entries held before are dropped. False for a
    // damaged buffer: entries read before the damaged record stay.
    virtual bool DecodeBuffer(ByteBuffer bytes);

    // With copy the archive keeps its own copy of the bytes, else it points at
    // the caller's, which must outlive the archive's use. -1 (and nothing
    // added) for a parent that names no entry or null data with a length.
    int32_t Add(int32_t type, int32_t parent, const void* data, size_t length, bool copy);
    // A one-byte 0 entry that carries nothing but its children, or its presence.
    int32_t AddMarker(int32_t type, int32_t parent);

    int32_t GetEntryCount() const { return int32_t(mTypes.size()); }

    // By type over the whole archive, every depth, in index order.
    int32_t GetCount(int32_t type) const;
    // Every entry of the type, in index order: one pass, for readers that
    // visit them all (asking GetID for each n would scan from the start each time).
    std::vector<int32_t> GetIDs(int32_t type) const;
    // Index of the n-th entry of the type, -1 when there are not that many.
    int32_t GetID(int32_t type, int32_t n) const;
    int32_t FindEntryIndex(int32_t type, int32_t n) const { return GetID(type, n); }
    const void* GetAtIndex(int32_t type, int32_t n) const { return Get(GetID(type, n)); }

    // Null and 0 for an index that names no entry. Inline with the tree
    // queries below: a scene's load asks them dozens of times an object.
    const void* Get(int32_t index) const { return IsIndex(index) ? EntryData(index) : nullptr; }
    const void* GetByID(int32_t index) const { return Get(index); }
    size_t GetLength(int32_t index) const { return IsIndex(index) ? size_t(EntryLength(index)) : 0; }

    // The tree; a negative parent is the root list. Out-of-range arguments
    // answer 0 or -1.
    int32_t GetChildCount(int32_t parent) const { return int32_t(Children(parent).size()); }
    int32_t GetChildID(int32_t parent, int32_t n) const
    {
        const std::span<const int32_t> children = Children(parent);
        return n < 0 || size_t(n) >= children.size() ? -1 : children[size_t(n)];
    }
    int32_t GetChildType(int32_t parent, int32_t n) const
    {
        const int32_t child = GetChildID(parent, n);
        return child < 0 ? -1 : mTypes[size_t(child)];
    }
    // Every child of parent in index order, for a reader that visits them
    // all; empty for a parent that names no entry. Valid until the next Add.
    std::span<const int32_t> GetChildren(int32_t parent) const { return Children(parent); }
    // First child of parent with the type; for a negative parent, the first
    // root entry of the type whose stored parent is that same value. -1 when none.
    int32_t FindChildIDByType(int32_t type, int32_t parent) const;

    // The entry's type; -1 for an index that names no entry.
    int32_t GetType(int32_t index) const { return IsIndex(index) ? mTypes[size_t(index)] : -1; }
    // The end of the run of entries right after entry that all descend from
    // it, as writers lay out a record and what it holds: entry + 1 for one
    // followed by none of its own, -1 for an index that names no entry.
    int32_t GetDescendantsEnd(int32_t entry) const;

    // For the one owner of a decoded archive that reads each entry once and
    // then drops it (a scene asset building its scene): readers may then let
    // the bytes of what they have read go with LetGo.
    void AllowLettingGo() { mMayLetGo = true; }
    bool MayLetGo() const { return mMayLetGo; }
    // Gives the memory of entries [begin, end) of a decoded archive back to
    // the system, their records and, when their blocks lie end to end as
    // writers lay them, their data: whole pages only, so neighbours keep
    // theirs. Those entries' records and payloads read as zeros or as before
    // afterwards, always within the data area. Nothing unless allowed.
    void LetGo(int32_t begin, int32_t end);
    // The same for the archive's own index of those entries, for an owner
    // that asks nothing about them again: their children may then read none;
    // every entry keeps its type, and every other entry its children.
    void LetIndexGo(int32_t begin, int32_t end);

    // Fill bytes after a block of this length.
    static size_t ComputePadding(size_t length) { return (8 - length % 8) % 8; }

private:
    // An entry made by Add; a decoded archive has none and reads its file's records instead.
    struct AddedEntry {
        const uint8_t* data = nullptr;  // owned, or the caller's
        uint64_t length = 0;
        int32_t parent = -1;            // an earlier entry's index; negative at the root
        bool owned = false;             // copied by Add, freed with the archive
        std::vector<int32_t> children;  // in the order added, so increasing
    };
    bool IsIndex(int32_t index) const { return index >= 0 && size_t(index) < mTypes.size(); }
    bool IsDecoded() const { return mRecords != nullptr; }
    // For a checked index, whichever form the archive has.
    int32_t EntryParent(int32_t index) const
    {
        if (IsDecoded()) {
            return int32_t(LoadLittleEndian32(mRecords + kRecordSize * size_t(index) + kRecordParent));
        }
        return mAdded[size_t(index)].parent;
    }
    const uint8_t* EntryData(int32_t index) const
    {
        if (IsDecoded()) {
            return mDataArea + LoadLittleEndian64(mRecords + kRecordSize * size_t(index) + kRecordOffset);
        }
        return mAdded[size_t(index)].data;
    }
    uint64_t EntryLength(int32_t index) const
    {
        if (IsDecoded()) {
            return LoadLittleEndian64(mRecords + kRecordSize * size_t(index) + kRecordLength);
        }
        return mAdded[size_t(index)].length;
    }
    // A parent's children, increasing; empty for a non-negative parent that names no entry.
    std::span<const int32_t> Children(int32_t parent) const
    {
        if (parent < 0) {
            return mRoots;
        }
        if (!IsIndex(parent)) {
            return {};
        }
        if (IsDecoded()) {
            const int32_t begin = mChildStart[size_t(parent)];
            const int32_t end = mChildStart[size_t(parent) + 1];
            // Either bound of an entry let go may read 0: never a span outside the array.
            if (begin > end || size_t(end) > mChildIds.size()) {
                return {};
            }
            return {mChildIds.data() + begin, size_t(end - begin)};
        }
        return mAdded[size_t(parent)].children;
    }
    // How many entries have the type.
    size_t CountType(int32_t type) const;
    // Records an already checked entry.
    int32_t AppendEntry(int32_t type, int32_t parent, const uint8_t* data, uint64_t length, bool owned);
    // Decoded entries become added ones pointing into the adopted buffer, so more can be added.
    void MakeAddable();
    bool DecodeRecords(const uint8_t* bytes, size_t size);
    // The records' checks, types, sizes and children counts in one pass over
    // the first count records; how many of them are sound. Logs the first damaged one.
    int32_t ReadSoundRecords(int32_t count, uint64_t dataSize, size_t& rootCount);
    // Groups every entry's children into one array, so a file's tree takes two
    // arrays, not a list per entry; mChildStart holds the counts on entry.
    void GroupChildren(size_t rootCount);

    // Frees owned data and the adopted buffer; the archive is empty afterwards.
    void ReleaseAll();

    // Every entry's type, in order: a search by type reads four bytes an
    // entry, not its whole record. Its size is the entry count in either form.
    std::vector<int32_t> mTypes;
    std::vector<int32_t> mRoots;      // entries with a negative parent, in index order
    std::vector<AddedEntry> mAdded;   // by index, when built by Add
    // A decoded archive: the file's record table and data area, read in place.
    const uint8_t* mRecords = nullptr;
    const uint8_t* mDataArea = nullptr;
    // A decoded archive's children: those of entry i are mChildIds[mChildStart[i] .. mChildStart[i + 1]).
    std::vector<int32_t> mChildStart;
    std::vector<int32_t> mChildIds;
    ByteBuffer mAdoptedBuffer;        // what the entries of a decoded archive point into
    uint64_t mDataTotal = 0;          // sum of the entry lengths
    uint64_t mPaddingTotal = 0;       // sum of their padding
    bool mMayLetGo = false;           // set by an owner that reads each entry once
};

// Adds the text with its terminating NUL as a copied entry (an empty string
// gives one byte). -1 when either handle is invalid.
int32_t CopyStringToArchive(const Handle<Archive>& archive, int32_t type, const Handle<StringObject>& text,
                            int32_t parent);
// The same for a C string; -1, adding nothing, for a null or empty text.
int32_t CopyStringToArchive(const Handle<Archive>& archive, int32_t type, const char* text, int32_t parent);

// The payload of an entry holding at least size bytes; null for a shorter
// entry or an index that names no entry, so a short record is never read past.
inline const uint8_t* GetArchivePayload(const Archive& archive, int32_t entry, size_t size)
{
    if (entry < 0 || archive.GetLength(entry) < size) {
        return nullptr;
    }
    return static_cast<const uint8_t*>(archive.Get(entry));
}
// A text payload up to its NUL, or all of it when it has none; "" for no entry.
std::string GetArchiveText(const Archive& archive, int32_t entry);

// Appends one line per entry below parent, depth first: depth dashes and a
// space (none at depth 0), the four characters, " (index, size: length)".
void VisitNode(const Handle<Archive>& archive, int32_t parent, int32_t depth, const Handle<StringObject>& out);
// The whole tree as text in a new string in the archive's pool; a debugging aid.
Handle<StringObject> DumpArchive(const Handle<Archive>& archive);

} // namespace KS
