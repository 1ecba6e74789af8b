#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace KS {

// A tool borrows the editor's selection to drive the commands that act on
// the selected object, and gives the user's selection back after. All
// through the selection commands, so their usage events are the commands'
// own; on the main thread only (-32603 elsewhere).

// The selected objects' unique ids in selection order; an entry no longer live is all bits set.
std::vector<uint64_t> SaveSelection();
// That selection again, in its order; entries no longer live are skipped.
void RestoreSelection(const std::vector<uint64_t>& selection);
// Selects the current scene's object of a decimal persistent identifier
// (leading blanks skipped, digits read up to the first other character) and
// returns the selection before. Throws -32602 for empty text or no such
// object, leaving the selection as it was.
std::vector<uint64_t> PrepareGameObjectSelection(const std::string& persistentIdentifier);

} // namespace KS
