#pragma once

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
    static DialogScript Parse(std::string_view text);
};

} // namespace KS
