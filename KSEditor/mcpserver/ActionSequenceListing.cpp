/*
 * Lists the actions of a sequence, and on request those of the sequences nested in it. List keeps
 * a stack of ids still to visit and a set of those already listed. For each id it takes, ListOne
 * writes the pair and gathers the nested ids, which go back on the stack.
 */
#include "mcpserver/ActionSequenceListing.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "api/ActionCommands.h"
#include "core/FieldInstance.h"
#include "mcpserver/FieldBridge.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

// The sub-sequence ids an action's cells hold, in description order, hidden fields included.
void CollectSubSequences(const StructDescription& description, const FieldInstance* cells,
                         std::vector<uint64_t>& found)
{
    for (int32_t index = 0; index < description.fieldCount; ++index) {
        if (description.fields[index].type != FieldType::kActionObject) {
            continue;
        }
        const FieldInstance& cell = cells[index];
        // A maximum of 0 marks a single value held in the cell itself. Otherwise the cell holds an
        // array, read up to its used count. In both, an id of 0 means no sub-sequence.
        if (description.fields[index].maxElementCount == 0) {
            if (cell.value.id != 0) {
                found.push_back(cell.value.id);
            }
            continue;
        }
        const int32_t used = GetUsedElementCount(cell);
        for (int32_t element = 0; element < used; ++element) {
            if (cell.value.elements[element].value.id != 0) {
                found.push_back(cell.value.elements[element].value.id);
            }
        }
    }
}

// Appends the sequence's pair to listing, and its sub-sequences to found when they are wanted.
void ListOne(const ActionList& list, uint64_t sequenceID, uint64_t objectID, std::vector<uint64_t>* found,
             mcp::json& listing)
{
    mcp::json actions = mcp::json::array();
    for (int32_t index = 0; index < list.count; ++index) {
        const StructDescription* description =
            list.infos[index] != nullptr ? list.infos[index]->description : nullptr;
        // Without a description there is neither a type name nor fields to write, so the array can
        // be shorter than the sequence.
        if (description == nullptr) {
            continue;
        }
        mcp::json entries = mcp::json::array();
        SerializeDescription(description, list.fields[index], objectID, entries);
        mcp::json action = mcp::json::object();
        action[Utf8Text(description->name)] = std::move(entries);
        actions.push_back(std::move(action));
        if (found != nullptr && list.fields[index] != nullptr) {
            CollectSubSequences(*description, list.fields[index], *found);
        }
    }
    // Invalid UTF-8 is replaced, since dump would throw on it by default.
    listing.push_back({std::to_string(sequenceID), actions.dump(-1, ' ', false, mcp::json::error_handler_t::replace)});
}

} // namespace

mcp::json ActionSequenceListing::List(uint64_t sequenceID, uint64_t objectID, bool subSequences)
{
    // Checked apart from the loop, which passes over a missing sequence silently. One that exists
    // but is empty gets through and gives an empty listing.
    const ActionList* top = IsActionSequence(sequenceID) ? GetActionList(sequenceID) : nullptr;
    if (top == nullptr) {
        ThrowUserError("Invalid ActionID passed!");
    }
    mcp::json listing = mcp::json::array();
    std::vector<uint64_t> pending = {sequenceID};
    std::unordered_set<uint64_t> listed;
    std::vector<uint64_t> found;
    while (!pending.empty()) {
        const uint64_t next = pending.back();
        pending.pop_back();
        const ActionList* list = IsActionSequence(next) ? GetActionList(next) : nullptr;
        // An empty sequence lists nothing, nor a sub-sequence gone or listed already.
        if (list == nullptr || list->count == 0 || !listed.insert(next).second) {
            continue;
        }
        // Cleared on each turn because the vector is reused. Without subSequences it stays empty,
        // so the loop ends after the first sequence.
        found.clear();
        ListOne(*list, next, objectID, subSequences ? &found : nullptr, listing);
        // Reversed onto the stack, so the first found is listed next.
        pending.insert(pending.end(), found.rbegin(), found.rend());
    }
    return listing;
}

} // namespace KS
