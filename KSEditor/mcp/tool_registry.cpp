// The tool registry and its two methods, "tools/list" and "tools/call".
#include "mcp/server.h"

#include "mcp/mcp_exception.h"

namespace mcp {

namespace {

// MCP carries content as an array of typed items, so even a single message is wrapped: "hi"
// becomes [{"type": "text", "text": "hi"}].
json text_content(const std::string& text) {
    json item = json::object();
    item["type"] = "text";
    item["text"] = text;
    return json::array({item});
}

// An undeclared argument would be ignored, so a call that misspells one would
// look like it succeeded while doing something else.
void refuse_undeclared_arguments(const std::string& tool_name, const json& schema, const json& arguments) {
    // Arguments that are no object have no names to check, and a schema without an object of
    // properties gives nothing to check them against, so both cases pass on to the handler
    // unchecked.
    if (!arguments.is_object() || !schema.is_object()) {
        return;
    }
    const auto properties = schema.find("properties");
    if (properties == schema.end() || !properties->is_object()) {
        return;
    }
    for (const auto& argument : arguments.items()) {
        if (properties->contains(argument.key())) {
            continue;
        }
        // Joined only once a stray name has turned up, for the error text: properties "id" and
        // "name" give "id, name".
        std::string declared;
        for (const auto& property : properties->items()) {
            declared += (declared.empty() ? "" : ", ") + property.key();
        }
        throw mcp_exception(error_code::invalid_params,
                            "USER_ERROR: '" + tool_name + "' has no parameter '" + argument.key() +
                                "'.\nWhy: an undeclared argument is ignored, so the call would look like it succeeded "
                                "while doing something other than what you asked.\nFix: use one of: " +
                                declared + ".");
    }
}

} // namespace

void server::register_tool(const tool& tool_record, tool_handler handler) {
    std::lock_guard<std::mutex> lock(mutex);
    // Registering a name again replaces both its record and its handler.
    tools[tool_record.name] = {tool_record, std::move(handler)};
    // An earlier register_method of either name stays in place.
    if (method_handlers.count("tools/list") == 0) {
        method_handlers["tools/list"] = [this](const json&, const std::string&) { return list_tools(); };
    }
    if (method_handlers.count("tools/call") == 0) {
        method_handlers["tools/call"] = [this](const json& params, const std::string& session_id) {
            return call_tool(params, session_id);
        };
    }
}

// Returns copies made under the lock, so the caller's list is unaffected by later registrations.
std::vector<tool> server::get_tools() const {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<tool> listed;
    listed.reserve(tools.size());
    for (const auto& [tool_name, entry] : tools) {
        listed.push_back(entry.first);
    }
    return listed;
}

json server::list_tools() const {
    json listed = json::array();
    for (const auto& [tool_name, entry] : tools) {
        listed.push_back(entry.first.to_json());
    }
    json result = json::object();
    result["tools"] = std::move(listed);
    return result;
}

// A missing or unknown tool name, or argument text that does not parse, leaves as an exception. A
// standard exception thrown once the tool's own checks and handler have begun becomes a result
// with isError set instead.
json server::call_tool(const json& params, const std::string& session_id) {
    if (!params.is_object() || !params.contains("name")) {
        throw mcp_exception(error_code::invalid_params, "Missing 'name' parameter");
    }
    const std::string tool_name = params.at("name").get<std::string>();
    const auto found = tools.find(tool_name);
    if (found == tools.end()) {
        throw mcp_exception(error_code::invalid_params, "Tool not found: " + tool_name);
    }
    // MCP defines the arguments as an object: a call without them passes {}.
    json arguments = json::object();
    const auto given = params.find("arguments");
    if (given != params.end()) {
        arguments = *given;
        // Arguments may also arrive as JSON text: the string {"id": 5} is parsed into the object
        // before the tool sees it.
        if (arguments.is_string()) {
            json parsed;
            std::string parse_error;
            if (!parse_json(arguments.get<std::string>(), parsed, parse_error)) {
                throw mcp_exception(error_code::invalid_params, "Invalid JSON arguments: " + parse_error);
            }
            arguments = std::move(parsed);
        }
    }

    json result = json::object();
    result["isError"] = false;
    try {
        // Inside the try on purpose: a misspelt argument comes back as a tool result whose text
        // lists the usable names, rather than leaving this method as an exception.
        refuse_undeclared_arguments(tool_name, found->second.first.input_schema, arguments);
        json content = found->second.second(arguments, session_id);
        if (content.is_array()) {
            result["content"] = std::move(content);
        } else {
            // Clients reject a reply whose content is not an array as malformed.
            result["isError"] = true;
            result["content"] =
                text_content("INTERNAL_ERROR: tool '" + tool_name + "' returned content that is not an array");
        }
    } catch (const std::exception& failure) {
        // The exception's text becomes the content, so the caller can read why the tool failed.
        result["isError"] = true;
        result["content"] = text_content(failure.what());
    }
    return result;
}

} // namespace mcp
