/*
 * Keeps a list of achievements whose progress lives in project variables, the variable's id
 * serving as the key for nearly every lookup. A record holds the binding, a name, a type and an
 * unlocked flag; progress is read and raised through the binding with this object's pool. Creating
 * and deleting also change the project's variable database, while syncing passes progress to the
 * platform until a record unlocks. Saving writes ids, types and names but no progress, and loading
 * binds the ids again, so the project's variables must be in place before Deserialize runs.
 */
#include "project/AchievementManager.h"

#include <algorithm>
#include <cstdio>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Platform.h"
#include "core/RootServices.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

namespace KS {

namespace {

constexpr int32_t kRecordTag = 'ACH1';
constexpr int32_t kTypeTag = 'TYPE';
constexpr int32_t kNameTag = 'ACHN';
constexpr size_t kRecordSize = 48;      // id, constant, then reserved zero bytes
// The size includes the prefix and the terminating zero: behind "Ach_" 251 bytes of the name fit.
// Only the variable's name is cut, the record keeps the full one.
constexpr size_t kVariableNameSize = 256;  // longer names are cut

ValueReference BoundTo(uint64_t id)
{
    ValueReference value;
    value.LinkToVariable(id, Handle<GameObjectReference>());
    return value;
}

} // namespace

// Looked up anew on each call, so callers check the handle every time.
Handle<VariableDatabase> AchievementManager::Variables() const
{
    Handle<Project> project = RootServices::Of<Project>(GetPool());
    return project.Valid() ? project->mVariables : Handle<VariableDatabase>();
}

// The pointer leads into mRecords: adding, erasing or clearing records makes it stale, so use it
// before the list changes.
AchievementManager::AchievementRecord* AchievementManager::Find(uint64_t id)
{
    auto found = std::find_if(mRecords.begin(), mRecords.end(),
                              [id](const AchievementRecord& r) { return r.value.GetVariableIdentifier() == id; });
    return found != mRecords.end() ? &*found : nullptr;
}

const AchievementManager::AchievementRecord* AchievementManager::Find(uint64_t id) const
{
    // The cast is sound because the other overload only searches, and the result becomes const
    // again.
    return const_cast<AchievementManager*>(this)->Find(id);
}

uint64_t AchievementManager::CreateNewAchievement(const char* name, int32_t type)
{
    if (name == nullptr) {
        name = "";
    }
    uint64_t existing = GetAchievementID(name);
    // An achievement already listed keeps its own type; the type passed in is dropped.
    if (existing != 0) {
        return existing;
    }
    Handle<VariableDatabase> variables = Variables();
    if (!variables.Valid()) {
        return 0;
    }
    char variableName[kVariableNameSize];
    std::snprintf(variableName, sizeof variableName, "Ach_%s", name);
    AchievementRecord record;
    const uint64_t id = variables->Create(variableName, 0.0);
    record.value = BoundTo(id);
    record.name = StringObject::CreateFromCString(name, GetPool());
    record.type = type;
    mRecords.push_back(record);
    return id;
}

void AchievementManager::DeleteAchievement(uint64_t id)
{
    int32_t index = GetAchievementIndex(id);
    // An id that is not in the list returns before the database is touched, so an ordinary
    // variable cannot be removed through here.
    if (index < 0) {
        return;
    }
    if (Handle<VariableDatabase> variables = Variables(); variables.Valid()) {
        variables->Remove(id);
    }
    // Later records move down by one, so indices obtained earlier no longer fit: after erasing
    // index 0, the record at 2 is found at 1.
    mRecords.erase(mRecords.begin() + index);
}

uint64_t AchievementManager::GetAchievementID(const char* name) const
{
    for (const AchievementRecord& record : mRecords) {
        // A record with id 0 is passed over, since 0 is the answer for no match. Of several
        // records with the same name the first in the list wins.
        if (name != nullptr && record.name.Valid() && record.name->EqualsIgnoreCase(name) &&
            record.value.GetVariableIdentifier() != 0) {
            return record.value.GetVariableIdentifier();
        }
    }
    return 0;
}

int32_t AchievementManager::GetAchievementIndex(uint64_t id) const
{
    const AchievementRecord* record = Find(id);
    // The records lie contiguously, so the distance from the first one is the index.
    return record != nullptr ? int32_t(record - mRecords.data()) : -1;
}

uint64_t AchievementManager::GetAchievement(int32_t index) const
{
    return index >= 0 && index < GetAchievementCount() ? mRecords[size_t(index)].value.GetVariableIdentifier() : 0;
}

const char* AchievementManager::GetAchievementName(uint64_t id) const
{
    const AchievementRecord* record = Find(id);
    return record != nullptr && record->name.Valid() ? record->name->CString() : nullptr;
}

void AchievementManager::SetAchievementName(uint64_t id, const char* name)
{
    AchievementRecord* record = Find(id);
    if (record == nullptr || name == nullptr) {
        return;
    }
    record->name->Set(name);
    char variableName[kVariableNameSize];
    std::snprintf(variableName, sizeof variableName, "Ach: %s", name);
    if (Handle<VariableDatabase> variables = Variables(); variables.Valid()) {
        variables->UpdateName(id, variableName);
    }
}

int32_t AchievementManager::GetAchievementType(uint64_t id) const
{
    const AchievementRecord* record = Find(id);
    return record != nullptr ? record->type : ALL_OR_NOTHING;
}

void AchievementManager::SetAchievementType(uint64_t id, int32_t type)
{
    if (AchievementRecord* record = Find(id)) {
        record->type = type;
    }
}

ValueReference AchievementManager::GetAchievementValue(uint64_t id) const
{
    const AchievementRecord* record = Find(id);
    return record != nullptr ? record->value : ValueReference();
}

void AchievementManager::SetAchievementValue(uint64_t id, float value)
{
    AchievementRecord* record = Find(id);
    // With 0.5 stored, 0.3 is ignored and 0.75 is written. A NaN is ignored too, as the comparison
    // with it is false.
    if (record != nullptr && record->value.Get(GetPool()) < value) {
        record->value.Set(value, GetPool());
    }
}

void AchievementManager::SyncAchievements()
{
    Handle<Platform> platform = RootServices::Of<Platform>(GetPool());
    for (AchievementRecord& record : mRecords) {
        // The flag is tested before this pass can set it, so a record that reaches 1 is still
        // reported in that pass and skipped in later ones. One standing at 0.5 is reported on
        // every call.
        if (record.unlocked) {
            continue;
        }
        const double value = record.value.Get(GetPool());
        if (value >= 1.0) {
            record.unlocked = true;
        }
        if (platform.Valid()) {
            platform->SaveAchievement(record.name.Valid() ? record.name->CString() : "", float(value));
        }
    }
}

void AchievementManager::Serialize(const Handle<Archive>& archive, int32_t parent) const
{
    const uint8_t marker = 0;
    // The archive nests as list, then one entry per achievement, then its type and name as
    // children of the entry; Deserialize walks the same tree.
    int32_t list = archive->Add(kListTag, parent, &marker, sizeof marker, true);
    for (const AchievementRecord& record : mRecords) {
        uint8_t bytes[kRecordSize] = {};
        StoreLittleEndian64(bytes, record.value.GetVariableIdentifier());
        // Bytes 8 to 15 hold the constant, unused while bound: 0.
        int32_t entry = archive->Add(kRecordTag, list, bytes, sizeof bytes, true);
        uint8_t type[4];
        StoreLittleEndian32(type, uint32_t(record.type));
        archive->Add(kTypeTag, entry, type, sizeof type, true);
        CopyStringToArchive(archive, kNameTag, record.name, entry);
    }
}

void AchievementManager::Deserialize(const Archive& archive, int32_t parent)
{
    int32_t list = archive.FindChildIDByType(kListTag, parent);
    if (list < 0) {
        return;
    }
    // Cleared before the loop, because CreateNewAchievement below would otherwise find an old
    // achievement of the same name and return it.
    mRecords.clear();
    Handle<VariableDatabase> variables = Variables();
    for (int32_t n = 0; n < archive.GetChildCount(list); ++n) {
        int32_t entry = archive.GetChildID(list, n);
        const uint8_t* bytes = GetArchivePayload(archive, entry, 16);
        // An unreadable entry gets id 0 and so takes the path for a lost variable, keeping
        // whatever name and type could be read.
        const uint64_t id = bytes != nullptr ? LoadLittleEndian64(bytes) : 0;
        const uint8_t* typeBytes = GetArchivePayload(archive, archive.FindChildIDByType(kTypeTag, entry), 4);
        const int32_t type = typeBytes != nullptr ? int32_t(LoadLittleEndian32(typeBytes)) : ALL_OR_NOTHING;
        const std::string name = GetArchiveText(archive, archive.FindChildIDByType(kNameTag, entry));
        if (id != 0 && variables.Valid() && variables->Exists(id)) {
            AchievementRecord record;
            record.value = BoundTo(id);
            record.name = StringObject::CreateFromStdString(name, GetPool());
            record.type = type;
            record.unlocked = variables->Get(id) > 1.0;
            mRecords.push_back(record);
        } else {
            // The variable was lost: a fresh one keeps the achievement listed.
            uint64_t created = CreateNewAchievement(name.c_str(), type);
            // Without a database the created id is 0 and nothing was added, so the lookup fails
            // and the entry is dropped.
            if (AchievementRecord* record = Find(created)) {
                record->unlocked = false;
            }
        }
    }
}

void AchievementManager::Duplicate(const Handle<AchievementManager>& other)
{
    if (!other.Valid() || other.Get() == this) {
        return;
    }
    // Names of their own: renaming one in a game in play leaves the editor's.
    mRecords = other->mRecords;
    // Until this loop runs the copies share the other manager's string objects. Variable ids and
    // unlocked flags stay as copied, so what was unlocked there is not reported again here.
    for (AchievementRecord& record : mRecords) {
        record.name = StringObject::CopyInto(record.name, GetPool());
    }
}

} // namespace KS
