/*
 * Gives tests of an MCP server five small tools and one text resource. Four of the tools answer or
 * throw at once, from their arguments alone. "wait" instead blocks its handler in
 * wait_for_release() until the test calls release_waits(), and wait_until_held() lets the test
 * first make sure that calls have arrived. Its handler captures this, so the test_tools object
 * must outlive the server's use of it.
 */
#include "support/test_tools.h"

#include "mcp/mcp_exception.h"
#include "mcp/tool_builder.h"

namespace mcp_test {

mcp::json text_content(const std::string& text) {
    mcp::json item = mcp::json::object();
    // The JSON type keeps insertion order, so "type" goes in first to match replies that are
    // compared as bytes.
    item["type"] = "text";
    item["text"] = text;
    return mcp::json::array({item});
}

mcp::json readme_resource::metadata() const {
    return {{"uri", readme_uri}, {"name", "readme"}, {"mimeType", "text/plain"}};
}

mcp::json readme_resource::contents() const {
    return {{"uri", readme_uri}, {"mimeType", "text/plain"}, {"text", "The test server's one resource."}};
}

void test_tools::register_on(mcp::server& target) {
    target.register_tool(mcp::tool_builder("echo")
                             .with_description("Answers the text it is given.")
                             .with_string_param("text", "The text to answer.", true)
                             .build(),
                         [](const mcp::json& arguments, const std::string&) {
                             // find() also gives end() when the arguments are not an object, so an
                             // array gets the same refusal as a missing or non-string 'text'.
                             const auto text = arguments.find("text");
                             if (text == arguments.end() || !text->is_string()) {
                                 throw mcp::mcp_exception(mcp::error_code::invalid_params,
                                                          "USER_ERROR: 'text' must be a string.");
                             }
                             return text_content(text->get<std::string>());
                         });
    target.register_tool(mcp::tool_builder("add")
                             .with_description("Adds two numbers.")
                             .with_number_param("a", "The first number.", true)
                             .with_number_param("b", "The second number.", true)
                             .build(),
                         [](const mcp::json& arguments, const std::string&) {
                             const mcp::json& a = arguments.at("a");
                             const mcp::json& b = arguments.at("b");
                             // Two integers keep an integer answer: 1 and 2 give "3", while 1.5
                             // and 1.5 take the path below and give "3.0".
                             if (a.is_number_integer() && b.is_number_integer()) {
                                 return text_content(std::to_string(a.get<long long>() + b.get<long long>()));
                             }
                             return text_content(mcp::json(a.get<double>() + b.get<double>()).dump());
                         });
    target.register_tool(mcp::tool_builder("no_params").with_description("Shows the arguments it got.").build(),
                         [](const mcp::json& arguments, const std::string&) {
                             return text_content(arguments.dump());
                         });
    target.register_tool(mcp::tool_builder("fail").with_description("Always fails.").build(),
                         [](const mcp::json&, const std::string&) -> mcp::json {
                             throw mcp::mcp_exception(mcp::error_code::invalid_params,
                                                      "USER_ERROR: 'fail' always fails.\nFix: call another tool.");
                         });
    target.register_tool(mcp::tool_builder("wait")
                             .with_description("Answers once the test releases it.")
                             .with_string_param("text", "Answered back once released.", false)
                             .build(),
                         [this](const mcp::json& arguments, const std::string&) {
                             wait_for_release();
                             return text_content(arguments.value("text", "released"));
                         });
}

mcp::json test_tools::wait_for_release() {
    std::unique_lock<std::mutex> lock(mutex_);
    // Both sides wait on one condition variable, so notify_all() is needed: a single wake-up could
    // go to another held call, whose condition is still false.
    ++held_;
    changed_.notify_all();
    // Once released_ is set this returns without letting go of the mutex, so the brief rise in
    // held_ of a later call is not seen by wait_until_held().
    changed_.wait(lock, [this] { return released_; });
    --held_;
    return nullptr;
}

void test_tools::release_waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing sets this back, so an object can hold calls only until its first release.
    released_ = true;
    changed_.notify_all();
}

void test_tools::wait_until_held(int count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return held_ >= count; });
}

} // namespace mcp_test
