#include "mcp/json.h"

namespace mcp {

namespace {

// The library's DOM builder with a nesting bound: its parser keeps its own
// stack, so refusing the level past the bound stops the parse before any
// recursive copy or dump could see the value.
class depth_limited_builder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    depth_limited_builder(json& value, std::string& error)
        : nlohmann::detail::json_sax_dom_parser<json>(value, false), error_(error) {}

    bool start_object(std::size_t count) { return enter() && json_sax_dom_parser::start_object(count); }
    bool end_object() { --depth_; return json_sax_dom_parser::end_object(); }
    bool start_array(std::size_t count) { return enter() && json_sax_dom_parser::start_array(count); }
    bool end_array() { --depth_; return json_sax_dom_parser::end_array(); }

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& failure) {
        error_ = failure.what();
        return json_sax_dom_parser::parse_error(position, token, failure);
    }

private:
    bool enter() {
        if (++depth_ > max_json_depth) {
            error_ = "JSON nested deeper than " + std::to_string(max_json_depth) + " levels";
            return false;
        }
        return true;
    }

    std::string& error_;
    int depth_ = 0;
};

} // namespace

bool parse_json(const std::string& text, json& value, std::string& error) {
    json parsed;
    depth_limited_builder builder(parsed, error);
    if (!json::sax_parse(text, &builder, json::input_format_t::json, true, false) || builder.is_errored()) {
        if (error.empty()) {
            error = "not a JSON text";
        }
        return false;
    }
    value = std::move(parsed);
    return true;
}

std::string dump_json(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::strict);
}

} // namespace mcp
