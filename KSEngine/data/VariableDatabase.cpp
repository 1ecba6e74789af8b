#include "data/VariableDatabase.h"

#include "core/HostCallbacks.h"

#include <bit>
#include <cstring>
#include <string>

#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "data/SharedVariableNames.h"
#include "data/GameObjectReference.h"

namespace KS {


void VariableDatabase::Init()
{
    mScratch = StringObject::CreateFromCString("", GetPool());
    mOwnerReference = nullptr;
}

void VariableDatabase::AddChangeObserver(ChangeObserver* observer)
{
    mObservers.Add(observer);
}

void VariableDatabase::RemoveChangeObserver(ChangeObserver* observer)
{
    mObservers.Remove(observer);
}

const VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t id) const
{
    auto found = mRecords.find(id);
    return found != mRecords.end() ? &found->second : nullptr;
}

VariableDatabase::Record* VariableDatabase::FindRecord(uint64_t id)
{
    auto found = mRecords.find(id);
    return found != mRecords.end() ? &found->second : nullptr;
}

uint64_t VariableDatabase::FindKey(const KeyMap& map, const char* text) const
{
    EnsureKeys();
    mScratch->Set(text);
    auto found = map.find(mScratch);
    return found != map.end() ? found->second : 0;
}

double VariableDatabase::Get(uint64_t id) const
{
    const Record* record = id != 0 ? FindRecord(id) : nullptr;
    if (record == nullptr) {
        return 0.0;
    }
    if (record->getter != nullptr) {
        return record->getter(id, mOwnerReference, GetPool());
    }
    return record->value;
}

double VariableDatabase::Get(const char* name) const
{
    return Get(GetIdentifier(name));
}

uint64_t VariableDatabase::GetIdentifier(const char* name) const
{
    return FindKey(mNames, name);
}

bool VariableDatabase::Exists(uint64_t id) const
{
    return FindRecord(id) != nullptr;
}

bool VariableDatabase::Exists(const char* name) const
{
    return GetIdentifier(name) != 0;
}

const char* VariableDatabase::GetName(uint64_t id) const
{
    const Record* record = id != 0 ? FindRecord(id) : nullptr;
    return record != nullptr && record->name.Valid() ? record->name->CString() : nullptr;
}

const char* VariableDatabase::GetCanonicalName(uint64_t id) const
{
    const Record* record = FindRecord(id);
    return record != nullptr && record->canonicalName.Valid() ? record->canonicalName->CString() : nullptr;
}

uint64_t VariableDatabase::FindByNameOrPath(const char* text) const
{
    uint64_t id = FindKey(mNames, text);  // makes the keys
    if (id != 0) {
        return id;
    }
    bool hasFolder = text != nullptr && std::strchr(text, '/') != nullptr;
    mScratch->Set(text);
    Canonicalize(mScratch);
    auto path = mPaths.find(mScratch);
    if (path != mPaths.end()) {
        return path->second;
    }
    if (hasFolder) {
        return 0;
    }
    auto name = mCanonicalNames.find(mScratch);
    return name != mCanonicalNames.end() ? name->second : 0;
}

void VariableDatabase::GetNames(std::vector<VariableRecord>& list, bool skipBuiltIn, const char* prefix)
{
    list.reserve(list.size() + mOrder.Size());
    uint64_t owner = mOwnerReference.Valid() ? mOwnerReference->GetValue() : 0;
    bool prefixed = prefix != nullptr && prefix[0] != '\0';
    for (const OrderData& entry : mOrder.Entries()) {
        if (entry.id == 0 || (skipBuiltIn && entry.id < kBuiltInIdentifierLimit)) {
            continue;
        }
        const Record* record = FindRecord(entry.id);
        if (record == nullptr || !record->name.Valid()) {
            continue;
        }
        const char* name = record->name->CString();
        if (prefixed) {
            mScratch->Format("%s/%s", prefix, name);
            auto alias = mAliases.find(mScratch);
            if (alias == mAliases.end()) {
                alias = mAliases.emplace(StringObject::CreateFromCString(mScratch->CString(), GetPool()), entry.id).first;
            }
            name = alias->first->CString();
        }
        list.push_back({name, entry.id, owner, int32_t(mSourceTag)});
    }
}

void VariableDatabase::GetNamesAndEmptyFolders(std::vector<VariableRecord>& list) const
{
    uint64_t owner = mOwnerReference.Valid() ? mOwnerReference->GetValue() : 0;
    for (const OrderData& entry : mOrder.Entries()) {
        if (entry.id == 0) {
            if (entry.name.Valid()) {
                list.push_back({entry.name->CString(), 0, owner, int32_t(mSourceTag)});
            }
            continue;
        }
        const char* name = GetName(entry.id);
        if (name != nullptr) {
            list.push_back({name, entry.id, owner, int32_t(mSourceTag)});
        }
    }
}

void VariableDatabase::AppendExpressionMap(std::vector<ExpressionVariable>& list) const
{
    if (mExpressionEntriesStale) {
        RebuildExpressionEntries();
    }
    list.insert(list.end(), mExpressionEntries.begin(), mExpressionEntries.end());
}

uint64_t VariableDatabase::Create(const char* name, double value)
{
    uint64_t id = FindKey(mNames, name);
    Record* record = id != 0 ? FindRecord(id) : nullptr;
    if (record != nullptr) {
        // A plain store: the setter belongs to UpdateValue.
        record->value = value;
        ReportValueChanged(id);
        return id;
    }
    // A clash would replace another variable, so draw again (it takes two draws in one nanosecond).
    do {
        id = CreatePersistentIdentifier();
    } while (id < kBuiltInIdentifierLimit || Exists(id));
    CreateExplicit(id, name, value);
    return id;
}

void VariableDatabase::CreateExplicit(uint64_t id, const char* name, double value)
{
    if (id == 0) {
        KS_ERROR("Variable \"%s\" not created: id 0 names no variable", name != nullptr ? name : "");
        return;
    }
    StoreRecord(id, name, value);
    BuildExpressionMap();
    NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableCreated(changed); }, id);
}

void VariableDatabase::StoreRecord(uint64_t id, const char* name, double value, std::vector<RecordNode>* spare)
{
    Record* existing = FindRecord(id);
    if (existing != nullptr) {
        // Replicated and re-read creates reuse ids: the variable is replaced
        // where it stands in the order instead of being listed twice.
        EnsureKeys();
        RemoveLookupEntries(*existing);
        DropAliases(id);
    }
    if (existing == nullptr || !mOrder.Contains(id)) {
        mOrder.Append(id);
    }
    Record record;
    if (const SharedVariableNames::Names* shared = mSharedNames != nullptr ? mSharedNames->Find(id, name) : nullptr) {
        record.name = shared->name;
        record.canonicalName = shared->canonicalName;
        record.canonicalPath = shared->canonicalPath;
    } else {
        record.name = StringObject::CreateFromCString(name, GetPool());
        record.canonicalName = CreateCanonicalName(record.name);
        record.canonicalPath = CreateCanonicalPath(record.name);
    }
    record.value = value;
    record.id = id;
    Record* stored = existing;
    if (stored == nullptr && spare != nullptr && !spare->empty()) {
        RecordNode node = std::move(spare->back());
        spare->pop_back();
        node.key() = id;
        stored = &mRecords.insert(std::move(node)).position->second;
    } else if (stored == nullptr) {
        stored = &mRecords[id];
    }
    *stored = record;
    if (mKeysMade) {
        AddLookupEntries(*stored);
    }
}

void VariableDatabase::EnsureKeys() const
{
    if (mKeysMade) {
        return;
    }
    mKeysMade = true;
    // Every record was added once since the maps were last empty, each with
    // its order entry appended: the order replays the additions.
    for (const OrderData& entry : mOrder.Entries()) {
        const Record* record = entry.id != 0 ? FindRecord(entry.id) : nullptr;
        if (record != nullptr) {
            const_cast<VariableDatabase*>(this)->AddLookupEntries(*record);
        }
    }
}

void VariableDatabase::UpdateValue(uint64_t id, double value)
{
    Record* record = FindRecord(id);
    if (record == nullptr) {
        return;
    }
    record->value = value;
    CustomSetter setter = record->setter;
    if (setter != nullptr) {
        // Cleared during the call, so a setter that updates its own variable
        // stores the value instead of calling itself again.
        record->setter = nullptr;
        setter(value, id, mOwnerReference, GetPool());
        record = FindRecord(id);  // the setter may have removed or replaced it
        if (record != nullptr && record->setter == nullptr) {
            record->setter = setter;
        }
    }
    ReportValueChanged(id);
}

void VariableDatabase::UpdateName(uint64_t id, const char* name)
{
    Record* record = FindRecord(id);
    if (record == nullptr || name == nullptr || FindKey(mNames, name) != 0) {
        return;
    }
    RemoveLookupEntries(*record);
    if (mSharedNames != nullptr && mSharedNames->IsShared(id, record->name)) {
        record->name = StringObject::CreateFromCString(name, GetPool());  // the shared one stays as it is
    } else {
        record->name->Set(name);
    }
    record->canonicalName = CreateCanonicalName(record->name);
    record->canonicalPath = CreateCanonicalPath(record->name);
    AddLookupEntries(*record);
    DropAliases(id);
    BuildExpressionMap();
    NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableRenamed(changed); }, id);
}

void VariableDatabase::Remove(uint64_t id)
{
    EnsureKeys();
    auto found = mRecords.find(id);
    if (found != mRecords.end()) {
        RemoveLookupEntries(found->second);
        mRecords.erase(found);
    }
    mOrder.RemoveFirst(id);
    DropAliases(id);
    BuildExpressionMap();
    NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableRemoved(changed); }, id);
}

void VariableDatabase::RemoveAll()
{
    mRecords.clear();
    mOrder.Clear();
    mNames.clear();
    mPaths.clear();
    mCanonicalNames.clear();
    mKeysMade = false;
    mExpressionEntries.clear();
    mExpressionEntriesStale = false;
    mAliases.clear();
    NotifyObservers([](ChangeObserver* observer, uint64_t) { observer->OnAllVariablesRemoved(); }, 0);
}

void VariableDatabase::Reorder(const uint64_t* ids, const char* const* names, int32_t count)
{
    EnsureKeys();  // the new order no longer replays the additions
    auto rename = [this](uint64_t id, const char* name) { UpdateName(id, name); };
    if (!mOrder.Replace(ids, names, count, GetPool(), rename)) {
        KS_ERROR("Variable order not changed: no ids or names for %d entries", count);
    }
}

void VariableDatabase::SetCustomGetterSetter(uint64_t id, CustomGetter getter, CustomSetter setter)
{
    Record* record = FindRecord(id);
    if (record == nullptr) {
        return;
    }
    record->getter = getter;
    record->setter = setter;
    record->closure = {this, id};
    BuildExpressionMap();
}

void VariableDatabase::AddLookupEntries(const Record& record)
{
    // A later variable of the same display name takes the name over; the key
    // becomes its own string (see the key-map rule in the header).
    mNames.erase(record.name);
    mNames.emplace(record.name, record.id);
    mPaths.emplace(record.canonicalPath, record.id);
    mCanonicalNames.emplace(record.canonicalName, record.id);
}

void VariableDatabase::RemoveLookupEntries(const Record& record)
{
    ReleaseKey(mNames, &Record::name, record);
    ReleaseKey(mPaths, &Record::canonicalPath, record);
    ReleaseKey(mCanonicalNames, &Record::canonicalName, record);
}

void VariableDatabase::ReleaseKey(KeyMap& map, KeyMember member, const Record& record)
{
    const Handle<StringObject>& key = record.*member;
    if (!key.Valid()) {
        return;
    }
    auto found = map.find(key);
    // A key held by another variable of the same text stays with it.
    if (found == map.end() || found->second != record.id) {
        return;
    }
    map.erase(found);
    for (const auto& [id, other] : mRecords) {
        if (id != record.id && (other.*member).Valid() && (other.*member)->Equals(key)) {
            map.emplace(other.*member, id);
            return;
        }
    }
}

void VariableDatabase::DropAliases(uint64_t id)
{
    std::erase_if(mAliases, [id](const auto& alias) { return alias.second == id; });
}

void VariableDatabase::RebuildExpressionEntries() const
{
    EnsureKeys();
    mExpressionEntriesStale = false;
    mExpressionEntries.clear();
    for (const auto& [key, id] : mPaths) {
        AppendExpressionEntry(key, id);
    }
    for (const auto& [key, id] : mCanonicalNames) {
        if (mPaths.find(key) == mPaths.end()) {
            AppendExpressionEntry(key, id);
        }
    }
}

void VariableDatabase::AppendExpressionEntry(const Handle<StringObject>& key, uint64_t id) const
{
    const Record* record = FindRecord(id);
    if (record == nullptr || !key.Valid()) {
        return;
    }
    if (record->getter == nullptr) {
        mExpressionEntries.push_back({key->CString(), &record->value, ExpressionVariable::kVariable, nullptr});
    } else {
        // The closure is read only, through the database that owns it.
        mExpressionEntries.push_back({key->CString(), reinterpret_cast<const void*>(&CustomGetterCallback),
                                      ExpressionVariable::kClosure0, const_cast<Closure*>(&record->closure)});
    }
}

double VariableDatabase::CustomGetterCallback(void* context)
{
    const Closure* closure = static_cast<const Closure*>(context);
    if (closure == nullptr || closure->database == nullptr || closure->id == 0) {
        return 0.0;
    }
    return closure->database->Get(closure->id);
}

void VariableDatabase::ReportValueChanged(uint64_t id)
{
    HostCallbacks::UpdateVariable updateVariable = HostCallbacks::Current()->updateVariable;
    if (updateVariable != nullptr) {
        updateVariable(id);
    }
    NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableValueChanged(changed); },
                    id);
}

void VariableDatabase::NotifyObservers(ObserverCall call, uint64_t id)
{
    mObservers.Notify([call, id](ChangeObserver* observer) { call(observer, id); });
}

void VariableDatabase::Canonicalize(const Handle<StringObject>& text)
{
    if (!text.Valid()) {
        return;
    }
    text->RemoveWhitespace();
    text->ToLower();
    // "_" doubles so that a name holding "_" never meets a path's "/" turned "_".
    std::string rewritten;
    rewritten.reserve(text->Length() * 2);
    for (const char* byte = text->CString(); *byte != '\0'; ++byte) {
        if (*byte == '/') {
            rewritten += '_';
        } else if (*byte == '_') {
            rewritten += "__";
        } else {
            rewritten += *byte;
        }
    }
    text->Set(rewritten);
}

Handle<StringObject> VariableDatabase::CreateCanonicalPath(const Handle<StringObject>& name)
{
    if (!name.Valid()) {
        return Handle<StringObject>();
    }
    Handle<StringObject> path = name->SubString(0, name->Length());
    Canonicalize(path);
    return path;
}

Handle<StringObject> VariableDatabase::CreateCanonicalName(const Handle<StringObject>& name)
{
    if (!name.Valid()) {
        return Handle<StringObject>();
    }
    Handle<StringObject> last = name->SubString(0, name->Length());
    last->RemoveWhitespace();
    int64_t slash = last->FindLast("/");
    if (slash >= 0) {
        last->Remove(0, size_t(slash) + 1);
    }
    Canonicalize(last);
    return last;
}

int32_t VariableDatabase::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;  // variables are exported whole
    if (!archive.Valid()) {
        KS_ERROR("Variables not written: no archive");
        return -1;
    }
    // Only what is written is counted: an order entry can outlive its record.
    auto written = [this](const OrderData& entry) {
        return entry.id == 0 ? entry.name.Valid() : FindRecord(entry.id) != nullptr;
    };
    uint64_t count = 0;
    for (const OrderData& entry : mOrder.Entries()) {
        count += written(entry) ? 1 : 0;
    }
    uint8_t countBytes[8];
    StoreLittleEndian64(countBytes, count);
    int32_t database = archive->Add(kDatabaseTag, parent, countBytes, sizeof(countBytes), true);
    if (database < 0) {
        KS_ERROR("Variables not written: archive entry %d cannot take them", parent);
        return -1;
    }
    for (const OrderData& entry : mOrder.Entries()) {
        if (!written(entry)) {
            continue;
        }
        const Record* record = entry.id != 0 ? FindRecord(entry.id) : nullptr;
        int32_t name = CopyStringToArchive(archive, kNameTag, record != nullptr ? record->name : entry.name, database);
        uint8_t payload[kEntrySize];
        StoreLittleEndian64(payload, std::bit_cast<uint64_t>(record != nullptr ? record->value : kFolderValue));
        StoreLittleEndian64(payload + 8, entry.id);
        if (name < 0 || archive->Add(kEntryTag, name, payload, sizeof(payload), true) < 0) {
            KS_ERROR("Variable %llu not written", static_cast<unsigned long long>(entry.id));
        }
    }
    return database;
}

void VariableDatabase::Deserialize(const Handle<Archive>& archive, int32_t parent, bool merge)
{
    // Re-reading a database (an object's, over the proxies its Init made)
    // takes the old records' nodes instead of allocating new ones.
    std::vector<RecordNode> spare;
    if (!merge) {
        spare.reserve(mRecords.size());
        while (!mRecords.empty()) {
            spare.push_back(mRecords.extract(mRecords.begin()));
        }
        RemoveAll();
    }
    int32_t database = archive.Valid() ? archive->FindChildIDByType(kDatabaseTag, parent) : -1;
    if (database >= 0 && archive->GetLength(database) < sizeof(uint64_t)) {
        KS_ERROR("Variables not read: their count is %zu bytes, not 8", archive->GetLength(database));
        database = -1;
    }
    if (database >= 0 && LoadLittleEndian64(static_cast<const uint8_t*>(archive->Get(database))) != 0) {
        int32_t children = archive->GetChildCount(database);
        for (int32_t i = 0; i < children; ++i) {
            if (archive->GetChildType(database, i) == kNameTag) {
                ReadEntry(*archive, archive->GetChildID(database, i), merge, spare);
            }
        }
    }
    BuildExpressionMap();
}

void VariableDatabase::ReadEntry(const Archive& archive, int32_t nameEntry, bool merge,
                                 std::vector<RecordNode>& spare)
{
    int32_t entry = archive.FindChildIDByType(kEntryTag, nameEntry);
    if (entry < 0 || archive.GetLength(entry) < kEntrySize) {
        KS_LOG("Variable entry %d skipped: its value record is missing or short", nameEntry);
        return;
    }
    const uint8_t* payload = static_cast<const uint8_t*>(archive.Get(entry));
    double value = std::bit_cast<double>(LoadLittleEndian64(payload));
    uint64_t id = LoadLittleEndian64(payload + 8);
    // The name may lack its NUL: it ends there or at the entry's end. Most
    // hold one and are read in place.
    const char* stored = static_cast<const char*>(archive.Get(nameEntry));
    const size_t storedLength = stored != nullptr ? archive.GetLength(nameEntry) : 0;
    std::string copied;
    if (stored == nullptr || std::memchr(stored, '\0', storedLength) == nullptr) {
        copied = GetArchiveText(archive, nameEntry);
        stored = copied.c_str();
    }
    const bool unnamed = stored[0] == '\0';

    if (id == 0 && value == kFolderValue) {
        const char* path = unnamed ? "Untitled Folder" : stored;
        if (!merge || !mOrder.ContainsFolder(path)) {
            mOrder.AppendFolder(path, GetPool());
        }
        return;
    }
    if (id == 0) {
        KS_LOG("Variable \"%s\" skipped: id 0 names no variable", stored);
        return;
    }
    Record* existing = merge ? FindRecord(id) : nullptr;
    if (existing != nullptr) {
        existing->value = value;
        return;
    }
    StoreRecord(id, unnamed ? "Untitled Variable" : stored, value, &spare);
}

Handle<VariableDatabase> VariableDatabase::Duplicate(int32_t pool) const
{
    Handle<VariableDatabase> copy(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(pool));
    for (const auto& [id, record] : mRecords) {
        Record& copied = copy->mRecords[id];
        copied.name = StringObject::CreateFromCString(record.name.Valid() ? record.name->CString() : "", pool);
        copied.canonicalName = CreateCanonicalName(copied.name);
        copied.canonicalPath = CreateCanonicalPath(copied.name);
        copied.value = record.value;
        copied.id = id;
    }
    copy->mOrder = mOrder.CopyToPool(pool);
    EnsureKeys();
    copy->mKeysMade = true;
    copy->CopyKeys(mNames, copy->mNames, &Record::name);
    copy->CopyKeys(mPaths, copy->mPaths, &Record::canonicalPath);
    copy->CopyKeys(mCanonicalNames, copy->mCanonicalNames, &Record::canonicalName);
    copy->BuildExpressionMap();
    copy->mSourceTag = mSourceTag;
    return copy;
}

void VariableDatabase::CopyKeys(const KeyMap& source, KeyMap& target, KeyMember member) const
{
    // Each source key is the string of the record it maps to, so this
    // database's record of that id supplies the matching key of its own.
    for (const auto& [key, id] : source) {
        const Record* record = FindRecord(id);
        if (record != nullptr) {
            target.emplace(record->*member, id);
        }
    }
}

} // namespace KS
