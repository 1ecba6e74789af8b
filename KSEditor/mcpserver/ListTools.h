#pragma once

#include <cstdint>
#include <string>

#include "mcp/json.h"

namespace KS {

// The game's lists in the scene, project and object scopes, read and edited
// through the list commands, each edit the command's own undo step (a
// column's name excepted: its command records none). An edit of a list, row
// or column the list does not have is refused before anything changes.
mcp::json get_list_names_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json get_list_contents_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json create_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json delete_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json rename_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json add_list_row_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json remove_list_row_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json add_list_column_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_list_column_name_handler(const mcp::json& arguments, const std::string& sessionId);
// Every cell is checked, its row inside the list, before the first is written.
mcp::json set_list_entry_handler(const mcp::json& arguments, const std::string& sessionId);

// One cell a set_list_entry entry writes.
struct ListCell {
    enum Kind { kValue, kString, kVariable };
    int32_t row = 0;
    int32_t column = 0;
    Kind kind = kValue;
    double value = 0.0;
    std::string text;
    uint64_t variableID = 0;
};

// The entry read as a cell, or the first rule it breaks raised under label
// ("entries[<i>]" or "The entry"); a bad "variableSource" raises its own text.
ListCell ValidateListEntry(const mcp::json& entry, const std::string& label);

} // namespace KS
