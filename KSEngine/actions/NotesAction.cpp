/*
 * Stores a designer's note in a sequence and keeps its text out of game exports. Serialize lets
 * the base class write the entry, then adds the note only if neither the caller's flag nor the
 * installed query reports an export.
 */
#include "actions/NotesAction.h"

#include <atomic>

#include "core/Archive.h"
#include "core/StringObject.h"

namespace KS {

namespace {

const FieldInfo kFields[] = {
    {.id = DesignerNote::kFieldID, .label = "", .type = FieldType::kMultilineString},
};

std::atomic<NotesAction::ExportQuery> sExportQuery{nullptr};

} // namespace

const ActionDescription NotesAction::sDescription('NTSA', "Editor-Only: Holds user written notes.", kFields);

void NotesAction::SetExportQuery(ExportQuery query)
{
    // Pairs with the acquire load in Serialize; passing null removes the query.
    sExportQuery.store(query, std::memory_order_release);
}

int32_t NotesAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const
{
    const int32_t entry = Action::Serialize(archive, parent, exportFlag);
    const ExportQuery query = sExportQuery.load(std::memory_order_acquire);
    const bool exporting = exportFlag || (query != nullptr && query(GetPool()));
    if (entry >= 0 && !exporting) {
        mNote.Write(*archive, entry);
    }
    return entry;
}

void NotesAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (archive.Valid()) {
        mNote.Read(*archive, entry, GetPool());
    }
}

Handle<StringObject> NotesAction::GetSummary()
{
    if (!mNote.Get().Valid()) {
        // From here on GetNotes is no longer null, although no text was entered.
        mNote.Set("", GetPool());
    }
    return mNote.Get();
}

} // namespace KS
