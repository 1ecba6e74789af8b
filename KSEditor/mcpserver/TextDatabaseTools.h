#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The project's text databases (the base "Default" and one per language or
// override), read and edited key by key through the text-database commands,
// each edit the command's own undo step. Naming a database not loaded loads
// it, or makes it empty; its file name comes from the commands' sanitising
// alone, so no name reaches outside the project folder.
mcp::json get_text_database_list_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json get_text_database_entries_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json get_text_database_value_handler(const mcp::json& arguments, const std::string& sessionId);
// One key or a batch of "entries", every entry checked before the first is written.
mcp::json set_text_database_value_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json set_text_database_comment_handler(const mcp::json& arguments, const std::string& sessionId);
// From the named database, or from every loaded one without a name.
mcp::json remove_text_database_key_handler(const mcp::json& arguments, const std::string& sessionId);
mcp::json rename_text_database_key_handler(const mcp::json& arguments, const std::string& sessionId);

} // namespace KS
