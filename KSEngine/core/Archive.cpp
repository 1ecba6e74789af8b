#include "core/Archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/PosixPages.h"
#include "core/StringObject.h"

namespace KS {

Archive::~Archive()
{
    // A plain local archive whose Shutdown was never called still frees its bytes.
    ReleaseAll();
}

void Archive::Init()
{
    mAdoptedBuffer.Reset();
    mMayLetGo = false;
    mDataTotal = 0;
    mPaddingTotal = 0;
}

void Archive::Shutdown()
{
    ReleaseAll();
}

void Archive::ReleaseAll()
{
    for (AddedEntry& entry : mAdded) {
        if (entry.owned) {
            delete[] entry.data;
        }
    }
    // Swapped out, not cleared: a decoded scene's arrays are large and the archive may live on.
    std::vector<AddedEntry>().swap(mAdded);
    std::vector<int32_t>().swap(mTypes);
    std::vector<int32_t>().swap(mRoots);
    std::vector<int32_t>().swap(mChildStart);
    std::vector<int32_t>().swap(mChildIds);
    mRecords = nullptr;
    mDataArea = nullptr;
    mAdoptedBuffer.Reset();
    mDataTotal = 0;
    mPaddingTotal = 0;
    mMayLetGo = false;
}

int32_t Archive::AppendEntry(int32_t type, int32_t parent, const uint8_t* data, uint64_t length, bool owned)
{
    const int32_t index = int32_t(mTypes.size());
    AddedEntry& entry = mAdded.emplace_back();
    mTypes.push_back(type);
    entry.parent = parent;
    entry.data = data;
    entry.length = length;
    entry.owned = owned;
    mDataTotal += length;
    mPaddingTotal += ComputePadding(size_t(length));
    if (parent < 0) {
        mRoots.push_back(index);
    } else {
        mAdded[size_t(parent)].children.push_back(index);
    }
    return index;
}

void Archive::MakeAddable()
{
    if (!IsDecoded()) {
        return;
    }
    std::vector<AddedEntry> added(mTypes.size());
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        AddedEntry& entry = added[size_t(i)];
        entry.data = EntryData(i);
        entry.length = EntryLength(i);
        entry.parent = EntryParent(i);
        const std::span<const int32_t> children = Children(i);
        entry.children.assign(children.begin(), children.end());
    }
    mAdded = std::move(added);
    mRecords = nullptr;
    mDataArea = nullptr;
    std::vector<int32_t>().swap(mChildStart);
    std::vector<int32_t>().swap(mChildIds);
}

int32_t Archive::Add(int32_t type, int32_t parent, const void* data, size_t length, bool copy)
{
    if (parent >= 0 && !IsIndex(parent)) {
        KS_ERROR("archive entry refused: parent %d names no entry (%zu entries)", parent, mTypes.size());
        return -1;
    }
    if (data == nullptr && length > 0) {
        KS_ERROR("archive entry refused: no data for %zu bytes", length);
        return -1;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (copy) {
        // Allocated even for 0 bytes, so an owned entry's data is never null.
        uint8_t* owned = new (std::nothrow) uint8_t[length];
        if (owned == nullptr) {
            KS_ERROR("archive entry refused: cannot allocate %zu bytes", length);
            return -1;
        }
        if (length > 0) {
            std::memcpy(owned, data, length);
        }
        bytes = owned;
    }
    MakeAddable();
    return AppendEntry(type, parent, bytes, length, copy);
}
int32_t Archive::AddMarker(int32_t type, int32_t parent)
{
    const uint8_t marker = 0;
    return Add(type, parent, &marker, sizeof(marker), true);
}

ByteBuffer Archive::Encode() const
{
    ByteBuffer bytes;
    EncodeBuffer(bytes);
    return bytes;
}

bool Archive::EncodeBuffer(ByteBuffer& outBytes) const
{
    const size_t tableSize = kHeaderSize + kRecordSize * mTypes.size();
    const size_t size = tableSize + size_t(mDataTotal + mPaddingTotal);
    outBytes = ByteBuffer::Allocate(size);
    if (outBytes.Empty()) {
        KS_ERROR("archive not encoded: cannot allocate %zu bytes", size);
        return false;
    }
    uint8_t* const bytes = outBytes.Data();
    StoreLittleEndian32(bytes, uint32_t(kMagic));
    StoreLittleEndian32(bytes + 4, uint32_t(kVersion));
    StoreLittleEndian32(bytes + 8, uint32_t(mTypes.size()));
    StoreLittleEndian32(bytes + 12, 0);

    // One pass: only the record fillers and the block padding get the fill
    // byte, so the data is written once, not filled and then overwritten.
    uint8_t* const dataArea = bytes + tableSize;
    uint64_t offset = 0;
    for (int32_t i = 0; i < GetEntryCount(); ++i) {
        const uint64_t length = EntryLength(i);
        uint8_t* record = bytes + kHeaderSize + kRecordSize * size_t(i);
        StoreLittleEndian32(record, uint32_t(mTypes[size_t(i)]));
        StoreLittleEndian32(record + 4, uint32_t(i));
        StoreLittleEndian32(record + kRecordParent, uint32_t(EntryParent(i)));
        std::memset(record + 12, kFillByte, 4);
        StoreLittleEndian64(record + kRecordOffset, offset);
        StoreLittleEndian64(record + kRecordLength, length);
        if (length > 0) {
            std::memcpy(dataArea + offset, EntryData(i), size_t(length));
        }
        const size_t padding = ComputePadding(size_t(length));
        std::memset(dataArea + offset + length, kFillByte, padding);
        offset += length + padding;
    }
    return true;
}

bool Archive::DecodeBuffer(ByteBuffer bytes)
{
    // Copied before the release below, which may free what a borrowed buffer points at.
    if (!bytes.Owned() && !bytes.Empty()) {
        ByteBuffer copy = ByteBuffer::CopyOf(bytes.Data(), bytes.Size());
        if (copy.Empty()) {
            KS_ERROR("archive refused: cannot copy %zu bytes", bytes.Size());
            ReleaseAll();
            return false;
        }
        bytes = std::move(copy);
    }
    // Entries held from before would point into a freed buffer.
    ReleaseAll();
    mAdoptedBuffer = std::move(bytes);
    return DecodeRecords(mAdoptedBuffer.Data(), mAdoptedBuffer.Size());
}

bool Archive::DecodeRecords(const uint8_t* bytes, size_t size)
{
    if (bytes == nullptr || size <= kHeaderSize) {
        KS_ERROR("archive refused: %zu bytes is no more than a header", bytes == nullptr ? 0 : size);
        return false;
    }
    const int32_t magic = int32_t(LoadLittleEndian32(bytes));
    if (magic != kMagic) {
        KS_ERROR("archive refused: wrong magic 0x%08x", unsigned(magic));
        return false;
    }
    const int32_t version = int32_t(LoadLittleEndian32(bytes + 4));
    if (version > kVersion) {
        KS_ERROR("archive refused: version %d is newer than %d", version, kVersion);
        return false;
    }
    const int32_t count = int32_t(LoadLittleEndian32(bytes + 8));
    // No writer stores a negative count: it is a damaged header, not an empty archive.
    if (count < 0) {
        KS_ERROR("archive refused: negative entry count %d", count);
        return false;
    }
    if (count == 0) {
        return true;
    }
    // 64-bit arithmetic: a count up to 2^31 cannot wrap.
    const uint64_t tableSize = kHeaderSize + uint64_t(kRecordSize) * uint64_t(count);
    if (tableSize > size) {
        KS_ERROR("archive refused: %d records do not fit in %zu bytes", count, size);
        return false;
    }
    mRecords = bytes + kHeaderSize;
    mDataArea = bytes + tableSize;
    size_t rootCount = 0;
    const int32_t sound = ReadSoundRecords(count, size - tableSize, rootCount);
    GroupChildren(rootCount);
    return sound == count;
}

int32_t Archive::ReadSoundRecords(int32_t count, uint64_t dataSize, size_t& rootCount)
{
    // The count fits the buffer, so these arrays are bounded by the file's own size.
    mTypes.resize(size_t(count));
    mChildStart.assign(size_t(count) + 1, 0);
    rootCount = 0;
    int32_t sound = 0;
    for (; sound < count; ++sound) {
        const uint8_t* record = mRecords + kRecordSize * size_t(sound);
        const int32_t parent = int32_t(LoadLittleEndian32(record + kRecordParent));
        const uint64_t offset = LoadLittleEndian64(record + kRecordOffset);
        const uint64_t length = LoadLittleEndian64(record + kRecordLength);
        // Written so that neither side can wrap around.
        if (offset > dataSize || length > dataSize - offset) {
            KS_ERROR("archive refused: record %d's block (%llu bytes at %llu) leaves the %llu-byte data area", sound,
                     (unsigned long long)length, (unsigned long long)offset, (unsigned long long)dataSize);
            break;
        }
        if (parent >= sound) {
            KS_ERROR("archive refused: record %d's parent %d is not an earlier entry", sound, parent);
            break;
        }
        mTypes[size_t(sound)] = int32_t(LoadLittleEndian32(record));
        mDataTotal += length;
        mPaddingTotal += ComputePadding(size_t(length));
        if (parent < 0) {
            ++rootCount;
        } else {
            ++mChildStart[size_t(parent)];
        }
    }
    // Only sound records have children counted: every parent precedes its child.
    mTypes.resize(size_t(sound));
    mChildStart.resize(size_t(sound) + 1);
    return sound;
}

void Archive::GroupChildren(size_t rootCount)
{
    // Summed, then filled from the back: each parent's children land in
    // index order and mChildStart ends as every group's start.
    const size_t count = mTypes.size();
    int32_t total = 0;
    for (size_t i = 0; i < count; ++i) {
        total += mChildStart[i];
        mChildStart[i] = total;
    }
    mChildStart[count] = total;
    mChildIds.resize(size_t(total));
    mRoots.resize(rootCount);
    for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
        const int32_t parent = EntryParent(i);
        if (parent < 0) {
            mRoots[--rootCount] = i;
        } else {
            mChildIds[size_t(--mChildStart[size_t(parent)])] = i;
        }
    }
}

int32_t Archive::GetDescendantsEnd(int32_t entry) const
{
    if (!IsIndex(entry)) {
        return -1;
    }
    // Every parent precedes its child, so an entry whose parent lies in
    // [entry, itself) descends from entry, and the first that does not ends the run.
    int32_t end = entry + 1;
    while (end < GetEntryCount() && EntryParent(end) >= entry) {
        ++end;
    }
    return end;
}

void Archive::LetGo(int32_t begin, int32_t end)
{
    if (!mMayLetGo || !IsDecoded() || !mAdoptedBuffer.Owned() || begin < 0 || end > GetEntryCount() ||
        begin >= end) {
        return;
    }
    // The blocks first: their places are read from the records given back below.
    const uint64_t dataSize = uint64_t(mAdoptedBuffer.Data() + mAdoptedBuffer.Size() - mDataArea);
    const uint64_t start = LoadLittleEndian64(mRecords + kRecordSize * size_t(begin) + kRecordOffset);
    uint64_t next = start;
    bool endToEnd = true;
    for (int32_t i = begin; i < end && endToEnd; ++i) {
        const uint8_t* record = mRecords + kRecordSize * size_t(i);
        const uint64_t length = LoadLittleEndian64(record + kRecordLength);
        endToEnd = LoadLittleEndian64(record + kRecordOffset) == next;
        next += length + ComputePadding(size_t(length));
    }
    // The archive owns the adopted buffer; its pointers are const only for readers.
    uint8_t* const bytes = mAdoptedBuffer.Data();
    if (endToEnd) {
        const size_t dataStart = size_t(mDataArea - bytes) + size_t(start);
        PosixPages::LetGo(bytes + dataStart, size_t(std::min(next, dataSize) - start));
    }
    const size_t recordStart = size_t(mRecords - bytes) + kRecordSize * size_t(begin);
    PosixPages::LetGo(bytes + recordStart, kRecordSize * size_t(end - begin));
}

void Archive::LetIndexGo(int32_t begin, int32_t end)
{
    if (!mMayLetGo || !IsDecoded() || begin < 0 || end > GetEntryCount() || begin >= end) {
        return;
    }
    // The children's bounds are read before their own pages go.
    const int32_t firstChild = mChildStart[size_t(begin)];
    const int32_t childEnd = mChildStart[size_t(end)];
    if (firstChild < childEnd && size_t(childEnd) <= mChildIds.size()) {
        PosixPages::LetGo(mChildIds.data() + firstChild, sizeof(int32_t) * size_t(childEnd - firstChild));
    }
    // The types stay: the searches by type read them after the objects.
    // Entry end's start stays: it bounds the next entry's children.
    PosixPages::LetGo(mChildStart.data() + begin, sizeof(int32_t) * size_t(end - begin));
}

int32_t Archive::GetCount(int32_t type) const
{
    return int32_t(CountType(type));
}

size_t Archive::CountType(int32_t type) const
{
    // Summed without a branch, so the loop runs several types a step.
    size_t count = 0;
    for (size_t i = 0; i < mTypes.size(); ++i) {
        count += mTypes[i] == type ? 1 : 0;
    }
    return count;
}

std::vector<int32_t> Archive::GetIDs(int32_t type) const
{
    // Counted first: most types a reader asks for are absent, and the count
    // is a few times quicker than the collecting loop.
    std::vector<int32_t> ids;
    const size_t count = CountType(type);
    if (count == 0) {
        return ids;
    }
    // Every index is written and only a match moves on, so the loop has no
    // branch to mispredict; it writes at most one slot past the last match.
    ids.resize(count + 1);
    size_t found = 0;
    for (size_t i = 0; i < mTypes.size(); ++i) {
        ids[found] = int32_t(i);
        found += mTypes[i] == type ? 1 : 0;
    }
    ids.resize(count);
    return ids;
}

int32_t Archive::GetID(int32_t type, int32_t n) const
{
    if (n < 0) {
        return -1;
    }
    for (size_t i = 0; i < mTypes.size(); ++i) {
        if (mTypes[i] == type && n-- == 0) {
            return int32_t(i);
        }
    }
    return -1;
}

int32_t Archive::FindChildIDByType(int32_t type, int32_t parent) const
{
    // Only the root list holds entries whose index was let go: an entry let
    // go has no children, and its children went with it.
    for (const int32_t child : Children(parent)) {
        // Root entries keep whatever negative parent they were stored with.
        if (mTypes[size_t(child)] == type && (parent >= 0 || EntryParent(child) == parent)) {
            return child;
        }
    }
    return -1;
}

int32_t CopyStringToArchive(const Handle<Archive>& archive, int32_t type, const Handle<StringObject>& text,
                            int32_t parent)
{
    if (!archive.Valid() || !text.Valid()) {
        KS_ERROR("string not archived: %s handle is not valid", archive.Valid() ? "string" : "archive");
        return -1;
    }
    return archive->Add(type, parent, text->CString(), text->Length() + 1, true);
}

int32_t CopyStringToArchive(const Handle<Archive>& archive, int32_t type, const char* text, int32_t parent)
{
    if (!archive.Valid()) {
        KS_ERROR("string not archived: archive handle is not valid");
        return -1;
    }
    // An empty text is written as no entry at all: readers keep their default.
    if (text == nullptr || text[0] == '\0') {
        return -1;
    }
    return archive->Add(type, parent, text, std::strlen(text) + 1, true);
}

std::string GetArchiveText(const Archive& archive, int32_t entry)
{
    const char* text = static_cast<const char*>(archive.Get(entry));
    if (text == nullptr) {
        return std::string();
    }
    size_t length = archive.GetLength(entry);
    const void* nul = std::memchr(text, '\0', length);
    return std::string(text, nul != nullptr ? static_cast<const char*>(nul) : text + length);
}

namespace {

struct DumpItem {
    int32_t entry;
    int32_t type;
    size_t length;
    int32_t depth;
};

void AppendDumpLine(const DumpItem& item, StringObject& out)
{
    std::string line(size_t(item.depth > 0 ? item.depth : 0), '-');
    if (item.depth > 0) {
        line += ' ';
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char character = char(uint32_t(item.type) >> shift);
        // A NUL would end the appended line early and hide its index and size.
        line += character == '\0' ? '?' : character;
    }
    char numbers[64];
    std::snprintf(numbers, sizeof(numbers), " (%d, size: %zu)\n", item.entry, item.length);
    line += numbers;
    out.Append(line.c_str());
}

} // namespace

void VisitNode(const Handle<Archive>& archive, int32_t parent, int32_t depth, const Handle<StringObject>& out)
{
    if (!archive.Valid() || !out.Valid()) {
        KS_ERROR("archive not dumped: %s handle is not valid", archive.Valid() ? "string" : "archive");
        return;
    }
    // An explicit stack, not recursion: the nesting depth comes from the file.
    std::vector<DumpItem> pending;
    auto pushChildren = [&](int32_t node, int32_t childDepth) {
        for (int32_t n = archive->GetChildCount(node) - 1; n >= 0; --n) {
            const int32_t child = archive->GetChildID(node, n);
            pending.push_back({child, archive->GetChildType(node, n), archive->GetLength(child), childDepth});
        }
    };
    pushChildren(parent, depth);
    while (!pending.empty()) {
        const DumpItem item = pending.back();
        pending.pop_back();
        AppendDumpLine(item, *out.Get());
        pushChildren(item.entry, item.depth + 1);
    }
}

Handle<StringObject> DumpArchive(const Handle<Archive>& archive)
{
    if (!archive.Valid()) {
        KS_ERROR("archive not dumped: archive handle is not valid");
        return Handle<StringObject>();
    }
    Handle<StringObject> text = StringObject::CreateFromCString("", archive->GetPool());
    VisitNode(archive, -1, 0, text);
    return text;
}

} // namespace KS
