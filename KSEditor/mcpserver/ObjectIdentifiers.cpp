/*
 * Translates between the persistent identifiers tool calls carry as text and the unique ids the
 * editor commands take. Required chains the steps for a handler: it fetches the text, turns it
 * into an id with Read and confirms that id with Exists.
 */
#include "mcpserver/ObjectIdentifiers.h"

#include <cstdlib>

#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "mcpserver/ToolArguments.h"

namespace KS {

uint64_t ObjectIdentifiers::Read(const std::string& text)
{
    // Parsing stops at the first character that is no digit: "12x" reads as 12 and "abc" as 0.
    return GetGameObjectUniqueID(std::strtoull(text.c_str(), nullptr, 10));
}

bool ObjectIdentifiers::Exists(uint64_t objectID)
{
    ObjectInfo info = {};
    // A null name is taken as the sign that no object has this id.
    return DescribeObject(&info, objectID)->name != nullptr;
}

uint64_t ObjectIdentifiers::Required(const mcp::json& arguments)
{
    const auto found = arguments.find("persistentIdentifier");
    const std::string text = found == arguments.end() ? std::string() : found->get<std::string>();
    if (text.empty()) {
        ThrowUserError("Missing 'persistentIdentifier' parameter");
    }
    const uint64_t objectID = Read(text);
    if (!Exists(objectID)) {
        ThrowUserError("Game object not found!");
    }
    return objectID;
}

std::string ObjectIdentifiers::Write(uint64_t objectID)
{
    return std::to_string(GetGameObjectPersistentID(objectID));
}

std::vector<uint64_t> ObjectIdentifiers::CurrentSceneObjectIDs()
{
    const GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    std::vector<uint64_t> ids;
    ids.reserve(size_t(count));
    for (int index = 0; index < count; ++index) {
        ids.push_back(records[index].id);
    }
    return ids;
}

} // namespace KS
