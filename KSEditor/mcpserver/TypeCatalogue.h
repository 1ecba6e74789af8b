#pragma once

#include <cstdint>
#include <functional>

#include "api/ComponentFieldCommands.h"
#include "mcp/json.h"

namespace KS {

// The component and action catalogues as the listing tools page them.
class TypeCatalogue {
public:
    // A page (25 by default) of the registry's types that pass the optional
    // "typeID" (a number) and "name" filters, in registry order; entry builds
    // each shown type's item from its name and id.
    static mcp::json Page(const TypeRegistryList& types, const mcp::json& arguments,
                          const std::function<mcp::json(const char* name, int32_t type)>& entry);
};

} // namespace KS
