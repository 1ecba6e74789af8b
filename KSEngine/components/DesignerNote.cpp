/*
 * Holds one optional string object that the cell and archive paths both fill through Set, so it is
 * made once and then refilled.
 */
#include "components/DesignerNote.h"

#include <string>

#include "core/Archive.h"
#include "core/FieldInstance.h"
#include "core/StringObject.h"

namespace KS {

void DesignerNote::Set(const char* text, int32_t pool)
{
    if (!mNote.Valid()) {
        mNote = StringObject::CreateFromCString("", pool);
    }
    mNote->Set(text != nullptr ? text : "");
}

bool DesignerNote::IsSet() const
{
    return mNote.Valid() && mNote->Length() > 0;
}

void DesignerNote::Fill(FieldInstance& cell) const
{
    cell.value.text = mNote.Valid() ? mNote->CString() : "";
}

void DesignerNote::Apply(const FieldInstance& cell, int32_t pool)
{
    if (cell.value.text != nullptr && cell.value.text[0] != '\0') {
        Set(cell.value.text, pool);
    }
}

void DesignerNote::Write(Archive& archive, int32_t entry) const
{
    if (IsSet()) {
        // The extra byte stores the terminating NUL, so "abc" takes 4 bytes. An empty note writes
        // no child, and reading such an entry leaves the current note alone.
        archive.Add(kTextTag, entry, mNote->CString(), mNote->Length() + 1, true);
    }
}

void DesignerNote::Read(const Archive& archive, int32_t entry, int32_t pool)
{
    const int32_t child = archive.FindChildIDByType(kTextTag, entry);
    if (child >= 0) {
        Set(GetArchiveText(archive, child).c_str(), pool);
    }
}

} // namespace KS
