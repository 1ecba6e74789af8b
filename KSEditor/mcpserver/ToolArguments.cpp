/*
 * Reads typed values out of a tool's JSON arguments. Number and Index report a bad value by
 * returning false, String lets the JSON library throw, and Member leaves the judgement to its
 * caller.
 */
#include "mcpserver/ToolArguments.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "mcp/mcp_exception.h"

namespace KS {

std::string ToolArguments::String(const mcp::json& arguments, const char* name)
{
    const auto found = arguments.find(name);
    return found == arguments.end() ? std::string() : found->get<std::string>();
}

bool ToolArguments::Number(const mcp::json& arguments, const char* name, double& value)
{
    const auto found = arguments.find(name);
    if (found == arguments.end() || !found->is_number()) {
        return false;
    }
    value = found->get<double>();
    return true;
}

bool ToolArguments::Index(const mcp::json& arguments, const char* name, int32_t& value)
{
    double number = 0.0;
    if (!Number(arguments, name, number) || !std::isfinite(number)) {
        return false;
    }
    const double whole = std::trunc(number);
    // The range is tested before the cast, since converting an out-of-range double is undefined.
    // The fraction is already gone, so 2147483647.9 passes as 2147483647 and 2147483648 is
    // refused.
    if (whole < double(std::numeric_limits<int32_t>::min()) || whole > double(std::numeric_limits<int32_t>::max())) {
        return false;
    }
    value = int32_t(whole);
    return true;
}

const mcp::json& ToolArguments::Member(const mcp::json& arguments, const char* name)
{
    // Static because a reference to it is returned and must outlive the call.
    static const mcp::json kAbsent;
    if (!arguments.is_object()) {
        return kAbsent;
    }
    const auto found = arguments.find(name);
    return found == arguments.end() ? kAbsent : *found;
}

uint64_t ToolArguments::Identifier(const std::string& text)
{
    // A number too large for 64 bits gives the highest value, not a wrapped one.
    return std::strtoull(text.c_str(), nullptr, 10);
}

void ThrowUserError(const std::string& text)
{
    throw mcp::mcp_exception(mcp::error_code::invalid_params, text);
}

} // namespace KS
