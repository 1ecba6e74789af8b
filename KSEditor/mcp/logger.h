// The protocol server's own diagnostics: one timestamped, colour-tagged line
// per event on standard error, apart from the engine's log.
#pragma once

#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>

namespace mcp {

enum class log_level : int { debug = 0, info = 1, warning = 2, error = 3 };

class logger {
public:
    // Receives each finished line without its newline.
    using sink = std::function<void(const std::string& line)>;

    static logger& instance();

    // The values are written one after another with the stream conventions.
    template <typename... Values>
    void log(log_level level, const Values&... values) {
        if (static_cast<int>(level) < minimum_level_) {
            return;
        }
        std::ostringstream line;
        write_prefix(line, level);
        (line << ... << values);
        write(line.str());
    }

    // Where lines go; an empty sink restores standard error (tests read lines through their own).
    void set_sink(sink line_sink);

private:
    logger() = default;
    static void write_prefix(std::ostringstream& line, log_level level);
    void write(const std::string& line);

    int minimum_level_ = static_cast<int>(log_level::info);
    std::mutex mutex_;
    sink sink_;
};

// Text a request brought (header values, method names, client names, parser
// messages) made safe for one log line: cut at 256 bytes, control bytes as \xNN,
// so no client forges a line or sends escape sequences to the user's terminal.
std::string request_text(std::string_view text);

} // namespace mcp
