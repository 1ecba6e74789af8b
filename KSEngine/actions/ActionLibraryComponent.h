#pragma once

#include <cstdint>
#include <vector>

#include "actions/ActionLibraryKey.h"
#include "core/Handle.h"
#include "scene/TypedComponent.h"

namespace KS {

class ActionSequence;
class GameObject;
class StringObject;

// Named action sequences (commands) of an object. Nothing here runs by
// itself: triggers, dialog blocks and remote triggers look a command up by
// name and hand its sequence to the action monitor. Names need not be
// unique; lookups ignore ASCII case and take the first match. Main thread only.
class ActionLibraryComponent : public TypedComponent<'ACTL'> {
public:
    static constexpr int32_t kRowTag = 'ALNI';
    // Rows the editor's cells show; the rows past them stay as they are.
    static constexpr int32_t kMaxShownCommands = 256;
    // Rows a library holds, far beyond what a designer writes.
    static constexpr int32_t kMaxCommands = 0xFFFE;
    static_assert(kMaxCommands < 0xFFFF, "a row + 1 fits the index's 16 bits");

    static Object* Factory(int32_t pool);

    void Shutdown() override;
    const StructDescription* Describe() const override;

    // Null for a null name or when no row matches.
    Handle<ActionSequence> GetAction(const char* name) const;
    Handle<ActionSequence> GetAction(const ActionLibraryKey& key) const;
    // -1 for a null name or when no row matches.
    int32_t GetActionIndexByName(const char* name) const;
    int32_t GetActionIndexByKey(const ActionLibraryKey& key) const;
    // The reads of a lookup of the key in steps, each fetching ahead what the
    // next reads and reading only what the one before fetched: 0 the index
    // slot, 1 the rows it may name, 2 their sequences (and long names), 3 the
    // sequences' bodies. A trigger to many receivers takes one step per
    // receiver, so a lookup and the start after it find their lines near.
    static constexpr int32_t kFetchSteps = 4;
    void FetchLookupStep(const ActionLibraryKey& key, int32_t step) const;
    // Null outside the rows.
    Handle<ActionSequence> GetActionByIndex(int32_t index) const;
    // Appends a row with a new empty sequence; false, adding nothing, once
    // the library holds kMaxCommands rows.
    bool AddAction(const char* name);
    int32_t GetActionCount() const { return int32_t(mRows.size()); }
    // The row's name as entered; "" outside the rows. Read only: the library
    // keeps each name's lookup key beside it.
    const char* GetActionName(int32_t index) const;

    // Starts the idle command of that name of each library of the object, in
    // component order, in a new invocation tagged Trigger whose parameters are
    // the first values (at most ten): how a remote trigger reaches its object.
    static void RunCommand(const Handle<GameObject>& object, const char* name, const double* values,
                           int32_t count);

    // 'ACTL' (one zero byte), an 'ALNI' per row holding its name, and the
    // row's 'ATSQ' under it.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // Rows of 'ALNI' entries with a payload and a first child; at most
    // kMaxCommands, with a log line for the rest.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

protected:
    void FillFields(FieldInstance* cells) override;
    // Rebuilds the rows the cells show when a list cell was edited, keeping
    // the sequences the cells name and the rows past the cells.
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<ActionSequence> MakeSequence() const;
    void AppendRow(const char* name, const Handle<ActionSequence>& sequence);
    void ClearRows();

    // Adds the row's name to the index, growing it to stay at most half full.
    void IndexRow(int32_t row);
    void RebuildIndex();
    // The table has a free slot for the row.
    void InsertIndexEntry(int32_t row);
    // The row of the first index slot, in probe order, whose hash bits match
    // the key's and for whose row accept is true; -1 when none.
    template <typename Accept>
    int32_t FindRow(const ActionLibraryKey& key, Accept accept) const;

    // Open-addressed table of the rows by the hash of their lookup key: each
    // slot holds the hash's top 16 bits and the row + 1 (0 is empty), so a
    // lookup reads a slot or two of a small table and compares a name only
    // where its bits match. Rows go in in order and never leave one
    // by one, so of equal names the first row is met first. A power of two
    // long, or empty.
    std::vector<uint32_t> mIndex;
    // A row's sequence and name side by side, with the name's folded bytes
    // when they fit: a lookup that matches reads one line of the row and not
    // the name's string, which lies apart.
    struct alignas(64) Row {
        Handle<ActionSequence> sequence;  // may be null after an edit
        Handle<StringObject> name;        // as entered
        ActionLibraryShortName shortName;  // the folded name when it fits
    };
    static Row MakeRow(const Handle<StringObject>& name, const Handle<ActionSequence>& sequence);
    static bool RowMatches(const ActionLibraryKey& key, const Row& row);
    std::vector<Row> mRows;
};

} // namespace KS
