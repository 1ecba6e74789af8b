#pragma once

#include "actions/TypedAction.h"
#include "components/DesignerNote.h"

namespace KS {

// A comment line inside a sequence: it shows the designer's note as its
// summary and does nothing when run. Exported games keep the action but not
// its text.
class NotesAction : public TypedAction<NotesAction, 'NTSA'> {
public:
    static const ActionDescription sDescription;
    // Whether a game package export runs in the pool's root.
    using ExportQuery = bool (*)(int32_t pool);

    void Run() override {}

    // The entry with a one-byte 0 payload and, unless a game is being
    // exported, the note's 'NTID' child.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // The note string itself, made empty when there is none.
    Handle<StringObject> GetSummary() override;

    void UpdateNotes(const char* text) { mNote.Set(text, GetPool()); }
    // Null until set.
    const Handle<StringObject>& GetNotes() const { return mNote.Get(); }
    // Installed by whatever runs exports; without one only the export flag
    // leaves the text out.
    static void SetExportQuery(ExportQuery query);

protected:
    void FillFields(FieldInstance* cells) override { mNote.Fill(cells[0]); }
    void ApplyFields(const FieldInstance* cells) override { mNote.Apply(cells[0], GetPool()); }

private:
    DesignerNote mNote;
};

} // namespace KS
