#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Archive;
class GameObject;
class StringObject;

// A tag a sensing action looks for: the text as the designer typed it
// (trimmed when it comes from the editor) and its comparable form. Both
// stay null until the tag is first set.
struct SensingTag {
    Handle<StringObject> text;
    Handle<StringObject> comparable;

    // The editor's text: trimmed, and its comparable copy made again.
    void SetFromEditor(const char* value, int32_t pool);
    // A stored text is kept as it was written; only the copy is made comparable.
    void SetFromArchive(const char* value, int32_t pool);
    // The text with its NUL, when the string exists.
    void Write(Archive& archive, int32_t tag, int32_t entry) const;
    // Reads a child that is present with a payload; false, tag untouched, otherwise.
    bool Read(const Archive& archive, int32_t tag, int32_t entry, int32_t pool);

    bool Exists() const { return text.Valid(); }
    // No string, or an empty one.
    bool IsEmpty() const;
    // The text, or "" without a string (for editor cells).
    const char* CString() const;
    // Whether one of the object's tag components, tried in their order, matches.
    bool MatchesAnyComponent(const GameObject& object) const;
};

} // namespace KS
