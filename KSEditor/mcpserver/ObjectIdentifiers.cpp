#include "mcpserver/ObjectIdentifiers.h"

#include <cstdlib>

#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"

namespace KS {

uint64_t ObjectIdentifiers::Read(const std::string& text)
{
    return GetGameObjectUniqueID(std::strtoull(text.c_str(), nullptr, 10));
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
