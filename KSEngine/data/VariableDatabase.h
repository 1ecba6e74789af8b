#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "core/ExpressionVariable.h"
#include "data/DisplayOrder.h"
#include "data/ObserverList.h"
#include "core/StringObject.h"
#include "data/VariableRecord.h"
#include "data/VariableSource.h"

namespace KS {

class Archive;
class GameObjectReference;
class SharedVariableNames;

// Named f64 variables with 64-bit ids, kept in a display order that also holds
// empty folders. A name is a path "Folder/Sub/Name"; from it come two keys free
// of whitespace, "/" and capitals, so an expression can name a variable either
// way: the canonical path (the whole name) and the canonical name (its last part).
//
// Key maps: each key of the name, path and canonical-name maps is the string
// object of the record it maps to, never another record's, so renaming a record
// in place can only ever touch its own keys once they are removed.
//
// Made on first use: the key maps at the first lookup by text (until then
// every record was only added, so they come out as if kept all along), the
// expression entries at the first AppendExpressionMap after a change. Most
// databases (every game object has one) are loaded and never searched.
//
// Shared variables: until the key maps are made, a variable stored under an
// id of the shared set with exactly its shared name, and holding no accessors
// but the set's, has no record: the database keeps only its value and two
// bits. Everything reads it as a record; the first lookup by text, rename,
// removal, reorder or other accessor gives it a record of its own.
class VariableDatabase : public Object {
public:
    using CustomGetter = double (*)(uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);
    using CustomSetter = void (*)(double value, uint64_t id, const Handle<GameObjectReference>& owner, int32_t pool);

    // Ids below this are built-in proxy variables (an object's "This/...", action parameters).
    static constexpr uint64_t kBuiltInIdentifierLimit = 0xFFFF;

    static constexpr int32_t kDatabaseTag = 'VRDB';  // u64 number of order entries
    static constexpr int32_t kNameTag = 'VRNM';      // name or folder path with its NUL
    static constexpr int32_t kEntryTag = 'VREN';     // f64 value, u64 id
    static constexpr size_t kEntrySize = 16;
    // The value of an archived empty folder (with id 0): the largest f32, widened.
    static constexpr double kFolderValue = 3.4028234663852886e38;

    // What an expression closure needs to read a variable through its getter.
    // The database is not held by a handle: the closure lives inside that
    // database's own record, and a counted reference would keep it alive forever.
    struct Closure {
        VariableDatabase* database = nullptr;
        uint64_t id = 0;
    };

    struct Record {
        Handle<StringObject> name;
        Handle<StringObject> canonicalName;
        Handle<StringObject> canonicalPath;
        double value = 0.0;
        uint64_t id = 0;
        CustomGetter getter = nullptr;  // null when the variable stores its value
        CustomSetter setter = nullptr;
        Closure closure;  // set together with the accessors
    };

    // A variable's entry has its id and a null name; an empty folder's has id 0 and its path.
    using OrderData = DisplayOrder::Entry;

    // Told about every change, synchronously, in registration order.
    class ChangeObserver {
    public:
        virtual ~ChangeObserver() = default;
        virtual void OnVariableCreated(uint64_t id) = 0;
        virtual void OnVariableRemoved(uint64_t id) = 0;
        virtual void OnVariableValueChanged(uint64_t id) = 0;
        virtual void OnVariableRenamed(uint64_t id) = 0;
        virtual void OnAllVariablesRemoved() = 0;
    };

    // Compiled expressions stop pointing into a database that goes.
    ~VariableDatabase() override;
    void Init() override;

    // Moves with every change to any database's names, order, folders or set
    // of variables, and when one is made or goes; not with values. A pane
    // keeps its rows while it stands still.
    static uint64_t GetListRevision() { return sListRevision.load(std::memory_order_relaxed); }

    // Null and already registered observers are ignored. An observer must
    // unregister before it goes away.
    void AddChangeObserver(ChangeObserver* observer);
    void RemoveChangeObserver(ChangeObserver* observer);

    // Reading; an unknown id or name gives 0, null or false.
    double Get(uint64_t id) const;
    double Get(const char* name) const;
    uint64_t GetIdentifier(const char* name) const;
    bool Exists(uint64_t id) const;
    bool Exists(const char* name) const;
    const char* GetName(uint64_t id) const;
    const char* GetCanonicalName(uint64_t id) const;
    // Exact display name, then canonical path, then (for a text without "/")
    // canonical name; 0 when none matches.
    uint64_t FindByNameOrPath(const char* text) const;

    // Appends the variables in display order, leaving out empty folders and
    // ids without a record, and with skipBuiltIn the built-in proxies. A
    // non-empty prefix gives "prefix/name" texts that stay the same pointers
    // from call to call.
    void GetNames(std::vector<VariableRecord>& list, bool skipBuiltIn, const char* prefix);
    // Appends variables and empty folders (id 0) in display order.
    void GetNamesAndEmptyFolders(std::vector<VariableRecord>& list) const;
    // The records point at this database's values and keys: valid until its
    // variables are next created, renamed or removed, or their accessors change.
    void AppendExpressionMap(std::vector<ExpressionVariable>& list) const;

    // Changing. Create reuses the variable of that exact name when there is one.
    uint64_t Create(const char* name, double value);
    // Creates or replaces the variable with this id; id 0 is refused.
    void CreateExplicit(uint64_t id, const char* name, double value);
    void UpdateValue(uint64_t id, double value);
    // The value kept for the variable, which is what a file holds; for a
    // variable a getter reads (an object's placement) it is apart from what
    // Get gives. 0 for none.
    double GetStoredValue(uint64_t id) const;
    // Sets that kept value alone: no setter runs and nobody is told, as an
    // undo puts back what a file held.
    void SetStoredValue(uint64_t id, double value);
    // Nothing when the new name is in use (also the variable's own).
    void UpdateName(uint64_t id, const char* name);
    void Remove(uint64_t id);
    void RemoveAll();
    // Replaces the display order: a non-zero id is a variable given that name
    // (moving it between folders), id 0 an empty folder with that path.
    void Reorder(const uint64_t* ids, const char* const* names, int32_t count);
    void SetCustomGetterSetter(uint64_t id, CustomGetter getter, CustomSetter setter);
    // The accessors SetCustomGetterSetter gave the variable; null for none.
    void GetCustomGetterSetter(uint64_t id, CustomGetter* getter, CustomSetter* setter) const;
    // Every variable of the shared set: each one missing is created with its
    // shared name and value 0, then each is given the set's accessors, as
    // CreateExplicit and SetCustomGetterSetter would, but in one pass without
    // a record or a search per variable. False, changing nothing, without a
    // shared set.
    bool ProvideSharedVariables();

    // Writes 'VRDB' under parent; the index of that entry, -1 for an invalid
    // archive. The export flag changes nothing.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const;
    // True when Serialize would write the shared set alone, in its order,
    // under its names and each at +0: what ProvideSharedVariables makes of a
    // database read from no 'VRDB' at all.
    bool WritesSharedDefaultsOnly() const;
    // Reads the first 'VRDB' under parent. Without merge the database is
    // emptied first; with it, known ids only take the stored value. Tells no
    // observer.
    void Deserialize(const Handle<Archive>& archive, int32_t parent, bool merge);
    // A copy with strings of its own in pool; observers, owner reference,
    // aliases and custom accessors are not copied.
    Handle<VariableDatabase> Duplicate(int32_t pool) const;

    VariableSource GetSourceTag() const { return mSourceTag; }
    void SetSourceTag(VariableSource source) { mSourceTag = source; }
    const Handle<GameObjectReference>& GetOwnerReference() const { return mOwnerReference; }
    void SetOwnerReference(const Handle<GameObjectReference>& owner) { mOwnerReference = owner; }
    // Variables created under a shared id with exactly its shared name use the
    // shared strings (see the class note). Not owned; must outlive the
    // database. Null for none.
    void SetSharedNames(const SharedVariableNames* names);

    // In place: whitespace removed, ASCII lowered, "_" doubled, "/" made "_".
    static void Canonicalize(const Handle<StringObject>& text);
    // New strings in the name's pool; null for an invalid name.
    static Handle<StringObject> CreateCanonicalName(const Handle<StringObject>& name);
    static Handle<StringObject> CreateCanonicalPath(const Handle<StringObject>& name);
    // The expression closure of a variable with a custom getter; context is its Closure.
    static double CustomGetterCallback(void* context);

private:
    using KeyMap = std::map<Handle<StringObject>, uint64_t, StringObject::Comparator>;
    using KeyMember = Handle<StringObject> Record::*;
    using ObserverCall = void (*)(ChangeObserver* observer, uint64_t id);
    using RecordNode = std::map<uint64_t, Record>::node_type;

    const Record* FindRecord(uint64_t id) const;
    Record* FindRecord(uint64_t id);
    // The shared slot of a variable kept without a record; -1 otherwise.
    int32_t FindSharedSlot(uint64_t id) const;
    // What Serialize writes for an order entry that names a written variable or folder.
    struct WrittenEntry {
        const Handle<StringObject>& text;
        double value;
    };
    WrittenEntry Written(const OrderData& entry) const;
    // A shared variable's stored value, 0 until one other than 0 is stored.
    double SharedValue(int32_t slot) const;
    void SetSharedValue(int32_t slot, double value);
    // Stores the variable without a record when it may be; false otherwise.
    bool StoreShared(uint64_t id, const char* name, double value);
    // The variable read from a file as the next of the shared set while the
    // database holds just those before it, in order; false when it is not
    // that. A file of an object's proxies reads this way, without searches.
    bool StoreNextShared(uint64_t id, const char* name, double value);
    // Stores a checked shared variable in its slot, appending its order entry when it has none.
    void PlaceShared(int32_t slot, uint64_t id, double value);
    // Gives the slot's variable a record of its own, with its value and accessors.
    void MakeSharedRecord(int32_t slot);
    void MakeSharedRecords();
    // The setter an update took off goes back, unless the variable holds one again.
    void RestoreSetter(uint64_t id, CustomSetter setter);
    const Handle<StringObject>* FindStoredName(uint64_t id) const;
    // GetNames without skipping or a prefix, from the listing kept since the
    // last change of names or order: pickers list thousands every frame.
    void AppendListing(std::vector<VariableRecord>& list) const;
    // The key maps and what lookups by text need: most databases never
    // search, so they are made at the first lookup or alias.
    struct Lookup {
        KeyMap names;           // display name -> id
        KeyMap paths;           // canonical path -> id, first claimer keeps it
        KeyMap canonicalNames;  // canonical name -> id, first claimer keeps it
        KeyMap aliases;         // "prefix/name" texts handed out by GetNames -> id
        Handle<StringObject> scratch;  // every lookup by text goes through it
    };
    using LookupMap = KeyMap Lookup::*;

    Lookup& GetLookup() const;
    // Looks text up in the keys through the scratch string; 0 when absent.
    uint64_t FindKey(LookupMap map, const char* text) const;
    // One 'VRNM' and its 'VREN'; entries without a full value record are skipped.
    void ReadEntry(const Archive& archive, int32_t nameEntry, bool merge, std::vector<RecordNode>& spare);

    // Creates or replaces a record (keeping its order entry) and its keys;
    // tells no one and leaves the expression entries to the caller. A spare
    // node, when given and not empty, is taken instead of a new allocation.
    void StoreRecord(uint64_t id, const char* name, double value, std::vector<RecordNode>* spare = nullptr);
    // The key maps, made from the records when they are not yet.
    void EnsureKeys() const;
    void AddLookupEntries(const Record& record);
    void RemoveLookupEntries(const Record& record);
    // Drops key's entry when it maps to id, handing it on to the first other
    // record (ascending id) whose key is equal.
    void ReleaseKey(KeyMap& map, KeyMember member, const Record& record);
    void DropAliases(uint64_t id);
    // Fills a fresh copy's map from the source's: same texts, same ids, this database's strings.
    void CopyKeys(const KeyMap& source, KeyMap& target, KeyMember member) const;

    // Marks the expression entries for remaking at their next use, and tells
    // compiled expressions that what they point at may have moved.
    void BuildExpressionMap();
    void RebuildExpressionEntries() const;
    void AppendExpressionEntry(const Handle<StringObject>& key, uint64_t id) const;

    // The update callback, then every observer.
    void ReportValueChanged(uint64_t id);
    void NotifyObservers(ObserverCall call, uint64_t id);

    // Its key maps are valid while mKeysMade; until then each record was
    // only added, once, in order.
    mutable std::unique_ptr<Lookup> mLookup;
    std::map<uint64_t, Record> mRecords;  // nodes never move: expression entries point into them
    DisplayOrder mOrder;
    mutable std::vector<ExpressionVariable> mExpressionEntries;
    const SharedVariableNames* mSharedNames = nullptr;
    // Variables kept without a record, one bit per slot of mSharedNames; none
    // once the key maps are made.
    uint32_t mSharedPresent = 0;
    uint32_t mSharedGetters = 0;  // the set's getter is on
    uint32_t mSharedSetters = 0;  // the set's setter is on
    VariableSource mSourceTag = VariableSource::kScene;
    // Beside the four words above, so the two flags fill their padding.
    mutable bool mKeysMade = false;
    mutable bool mExpressionEntriesStale = false;
    std::vector<double> mSharedValues;  // by slot; sized at the first value other than 0
    Handle<GameObjectReference> mOwnerReference;  // only a game object's database has one
    ObserverList<ChangeObserver> mObservers;
    // Names and ids in display order (no folders); valid while mListingValid,
    // which every change of a record, a name or the order clears.
    mutable std::vector<VariableRecord> mListing;
    mutable bool mListingValid = false;

    void InvalidateListing()
    {
        mListingValid = false;
        sListRevision.fetch_add(1, std::memory_order_relaxed);
    }
    static std::atomic<uint64_t> sListRevision;
};

} // namespace KS
