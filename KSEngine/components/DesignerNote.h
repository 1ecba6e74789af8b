#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;
class StringObject;
struct FieldInstance;

// A designer's multi-line note, kept by the notes component and the notes
// action: shown in one text cell, stored as an 'NTID' child holding the text
// with its NUL. An edited cell that is empty leaves the note as it was.
class DesignerNote {
public:
    static constexpr int32_t kFieldID = 'NOTE';
    static constexpr int32_t kTextTag = 'NTID';

    // Sets the note, making its string in pool on first use; null is taken as "".
    void Set(const char* text, int32_t pool);
    // Null until set.
    const Handle<StringObject>& Get() const { return mNote; }
    bool IsSet() const;

    void Fill(FieldInstance& cell) const;
    void Apply(const FieldInstance& cell, int32_t pool);

    // The 'NTID' child under entry, only when a note is set.
    void Write(Archive& archive, int32_t entry) const;
    // An 'NTID' child under entry, when there is one, becomes the note.
    void Read(const Archive& archive, int32_t entry, int32_t pool);

private:
    Handle<StringObject> mNote;
};

} // namespace KS
