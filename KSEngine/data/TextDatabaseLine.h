#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// One line of a text database file. Copies share the four strings, so a change
// of a text through one copy shows in all. Any string may be null.
struct TextDatabaseLine {
    enum Kind : int32_t {
        kEntry = 0,        // key, text, optional comment
        kFolder = 1,       // folder (its own name), optional comment
        kBlank = 2,        // only ever read, never stored
        kCommentOnly = 3,  // comment: the whole trimmed line
        kRemap = 4,        // key: source asset path, text: replacement path, optional comment
    };

    int32_t kind = kEntry;
    Handle<StringObject> folder;  // a folder line's own name; for other lines the folder they sit in
    Handle<StringObject> key;
    Handle<StringObject> text;
    Handle<StringObject> comment;

    // Lines hold their strings, so a non-null string is alive; no tracker lookup needed.
    bool HasKey() const { return key.Get() != nullptr && key->Length() > 0; }

    // A copy with strings of its own in pool, for a line kept apart from its
    // database; null strings stay null.
    TextDatabaseLine CopyInto(int32_t pool) const
    {
        TextDatabaseLine copy;
        copy.kind = kind;
        copy.folder = StringObject::CopyInto(folder, pool);
        copy.key = StringObject::CopyInto(key, pool);
        copy.text = StringObject::CopyInto(text, pool);
        copy.comment = StringObject::CopyInto(comment, pool);
        return copy;
    }
};

} // namespace KS
