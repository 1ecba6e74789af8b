/*
 * Keeps copies of objects' world state, writes them back, compares them with a scene and moves
 * them to and from an archive. Record, Update and AddObject fill mRecords through CaptureValues;
 * RestoreObjects turns the world values into local ones with ApplyValues; CheckForChanges and
 * BuildDeltaList judge differences with Measure. Reading and writing share one table,
 * kValueFields, which serves both the entry-per-value form and the older packed payload. Given no
 * scene, these methods log an error and stop, except CheckForChanges, which quietly answers false.
 */
#include "scene/Snapshot.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"

namespace KS {

namespace {

using GameObjectSnapshot = Snapshot::GameObjectSnapshot;

// The values of a record, each a child of its 'SNGM' and a slice of the
// older 'GOSP' payload, whose first 8 bytes are the object identifier.
enum RecordValue { kPosition, kRotation, kScale, kLayer, kEnabled, kValueCount };

// How one value is stored: tag and size describe its own archive entry, legacyOffset its place in
// the packed payload.
struct ValueField {
    int32_t tag;
    size_t size;
    // Counted from the start of the payload, so the identifier's 8 bytes are included.
    size_t legacyOffset;
};

// Indexed by RecordValue, so the rows must keep the enum's order. Each old offset is the previous
// offset plus size: 8 + 8 = 16, 16 + 4 = 20, 20 + 8 = 28, 28 + 4 = 32, and the last byte ends at
// 33, which is kLegacyRecordSize.
constexpr ValueField kValueFields[kValueCount] = {
    {'POSN', 8, 8},   // f32 x, f32 y
    {'ROTN', 4, 16},  // f32
    {'SCAL', 8, 20},  // f32 x, f32 y
    {'LAYR', 4, 28},  // i32
    {'ENBL', 1, 32},  // u8
};
constexpr size_t kIdentifierSize = 8;
// Sizes the buffer in Serialize, which also holds the 8-byte identifiers; a wider value field
// needs this raised with it.
constexpr size_t kLargestValue = 8;

// Floats travel as their bit pattern in little-endian order, so a value comes back bit for bit
// whatever the host's byte order.
float LoadFloat(const uint8_t* bytes)
{
    return std::bit_cast<float>(LoadLittleEndian32(bytes));
}

void StoreFloat(uint8_t* bytes, float value)
{
    StoreLittleEndian32(bytes, std::bit_cast<uint32_t>(value));
}

// Fills as many bytes as the value's row in kValueFields states, and must stay the mirror of
// LoadValue. The default branch stands for kEnabled, so a new RecordValue needs a case of its own
// in both.
void StoreValue(const GameObjectSnapshot& record, int32_t value, uint8_t* bytes)
{
    switch (value) {
    case kPosition:
        StoreFloat(bytes, record.position.x);
        StoreFloat(bytes + 4, record.position.y);
        break;
    case kRotation:
        StoreFloat(bytes, record.rotation);
        break;
    case kScale:
        StoreFloat(bytes, record.scale.x);
        StoreFloat(bytes + 4, record.scale.y);
        break;
    case kLayer:
        // The cast keeps the bits of a negative layer: -1 is stored as four FF bytes and LoadValue
        // turns them back into -1.
        StoreLittleEndian32(bytes, uint32_t(record.layer));
        break;
    default:
        bytes[0] = record.enabled;
        break;
    }
}

void LoadValue(int32_t value, const uint8_t* bytes, GameObjectSnapshot& record)
{
    switch (value) {
    case kPosition:
        record.position = {LoadFloat(bytes), LoadFloat(bytes + 4)};
        break;
    case kRotation:
        record.rotation = LoadFloat(bytes);
        break;
    case kScale:
        record.scale = {LoadFloat(bytes), LoadFloat(bytes + 4)};
        break;
    case kLayer:
        record.layer = int32_t(LoadLittleEndian32(bytes));
        break;
    default:
        // Nonzero bytes are folded to 1 because Measure compares the field with a 0 or 1: a raw
        // 255 would count as a change at each comparison.
        record.enabled = bytes[0] != 0 ? 1 : 0;
        break;
    }
}

// What a record read from a file holds before its values are read.
GameObjectSnapshot FileDefaults(uint64_t objectIdentifier, int32_t pool)
{
    GameObjectSnapshot record;
    record.object = GameObjectReference::CreateMonitoredReference(objectIdentifier, pool);
    // The struct starts scale and enabled at 0, so without these two lines a file lacking 'SCAL'
    // or 'ENBL' would bring its object back collapsed and disabled.
    record.scale = Vector2::ONE;
    record.enabled = 1;
    return record;
}

// How far an object has moved from its record.
struct Deviation {
    float position;  // squared world distance
    float rotation;  // absolute difference, degrees
    float scale;     // squared distance of the world scales
    bool other;      // layer or enabled flag differ
};

// Lengths stay squared, which is why the threshold is a squared one too. The rotation difference
// is not wrapped: 0 and 360 degrees measure 360 apart.
Deviation Measure(const GameObjectSnapshot& record, const GameObject& object)
{
    const uint8_t enabled = object.GetEnabledFlag() ? 1 : 0;
    return {(object.GetPosition() - record.position).LengthSquared(), std::fabs(object.GetRotation() - record.rotation),
            (object.GetScale() - record.scale).LengthSquared(),
            object.GetLayer() != record.layer || enabled != record.enabled};
}

// 0 for an object without a parent, 2 for a grandchild. Ancestors count whether they are recorded
// or not, so a parent's depth is lower than its child's even when only some of the tree is held.
int32_t CountAncestors(const GameObject& object)
{
    int32_t depth = 0;
    for (const GameObject* parent = object.GetParent().Get(); parent != nullptr; parent = parent->GetParent().Get()) {
        ++depth;
    }
    return depth;
}

} // namespace

// This identifier stands until Deserialize or CopyFrom replaces it.
void Snapshot::Init()
{
    mIdentifier = CreatePersistentIdentifier();
}

// Recording ---------------------------------------------------------------------

void Snapshot::Record(const Handle<Scene>& scene, const Handle<Snapshot>& templateSnapshot)
{
    // Cleared before the scene is checked, so a call without a scene leaves the snapshot empty.
    // The template must therefore be another snapshot: this one would have no records left to
    // match.
    RemoveAllObjects();
    if (!scene.Valid()) {
        KS_ERROR("Snapshot %llu not recorded: no scene", (unsigned long long)mIdentifier);
        return;
    }
    const bool filtered = templateSnapshot.Valid();
    mRecords.reserve(size_t(scene->GetObjectCount()));
    for (const Handle<GameObject>& object : scene->GetObjects()) {
        if (!object.Valid() || !object->GetSaved()) {
            continue;
        }
        // A linear search for each object, so a filtered recording costs objects times template
        // records.
        if (filtered && templateSnapshot->FindRecordIndex(object->GetIdentifier()) < 0) {
            continue;
        }
        AppendRecord(*object);
    }
}

// Unlike Record, a missing scene leaves the records as they were. Objects that are not held yet
// are not picked up; AddObject does that.
void Snapshot::Update(const Handle<Scene>& scene)
{
    if (!scene.Valid()) {
        KS_ERROR("Snapshot %llu not updated: no scene", (unsigned long long)mIdentifier);
        return;
    }
    std::vector<size_t> gone;
    for (size_t i = 0; i < mRecords.size(); ++i) {
        Handle<GameObject> object = FindSavedObject(*scene, mRecords[i]);
        if (object.Valid()) {
            CaptureValues(*object, mRecords[i]);
        } else {
            gone.push_back(i);
        }
    }
    // Erased from the back so that the remaining indexes stay right: with 1 and 3 gone, erasing 1
    // first would move record 3 to index 2.
    for (auto index = gone.rbegin(); index != gone.rend(); ++index) {
        mRecords.erase(mRecords.begin() + std::ptrdiff_t(*index));
    }
}

void Snapshot::AddObject(const Handle<GameObject>& object)
{
    if (!object.Valid() || !object->GetSaved() || FindRecordIndex(object->GetIdentifier()) >= 0) {
        return;
    }
    AppendRecord(*object);
}

// Checks nothing itself: callers have already made sure that the object is saved, and AddObject
// also that it has no record yet. The reference is created in the snapshot's pool.
void Snapshot::AppendRecord(const GameObject& object)
{
    GameObjectSnapshot record;
    record.object = GameObjectReference::CreateMonitoredReference(object.GetIdentifier(), GetPool());
    CaptureValues(object, record);
    mRecords.push_back(record);
}

void Snapshot::CaptureValues(const GameObject& object, GameObjectSnapshot& record)
{
    // The object's local origin carried into world space.
    record.position = object.LocalToWorldSpace(Vector2::ZERO);
    record.rotation = object.GetRotation();
    record.scale = object.GetScale();
    record.layer = object.GetLayer();
    record.enabled = object.GetEnabledFlag() ? 1 : 0;
}

// Applying and comparing --------------------------------------------------------

void Snapshot::Restore(const Handle<Scene>& scene)
{
    RestoreObjects(scene);
}

// Works in two passes: the first finds the objects and their depths, the second applies the values
// in order of depth. Objects of equal depth keep the order of their records.
void Snapshot::RestoreObjects(const Handle<Scene>& scene)
{
    if (!scene.Valid()) {
        KS_ERROR("Snapshot %llu not restored: no scene", (unsigned long long)mIdentifier);
        return;
    }
    struct Pending {
        Handle<GameObject> object;
        // Points into mRecords, which must not grow or shrink until the last item is applied.
        const GameObjectSnapshot* record;
        int32_t depth;
    };
    std::vector<Pending> pending;
    pending.reserve(mRecords.size());
    for (const GameObjectSnapshot& record : mRecords) {
        Handle<GameObject> object = FindSavedObject(*scene, record);
        if (object.Valid()) {
            pending.push_back({object, &record, CountAncestors(*object)});
        }
    }
    // Recorded values are world values, so a parent goes back before its
    // children: in the scene's order a child may come first, and converting
    // it against a parent that has yet to move would misplace it.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.depth < b.depth; });
    for (const Pending& item : pending) {
        ApplyValues(*item.record, *item.object);
    }
}

// Converts against the parent's state at the time of the call. When parent and child are both to
// be restored, the parent must be applied first, as RestoreObjects does; a call for the child
// alone fits it to wherever the parent stands now.
void Snapshot::ApplyValues(const GameObjectSnapshot& record, GameObject& object)
{
    object.SetLocalPosition(object.WorldToLocalSpace(record.position));
    const Handle<GameObject>& parent = object.GetParent();
    const bool inherits = parent.Valid() && object.GetInheritRotation();
    // With a recorded 90 degrees and an inherited parent rotation of 30, the local rotation is 60;
    // without inheritance it is 90.
    object.SetLocalRotation(inherits ? record.rotation - parent->GetRotation() : record.rotation);
    // A collapsed parent axis has no inverse: the recorded value is taken as the local one.
    const Vector2 parentScale = parent.Valid() ? parent->GetScale() : Vector2::ONE;
    // A recorded scale of (2, 3) under a parent scale of (4, 0) gives the local scale (0.5, 3).
    object.SetLocalScale(record.scale.DividedWhereNonZero(parentScale));
    object.SetLayer(record.layer);
    // Written directly: components are not told, as for any arrangement change.
    object.SetEnabledFlag(record.enabled != 0);
}

bool Snapshot::HaveObjectsChangedSinceSnapshot(const Handle<Scene>& scene) const
{
    return CheckForChanges(scene);
}

bool Snapshot::CheckForChanges(const Handle<Scene>& scene) const
{
    if (mRecords.empty() || !scene.Valid()) {
        return false;
    }
    // Stops at the first object that differs. An object that is no longer saved is passed over
    // like a missing one.
    for (const GameObjectSnapshot& record : mRecords) {
        Handle<GameObject> object = FindSavedObject(*scene, record);
        if (!object.Valid()) {
            continue;
        }
        const Deviation deviation = Measure(record, *object);
        // Position and scale are squared: a move of 0.003 gives 0.000009 and passes as unchanged,
        // a move of 0.004 gives 0.000016 and counts.
        if (deviation.position >= kChangeThreshold || deviation.rotation >= kChangeThreshold ||
            deviation.scale >= kChangeThreshold || deviation.other) {
            return true;
        }
    }
    return false;
}

void Snapshot::BuildDeltaList(const Handle<Scene>& scene, std::vector<GameObjectSnapshot>& out) const
{
    // Emptied before the scene is checked, so no targets of an earlier call survive a failed one.
    // The copies follow the order of the records.
    out.clear();
    if (!scene.Valid()) {
        KS_ERROR("Snapshot %llu: no scene to compare with", (unsigned long long)mIdentifier);
        return;
    }
    for (const GameObjectSnapshot& record : mRecords) {
        Handle<GameObject> object = scene->FindObjectByReference(record.object);
        if (!object.Valid()) {
            continue;
        }
        const Deviation deviation = Measure(record, *object);
        if (deviation.position > kChangeThreshold || deviation.rotation >= kChangeThreshold ||
            deviation.scale > kChangeThreshold || deviation.other) {
            out.push_back(record);
        }
    }
}

// Tests the saved flag again because an object may have lost it since its record was made.
Handle<GameObject> Snapshot::FindSavedObject(const Scene& scene, const GameObjectSnapshot& record)
{
    Handle<GameObject> object = scene.FindObjectByReference(record.object);
    return object.Valid() && object->GetSaved() ? object : Handle<GameObject>();
}

// Records by object -------------------------------------------------------------

Snapshot::GameObjectSnapshot Snapshot::GetObjectRecord(uint64_t objectIdentifier) const
{
    const int32_t index = FindRecordIndex(objectIdentifier);
    return index >= 0 ? mRecords[size_t(index)] : GameObjectSnapshot();
}

// Searches from the front, and records read from a file are not checked for duplicates, so the
// first one naming an object is the one that lookups and RemoveObject use.
int32_t Snapshot::FindRecordIndex(uint64_t objectIdentifier) const
{
    for (size_t i = 0; i < mRecords.size(); ++i) {
        const Handle<GameObjectReference>& reference = mRecords[i].object;
        if (reference.Valid() && reference->GetValue() == objectIdentifier) {
            return int32_t(i);
        }
    }
    return -1;
}

void Snapshot::RemoveObject(uint64_t objectIdentifier)
{
    const int32_t index = FindRecordIndex(objectIdentifier);
    if (index >= 0) {
        // Later records move down by one, so indexes taken from FindRecordIndex before this no
        // longer fit.
        mRecords.erase(mRecords.begin() + index);
    }
}

void Snapshot::RemoveAllObjects()
{
    mRecords.clear();
}

void Snapshot::SetName(const char* name)
{
    if (name == nullptr) {
        return;
    }
    // An existing string is changed in place, so holders of the handle from GetName see the new
    // text.
    if (mName.Valid()) {
        mName->Set(name);
    } else {
        mName = StringObject::CreateFromCString(name, GetPool());
    }
}

// Only positions depend on the origin: with an offset of (-100, 0), a record at (10, 5) moves to
// (-90, 5) while rotation and scale stay.
void Snapshot::AdjustOrigin(const Vector2& offset)
{
    for (GameObjectSnapshot& record : mRecords) {
        record.position = record.position + offset;
    }
}

void Snapshot::CopyFrom(const Handle<Snapshot>& other)
{
    if (!other.Valid()) {
        KS_ERROR("Snapshot %llu: nothing to copy from", (unsigned long long)mIdentifier);
        return;
    }
    // The text is taken first: other may be this snapshot.
    const std::string name = other->mName.Valid() ? other->mName->CString() : "";
    mRecords = other->mRecords;
    mIdentifier = other->mIdentifier;
    // A string of its own, because SetName writes in place: with a shared one, renaming either
    // snapshot would rename both.
    mName = StringObject::CreateFromStdString(name, GetPool());
}

// Archive -----------------------------------------------------------------------

int32_t Snapshot::Serialize(const Handle<Archive>& archive, int32_t parent) const
{
    if (!archive.Valid()) {
        KS_ERROR("Snapshot %llu not written: no archive", (unsigned long long)mIdentifier);
        return -1;
    }
    // One buffer serves each entry in turn; it is refilled before each Add.
    uint8_t bytes[kLargestValue];
    StoreLittleEndian64(bytes, mIdentifier);
    const int32_t entry = archive->Add(kSnapshotTag, parent, bytes, kIdentifierSize, true);
    if (entry < 0) {
        KS_ERROR("Snapshot %llu not written: the archive refused parent %d", (unsigned long long)mIdentifier,
                 parent);
        return -1;
    }
    bool complete = true;
    for (const GameObjectSnapshot& record : mRecords) {
        // A record without a reference is written with identifier 0.
        StoreLittleEndian64(bytes, record.object.Valid() ? record.object->GetValue() : 0);
        const int32_t recordEntry = archive->Add(kRecordTag, entry, bytes, kIdentifierSize, true);
        if (recordEntry < 0) {
            complete = false;
            // Without its own entry the record's values have no parent to go under, so they are
            // skipped and the next record is tried.
            continue;
        }
        for (int32_t value = 0; value < kValueCount; ++value) {
            StoreValue(record, value, bytes);
            const ValueField& field = kValueFields[value];
            // Add stands before the && so that an earlier refusal does not keep the remaining
            // values from being written.
            complete = archive->Add(field.tag, recordEntry, bytes, field.size, true) >= 0 && complete;
        }
    }
    if (mName.Valid() && mName->Length() > 0) {
        complete = CopyStringToArchive(archive, kNameTag, mName, entry) >= 0 && complete;
    }
    if (!complete) {
        KS_ERROR("Snapshot %llu written incompletely: the archive refused entries", (unsigned long long)mIdentifier);
    }
    // The index is returned even after an incomplete write; only the log line tells of it.
    return entry;
}

// Children are read in the archive's order, so the records keep the order in which they were
// written, and both record forms may occur in one entry.
bool Snapshot::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    RemoveAllObjects();
    if (!archive.Valid()) {
        KS_ERROR("Snapshot %llu not read: no archive", (unsigned long long)mIdentifier);
        return false;
    }
    const uint8_t* identifier = GetArchivePayload(*archive, entry, kIdentifierSize);
    if (identifier == nullptr) {
        KS_ERROR("Snapshot entry %d refused: it holds %zu bytes, not an 8-byte identifier", entry,
                 archive->GetLength(entry));
        return false;
    }
    // Set only after the payload has been checked, and before the children are read, so their log
    // lines carry the identifier from the file.
    mIdentifier = LoadLittleEndian64(identifier);
    const int32_t count = archive->GetChildCount(entry);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t child = archive->GetChildID(entry, n);
        switch (archive->GetChildType(entry, n)) {
        case kRecordTag:
            ReadRecord(*archive, child);
            break;
        case kLegacyRecordTag:
            ReadLegacyRecord(*archive, child);
            break;
        case kNameTag:
            // An entry without a name leaves a name set earlier in place, since clearing the
            // records does not touch it.
            SetName(GetArchiveText(*archive, child).c_str());
            break;
        default:
            break;  // not ours to read
        }
    }
    return true;
}

void Snapshot::ReadRecord(const Archive& archive, int32_t entry)
{
    const uint8_t* identifier = GetArchivePayload(archive, entry, kIdentifierSize);
    if (identifier == nullptr) {
        KS_ERROR("Snapshot %llu: a record of %zu bytes has no object identifier; skipped",
                 (unsigned long long)mIdentifier, archive.GetLength(entry));
        return;
    }
    GameObjectSnapshot record = FileDefaults(LoadLittleEndian64(identifier), GetPool());
    for (int32_t value = 0; value < kValueCount; ++value) {
        const ValueField& field = kValueFields[value];
        // A value whose payload cannot be had stays as FileDefaults set it: without 'ROTN' the
        // rotation is 0, without 'SCAL' the scale is (1, 1).
        const uint8_t* bytes = GetArchivePayload(archive, archive.FindChildIDByType(field.tag, entry), field.size);
        if (bytes != nullptr) {
            LoadValue(value, bytes, record);
        }
    }
    mRecords.push_back(record);
}

void Snapshot::ReadLegacyRecord(const Archive& archive, int32_t entry)
{
    // This one length check covers the reads below, since the last value ends exactly at
    // kLegacyRecordSize.
    const uint8_t* payload = GetArchivePayload(archive, entry, kLegacyRecordSize);
    if (payload == nullptr) {
        KS_ERROR("Snapshot %llu: an old-form record of %zu bytes is shorter than %zu; skipped",
                 (unsigned long long)mIdentifier, archive.GetLength(entry), kLegacyRecordSize);
        return;
    }
    GameObjectSnapshot record = FileDefaults(LoadLittleEndian64(payload), GetPool());
    for (int32_t value = 0; value < kValueCount; ++value) {
        // The packed values have the same encoding as the separate entries, so LoadValue reads
        // both; only the place of the bytes differs.
        LoadValue(value, payload + kValueFields[value].legacyOffset, record);
    }
    mRecords.push_back(record);
}

} // namespace KS
