#pragma once

#include <string>
#include <vector>

namespace KS {

// Runs a command-line tool to its end as a child process, given its program
// path and an argument vector (never a shell), and collects what it printed.
// Blocks the caller until the tool exits.
class ToolRunner {
public:
    enum ErrorOutput { kJoinErrors, kDropErrors };

    // True when the tool ran and exited with status 0. output: standard
    // output (and standard error, joined, with kJoinErrors) trimmed of white
    // space; when the tool cannot start, the reason, false and started false.
    static bool RunTool(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                        ErrorOutput errors = kJoinErrors, bool* started = nullptr);
};

} // namespace KS
