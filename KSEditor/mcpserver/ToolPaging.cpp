/*
 * Cuts listings into pages. PageResults only adapts a finished array to PageOf, which reads the
 * window from the arguments, calls the item callback for the positions inside it and reports where
 * the next page starts.
 */
#include "mcpserver/ToolPaging.h"

#include <algorithm>

#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/NameFilter.h"

namespace KS {

namespace {

// A number argument as a 32-bit integer, a fraction cut off and out-of-range values held at the ends.
bool ReadCount(const mcp::json& arguments, const char* key, int32_t& value)
{
    if (!arguments.is_object()) {
        return false;
    }
    const auto found = arguments.find(key);
    if (found == arguments.end() || !found->is_number()) {
        return false;
    }
    value = CheckedNumbers::ClampedInt(*found);
    return true;
}

} // namespace

mcp::json PageResults(const mcp::json& items, const mcp::json& arguments, int32_t defaultPageSize)
{
    // Anything but an array counts as an empty listing.
    return PageOf(items.is_array() ? items.size() : 0, arguments, defaultPageSize,
                  [&items](size_t index) { return items[index]; });
}

mcp::json PageOf(size_t total, const mcp::json& arguments, int32_t defaultPageSize,
                 const std::function<mcp::json(size_t)>& item)
{
    int32_t offset = 0;
    if (ReadCount(arguments, "offset", offset) && offset < 1) {
        offset = 0;
    }
    int32_t limit = defaultPageSize;
    if (ReadCount(arguments, "limit", limit) && limit < 2) {
        limit = 1;
    }
    mcp::json page = mcp::json::array();
    // The lower bound of 1 also covers a default page size below 1, so a page is not empty while
    // matches remain and the walk advances.
    for (size_t index = size_t(offset); index < total && page.size() < size_t(std::max(limit, 1)); ++index) {
        page.push_back(item(index));
    }
    mcp::json result = mcp::json::object();
    result["totalMatches"] = total;
    result["offset"] = offset;
    const size_t shown = page.size();
    result["items"] = std::move(page);
    // With 60 matches and a limit of 25, offset 25 gives nextOffset 50; offset 50 shows the last
    // 10 and gives none, and neither does an offset past the end.
    if (size_t(offset) + shown < total) {
        result["nextOffset"] = size_t(offset) + shown;
    }
    return result;
}

bool MatchesNameFilter(const mcp::json& arguments, const char* candidate)
{
    return NameFilter(arguments).Matches(candidate);
}

} // namespace KS
