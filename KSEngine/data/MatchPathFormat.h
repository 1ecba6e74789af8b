#pragma once

#include <cstddef>

namespace KS {

// True when both texts end in a file-name-like word: of the bytes '.', ' ' and
// '/', the last one each contains is '.' ("Textures/hero.png", not
// "Textures/hero" nor "hero.png extra"). Null texts answer false.
bool MatchPathFormat(const char* text, const char* otherText);

// Whether the line starting at byte first of text reads "left=right" with a
// file name on each side, scanning up to end or the first line feed. Exact
// bytes: "old.png=new.png" qualifies, "old.png = new.png" does not, since the
// space after the left name clears it. A byte behind a backslash counts as
// none of '=', '.', ' ' and '/'. Never reads at or past end.
bool MatchPathFormat(const char* text, size_t first, size_t end);

} // namespace KS
