#include "scene/GameObjectFileRecord.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Log.h"
#include "core/TypeMap.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "scene/GameObject.h"
#include "data/GameObjectReference.h"

namespace KS {

namespace {

constexpr int32_t kComponentCountTag = 'CCNT';
constexpr int32_t kLayerTag = 'LAYR';
constexpr int32_t kIdentifierTag = 'IDNT';
constexpr int32_t kBoundsCountTag = 'BCNT';
constexpr int32_t kParentTag = 'PNID';
constexpr int32_t kEnabledTag = 'ENBL';
constexpr int32_t kInheritRotationTag = 'IROT';
constexpr int32_t kPivotOffsetTag = 'POFF';
constexpr int32_t kLockedTag = 'LOCK';
constexpr int32_t kFlagsTag = 'FLAG';
constexpr int32_t kChildIndexTag = 'CDIX';

// The five bindable values, in ObjectInfo's order; each an info record.
constexpr int32_t kTransformTags[ObjectInfo::kTransformCount] = {'POSX', 'POSY', 'ROT!', 'SCLX', 'SCLY'};
constexpr size_t kInfoRecordSize = ValueReference::Info::kStoredSize;
// Position and rotation read as the constant 0 when missing, as a new object
// has them; a new object's scale is 1, which a missing entry does not give.
constexpr bool kTransformOmittedAtZero[ObjectInfo::kTransformCount] = {true, true, true, false, false};
constexpr size_t kPointSize = 8;  // two f32

// Offsets of the legacy payload.
constexpr size_t kLegacyLayer = 80;
constexpr size_t kLegacyIdentifier = 88;
constexpr size_t kLegacyBoundsCount = 96;
constexpr size_t kLegacyParent = 104;
constexpr size_t kLegacyEnabled = 112;
constexpr size_t kLegacyInheritRotation = 113;
constexpr size_t kLegacyPivotOffset = 116;

Vector2 LoadPoint(const uint8_t* bytes)
{
    return {std::bit_cast<float>(LoadLittleEndian32(bytes)), std::bit_cast<float>(LoadLittleEndian32(bytes + 4))};
}

void StorePoint(uint8_t* bytes, const Vector2& point)
{
    StoreLittleEndian32(bytes, std::bit_cast<uint32_t>(point.x));
    StoreLittleEndian32(bytes + 4, std::bit_cast<uint32_t>(point.y));
}

// All bits clear: the constant +0 of an info record or a point, never -0.
bool AllZero(const uint8_t* bytes, size_t length)
{
    return std::all_of(bytes, bytes + length, [](uint8_t byte) { return byte == 0; });
}

void AddByte(Archive& archive, int32_t type, int32_t parent, uint8_t value)
{
    archive.Add(type, parent, &value, sizeof(value), true);
}

void AddInt32(Archive& archive, int32_t type, int32_t parent, int32_t value)
{
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, uint32_t(value));
    archive.Add(type, parent, bytes, sizeof(bytes), true);
}

void AddUInt64(Archive& archive, int32_t type, int32_t parent, uint64_t value)
{
    uint8_t bytes[8];
    StoreLittleEndian64(bytes, value);
    archive.Add(type, parent, bytes, sizeof(bytes), true);
}

// The fields an info record is read for, by slot.
enum InfoField : size_t {
    kInfoPositionX,
    kInfoPositionY,
    kInfoRotation,
    kInfoScaleX,
    kInfoScaleY,
    kInfoLayer,
    kInfoIdentifier,
    kInfoBoundsCount,
    kInfoParent,
    kInfoEnabled,
    kInfoInheritRotation,
    kInfoPivotOffset,
    kInfoLocked,
    kInfoFlags,
    kInfoChildIndex,
    kInfoFieldCount
};

constexpr size_t InfoFieldSlot(int32_t type)
{
    switch (type) {
    case kTransformTags[0]: return kInfoPositionX;
    case kTransformTags[1]: return kInfoPositionY;
    case kTransformTags[2]: return kInfoRotation;
    case kTransformTags[3]: return kInfoScaleX;
    case kTransformTags[4]: return kInfoScaleY;
    case kLayerTag: return kInfoLayer;
    case kIdentifierTag: return kInfoIdentifier;
    case kBoundsCountTag: return kInfoBoundsCount;
    case kParentTag: return kInfoParent;
    case kEnabledTag: return kInfoEnabled;
    case kInheritRotationTag: return kInfoInheritRotation;
    case kPivotOffsetTag: return kInfoPivotOffset;
    case kLockedTag: return kInfoLocked;
    case kFlagsTag: return kInfoFlags;
    case kChildIndexTag: return kInfoChildIndex;
    default: return kInfoFieldCount;
    }
}

// The first child of each field tag under an info record, found in one walk
// over its children instead of one search per field.
class InfoFields {
public:
    InfoFields(const Archive& archive, int32_t info) : mArchive(archive)
    {
        std::fill(std::begin(mEntries), std::end(mEntries), -1);
        for (const int32_t child : archive.GetChildren(info)) {
            const size_t slot = InfoFieldSlot(archive.GetType(child));
            if (slot < kInfoFieldCount && mEntries[slot] < 0) {
                mEntries[slot] = child;
            }
        }
    }

    // The field's payload when it holds size bytes, else null.
    const uint8_t* Payload(InfoField field, size_t size) const
    {
        return GetArchivePayload(mArchive, mEntries[field], size);
    }

private:
    const Archive& mArchive;
    int32_t mEntries[kInfoFieldCount];
};

// Each leaves value as it is when the field is missing or short.
void ReadByte(const InfoFields& fields, InfoField field, uint8_t& value)
{
    if (const uint8_t* bytes = fields.Payload(field, 1)) {
        value = bytes[0] != 0 ? 1 : 0;
    }
}

void ReadInt32(const InfoFields& fields, InfoField field, int32_t& value)
{
    if (const uint8_t* bytes = fields.Payload(field, 4)) {
        value = int32_t(LoadLittleEndian32(bytes));
    }
}

void ReadUInt64(const InfoFields& fields, InfoField field, uint64_t& value)
{
    if (const uint8_t* bytes = fields.Payload(field, 8)) {
        value = LoadLittleEndian64(bytes);
    }
}

// Children of a record that are not components.
bool IsRecordPart(int32_t type)
{
    return type == GameObjectFileRecord::kBoundsTag || type == GameObjectFileRecord::kLayerPathTag ||
           type == GameObjectFileRecord::kNameTag || type == GameObjectFileRecord::kInfoTag ||
           type == GameObjectFileRecord::kListTag || type == VariableDatabase::kDatabaseTag;
}

// The place in the parent's list, so siblings load in their order; -1 for
// a root or an object its parent does not list. A scene writes siblings
// mostly in their list's order, so the search starts after the place found
// last in the same parent: a parent of 100,000 children is not searched
// from the front for each.
int32_t ChildIndexOf(const GameObject& object)
{
    const Handle<GameObject>& parent = object.GetParent();
    if (!parent.Valid()) {
        return -1;
    }
    thread_local const GameObject* lastParent = nullptr;
    thread_local size_t lastPlace = 0;
    const std::vector<Handle<GameObject>>& siblings = parent->GetChildren();
    const size_t start = parent.Get() == lastParent && lastPlace + 1 < siblings.size() ? lastPlace + 1 : 0;
    for (size_t n = 0; n < siblings.size(); ++n) {
        const size_t i = (start + n) % siblings.size();
        if (siblings[i].Get() == &object) {
            lastParent = parent.Get();
            lastPlace = i;
            return int32_t(i);
        }
    }
    return -1;
}

// The record lists at least one list: only then does a loaded object make its database.
bool HoldsLists(const Archive& archive, int32_t entry)
{
    const int32_t lists = archive.FindChildIDByType(ListDatabase::kListsTag, entry);
    return lists >= 0 && archive.GetChildCount(lists) > 0;
}

} // namespace

int32_t GameObjectFileRecord::Write(const GameObject& object, const Handle<Archive>& archive, int32_t parent,
                                bool exportFlag)
{
    if (!archive.Valid()) {
        KS_ERROR("Game object %llu not written: no archive", (unsigned long long)object.mDetails->identifier);
        return -1;
    }
    // Editor-only objects (guides, handles) exist only while editing.
    if (!object.GetSaved()) {
        return -1;
    }
    const int32_t record = archive->AddMarker(kObjectTag, parent);
    const int32_t info = record < 0 ? -1 : archive->AddMarker(kInfoTag, record);
    if (info < 0) {
        KS_ERROR("Game object %llu not written: the archive refused its record", (unsigned long long)object.mDetails->identifier);
        return -1;
    }
    WriteInfo(object, *archive, info);
    for (const Handle<GameComponent>& component : object.mDetails->components) {
        component->Serialize(archive, record, exportFlag);
    }
    const std::vector<Vector2>& points = object.mDetails->bounds.points;
    if (!points.empty()) {
        std::vector<uint8_t> bytes(points.size() * kPointSize);
        for (size_t i = 0; i < points.size(); ++i) {
            StorePoint(bytes.data() + i * kPointSize, points[i]);
        }
        archive->Add(kBoundsTag, record, bytes.data(), bytes.size(), true);
    }
    // Empty texts write no entry: the reader keeps its default.
    CopyStringToArchive(archive, kNameTag, object.mDetails->name.Valid() ? object.mDetails->name->CString() : nullptr, record);
    CopyStringToArchive(archive, kLayerPathTag, object.mDetails->layerPath.Valid() ? object.mDetails->layerPath->CString() : nullptr,
                        record);
    // The built-in variables alone write no entry: a reader makes them again for a missing one.
    if (object.mDetails->variables.Valid() && !object.mDetails->variables->WritesSharedDefaultsOnly()) {
        object.mDetails->variables->Serialize(archive, record, exportFlag);
    }
    // An object without lists writes no entry: a missing one reads as no lists.
    if (object.mDetails->lists.Valid() && !object.mDetails->lists->WritesNoEntries()) {
        object.mDetails->lists->Serialize(archive, record, exportFlag);
    }
    return record;
}

void GameObjectFileRecord::WriteInfo(const GameObject& object, Archive& archive, int32_t info)
{
    // A field holding the value a reader keeps for a missing entry (the
    // format's default and a new object's alike) writes no entry: most objects
    // differ from a new one in a few fields. Scale and layer are always
    // written, as a new object's (1 and -1) are not the format's (0).
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        uint8_t bytes[kInfoRecordSize];
        object.SyncedTransformValue(GameObject::TransformIndex(i)).SerializeToInfo().Store(bytes);
        if (!kTransformOmittedAtZero[i] || !AllZero(bytes, sizeof(bytes))) {
            archive.Add(kTransformTags[i], info, bytes, sizeof(bytes), true);
        }
    }
    AddInt32(archive, kLayerTag, info, object.mLayer);
    if (object.GetComponentCount() != 0) {
        AddInt32(archive, kComponentCountTag, info, object.GetComponentCount());
    }
    AddUInt64(archive, kIdentifierTag, info, object.mDetails->identifier);
    if (!object.mDetails->bounds.points.empty()) {
        AddInt32(archive, kBoundsCountTag, info, int32_t(object.mDetails->bounds.points.size()));
    }
    if (object.mDetails->parentIdentifier != 0) {
        AddUInt64(archive, kParentTag, info, object.mDetails->parentIdentifier);
    }
    if (object.mEnabled != 1) {
        AddByte(archive, kEnabledTag, info, object.mEnabled);
    }
    if (object.mInheritRotation != 1) {
        AddByte(archive, kInheritRotationTag, info, object.mInheritRotation);
    }
    uint8_t pivot[kPointSize];
    StorePoint(pivot, object.mPivotOffset);
    if (!AllZero(pivot, sizeof(pivot))) {
        archive.Add(kPivotOffsetTag, info, pivot, sizeof(pivot), true);
    }
    if (object.mDetails->locked != 0) {
        AddByte(archive, kLockedTag, info, object.mDetails->locked);
    }
    if (object.mFlags != 0) {
        AddUInt64(archive, kFlagsTag, info, object.mFlags);
    }
    const int32_t childIndex = ChildIndexOf(object);
    if (childIndex != -1) {
        AddInt32(archive, kChildIndexTag, info, childIndex);
    }
}

bool GameObjectFileRecord::Read(GameObject& object, const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0 || entry >= archive->GetEntryCount()) {
        KS_ERROR("Game object not read: entry %d names no archive entry", entry);
        return false;
    }
    bool readable = true;
    int32_t boundsCount = 0;
    const int32_t info = archive->FindChildIDByType(kInfoTag, entry);
    if (info >= 0) {
        boundsCount = ReadInfo(object, *archive, info);
    } else if (const uint8_t* legacy = GetArchivePayload(*archive, entry, kLegacyShortSize)) {
        boundsCount = ReadLegacy(object, legacy, archive->GetLength(entry));
    } else {
        KS_ERROR("Game object record %d unreadable: no 'INFO' and a %zu-byte payload; fields keep their defaults",
                 entry, archive->GetLength(entry));
        readable = false;
    }
    ReadBounds(object, *archive, entry, boundsCount);
    const int32_t layerPath = archive->FindChildIDByType(kLayerPathTag, entry);
    if (layerPath >= 0) {
        // Files written before folder moves were mended end a moved top-level path with '/'.
        std::string path = GetArchiveText(*archive, layerPath);
        if (!path.empty() && path.back() == '/') {
            path.pop_back();
        }
        object.SetLayerPath(path.c_str());
    }
    const int32_t name = archive->FindChildIDByType(kNameTag, entry);
    if (name >= 0 && object.mDetails->name.Valid()) {
        object.mDetails->name->Set(GetArchiveText(*archive, name).c_str());
    }
    ReadVariables(object, archive, entry);
    if (object.mDetails->lists.Valid() || HoldsLists(*archive, entry)) {
        object.GetLists()->Deserialize(archive, entry, Handle<GameObject>(&object));
    }
    ReadComponents(object, archive, entry);
    return readable;
}

int32_t GameObjectFileRecord::ReadInfo(GameObject& object, const Archive& archive, int32_t info)
{
    const int32_t pool = object.GetPool();
    const InfoFields fields(archive, info);
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        if (const uint8_t* bytes = fields.Payload(InfoField(kInfoPositionX + size_t(i)), kInfoRecordSize)) {
            const ValueReference::Info record = ValueReference::Info::Load(bytes);
            object.RewrittenTransformValue(GameObject::TransformIndex(i)).DeserializeFromInfo(&record, pool);
        }
    }
    object.RecopyLocalValues();
    ReadInt32(fields, kInfoLayer, object.mLayer);
    ReadUInt64(fields, kInfoIdentifier, object.mDetails->identifier);
    int32_t boundsCount = 0;
    ReadInt32(fields, kInfoBoundsCount, boundsCount);
    ReadUInt64(fields, kInfoParent, object.mDetails->parentIdentifier);
    ReadByte(fields, kInfoEnabled, object.mEnabled);
    object.KeepEnabledRoot();
    ReadByte(fields, kInfoInheritRotation, object.mInheritRotation);
    if (const uint8_t* bytes = fields.Payload(kInfoPivotOffset, kPointSize)) {
        object.mPivotOffset = LoadPoint(bytes);
    }
    ReadByte(fields, kInfoLocked, object.mDetails->locked);
    ReadUInt64(fields, kInfoFlags, object.mFlags);
    ReadInt32(fields, kInfoChildIndex, object.mDetails->childIndex);
    return boundsCount;
}

int32_t GameObjectFileRecord::ReadLegacy(GameObject& object, const uint8_t* payload, size_t length)
{
    const int32_t pool = object.GetPool();
    for (int32_t i = 0; i < ObjectInfo::kTransformCount; ++i) {
        const ValueReference::Info record = ValueReference::Info::Load(payload + size_t(i) * kInfoRecordSize);
        object.RewrittenTransformValue(GameObject::TransformIndex(i)).DeserializeFromInfo(&record, pool);
    }
    object.RecopyLocalValues();
    object.mLayer = int32_t(LoadLittleEndian32(payload + kLegacyLayer));
    object.mDetails->identifier = LoadLittleEndian64(payload + kLegacyIdentifier);
    object.mDetails->parentIdentifier = LoadLittleEndian64(payload + kLegacyParent);
    object.mEnabled = payload[kLegacyEnabled] != 0 ? 1 : 0;
    object.KeepEnabledRoot();
    if (length >= kLegacyLongSize) {
        object.mInheritRotation = payload[kLegacyInheritRotation] != 0 ? 1 : 0;
        object.mPivotOffset = LoadPoint(payload + kLegacyPivotOffset);
    }
    object.mDetails->locked = 0;
    object.mDetails->childIndex = -1;
    return int32_t(LoadLittleEndian32(payload + kLegacyBoundsCount));
}

void GameObjectFileRecord::ReadBounds(GameObject& object, const Archive& archive, int32_t entry, int32_t boundsCount)
{
    const int32_t bounds = archive.FindChildIDByType(kBoundsTag, entry);
    if (boundsCount <= 0 || bounds < 0) {
        return;
    }
    // Never more points than the payload holds, whatever the count says.
    const size_t count = std::min(size_t(boundsCount), archive.GetLength(bounds) / kPointSize);
    const uint8_t* bytes = GetArchivePayload(archive, bounds, count * kPointSize);
    if (bytes == nullptr) {
        return;
    }
    Region region;
    region.points.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        region.points.push_back(LoadPoint(bytes + i * kPointSize));
    }
    object.SetBounds(region);
}

void GameObjectFileRecord::ReadVariables(GameObject& object, const Handle<Archive>& archive, int32_t entry)
{
    if (!object.mDetails->variables.Valid()) {
        return;
    }
    // Without an entry the database Init made is what reading none would
    // give, the built-in variables alone: only its owner is new.
    const bool stored = archive->FindChildIDByType(VariableDatabase::kDatabaseTag, entry) >= 0;
    if (stored) {
        object.mDetails->variables->Deserialize(archive, entry, false);
    }
    // The identifier may have come from the file: the owner must name it.
    // The one Init made is reused, so a load makes no second reference per
    // object; Init already handed it to the monitor, which must list it once.
    const Handle<GameObjectReference>& owner = object.mDetails->variables->GetOwnerReference();
    if (owner.Valid()) {
        owner->SetValue(object.mDetails->identifier);
    } else {
        object.mDetails->variables->SetOwnerReference(
            GameObjectReference::CreateMonitoredReference(object.mDetails->identifier, object.GetPool()));
    }
    if (stored) {
        object.SetupProxyVariables();
    }
}

void GameObjectFileRecord::ReadComponents(GameObject& object, const Handle<Archive>& archive, int32_t entry)
{
    const int32_t count = archive->GetChildCount(entry);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t type = archive->GetChildType(entry, n);
        // Types not built into this engine are skipped; they are no error.
        if (IsRecordPart(type) || !TypeMap::IsRegistered(type)) {
            continue;
        }
        Handle<Object> created(TypeMap::CreateByType(type, object.GetPool()));
        GameComponent* component = dynamic_cast<GameComponent*>(created.Get());
        if (component == nullptr) {
            KS_LOG("Game object record %d: child type 0x%08x makes no component; skipped", entry, unsigned(type));
            continue;
        }
        component->Deserialize(archive, archive->GetChildID(entry, n));
        object.InsertComponent(Handle<GameComponent>(component), object.GetComponentCount());
    }
}

uint64_t GameObjectFileRecord::ReadPersistentIdentifier(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid() || entry < 0) {
        return 0;
    }
    const int32_t info = archive->FindChildIDByType(kInfoTag, entry);
    if (info >= 0) {
        uint64_t identifier = 0;
        ReadUInt64(InfoFields(*archive, info), kInfoIdentifier, identifier);
        return identifier;
    }
    const uint8_t* legacy = GetArchivePayload(*archive, entry, kLegacyIdentifier + 8);
    return legacy != nullptr ? LoadLittleEndian64(legacy + kLegacyIdentifier) : 0;
}

} // namespace KS
