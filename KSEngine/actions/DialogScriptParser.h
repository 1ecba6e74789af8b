#pragma once

#include <cstddef>
#include <string_view>

#include "actions/DialogScript.h"

namespace KS {

// Reads a dialog script. Lines are cut at line feeds (carriage returns stay
// in them) and read one by one:
//   ':: name [tags] {data}'  a header: ends the block, opens one labelled name
//   '[command]'              ends the block, opens one that runs the command
//   '[[text|target]]'        a choice ('[[target]]' shows the target)
//   '[left > right -> label]', '[-> label]'  a link, followed when it holds
//   '[variable = value]'     an assignment
// and any other line, malformed directives included, is text of the open
// block. Only the first directive of a line counts. The parse never fails
// and is linear in the script's length.
class DialogScriptParser {
public:
    // Pieces are 32-bit offsets into the script: a longer one would wrap them.
    static constexpr size_t kMaxScriptBytes = size_t(1) << 30;

    // A script longer than maxBytes reads as no blocks, with one error line.
    static DialogScript Parse(std::string_view text, size_t maxBytes = kMaxScriptBytes);
};

} // namespace KS
