/*
 * Collects a tool's name, description and parameters, and assembles them into a tool whose input
 * schema is a JSON Schema object. The parameter methods each shape one property and hand it to
 * set_property, the one place that writes the property map and the list of required names. They
 * return the builder itself, so calls chain, and build copies what has been gathered so far.
 */
#include "mcp/tool_builder.h"

#include <algorithm>

namespace mcp {

namespace {

json typed_property(const std::string& type_name, const std::string& description) {
    json property = json::object();
    property["type"] = type_name;
    property["description"] = description;
    return property;
}

} // namespace

tool_builder::tool_builder(const std::string& name) : name_(name) {}

tool_builder& tool_builder::with_description(const std::string& description) {
    description_ = description;
    return *this;
}

tool_builder& tool_builder::with_string_param(const std::string& name, const std::string& description,
                                              bool required) {
    return add_param(name, description, "string", required);
}

tool_builder& tool_builder::with_number_param(const std::string& name, const std::string& description,
                                              bool required) {
    return add_param(name, description, "number", required);
}

tool_builder& tool_builder::with_boolean_param(const std::string& name, const std::string& description,
                                               bool required) {
    return add_param(name, description, "boolean", required);
}

tool_builder& tool_builder::add_param(const std::string& name, const std::string& description,
                                      const std::string& type_name, bool required) {
    return set_property(name, typed_property(type_name, description), required);
}

tool_builder& tool_builder::with_array_param(const std::string& name, const std::string& description,
                                             const std::string& item_type_name, bool required) {
    json property = typed_property("array", description);
    property["items"] = json::object();
    property["items"]["type"] = item_type_name;
    return set_property(name, std::move(property), required);
}

tool_builder& tool_builder::with_object_param(const std::string& name, const std::string& description,
                                              const json& properties, bool required) {
    json property = typed_property("object", description);
    property["properties"] = properties;
    return set_property(name, std::move(property), required);
}

tool_builder& tool_builder::with_schema_param(const std::string& name, const std::string& description,
                                              const json& schema, bool required) {
    json property = schema;
    // Set after the copy, so this text replaces a description the schema already carried.
    property["description"] = description;
    return set_property(name, std::move(property), required);
}

tool_builder& tool_builder::set_property(const std::string& name, json property, bool required) {
    // Runs for the first parameter alone. A tool that never gets one keeps the null, and build
    // turns it into {"type": "object"}.
    if (parameters_.is_null()) {
        parameters_ = json::object();
        parameters_["properties"] = json::object();
    }
    // A parameter added again replaces its property in place and its required flag.
    parameters_["properties"][name] = std::move(property);
    // Keeps each name listed at most once: "a" and "b" added as required, then "a" again as
    // optional, leaves ["b"].
    const auto listed = std::find(required_.begin(), required_.end(), name);
    if (required && listed == required_.end()) {
        required_.push_back(name);
    } else if (!required && listed != required_.end()) {
        required_.erase(listed);
    }
    return *this;
}

tool tool_builder::build() const {
    tool built;
    built.name = name_;
    built.description = description_;
    built.input_schema = parameters_;
    // Written to the copy, so parameters_ keeps its own form. Assigning by key also turns a null
    // copy into an object.
    built.input_schema["type"] = "object";
    // In JSON Schema an absent "required" means nothing is required, so an empty list is left out.
    if (!required_.empty()) {
        built.input_schema["required"] = required_;
    }
    return built;
}

} // namespace mcp
