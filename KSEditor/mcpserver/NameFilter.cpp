/*
 * Lowers the wanted name once at construction and each candidate character during the search, so a
 * test needs no lowered copy of the candidate.
 */
#include "mcpserver/NameFilter.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace KS {

namespace {

// The cast matters for bytes above 127: tolower is undefined for negative values other than EOF.
char Lowered(char c)
{
    return char(std::tolower(static_cast<unsigned char>(c)));
}

} // namespace

NameFilter::NameFilter(const mcp::json& arguments)
{
    if (!arguments.is_object()) {
        return;
    }
    const auto found = arguments.find("name");
    if (found != arguments.end() && found->is_string()) {
        mLowered = found->get<std::string>();
        std::transform(mLowered.begin(), mLowered.end(), mLowered.begin(), Lowered);
    }
}

bool NameFilter::Matches(const char* candidate) const
{
    if (mLowered.empty()) {
        return true;
    }
    if (candidate == nullptr) {
        return false;
    }
    const char* end = candidate + std::strlen(candidate);
    return std::search(candidate, end, mLowered.begin(), mLowered.end(),
                       [](char text, char filter) { return Lowered(text) == filter; }) != end;
}

} // namespace KS
