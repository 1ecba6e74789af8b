#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace KS {

// Edited pieces of a dialog script written back into the script's own bytes:
// each replaces its span, and every other byte (comments, blank lines, the
// designer's layout) stays as it was.
class DialogScriptEdits {
public:
    struct Replacement {
        uint32_t at = 0;     // span in the source, in bytes
        uint32_t length = 0;
        std::string text;    // what the span becomes
    };

    // False, out untouched, when a span lies outside the source or two overlap.
    static bool Apply(std::string_view source, std::vector<Replacement> edits, std::string& out);
};

} // namespace KS
