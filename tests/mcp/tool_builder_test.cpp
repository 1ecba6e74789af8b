// The tool builder's schemas as clients read them, byte for byte.
#include "mcp/tool_builder.h"

#include <gtest/gtest.h>

namespace mcp_test {
namespace {

// Each row pairs a builder with the exact text its tool must serialise to. Strings are compared,
// not parsed values, so a change in key order fails here even when the schema means the same.
TEST(ToolBuilderTest, SchemasAreWrittenInTheirFixedForms) {
    // This schema has a property called "type" and a "required" list of its own. Both must stay
    // nested inside the parameter and not mix with the tool's own "type" and "required".
    const mcp::json typed_items = mcp::json::parse(
        R"({"type":"array","items":{"type":"object","properties":{"type":{"type":"string"}},"required":["type"]}})");
    // Here "description" is present and comes first, so the row using it shows that the new text
    // replaces "old" in place. typed_items has none, and there the description is added at the
    // end.
    const mcp::json described = mcp::json::parse(R"({"description":"old","type":"integer","minimum":0})");
    struct row {
        const char* what;
        mcp::tool_builder builder;
        const char* record;
    };
    // The forms the rows fix: without parameters the schema is only {"type":"object"}; with them
    // "properties" comes ahead of "type". "required" comes last, in the order the parameters were
    // added, and is left out when it would be empty. Adding "a", "b" and then "a" as a number
    // leaves "a" in first place with its new type and lists it once in "required"; adding "a"
    // again as optional takes it off that list.
    const row rows[] = {
        {"no parameter", mcp::tool_builder("t").with_description("d"),
         R"({"name":"t","description":"d","inputSchema":{"type":"object"}})"},
        {"no description", mcp::tool_builder("t"), R"({"name":"t","description":"","inputSchema":{"type":"object"}})"},
        {"all optional", mcp::tool_builder("t").with_string_param("s", "S", false).with_boolean_param("f", "F", false),
         R"({"name":"t","description":"","inputSchema":{"properties":{"s":{"type":"string","description":"S"},)"
         R"("f":{"type":"boolean","description":"F"}},"type":"object"}})"},
        {"required b then a", mcp::tool_builder("t").with_number_param("b", "B", true).with_string_param("a", "A", true),
         R"({"name":"t","description":"","inputSchema":{"properties":{"b":{"type":"number","description":"B"},)"
         R"("a":{"type":"string","description":"A"}},"type":"object","required":["b","a"]}})"},
        {"an optional array", mcp::tool_builder("t").with_array_param("tags", "d", "string", false),
         R"({"name":"t","description":"","inputSchema":{"properties":{"tags":{"type":"array","description":"d",)"
         R"("items":{"type":"string"}}},"type":"object"}})"},
        {"an object", mcp::tool_builder("t").with_object_param("o", "O", {{"x", {{"type", "number"}}}}, true),
         R"({"name":"t","description":"","inputSchema":{"properties":{"o":{"type":"object","description":"O",)"
         R"("properties":{"x":{"type":"number"}}}},"type":"object","required":["o"]}})"},
        {"a schema with its own required", mcp::tool_builder("t").with_schema_param("items", "Rows.", typed_items, false),
         R"({"name":"t","description":"","inputSchema":{"properties":{"items":{"type":"array","items":{"type":"object",)"
         R"("properties":{"type":{"type":"string"}},"required":["type"]},"description":"Rows."}},"type":"object"}})"},
        {"a schema with a description", mcp::tool_builder("t").with_schema_param("n", "new", described, true),
         R"({"name":"t","description":"","inputSchema":{"properties":{"n":{"description":"new","type":"integer",)"
         R"("minimum":0}},"type":"object","required":["n"]}})"},
        {"a custom type", mcp::tool_builder("t").add_param("i", "I", "integer", true),
         R"({"name":"t","description":"","inputSchema":{"properties":{"i":{"type":"integer","description":"I"}},)"
         R"("type":"object","required":["i"]}})"},
        {"a name added again keeps its place", mcp::tool_builder("t")
                                                   .with_string_param("a", "first", true)
                                                   .with_string_param("b", "B", true)
                                                   .with_number_param("a", "second", true),
         R"({"name":"t","description":"","inputSchema":{"properties":{"a":{"type":"number","description":"second"},)"
         R"("b":{"type":"string","description":"B"}},"type":"object","required":["a","b"]}})"},
        {"a name added again as optional", mcp::tool_builder("t")
                                               .with_string_param("a", "A", true)
                                               .with_string_param("a", "A", false),
         R"({"name":"t","description":"","inputSchema":{"properties":{"a":{"type":"string","description":"A"}},)"
         R"("type":"object"}})"},
    };
    for (const row& each : rows) {
        // The rows are const, so build() has to be callable on a const builder.
        const mcp::tool built = each.builder.build();
        EXPECT_EQ(built.to_json().dump(), each.record) << each.what;
        // The builder is unchanged by building.
        EXPECT_EQ(each.builder.build().to_json(), built.to_json()) << each.what;
    }
    // The caller's schema must come out without the "Rows." description, which belongs only in the
    // builder's copy.
    EXPECT_EQ(typed_items.dump(),
              R"({"type":"array","items":{"type":"object","properties":{"type":{"type":"string"}},"required":["type"]}})");
}

} // namespace
} // namespace mcp_test
