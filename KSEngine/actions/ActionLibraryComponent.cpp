/*
 * Keeps a component's named action sequences as rows and finds them by name through a hash table
 * of row numbers. Adding, loading and applying edits put each row in the list first and then in
 * the index, since the index reads the name back from the row. Lookups turn the name into a folded
 * key, probe the index and return the row's sequence handle, which RunCommand passes to the pool's
 * action monitor. The index refers to rows by position, so rows and index must be cleared and
 * refilled together.
 */
#include "actions/ActionLibraryComponent.h"

#include <algorithm>
#include <bit>
#include <string>

#include "actions/ActionLibraryKey.h"
#include "actions/ActionMonitor.h"
#include "actions/ActionSequence.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// Positions in the cells array, in the order of kFields; FillFields and ApplyFields both index by
// them.
constexpr int32_t kNameField = 0;
constexpr int32_t kSequenceField = 1;

const FieldInfo kFields[] = {
    {.id = 'NAME', .label = "Commands", .type = FieldType::kString,
     .maxElementCount = ActionLibraryComponent::kMaxShownCommands},
    {.id = 'ACTN', .label = "Actions", .type = FieldType::kActionObject,
     .maxElementCount = ActionLibraryComponent::kMaxShownCommands},
};

const StructDescription kDescription{'ACTL', "Action Library", nullptr, 2, kFields};

constexpr uint32_t kRowMask = 0xFFFFu;

uint32_t IndexEntry(uint32_t hash, int32_t row)
{
    // Row + 1 keeps a used slot from being 0, the empty mark. With hash 0xABCD1234, row 2 is
    // stored as 0xABCD0003.
    return (hash & ~kRowMask) | uint32_t(row + 1);
}

// The live sequence a cell names; null for an id that names none.
Handle<ActionSequence> SequenceOfID(uint64_t uniqueID)
{
    Handle<Object> object = ResolveUniqueID(uniqueID);
    // An id that resolves to an object of another type also gives null, through the cast.
    return Handle<ActionSequence>(dynamic_cast<ActionSequence*>(object.Get()));
}

} // namespace

Object* ActionLibraryComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<ActionLibraryComponent>(pool);
}

void ActionLibraryComponent::Shutdown()
{
    ClearRows();
    GameComponent::Shutdown();
}

void ActionLibraryComponent::ClearRows()
{
    // Slots left behind would name rows that no longer exist, so both go together.
    mRows.clear();
    mIndex.clear();
}

void ActionLibraryComponent::AppendRow(const char* name, const Handle<ActionSequence>& sequence)
{
    const char* text = name != nullptr ? name : "";
    // The row must be in the list before IndexRow runs, because indexing hashes the name stored
    // there.
    mRows.push_back(MakeRow(StringObject::CreateFromCString(text, GetPool()), sequence));
    IndexRow(GetActionCount() - 1);
}

ActionLibraryComponent::Row ActionLibraryComponent::MakeRow(const Handle<StringObject>& name,
                                                            const Handle<ActionSequence>& sequence)
{
    Row row;
    row.sequence = sequence;
    row.name = name;
    // Derived from the name once, here. Changing a row's name later without this and the index
    // would make lookups miss it.
    row.shortName = ActionLibraryKey(name->CString()).GetShortName();
    return row;
}

bool ActionLibraryComponent::RowMatches(const ActionLibraryKey& key, const Row& row)
{
    // Against a short row, a key too long for the block carries length 32 and so cannot be equal.
    // Only a row with a long name needs its string read.
    return row.shortName.Fits() ? key.GetShortName() == row.shortName : key.Matches(*row.name);
}

void ActionLibraryComponent::IndexRow(int32_t row)
{
    // With 8 slots, rows 0 to 3 fit; row 4 gives 10 > 8 and forces a rebuild. The first row also
    // lands here, as the table starts empty.
    if (size_t(row + 1) * 2 > mIndex.size()) {
        RebuildIndex();  // takes in every row, this one too
        return;
    }
    InsertIndexEntry(row);
}

void ActionLibraryComponent::RebuildIndex()
{
    // Five rows ask for 10 slots and get 16. The power of two lets a mask replace the modulo, and
    // assigning zeros empties the old slots.
    mIndex.assign(std::bit_ceil(std::max<size_t>(8, size_t(GetActionCount()) * 2)), 0);
    // Ascending order puts the first of several equal names earliest on their shared probe path,
    // which is what makes lookups return it.
    for (int32_t row = 0; row < GetActionCount(); ++row) {
        InsertIndexEntry(row);
    }
}

void ActionLibraryComponent::InsertIndexEntry(int32_t row)
{
    const uint32_t hash = ActionLibraryKey(mRows[size_t(row)].name->CString()).GetHash();
    const size_t mask = mIndex.size() - 1;
    size_t at = hash & mask;
    // Linear probing, wrapping at the end. It stops because the table is at most half full.
    while (mIndex[at] != 0) {
        at = (at + 1) & mask;
    }
    mIndex[at] = IndexEntry(hash, row);
}

const char* ActionLibraryComponent::GetActionName(int32_t index) const
{
    return index >= 0 && index < GetActionCount() ? mRows[size_t(index)].name->CString() : "";
}

const StructDescription* ActionLibraryComponent::Describe() const
{
    return &kDescription;
}

int32_t ActionLibraryComponent::GetActionIndexByName(const char* name) const
{
    return GetActionIndexByKey(ActionLibraryKey(name));
}

template <typename Accept>
int32_t ActionLibraryComponent::FindRow(const ActionLibraryKey& key, Accept accept) const
{
    // An empty table has to be turned away here: its size minus one would wrap to a huge mask and
    // the probe would read out of bounds.
    if (key.IsNull() || mIndex.empty()) {
        return -1;
    }
    const uint32_t hash = key.GetHash();
    const size_t mask = mIndex.size() - 1;
    for (size_t at = hash & mask; mIndex[at] != 0; at = (at + 1) & mask) {
        const uint32_t entry = mIndex[at];
        // The top 16 bits only filter. Different names can share them, so accept makes the
        // decision.
        if ((entry & ~kRowMask) == (hash & ~kRowMask)) {
            const size_t row = (entry & kRowMask) - 1;
            if (accept(mRows[row])) {
                return int32_t(row);
            }
        }
    }
    return -1;
}

int32_t ActionLibraryComponent::GetActionIndexByKey(const ActionLibraryKey& key) const
{
    return FindRow(key, [&key](const Row& row) { return RowMatches(key, row); });
}

void ActionLibraryComponent::FetchLookupStep(const ActionLibraryKey& key, int32_t step) const
{
    if (step == 0) {
        // Touches only the vector's own members, not the slot, which is what this step is
        // fetching.
        if (!key.IsNull() && !mIndex.empty()) {
            __builtin_prefetch(&mIndex[key.GetHash() & (mIndex.size() - 1)]);
        }
        return;
    }
    (void)FindRow(key, [step](const Row& row) {
        if (step == 1) {
            __builtin_prefetch(&row);
        } else if (step == 2) {
            if (!row.shortName.Fits()) {
                __builtin_prefetch(row.name.Get());
            }
            // Written by the handle copy the lookup hands back, after its tracker test.
            __builtin_prefetch(row.sequence.Get(), 1);
            ObjectTracker::GetInstance()->PrefetchSlot(row.sequence.GetUniqueID());
        } else if (const ActionSequence* sequence = row.sequence.Get()) {
            sequence->PrefetchBody();  // the row's handle keeps its memory, valid or not
        }
        // Refusing each row makes FindRow walk on to the empty slot, so all rows with matching
        // hash bits are fetched, not just the first.
        return false;
    });
}

Handle<ActionSequence> ActionLibraryComponent::GetAction(const char* name) const
{
    return GetActionByIndex(GetActionIndexByName(name));
}

Handle<ActionSequence> ActionLibraryComponent::GetAction(const ActionLibraryKey& key) const
{
    return GetActionByIndex(GetActionIndexByKey(key));
}

Handle<ActionSequence> ActionLibraryComponent::GetActionByIndex(int32_t index) const
{
    // Also turns the -1 of a failed name lookup into a null handle.
    return index >= 0 && index < GetActionCount() ? mRows[size_t(index)].sequence : Handle<ActionSequence>();
}

Handle<ActionSequence> ActionLibraryComponent::MakeSequence() const
{
    return Handle<ActionSequence>(ObjectTracker::GetInstance()->CreateObject<ActionSequence>(GetPool()));
}

bool ActionLibraryComponent::AddAction(const char* name)
{
    if (GetActionCount() >= kMaxCommands) {
        return false;
    }
    AppendRow(name, MakeSequence());
    return true;
}

void ActionLibraryComponent::RunCommand(const Handle<GameObject>& object, const char* name, const double* values,
                                        int32_t count)
{
    ActionMonitor* monitor = object.Valid() ? ActionMonitor::ForPool(object->GetPool()) : nullptr;
    if (monitor == nullptr || name == nullptr) {
        return;
    }
    std::vector<Handle<ActionLibraryComponent>> libraries;
    object->GetComponents(libraries);
    // Folded and hashed once for all the libraries.
    const ActionLibraryKey key(name);
    for (const Handle<ActionLibraryComponent>& library : libraries) {
        // Held by value, so the sequence stays alive even if its run changes the library's rows.
        const Handle<ActionSequence> sequence = library->GetAction(key);
        // Tested here first because the monitor logs an error for an invalid sequence. A busy
        // first match skips the whole library; later rows of the same name are not tried.
        if (!sequence.Valid() || !sequence->IsIdle()) {
            continue;
        }
        ActionContext context = ActionContext::MakeDefault();
        context.ownerObjectID = object->GetIdentifier();
        context.debugTag = kDebugTagTrigger;
        for (int32_t i = 0; i < count && i < ActionContext::kParameterCount; ++i) {
            // With null values, the first count parameters are set to zero.
            context.parameters[i] = values != nullptr ? values[i] : 0.0;
        }
        monitor->RunActionWithCustomContext(sequence, name, context);
    }
}

int32_t ActionLibraryComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    for (const Row& row : mRows) {
        const int32_t rowEntry = CopyStringToArchive(archive, kRowTag, row.name, entry);
        // A row with a null sequence is written as a name with no child.
        if (rowEntry >= 0 && row.sequence.Valid()) {
            row.sequence->Serialize(archive, rowEntry, exportFlag);
        }
    }
    return entry;
}

void ActionLibraryComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    // Cleared before the archive is checked, so an invalid archive leaves an empty library.
    ClearRows();
    if (!archive.Valid()) {
        return;
    }
    const int32_t count = archive->GetChildCount(entry);
    for (int32_t n = 0; n < count; ++n) {
        const int32_t row = archive->GetChildID(entry, n);
        if (archive->GetChildType(entry, n) != kRowTag || archive->GetLength(row) == 0) {
            continue;
        }
        if (GetActionCount() >= kMaxCommands) {
            KS_ERROR("ActionLibraryComponent: rows past %d are not read", kMaxCommands);
            break;
        }
        const int32_t content = archive->GetChildID(row, 0);
        // Entries without a child are passed over, including rows that were saved with a null
        // sequence.
        if (content < 0) {
            continue;
        }
        Handle<ActionSequence> sequence = MakeSequence();
        sequence->Deserialize(archive, content);
        AppendRow(GetArchiveText(*archive, row).c_str(), sequence);
    }
}

void ActionLibraryComponent::FillFields(FieldInstance* cells)
{
    FieldInstance& names = cells[kNameField];
    FieldInstance& sequences = cells[kSequenceField];
    const int32_t count = GetActionCount() < names.elementCapacity ? GetActionCount() : names.elementCapacity;
    names.elementCount = count;
    sequences.elementCount = count;
    for (int32_t i = 0; i < count; ++i) {
        // Borrowed from the row's string, so the cell's text lasts only as long as the row's name
        // does.
        names.value.elements[i].value.text = GetActionName(i);
        const Handle<ActionSequence>& sequence = mRows[size_t(i)].sequence;
        // ApplyFields reads 0 as a request for a new sequence, so a row shown with a null one gets
        // an empty sequence when an edit is applied.
        sequences.value.elements[i].value.id = sequence.Valid() ? sequence->GetUniqueID() : 0;
    }
}

void ActionLibraryComponent::ApplyFields(const FieldInstance* cells)
{
    const FieldInstance& names = cells[kNameField];
    const FieldInstance& sequences = cells[kSequenceField];
    if (names.modified == 0 && sequences.modified == 0) {
        return;
    }
    // Both cells are read before any row goes: they may borrow the old names' texts.
    const int32_t count = GetUsedElementCount(names);
    const int32_t sequenceCount = GetUsedElementCount(sequences);
    std::vector<std::string> newNames;
    std::vector<Handle<ActionSequence>> newSequences;
    for (int32_t i = 0; i < count; ++i) {
        // Copied into a std::string because ClearRows below may free the text.
        const char* text = names.value.elements[i].value.text;
        newNames.emplace_back(text != nullptr ? text : "");
        const uint64_t id = i < sequenceCount ? sequences.value.elements[i].value.id : 0;
        // The handles gathered here keep the kept sequences alive while the old rows are cleared.
        // A nonzero id that names no sequence gives a null one.
        newSequences.push_back(id == 0 ? MakeSequence() : SequenceOfID(id));
    }
    // The rows past what the cells show were not in them to edit.
    const size_t shown = std::min(mRows.size(), size_t(names.elementCapacity));
    // With 300 rows and a capacity of 256, the last 44 are set aside and follow the edited rows in
    // their old order.
    std::vector<Row> unshown(mRows.begin() + std::ptrdiff_t(shown), mRows.end());
    ClearRows();
    for (size_t i = 0; i < newNames.size(); ++i) {
        AppendRow(newNames[i].c_str(), newSequences[i]);
    }
    for (Row& row : unshown) {
        // Holds the total to kMaxCommands, beyond which row + 1 would not fit the index's low 16
        // bits.
        if (GetActionCount() < kMaxCommands) {
            mRows.push_back(std::move(row));
            // The moved row keeps its short name, but its position may have changed, so it is
            // indexed afresh.
            IndexRow(GetActionCount() - 1);
        }
    }
}

} // namespace KS
