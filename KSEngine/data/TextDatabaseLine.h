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
};

} // namespace KS
