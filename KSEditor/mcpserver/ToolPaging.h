#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "mcp/json.h"

namespace KS {

// One page of a listing that an agent walks with "offset" and "limit":
// {"totalMatches", "offset", "items"} and "nextOffset" while items remain.
// A non-numeric "offset" or "limit" is ignored; an offset below 0 counts as
// 0, a limit below 1 as 1, fractions are cut off.
mcp::json PageResults(const mcp::json& items, const mcp::json& arguments, int32_t defaultPageSize);
// The same page of total matches, building only the items it shows: item(i) is the i-th match.
mcp::json PageOf(size_t total, const mcp::json& arguments, int32_t defaultPageSize,
                 const std::function<mcp::json(size_t)>& item);

// The optional "name" filter of the listings: true without a non-empty
// string "name", else when the candidate contains it ignoring ASCII case; a
// null candidate never matches a filter.
bool MatchesNameFilter(const mcp::json& arguments, const char* candidate);

} // namespace KS
