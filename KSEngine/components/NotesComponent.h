#pragma once

#include <cstdint>

#include "components/DesignerNote.h"
#include "scene/TypedComponent.h"

namespace KS {

// A designer's note on an object; no effect on the game, and left out of
// exported games.
class NotesComponent : public TypedComponent<'NTSC'> {
public:
    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override;

    void UpdateNotes(const char* text) { mNote.Set(text, GetPool()); }
    // Null until set.
    const Handle<StringObject>& GetNotes() const { return mNote.Get(); }

    // The entry with a one-byte 0 payload and the note's 'NTID' child; for
    // an export nothing at all (-1).
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

protected:
    void FillFields(FieldInstance* cells) override { mNote.Fill(cells[0]); }
    void ApplyFields(const FieldInstance* cells) override { mNote.Apply(cells[0], GetPool()); }

private:
    DesignerNote mNote;
};

} // namespace KS
