#include "mcpserver/ObjectIdentifiers.h"

#include <cstdlib>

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

} // namespace KS
