// Writes a tool's input schema one parameter at a time: one builder per tool, a chain of calls, then build().
#pragma once

#include "mcp/json.h"
#include "mcp/tool.h"

#include <string>
#include <vector>

namespace mcp {

class tool_builder {
public:
    explicit tool_builder(const std::string& name);

    tool_builder& with_description(const std::string& description);
    tool_builder& with_string_param(const std::string& name, const std::string& description, bool required);
    tool_builder& with_number_param(const std::string& name, const std::string& description, bool required);
    tool_builder& with_boolean_param(const std::string& name, const std::string& description, bool required);
    // {"type": type_name, "description": description}
    tool_builder& add_param(const std::string& name, const std::string& description, const std::string& type_name,
                            bool required);
    tool_builder& with_array_param(const std::string& name, const std::string& description,
                                   const std::string& item_type_name, bool required);
    tool_builder& with_object_param(const std::string& name, const std::string& description, const json& properties,
                                    bool required);
    // A copy of schema in its own key order, with "description" set by key.
    tool_builder& with_schema_param(const std::string& name, const std::string& description, const json& schema,
                                    bool required);

    // The builder is left unchanged and could build again.
    tool build() const;

private:
    tool_builder& set_property(const std::string& name, json property, bool required);

    std::string name_;
    std::string description_;
    json parameters_;                    // null until the first parameter, then {"properties": {...}}
    std::vector<std::string> required_;  // in call order
};

} // namespace mcp
