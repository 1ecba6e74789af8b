/*
 * Copies the editor's selection into a list of ids and writes such a list back, so that a tool can
 * select one object for a while. The list PrepareGameObjectSelection returns is the only record of
 * the earlier selection: its caller must hand it to RestoreSelection, also when the work in
 * between fails.
 */
#include "mcpserver/SelectionBorrow.h"

#include <cctype>

#include "api/SelectionCommands.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/ServerThread.h"

namespace KS {

namespace {

// Digits after leading blanks, wrapping as unsigned arithmetic does; 0 without any.
uint64_t LeadingNumber(const std::string& text)
{
    // For example, " 42x" gives 42, while "-5" gives 0 because the sign is no digit. The casts to
    // unsigned char matter, as isspace and isdigit are undefined for negative values.
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + uint64_t(text[at] - '0');
    }
    return value;
}

} // namespace

std::vector<uint64_t> SaveSelection()
{
    ServerThread::Require("The selection");
    std::vector<uint64_t> selection;
    const int count = GetSelectedCount();
    selection.reserve(size_t(count > 0 ? count : 0));
    for (int index = 0; index < count; ++index) {
        selection.push_back(GetSelectedID(index));
    }
    return selection;
}

void RestoreSelection(const std::vector<uint64_t>& selection)
{
    ServerThread::Require("The selection");
    ClearSelected();
    for (size_t index = 0; index < selection.size(); ++index) {
        // The first id starts the selection and the others join it in turn; an empty list leaves
        // nothing selected.
        index == 0 ? SetSelected(selection[index]) : AddSelected(selection[index]);
    }
}

std::vector<uint64_t> PrepareGameObjectSelection(const std::string& persistentIdentifier)
{
    ServerThread::Require("The selection");
    if (persistentIdentifier.empty()) {
        throw mcp::mcp_exception(mcp::error_code::invalid_params,
                                 "'persistentIdentifier' is required when source is 'game_object'");
    }
    // The lookup comes before ClearSelected, so that a failed one has nothing to undo.
    const uint64_t object = GetGameObjectUniqueID(LeadingNumber(persistentIdentifier));
    if (object == 0) {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "Game object not found: " + persistentIdentifier);
    }
    std::vector<uint64_t> saved = SaveSelection();
    ClearSelected();
    SetSelected(object);
    return saved;
}

} // namespace KS
