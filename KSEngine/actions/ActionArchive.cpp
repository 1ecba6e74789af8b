/*
 * Stores action settings as tagged children of an archive entry and reads them back. A caller gets
 * an entry id from AddEntry or AddPackedEntry, and the writers hang one child per setting below
 * it; each reader finds its child again by the same tag and entry. Numbers, flags and choices pass
 * through ComponentArchiveFields, while object and list references are laid out here in
 * little-endian order, so writer and reader must change together.
 */
#include "actions/ActionArchive.h"

#include "actions/ActionSequence.h"
#include "components/ComponentArchiveFields.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "data/GameObjectReference.h"
#include "data/ListReference.h"
#include "data/ValueReference.h"

namespace KS {

namespace {

// Bytes 0 to 7 hold the list id, 8 to 11 the source kind, 12 to 15 stay zero and 16 to 23 hold the
// owner value.
constexpr size_t kListRecordSize = 24;

const uint8_t* ChildPayload(const Archive& archive, int32_t tag, int32_t entry, size_t size)
{
    // The child id goes on unchecked, negative when the tag is missing, so the null that callers
    // test for has to come out of GetArchivePayload.
    return GetArchivePayload(archive, archive.FindChildIDByType(tag, entry), size);
}

} // namespace

int32_t ActionArchive::AddEntry(const Handle<Archive>& archive, int32_t type, int32_t parent)
{
    return archive.Valid() ? archive->AddMarker(type, parent) : -1;
}

int32_t ActionArchive::AddPackedEntry(const Handle<Archive>& archive, int32_t type, int32_t parent,
                                      const void* record, size_t size)
{
    return archive.Valid() ? archive->Add(type, parent, record, size, true) : -1;
}

void ActionArchive::WriteNumber(Archive& archive, int32_t tag, int32_t entry, const ValueReference& value)
{
    ComponentArchiveFields::WriteNumber(archive, tag, entry, value);
}

void ActionArchive::ReadNumber(const Archive& archive, int32_t tag, int32_t entry, int32_t pool, ValueReference& value)
{
    ComponentArchiveFields::ReadNumber(archive, tag, entry, 0.0, pool, value);
}

void ActionArchive::WriteFlag(Archive& archive, int32_t tag, int32_t entry, bool value)
{
    ComponentArchiveFields::WriteFlag(archive, tag, entry, value);
}

bool ActionArchive::ReadFlag(const Archive& archive, int32_t tag, int32_t entry, bool fallback)
{
    return ComponentArchiveFields::ReadFlag(archive, tag, entry, fallback);
}

void ActionArchive::WriteChoice(Archive& archive, int32_t tag, int32_t entry, int32_t value)
{
    ComponentArchiveFields::WriteInteger(archive, tag, entry, value);
}

int32_t ActionArchive::ReadChoice(const Archive& archive, int32_t tag, int32_t entry, int32_t fallback)
{
    return ComponentArchiveFields::ReadInteger(archive, tag, entry, fallback);
}

void ActionArchive::WriteObject(Archive& archive, int32_t tag, int32_t entry, const Handle<GameObjectReference>& value)
{
    uint8_t bytes[8];
    // An invalid handle and a reference holding 0 are stored alike, so a reader cannot tell them
    // apart.
    StoreLittleEndian64(bytes, value.Valid() ? value->GetValue() : 0);
    archive.Add(tag, entry, bytes, sizeof(bytes), true);
}

void ActionArchive::ReadObject(const Archive& archive, int32_t tag, int32_t entry, int32_t pool,
                               Handle<GameObjectReference>& value)
{
    const uint8_t* bytes = ChildPayload(archive, tag, entry, 8);
    if (bytes == nullptr) {
        return;
    }
    if (value.Valid()) {
        // Changing the value in place keeps the held reference object, so other handles to it see
        // the loaded value too.
        value->SetValue(LoadLittleEndian64(bytes));
    } else {
        // A stored 0 also lands here: an invalid handle that was written comes back as a valid
        // reference with value 0.
        value = GameObjectReference::CreateMonitoredReference(LoadLittleEndian64(bytes), pool);
    }
}

void ActionArchive::WriteList(Archive& archive, int32_t tag, int32_t entry, const ListReference& value)
{
    const ListReference::Info info = value.SerializeToInfo();
    // Zero filling gives the four gap bytes a fixed value; without it stack contents would reach
    // the archive.
    uint8_t bytes[kListRecordSize] = {};
    StoreLittleEndian64(bytes, info.listID);
    StoreLittleEndian32(bytes + 8, uint32_t(info.sourceKind));
    StoreLittleEndian64(bytes + 16, info.ownerValue);
    archive.Add(tag, entry, bytes, sizeof(bytes), true);
}

void ActionArchive::ReadList(const Archive& archive, int32_t tag, int32_t entry, int32_t pool, ListReference& value)
{
    const uint8_t* bytes = ChildPayload(archive, tag, entry, kListRecordSize);
    if (bytes == nullptr) {
        return;
    }
    ListReference::Info info;
    info.listID = LoadLittleEndian64(bytes);
    info.sourceKind = int32_t(LoadLittleEndian32(bytes + 8));
    info.ownerValue = LoadLittleEndian64(bytes + 16);
    value.DeserializeFromInfo(info, pool);
}

void ActionArchive::WriteText(Archive& archive, int32_t tag, int32_t entry, const char* text)
{
    if (text != nullptr) {
        // The added 1 takes in the NUL: "abc" stores 4 bytes and "" stores 1, so an empty text
        // still has a child while a null text has none.
        archive.Add(tag, entry, text, std::char_traits<char>::length(text) + 1, true);
    }
}

bool ActionArchive::ReadText(const Archive& archive, int32_t tag, int32_t entry, std::string& text)
{
    const int32_t child = archive.FindChildIDByType(tag, entry);
    if (child < 0) {
        return false;
    }
    text = GetArchiveText(archive, child);
    return true;
}

void ActionArchive::WriteSequence(const Handle<Archive>& archive, int32_t tag, int32_t entry,
                                  const ActionSequence& sequence, bool exportFlag)
{
    // The marker carries the setting's tag, since the sequence's own entry has the same type for
    // every nested sequence and could not tell two of them apart.
    const int32_t marker = archive.Valid() ? archive->AddMarker(tag, entry) : -1;
    if (marker >= 0) {
        sequence.Serialize(archive, marker, exportFlag);
    }
}

void ActionArchive::ReadSequence(const Handle<Archive>& archive, int32_t tag, int32_t entry, ActionSequence& sequence)
{
    const int32_t marker = archive.Valid() ? archive->FindChildIDByType(tag, entry) : -1;
    // Two steps down: first the marker by the setting's tag, then the sequence entry inside it. If
    // either is missing, the sequence keeps its present contents.
    const int32_t stored = marker >= 0 ? archive->FindChildIDByType(ActionSequence::kTypeIdentifier, marker) : -1;
    if (stored >= 0) {
        sequence.Deserialize(archive, stored);
    }
}

} // namespace KS
