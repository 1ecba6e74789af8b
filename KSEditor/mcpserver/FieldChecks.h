#pragma once

#include <string>
#include <vector>

#include "core/FieldInstance.h"

namespace KS {

// The checks that validation and writing share, so a write made without a
// prior validation refuses the same texts.
class FieldChecks {
public:
    // Non-empty and nothing but ASCII digits.
    static bool AllDigits(const std::string& text);
    // The first option equal to text ignoring ASCII case; -1 for none.
    static int32_t FindChoice(const char* const* options, int32_t count, const std::string& text);
    // The elements of an array action-sequence field must each be "0" (a
    // new sub-sequence) or a sub-sequence the cell holds now, none twice: the
    // engine takes any other id for the live sequence it names, sharing or
    // losing a branch. cell is null for a target not made yet. Throws the
    // "Invalid action-sequence id" error.
    static void RequireHeldSubSequences(const FieldInstance* cell, const std::vector<const std::string*>& texts);
};

} // namespace KS
