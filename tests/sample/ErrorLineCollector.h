#pragma once

#include <cstddef>
#include <string>

// Catches every line the engine reports as an error while it stands, as a
// host's logger callbacks do: the error channel whole, and lines of the
// message channel that say "error" or carry a failed warning assertion. The
// designer's lines tagged Error are read from the current root's debug log on
// asking. Every line still goes to stderr. The callbacks are process-wide,
// so one collector at a time.
class ErrorLineCollector {
public:
    ErrorLineCollector();
    ~ErrorLineCollector();
    ErrorLineCollector(const ErrorLineCollector&) = delete;
    ErrorLineCollector& operator=(const ErrorLineCollector&) = delete;

    // Adds the current root's designer log lines tagged Error.
    void CollectDesignerErrors();

    // Every error line so far.
    size_t Count() const;
    // The first kKeptLines of them, one a line, for a failure message.
    std::string Text() const;

    static constexpr size_t kKeptLines = 32;
};
