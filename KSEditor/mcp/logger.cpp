/*
 * Writes the server's diagnostics to standard error or to a replacement sink. The log template
 * builds a complete line on the caller's own stream, starting with write_prefix, and then passes
 * it to write, whose mutex keeps lines of different threads from mixing. Callers run
 * client-supplied text through request_text first.
 */
#include "mcp/logger.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace mcp {

logger& logger::instance() {
    static logger shared;
    return shared;
}

void logger::write_prefix(std::ostringstream& line, log_level level) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    char stamp[32] = "";
    // localtime_r: any thread may log at the same time.
    if (localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    }
    // Indexed by the value of log_level, so the order must match the enumerators: warning is 2 and
    // takes the third tag.
    static const char* const tags[] = {"\x1b[36m[DEBUG]\x1b[0m ", "\x1b[32m[INFO]\x1b[0m ",
                                       "\x1b[33m[WARNING]\x1b[0m ", "\x1b[31m[ERROR]\x1b[0m "};
    line << stamp << ' ' << tags[static_cast<int>(level)];
}

void logger::write(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sink_) {
        // Called with mutex_ held, so a sink must neither log nor call set_sink.
        sink_(line);
        return;
    }
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void logger::set_sink(sink line_sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(line_sink);
}

std::string request_text(std::string_view text) {
    constexpr std::size_t max_bytes = 256;
    static const char digits[] = "0123456789abcdef";
    text = text.substr(0, max_bytes);
    std::string safe;
    safe.reserve(text.size());
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        // A newline, 0x0a, becomes the four characters \x0a. The comparison needs the unsigned
        // byte: where char is signed, UTF-8 bytes from 0x80 up would be negative and count as
        // control bytes.
        if (byte < 0x20 || byte == 0x7f) {
            safe += "\\x";
            safe += digits[byte >> 4];
            safe += digits[byte & 0x0f];
        } else {
            safe += character;
        }
    }
    return safe;
}

} // namespace mcp
