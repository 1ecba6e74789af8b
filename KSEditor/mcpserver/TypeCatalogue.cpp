/*
 * Filters first and builds later: one pass over the registry collects the indexes of the matching
 * types, then PageOf gets their count and asks for just the entries on its page.
 */
#include "mcpserver/TypeCatalogue.h"

#include <vector>

#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ToolPaging.h"

namespace KS {

namespace {

constexpr int32_t kCataloguePageSize = 25;

} // namespace

mcp::json TypeCatalogue::Page(const TypeRegistryList& types, const mcp::json& arguments,
                              const std::function<mcp::json(const char* name, int32_t type)>& entry)
{
    const auto filter = arguments.is_object() ? arguments.find("typeID") : arguments.end();
    const bool byType = filter != arguments.end() && filter->is_number();
    const int32_t typeFilter = byType ? CheckedNumbers::ClampedInt(*filter) : 0;
    std::vector<int32_t> matches;
    for (int32_t index = 0; index < types.count; ++index) {
        // byType decides whether to filter, not the filter's value, since 0 can be asked for too.
        if ((!byType || types.types[index] == typeFilter) && MatchesNameFilter(arguments, types.names[index])) {
            matches.push_back(index);
        }
    }
    // Only the page's entries are built.
    return PageOf(matches.size(), arguments, kCataloguePageSize, [&](size_t match) {
        // match is a position among the matches: with matches {4, 9}, match 1 is the type at
        // registry index 9.
        return entry(types.names[matches[match]], types.types[matches[match]]);
    });
}

} // namespace KS
