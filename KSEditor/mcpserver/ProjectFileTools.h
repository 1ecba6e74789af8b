#pragma once

#include <cstddef>
#include <string>

#include "mcp/json.h"

namespace KS {

class FolderDescription;

// Project files for agents: the listing tool and the three resource
// methods, all over the editor's cached listing of the project folder and
// run on the main thread. Nothing here changes a file.
mcp::json get_project_files_handler(const mcp::json& arguments, const std::string& sessionId);
// {"resources": [every file]}, and "nextCursor": "" when the params hold "cursor".
mcp::json resources_list_handler(const mcp::json& params, const std::string& sessionId);
// {"contents": [the file as "text" or "blob"]}.
mcp::json resources_read_handler(const mcp::json& params, const std::string& sessionId);
// {"resourceTemplates": []}
mcp::json resources_templates_list_handler(const mcp::json& params, const std::string& sessionId);

// A read larger than this would hold up the editor's frame and its memory.
constexpr size_t kMaxResourceBytes = size_t(16) << 20;

// The file resource objects ({"uri", "name", "mimeType"}) of the folder's
// subtree, depth first in listing order, appended to files.
void CollectProjectFiles(const FolderDescription& folder, mcp::json& files);
// The whole text against the whole pattern: '*' any run (also of '/'),
// '?' one character, anything else itself. Linear in the text per star.
bool GlobMatch(const std::string& pattern, const std::string& text);
// By the extension exactly as written; "application/octet-stream" for any other.
const char* MimeTypeFromExtension(const std::string& extension);
// Well-formed UTF-8 (RFC 3629): overlong forms and surrogates fail, as the
// protocol's serialiser would refuse them.
bool IsValidUTF8(const std::string& bytes);

} // namespace KS
