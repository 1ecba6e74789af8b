/*
 * Builds the schema of batched items from the inside out, moving each finished level into the one
 * around it, and checks a tool's schema by walking it recursively. The walk follows only
 * "properties" and "items", and it reports through the log without changing or refusing anything.
 */
#include "mcpserver/ToolSchema.h"

#include "core/Log.h"

namespace KS {

mcp::json ItemsArraySchema(bool withTypeID, bool withIndex)
{
    mcp::json item = mcp::json::object();
    if (withTypeID) {
        item["typeID"] = {{"type", "integer"}};
    }
    if (withIndex) {
        item["index"] = {{"type", "integer"}};
    }
    mcp::json field = mcp::json::object();
    field["fieldID"] = {{"type", "integer"}};
    // An empty schema object puts no constraint on the value.
    field["value"] = mcp::json::object();
    mcp::json fields = mcp::json::object();
    fields["type"] = "array";
    fields["items"] = {{"type", "object"}, {"properties", std::move(field)}};
    item["fields"] = std::move(fields);
    mcp::json items = mcp::json::object();
    items["type"] = "array";
    items["items"] = {{"type", "object"}, {"properties", std::move(item)}};
    mcp::json properties = mcp::json::object();
    properties["items"] = std::move(items);
    return properties;
}

void ValidateToolSchema(const std::string& tool, const std::string& path, const mcp::json& schema)
{
    if (!schema.is_object()) {
        KS_LOG("MCP: tool '%s' has an invalid input schema at %s: expected a schema object, got %s. Strict clients "
               "will reject this tool.",
               tool.c_str(), path.c_str(), schema.type_name());
        // Nothing below a non-object can be walked, so this branch ends here while its siblings
        // are still checked.
        return;
    }
    const auto properties = schema.find("properties");
    if (properties != schema.end()) {
        if (properties->is_object()) {
            for (auto member = properties->begin(); member != properties->end(); ++member) {
                // A bad schema for "name" inside an array's entries is reported at
                // "schema/items/properties/name".
                ValidateToolSchema(tool, path + "/properties/" + member.key(), member.value());
            }
        } else {
            KS_LOG("MCP: tool '%s' has a non-object 'properties' at %s.", tool.c_str(), path.c_str());
        }
    }
    const auto items = schema.find("items");
    if (items != schema.end()) {
        // The list form of "items", one schema per position, is an array and is therefore reported
        // too.
        ValidateToolSchema(tool, path + "/items", *items);
    }
}

} // namespace KS
