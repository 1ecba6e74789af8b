#pragma once

#include <string>

#include "mcp/json.h"

namespace KS {

// The listings' optional "name" filter, read once for a listing that tests
// every record of a large scene: a candidate matches when it contains the
// filter ignoring ASCII case. Without a non-empty string "name" everything
// matches; a null candidate never matches a filter.
class NameFilter {
public:
    explicit NameFilter(const mcp::json& arguments);
    // Allocates nothing.
    bool Matches(const char* candidate) const;

private:
    std::string mLowered;  // empty: no filter
};

} // namespace KS
