/*
 * Keeps numeric variables by 64-bit id, with names, folders, an order and optional getter and
 * setter callbacks, and reads and writes them as archive entries. A variable lives either in a
 * shared slot (a bit in mSharedPresent plus a value) or in a Record of its own, never in both. The
 * first lookup by text runs EnsureKeys, which turns every slot into a record and fills the key
 * maps; slots come back into use only after RemoveAll. CreateExplicit, UpdateName and Remove drop
 * the cached listing and mark the expression entries stale before observers are told.
 */
#include "data/VariableDatabase.h"

#include "core/HostCallbacks.h"

#include <bit>
#include <cstring>
#include <string>

#include "core/Archive.h"
#include "core/ExpressionBindings.h"
#include "core/ByteOrder.h"
#include "core/EngineUtilities.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "data/SharedVariableNames.h"
#include "data/GameObjectReference.h"

namespace KS {


std::atomic<uint64_t> VariableDatabase::sListRevision{0};

void VariableDatabase::Init()
{
    mOwnerReference = nullptr;
    InvalidateListing();
}

// Made on first use, so a database that is never searched by text carries no maps. The scratch
// string is overwritten by the next lookup, so its text must not be kept. Const lookups write to
// it too, which means two of them must not run on one database at the same time.
VariableDatabase::Lookup& VariableDatabase::GetLookup() const
{
    if (mLookup == nullptr) {
        mLookup = std::make_unique<Lookup>();
        mLookup->scratch = StringObject::CreateFromCString("", GetPool());
    }
    return *mLookup;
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

// Gives the slot only when this database holds the variable there: the table may know an id that
// was never created here or that has moved to a record. With no bit set it returns before touching
// mSharedNames, which may then be null.
int32_t VariableDatabase::FindSharedSlot(uint64_t id) const
{
    if (mSharedPresent == 0) {
        return -1;
    }
    const int32_t slot = mSharedNames->FindSlot(id);
    return slot >= 0 && (mSharedPresent >> slot & 1u) != 0 ? slot : -1;
}

const Handle<StringObject>* VariableDatabase::FindStoredName(uint64_t id) const
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        return &mSharedNames->GetSlot(slot).name;
    }
    const Record* record = id != 0 ? FindRecord(id) : nullptr;
    return record != nullptr && record->name.Valid() ? &record->name : nullptr;
}

// The presence bits are indexes into the current table, so the variables move to records before
// the table changes. Otherwise a bit would stand for whatever variable the new table has in that
// slot.
void VariableDatabase::SetSharedNames(const SharedVariableNames* names)
{
    MakeSharedRecords();
    mSharedNames = names;
}

// Searches one key map by exact text and gives the id, or 0 when there is none. Because it makes
// the keys, a single lookup by name ends the use of shared slots in this database until RemoveAll.
uint64_t VariableDatabase::FindKey(LookupMap map, const char* text) const
{
    EnsureKeys();
    Lookup& lookup = GetLookup();
    lookup.scratch->Set(text);
    auto found = (lookup.*map).find(lookup.scratch);
    return found != (lookup.*map).end() ? found->second : 0;
}

double VariableDatabase::SharedValue(int32_t slot) const
{
    return size_t(slot) < mSharedValues.size() ? mSharedValues[size_t(slot)] : 0.0;
}

void VariableDatabase::SetSharedValue(int32_t slot, double value)
{
    // Most shared variables are a game object's proxies, which keep 0: they take no block until one does not.
    if (size_t(slot) >= mSharedValues.size()) {
        if (value == 0.0) {
            return;
        }
        // Grows to the whole table at once, so the block is allocated once and the other slots
        // read 0 from it. From then on a 0 is written like any other value, which also overwrites
        // what an earlier variable left there.
        mSharedValues.resize(size_t(mSharedNames->GetCount()));
    }
    mSharedValues[size_t(slot)] = value;
}

// A getter, when set, replaces the stored value completely; GetStoredValue is the way to read past
// it. An unknown id gives 0.0, the same as a variable whose value is 0, so callers that must tell
// them apart use Exists.
double VariableDatabase::Get(uint64_t id) const
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        // The table may list a getter that this database has not switched on; only the bit in
        // mSharedGetters makes it count.
        CustomGetter getter = (mSharedGetters >> slot & 1u) != 0 ? mSharedNames->GetSlot(slot).getter : nullptr;
        return getter != nullptr ? getter(id, mOwnerReference, GetPool()) : SharedValue(slot);
    }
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
    return FindKey(&Lookup::names, name);
}

bool VariableDatabase::Exists(uint64_t id) const
{
    return FindRecord(id) != nullptr || FindSharedSlot(id) >= 0;
}

bool VariableDatabase::Exists(const char* name) const
{
    return GetIdentifier(name) != 0;
}

const char* VariableDatabase::GetName(uint64_t id) const
{
    const Handle<StringObject>* name = FindStoredName(id);
    return name != nullptr ? (*name)->CString() : nullptr;
}

const char* VariableDatabase::GetCanonicalName(uint64_t id) const
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        return mSharedNames->GetSlot(slot).canonicalName->CString();
    }
    const Record* record = FindRecord(id);
    return record != nullptr && record->canonicalName.Valid() ? record->canonicalName->CString() : nullptr;
}

// Tries the exact display name, then the canonical full path, then the canonical last part. For a
// variable "Body/Arm_L", the text "body/arm_l" becomes "body_arm__l" and matches the path, while
// "arm_l" becomes "arm__l" and matches the last part.
uint64_t VariableDatabase::FindByNameOrPath(const char* text) const
{
    uint64_t id = FindKey(&Lookup::names, text);  // makes the keys
    if (id != 0) {
        return id;
    }
    bool hasFolder = text != nullptr && std::strchr(text, '/') != nullptr;
    Lookup& lookup = GetLookup();
    lookup.scratch->Set(text);
    Canonicalize(lookup.scratch);
    auto path = lookup.paths.find(lookup.scratch);
    if (path != lookup.paths.end()) {
        return path->second;
    }
    // A text with a folder must match a whole path. Its "/" is already "_" in the scratch string,
    // so hasFolder was taken from the original text.
    if (hasFolder) {
        return 0;
    }
    auto name = lookup.canonicalNames.find(lookup.scratch);
    return name != lookup.canonicalNames.end() ? name->second : 0;
}

void VariableDatabase::AppendListing(std::vector<VariableRecord>& list) const
{
    // The cached records point into the name strings instead of copying them, so each change of
    // names, membership or order has to call InvalidateListing, or later lists would carry old
    // pointers.
    if (!mListingValid) {
        mListing.clear();
        mListing.reserve(mOrder.Size());
        for (const OrderData& entry : mOrder.Entries()) {
            const char* name = entry.id != 0 ? GetName(entry.id) : nullptr;
            if (name != nullptr) {
                mListing.push_back({name, entry.id, 0, 0});
            }
        }
        mListingValid = true;
    }
    // The owner's identifier and the tag are read now: either may change without the variables changing.
    const uint64_t owner = mOwnerReference.Valid() ? mOwnerReference->GetValue() : 0;
    const int32_t tag = int32_t(mSourceTag);
    list.reserve(list.size() + mListing.size());
    for (const VariableRecord& record : mListing) {
        list.push_back({record.name, record.id, owner, tag});
    }
}

// Without a filter or prefix the cached listing serves. Otherwise the order is walked, folders are
// left out, and with skipBuiltIn so is each id below kBuiltInIdentifierLimit. A prefix "Hero"
// lists the variable "Speed" as "Hero/Speed".
void VariableDatabase::GetNames(std::vector<VariableRecord>& list, bool skipBuiltIn, const char* prefix)
{
    if (!skipBuiltIn && (prefix == nullptr || prefix[0] == '\0')) {
        AppendListing(list);
        return;
    }
    list.reserve(list.size() + mOrder.Size());
    uint64_t owner = mOwnerReference.Valid() ? mOwnerReference->GetValue() : 0;
    bool prefixed = prefix != nullptr && prefix[0] != '\0';
    for (const OrderData& entry : mOrder.Entries()) {
        if (entry.id == 0 || (skipBuiltIn && entry.id < kBuiltInIdentifierLimit)) {
            continue;
        }
        const char* name = GetName(entry.id);
        if (name == nullptr) {
            continue;
        }
        if (prefixed) {
            Lookup& lookup = GetLookup();
            lookup.scratch->Format("%s/%s", prefix, name);
            auto alias = lookup.aliases.find(lookup.scratch);
            // The list keeps only a char pointer, and the scratch string changes on the next pass.
            // The text is therefore kept as a key in aliases, where later calls with the same
            // prefix find it again, until DropAliases removes it.
            if (alias == lookup.aliases.end()) {
                alias = lookup.aliases.emplace(StringObject::CreateFromCString(lookup.scratch->CString(), GetPool()),
                                               entry.id).first;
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
        // Entries with id 0 are folders, whose name is held by the order itself. They are listed
        // with id 0 at their place among the variables.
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

// A name already in use is not an error: that variable takes the value, observers get a value
// change instead of a creation, and its existing id is returned. A new variable gets a drawn id of
// at least kBuiltInIdentifierLimit, so it cannot be taken for a built-in one.
uint64_t VariableDatabase::Create(const char* name, double value)
{
    uint64_t id = FindKey(&Lookup::names, name);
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

VariableDatabase::~VariableDatabase()
{
    // Listings hold pointers into this database's names, and expression entries hold addresses
    // inside its records. Both end here, so the revision and the bindings change even though no
    // single variable was edited.
    sListRevision.fetch_add(1, std::memory_order_relaxed);
    ExpressionBindings::Invalidate();
}

// Builds nothing yet: it marks the entries stale, and AppendExpressionMap rebuilds them when next
// asked. A run of creations thus costs one rebuild. The bindings are dropped at once, since they
// may hold addresses that are about to be wrong.
void VariableDatabase::BuildExpressionMap()
{
    mExpressionEntriesStale = true;
    ExpressionBindings::Invalidate();
}

void VariableDatabase::CreateExplicit(uint64_t id, const char* name, double value)
{
    // In the order, id 0 marks a folder, so a variable under it could not be told from one.
    if (id == 0) {
        KS_ERROR("Variable \"%s\" not created: id 0 names no variable", name != nullptr ? name : "");
        return;
    }
    StoreRecord(id, name, value);
    BuildExpressionMap();
    NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableCreated(changed); }, id);
}

// Tries to keep the variable as a slot instead of a record. This needs a table that knows the id,
// no keys made yet (each key names a record) and no record under that id. False tells StoreRecord
// to go on with a record.
bool VariableDatabase::StoreShared(uint64_t id, const char* name, double value)
{
    const int32_t slot = mSharedNames != nullptr && !mKeysMade ? mSharedNames->FindSlot(id) : -1;
    if (slot < 0 || FindRecord(id) != nullptr) {
        return false;
    }
    // There is one bit per slot in a 32-bit mask, so slots run from 0 to 31.
    const uint32_t bit = 1u << slot;
    if (mSharedNames->Find(id, name) == nullptr) {
        // Under another name it is a plain record, replacing this one.
        if ((mSharedPresent & bit) != 0) {
            // Moved to a record first, so StoreRecord finds it as an existing variable and
            // replaces it at its place in the order.
            MakeSharedRecord(slot);
        }
        return false;
    }
    PlaceShared(slot, id, value);
    return true;
}

void VariableDatabase::PlaceShared(int32_t slot, uint64_t id, double value)
{
    InvalidateListing();
    const uint32_t bit = 1u << slot;
    // A new variable goes to the end of the order; one that is stored again keeps its place. The
    // order is searched only for a variable already present, which keeps first creation cheap.
    if ((mSharedPresent & bit) == 0 || !mOrder.Contains(id)) {
        mOrder.Append(id);
    }
    if ((mSharedPresent & bit) != 0) {
        DropAliases(id);
    }
    SetSharedValue(slot, value);
    // Like a replaced record, it holds no accessors until they are set.
    mSharedPresent |= bit;
    mSharedGetters &= ~bit;
    mSharedSetters &= ~bit;
}

// A shortcut for reading archives whose variables come in table order: the number of slots in use
// is the next slot expected. With 3 present, no records and 3 order entries, only slot 3 is
// compared, which saves a search by id. Any mismatch returns false and leaves the database
// unchanged for StoreRecord to handle.
bool VariableDatabase::StoreNextShared(uint64_t id, const char* name, double value)
{
    const int32_t slot = std::popcount(mSharedPresent);
    if (mSharedNames == nullptr || mKeysMade || slot >= mSharedNames->GetCount() || !mRecords.empty() ||
        mOrder.Size() != size_t(slot)) {
        return false;
    }
    const SharedVariableNames::Names& shared = mSharedNames->GetSlot(slot);
    if (shared.id != id || std::strcmp(shared.name->CString(), name) != 0) {
        return false;
    }
    PlaceShared(slot, id, value);
    return true;
}

// Makes sure each variable of the table exists and has the table's accessors. Variables already
// present keep their values; missing ones start at 0. False means that no table is set.
bool VariableDatabase::ProvideSharedVariables()
{
    if (mSharedNames == nullptr) {
        return false;
    }
    for (int32_t slot = 0; slot < mSharedNames->GetCount(); ++slot) {
        const SharedVariableNames::Names& shared = mSharedNames->GetSlot(slot);
        const uint32_t bit = 1u << slot;
        // Created under its shared name, which needs no check against the set.
        if ((mSharedPresent & bit) == 0 && !mKeysMade && FindRecord(shared.id) == nullptr) {
            PlaceShared(slot, shared.id, 0.0);
            NotifyObservers([](ChangeObserver* observer, uint64_t changed) { observer->OnVariableCreated(changed); },
                            shared.id);
        }
        // The bit is tested again rather than assumed: an observer that looks up a name during
        // OnVariableCreated makes the keys, and this variable then has a record and must go the
        // general way below.
        if ((mSharedPresent & bit) != 0) {
            mSharedGetters = shared.getter != nullptr ? mSharedGetters | bit : mSharedGetters & ~bit;
            mSharedSetters = shared.setter != nullptr ? mSharedSetters | bit : mSharedSetters & ~bit;
            continue;
        }
        // A record of its own (renamed, or the keys are made): the general way.
        if (!Exists(shared.id)) {
            CreateExplicit(shared.id, shared.name->CString(), 0.0);
        }
        SetCustomGetterSetter(shared.id, shared.getter, shared.setter);
    }
    BuildExpressionMap();
    return true;
}

// Moves one variable from its slot to a record, taking over its strings, value and active
// accessors. Its place in the order does not change. The record's strings are those of the table,
// which is why UpdateName must not rewrite them in place.
void VariableDatabase::MakeSharedRecord(int32_t slot)
{
    InvalidateListing();
    const uint32_t bit = 1u << slot;
    if ((mSharedPresent & bit) == 0) {
        return;
    }
    const SharedVariableNames::Names& shared = mSharedNames->GetSlot(slot);
    Record& record = mRecords[shared.id];
    record.name = shared.name;
    record.canonicalName = shared.canonicalName;
    record.canonicalPath = shared.canonicalPath;
    record.value = SharedValue(slot);
    record.id = shared.id;
    record.getter = (mSharedGetters & bit) != 0 ? shared.getter : nullptr;
    record.setter = (mSharedSetters & bit) != 0 ? shared.setter : nullptr;
    record.closure = {this, shared.id};
    // Cleared only after the record has been filled, because SharedValue and the two accessor bits
    // are the source for it. Once the bit is gone, lookups by id reach the record.
    mSharedPresent &= ~bit;
    mSharedGetters &= ~bit;
    mSharedSetters &= ~bit;
    // The value now lives in the record: entries into the shared slot are stale.
    BuildExpressionMap();
}

void VariableDatabase::MakeSharedRecords()
{
    // Each call clears the lowest set bit, so the loop ends: with slots 1 and 3 present (binary
    // 1010) it takes 1, then 3.
    while (mSharedPresent != 0) {
        MakeSharedRecord(std::countr_zero(mSharedPresent));
    }
}

// Creates or replaces a variable without telling observers or marking the expression entries
// stale; callers do that. CreateExplicit does both, while Deserialize marks them once after all
// entries. A replaced variable keeps its id and place but loses its accessors.
void VariableDatabase::StoreRecord(uint64_t id, const char* name, double value, std::vector<RecordNode>* spare)
{
    InvalidateListing();
    if (StoreShared(id, name, value)) {
        return;
    }
    Record* existing = FindRecord(id);
    if (existing != nullptr) {
        // Replicated and re-read creates reuse ids: the variable is replaced
        // where it stands in the order instead of being listed twice.
        EnsureKeys();
        // This has to happen while the record still holds its old strings: ReleaseKey finds the
        // keys by them and may pass a key on to another variable with the same text.
        RemoveLookupEntries(*existing);
        DropAliases(id);
    }
    if (existing == nullptr || !mOrder.Contains(id)) {
        mOrder.Append(id);
    }
    Record record;
    // A variable with the table's id and name uses the table's strings, even when it needs a
    // record of its own, so nothing is canonicalized or allocated for it.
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
    // Reuses a node taken from the map by Deserialize: only its key is changed, and its old
    // contents are overwritten below. An existing record is never replaced by a spare node, since
    // its address must stay the same.
    if (stored == nullptr && spare != nullptr && !spare->empty()) {
        RecordNode node = std::move(spare->back());
        spare->pop_back();
        node.key() = id;
        stored = &mRecords.insert(std::move(node)).position->second;
    } else if (stored == nullptr) {
        stored = &mRecords[id];
    }
    *stored = record;
    // Without keys there is nothing to update: EnsureKeys will add this record later from the
    // order.
    if (mKeysMade) {
        AddLookupEntries(*stored);
    }
}

void VariableDatabase::EnsureKeys() const
{
    if (mKeysMade) {
        return;
    }
    // Every key names a record: the shared variables get theirs first.
    const_cast<VariableDatabase*>(this)->MakeSharedRecords();
    // From here on StoreShared refuses slots, so each new variable gets a record, and its keys are
    // added as it is stored.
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

// Reads the value without running a getter. SetStoredValue is its counterpart: it runs no setter
// and reports no change.
double VariableDatabase::GetStoredValue(uint64_t id) const
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        return SharedValue(slot);
    }
    const Record* record = id != 0 ? FindRecord(id) : nullptr;
    return record != nullptr ? record->value : 0.0;
}

void VariableDatabase::SetStoredValue(uint64_t id, double value)
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        SetSharedValue(slot, value);
    } else if (Record* record = id != 0 ? FindRecord(id) : nullptr; record != nullptr) {
        record->value = value;
    }
}

// Stores the value, runs the setter if there is one, then reports the change. Say a setter limits
// to 3 and the value is 5: 5 is stored, the setter calls UpdateValue with 3, which stores and
// reports 3, then the outer call puts the setter back and reports again. An unknown id does
// nothing.
void VariableDatabase::UpdateValue(uint64_t id, double value)
{
    const int32_t slot = FindSharedSlot(id);
    Record* record = slot < 0 ? FindRecord(id) : nullptr;
    if (slot < 0 && record == nullptr) {
        return;
    }
    // Cleared during the call, so a setter that updates its own variable
    // stores the value instead of calling itself again.
    CustomSetter setter = nullptr;
    if (slot >= 0) {
        const uint32_t bit = 1u << slot;
        SetSharedValue(slot, value);
        setter = (mSharedSetters & bit) != 0 ? mSharedNames->GetSlot(slot).setter : nullptr;
        mSharedSetters &= ~bit;
    } else {
        record->value = value;
        setter = record->setter;
        record->setter = nullptr;
    }
    if (setter != nullptr) {
        // After this call the record pointer must not be used, because the setter may have removed
        // the variable. RestoreSetter therefore starts again from the id.
        setter(value, id, mOwnerReference, GetPool());
        RestoreSetter(id, setter);  // the setter may have removed or replaced the variable
    }
    ReportValueChanged(id);
}

// Puts back the setter that UpdateValue took out, if the variable still exists. A slot's bit can
// only stand for the table's own setter, so a different one needs a record. A setter that the
// record was given during the call is kept.
void VariableDatabase::RestoreSetter(uint64_t id, CustomSetter setter)
{
    int32_t slot = FindSharedSlot(id);
    if (slot >= 0 && mSharedNames->GetSlot(slot).setter != setter) {
        MakeSharedRecord(slot);
        slot = -1;
    }
    if (slot >= 0) {
        mSharedSetters |= 1u << slot;
        return;
    }
    Record* record = FindRecord(id);
    if (record != nullptr && record->setter == nullptr) {
        record->setter = setter;
    }
}

// Renames a variable, unless the id is unknown, the name is null or some variable already has that
// exact name, itself included. The keys leave the maps before the text changes and return
// afterwards, because the name string is itself a map key and must not change while it is one.
void VariableDatabase::UpdateName(uint64_t id, const char* name)
{
    InvalidateListing();
    if (FindSharedSlot(id) >= 0) {
        EnsureKeys();  // gives it a record to rename
    }
    Record* record = FindRecord(id);
    if (record == nullptr || name == nullptr || FindKey(&Lookup::names, name) != 0) {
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

// Removes the variable from the records, the keys and the order. Observers are called last, when
// the id no longer finds anything, and they are called even if it found nothing before.
void VariableDatabase::Remove(uint64_t id)
{
    InvalidateListing();
    EnsureKeys();
    auto found = mRecords.find(id);
    if (found != mRecords.end()) {
        // Before the erase, because the record's strings are needed to find its keys.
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
    InvalidateListing();
    mRecords.clear();
    mSharedPresent = 0;
    mSharedGetters = 0;
    mSharedSetters = 0;
    mOrder.Clear();
    if (mLookup != nullptr) {
        mLookup->names.clear();
        mLookup->paths.clear();
        mLookup->canonicalNames.clear();
        mLookup->aliases.clear();
    }
    // With no variables and no keys, slots may be used again, so a table's variables read after
    // this take no records.
    mKeysMade = false;
    mExpressionEntries.clear();
    mExpressionEntriesStale = false;
    ExpressionBindings::Invalidate();
    NotifyObservers([](ChangeObserver* observer, uint64_t) { observer->OnAllVariablesRemoved(); }, 0);
}

void VariableDatabase::Reorder(const uint64_t* ids, const char* const* names, int32_t count)
{
    InvalidateListing();
    EnsureKeys();  // the new order no longer replays the additions
    // A name change asked for by the order goes through UpdateName, so that keys, aliases and
    // observers follow it.
    auto rename = [this](uint64_t id, const char* name) { UpdateName(id, name); };
    if (!mOrder.Replace(ids, names, count, GetPool(), rename)) {
        KS_ERROR("Variable order not changed: no ids or names for %d entries", count);
    }
}

void VariableDatabase::SetCustomGetterSetter(uint64_t id, CustomGetter getter, CustomSetter setter)
{
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        const SharedVariableNames::Names& shared = mSharedNames->GetSlot(slot);
        const uint32_t bit = 1u << slot;
        // A slot can only switch the table's accessors on or off. A null or matching one fits and
        // just sets the bits; a foreign one moves the variable to a record, which can hold it.
        if ((getter == nullptr || getter == shared.getter) && (setter == nullptr || setter == shared.setter)) {
            mSharedGetters = getter != nullptr ? mSharedGetters | bit : mSharedGetters & ~bit;
            mSharedSetters = setter != nullptr ? mSharedSetters | bit : mSharedSetters & ~bit;
            BuildExpressionMap();
            return;
        }
        MakeSharedRecord(slot);  // accessors of its own
    }
    Record* record = FindRecord(id);
    if (record == nullptr) {
        return;
    }
    record->getter = getter;
    record->setter = setter;
    record->closure = {this, id};
    // An expression entry is either the address of the value or a closure that calls the getter,
    // so setting or clearing a getter changes the kind of entry needed.
    BuildExpressionMap();
}

// Gives null for accessors that are not active. While UpdateValue runs a setter, that variable's
// setter also reads as null, because it has been taken out for the call.
void VariableDatabase::GetCustomGetterSetter(uint64_t id, CustomGetter* getter, CustomSetter* setter) const
{
    *getter = nullptr;
    *setter = nullptr;
    const int32_t slot = FindSharedSlot(id);
    if (slot >= 0) {
        const uint32_t bit = 1u << slot;
        *getter = (mSharedGetters & bit) != 0 ? mSharedNames->GetSlot(slot).getter : nullptr;
        *setter = (mSharedSetters & bit) != 0 ? mSharedNames->GetSlot(slot).setter : nullptr;
    } else if (const Record* record = id != 0 ? FindRecord(id) : nullptr; record != nullptr) {
        *getter = record->getter;
        *setter = record->setter;
    }
}

void VariableDatabase::AddLookupEntries(const Record& record)
{
    // A later variable of the same display name takes the name over; the key
    // becomes its own string (see the key-map rule in the header).
    Lookup& lookup = GetLookup();
    lookup.names.erase(record.name);
    lookup.names.emplace(record.name, record.id);
    // emplace keeps a key that is already there, so paths and last parts stay with the first
    // variable, while the display name goes to the latest. With two variables named "Speed", ids
    // 20 and then 30, the name finds 30 and the path "speed" finds 20.
    lookup.paths.emplace(record.canonicalPath, record.id);
    lookup.canonicalNames.emplace(record.canonicalName, record.id);
}

void VariableDatabase::RemoveLookupEntries(const Record& record)
{
    Lookup& lookup = GetLookup();
    ReleaseKey(lookup.names, &Record::name, record);
    ReleaseKey(lookup.paths, &Record::canonicalPath, record);
    ReleaseKey(lookup.canonicalNames, &Record::canonicalName, record);
}

// Takes one key of a record out of a map and, if another record has the same text, gives the key
// to that one. With ids 20 and 30 both named "Speed" and the name held by 30, removing 30 makes
// the name find 20. The record is still in mRecords here, so its own id is skipped in the search.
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

// Prefixed names are built from the display name, so they are wrong once the variable is renamed,
// replaced or removed. GetNames builds them again when asked.
void VariableDatabase::DropAliases(uint64_t id)
{
    if (mLookup != nullptr) {
        std::erase_if(mLookup->aliases, [id](const auto& alias) { return alias.second == id; });
    }
}

void VariableDatabase::RebuildExpressionEntries() const
{
    EnsureKeys();
    // Cleared only after EnsureKeys, which marks the entries stale when it moves slots to records.
    // In the other order the flag would stay set and the next call would rebuild everything again.
    mExpressionEntriesStale = false;
    mExpressionEntries.clear();
    const Lookup& lookup = GetLookup();
    for (const auto& [key, id] : lookup.paths) {
        AppendExpressionEntry(key, id);
    }
    for (const auto& [key, id] : lookup.canonicalNames) {
        // A full path wins over a last part of the same text. "Body/Speed" is entered as
        // "body_speed" and "speed", but if there is also a top-level "Speed", its path is "speed"
        // and the short entry is left out. A top-level variable alone gives one entry, not two.
        if (lookup.paths.find(key) == lookup.paths.end()) {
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
        // Expressions read the value through this address, so a new value needs no rebuild.
        // Records sit in map nodes that do not move when others are added, and removing or
        // replacing one marks the entries stale.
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
    // Goes by id through Get instead of keeping the getter, so it uses the getter active at the
    // time of the call.
    return closure->database->Get(closure->id);
}

// Tells the host first, if it has set a callback, and then the observers. It passes only the id,
// so receivers read the value themselves.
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

// Rewrites the text in place to the form used for paths and expressions: no whitespace, lower
// case, "/" as "_" and "_" as "__". "Left Arm/Grip_L" becomes "leftarm_grip__l".
void VariableDatabase::Canonicalize(const Handle<StringObject>& text)
{
    if (!text.Valid()) {
        return;
    }
    text->RemoveWhitespace();
    text->ToLower();
    // "_" doubles so that a name holding "_" never meets a path's "/" turned "_".
    std::string rewritten;
    // The longest result is a text made only of "_", which doubles.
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
    // Canonicalize changes its argument, so it is given a substring that spans the whole name, and
    // the display name stays as it is.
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
    // The folder is cut off before Canonicalize, which would turn the "/" into "_". In
    // "Body/Arm_L" the slash is at 4, so 5 characters go and "Arm_L" becomes "arm__l". A name
    // ending in "/" gives an empty text.
    int64_t slash = last->FindLast("/");
    if (slash >= 0) {
        last->Remove(0, size_t(slash) + 1);
    }
    Canonicalize(last);
    return last;
}

// Gives the name and stored value to write for an order entry, without running a getter. Whatever
// has neither slot nor record comes out as a folder, so callers first rule out ids whose variable
// is gone.
VariableDatabase::WrittenEntry VariableDatabase::Written(const OrderData& entry) const
{
    const int32_t slot = FindSharedSlot(entry.id);
    const Record* record = entry.id != 0 && slot < 0 ? FindRecord(entry.id) : nullptr;
    if (slot >= 0) {
        return {mSharedNames->GetSlot(slot).name, SharedValue(slot)};
    }
    return record != nullptr ? WrittenEntry{record->name, record->value} : WrittenEntry{entry.name, kFolderValue};
}

// True when the order holds exactly the table's variables, in table order, under their table names
// and with value 0. It does not matter whether they sit in slots or records. A folder, an extra
// variable or a changed order makes it false.
bool VariableDatabase::WritesSharedDefaultsOnly() const
{
    if (mSharedNames == nullptr || mOrder.Size() != size_t(mSharedNames->GetCount())) {
        return false;
    }
    int32_t slot = 0;
    for (const OrderData& entry : mOrder.Entries()) {
        const SharedVariableNames::Names& shared = mSharedNames->GetSlot(slot++);
        if (entry.id != shared.id || !Exists(entry.id)) {
            return false;
        }
        const WrittenEntry written = Written(entry);
        // The bits are compared instead of the number, so -0.0, which equals 0.0 but is stored
        // differently, does not count as the default.
        if (std::bit_cast<uint64_t>(written.value) != 0 || !written.text.Valid() ||
            std::strcmp(written.text->CString(), shared.name->CString()) != 0) {
            return false;
        }
    }
    return true;
}

// Writes one database entry holding the count, under it one name entry per variable or folder, and
// under each name a value entry with the value's bits in bytes 0 to 7 and the id in bytes 8 to 15.
// It returns the index of the database entry, or -1 when that could not be added. A single entry
// that fails is logged and the rest still go in.
int32_t VariableDatabase::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    (void)exportFlag;  // variables are exported whole
    if (!archive.Valid()) {
        KS_ERROR("Variables not written: no archive");
        return -1;
    }
    // Only what is written is counted: an order entry can outlive its record.
    auto written = [this](const OrderData& entry) { return entry.id == 0 ? entry.name.Valid() : Exists(entry.id); };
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
        const WrittenEntry written = Written(entry);
        int32_t name = CopyStringToArchive(archive, kNameTag, written.text, database);
        uint8_t payload[kEntrySize];
        StoreLittleEndian64(payload, std::bit_cast<uint64_t>(written.value));
        StoreLittleEndian64(payload + 8, entry.id);
        if (name < 0 || archive->Add(kEntryTag, name, payload, sizeof(payload), true) < 0) {
            KS_ERROR("Variable %llu not written", static_cast<unsigned long long>(entry.id));
        }
    }
    return database;
}

// Without merge the database is emptied first, so a missing or short archive entry leaves it
// empty. With merge, variables already here stay and take the archived value. Observers hear
// OnAllVariablesRemoved from a full read, but no creation or value change for the variables read.
void VariableDatabase::Deserialize(const Handle<Archive>& archive, int32_t parent, bool merge)
{
    InvalidateListing();
    // Re-reading a database (an object's, over the proxies its Init made)
    // takes the old records' nodes instead of allocating new ones.
    std::vector<RecordNode> spare;
    if (!merge) {
        spare.reserve(mRecords.size());
        while (!mRecords.empty()) {
            // The nodes are taken out before RemoveAll, whose clear would free them. Those still
            // unused are freed on return.
            spare.push_back(mRecords.extract(mRecords.begin()));
        }
        RemoveAll();
    }
    int32_t database = archive.Valid() ? archive->FindChildIDByType(kDatabaseTag, parent) : -1;
    if (database >= 0 && archive->GetLength(database) < sizeof(uint64_t)) {
        KS_ERROR("Variables not read: their count is %zu bytes, not 8", archive->GetLength(database));
        database = -1;
    }
    // The count only tells empty from filled; the children themselves decide what is read, so a
    // count that differs from their number does no harm.
    if (database >= 0 && LoadLittleEndian64(static_cast<const uint8_t*>(archive->Get(database))) != 0) {
        for (const int32_t child : archive->GetChildren(database)) {
            if (archive->GetType(child) == kNameTag) {
                ReadEntry(*archive, child, merge, spare);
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
    // Declared outside the branch, because stored may point into it until the function ends.
    std::string copied;
    if (stored == nullptr || std::memchr(stored, '\0', storedLength) == nullptr) {
        copied = GetArchiveText(archive, nameEntry);
        stored = copied.c_str();
    }
    const bool unnamed = stored[0] == '\0';

    // Id 0 together with kFolderValue is how Serialize writes a folder. A merge adds it only if
    // the order does not already have that path.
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
    if (!merge && StoreNextShared(id, stored, value)) {
        return;
    }
    // A merge matches by id, not by name: a variable already here keeps its name, place and
    // accessors and takes only the value, without running its setter. After a full read's
    // RemoveAll these searches are skipped.
    const int32_t slot = merge ? FindSharedSlot(id) : -1;
    Record* existing = merge ? FindRecord(id) : nullptr;
    if (slot >= 0) {
        SetSharedValue(slot, value);
        return;
    }
    if (existing != nullptr) {
        existing->value = value;
        return;
    }
    StoreRecord(id, unnamed ? "Untitled Variable" : stored, value, &spare);
}

// Makes a separate database whose strings and order lie in the given pool, with the same ids.
// Getters and setters are not copied, so the copies read their stored values.
Handle<VariableDatabase> VariableDatabase::Duplicate(int32_t pool) const
{
    EnsureKeys();  // every variable has its record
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
    // The keys are copied below instead of being replayed from the order, because after a Reorder
    // the order no longer tells which of two variables with the same text holds a key. Setting the
    // flag stops EnsureKeys from adding them again.
    copy->mKeysMade = true;
    const Lookup& lookup = GetLookup();
    Lookup& copied = copy->GetLookup();
    copy->CopyKeys(lookup.names, copied.names, &Record::name);
    copy->CopyKeys(lookup.paths, copied.paths, &Record::canonicalPath);
    copy->CopyKeys(lookup.canonicalNames, copied.canonicalNames, &Record::canonicalName);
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
