/*
 * Builds the categorised error texts of the tools. ThrowMcpError composes a text and throws it,
 * RequireEditMode uses that to refuse edits while the player runs, and CategorizeErrorMessage puts
 * a category in front of texts that came without one. What ThrowMcpError writes passes through
 * CategorizeErrorMessage unchanged, since it already starts with a category.
 */
#include "mcpserver/ToolErrors.h"

#include "mcp/mcp_exception.h"
#include "mcpserver/ServerThread.h"
#include "shell/EditorUI.h"

namespace KS {

void ThrowMcpError(McpErrorCategory category, const std::string& statement, const std::string& reason,
                   const std::string& remedy)
{
    std::string text = category == McpErrorCategory::kStateError ? "STATE_ERROR: " : "USER_ERROR: ";
    text += statement;
    if (!reason.empty()) {
        text += "\nWhy: " + reason;
    }
    if (!remedy.empty()) {
        text += "\nFix: " + remedy;
    }
    // An argument quoted back may hold a NUL, where the exception's C text would end.
    for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
        // The next search starts at the same place, which now holds a backslash, so the loop moves
        // on to the next NUL.
        text.replace(at, 1, "\\u0000");
    }
    throw mcp::mcp_exception(mcp::error_code::invalid_params, text);
}

std::string CategorizeErrorMessage(int code, const std::string& message)
{
    for (const char* category : {"USER_ERROR:", "STATE_ERROR:", "UNSUPPORTED:", "INTERNAL_ERROR:"}) {
        // Searching backwards from position 0 can match only at the start, so a category word
        // further in does not count.
        if (message.rfind(category, 0) == 0) {
            return message;
        }
    }
    return (code == int(mcp::error_code::internal_error) ? "INTERNAL_ERROR: " : "USER_ERROR: ") + message;
}

void RequireEditMode(const char* tool)
{
    ServerThread::Require(tool);
    const EditorUI* editor = ServerThread::Editor();
    // No editor counts as not playing.
    if (editor == nullptr || !editor->IsPlaying()) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kStateError, std::string(tool) + " is disabled in play mode.",
                  "Edits made while the player is running apply to the running player's state, not the real "
                  "scene, and are discarded when play stops.",
                  "Call play_stop first, then retry.");
}

} // namespace KS
