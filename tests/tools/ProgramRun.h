#pragma once

#include <map>
#include <string>
#include <vector>

// Runs a program as a user runs it from a shell and waits for it: its
// standard output and error together in one text, its exit status. The
// environment is this process's with the given changes (an empty value
// removes the variable), and the umask is 022.
struct ProgramRun {
    using Environment = std::map<std::string, std::string>;

    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string output;
    double cpuSeconds = 0.0;  // user and system time of the program, by Run
    double wallSeconds = 0.0; // from start to exit, by Run

    static ProgramRun Run(const std::vector<std::string>& arguments, const Environment& changes,
                          const std::string& outputFile);
    // The same on a terminal of its own, read until the output holds wanted
    // (or the program ends, or seconds pass); then the program is asked to
    // stop with SIGTERM. One that has not ended 10 s later is killed, and its
    // status is -1.
    static ProgramRun RunOnTerminalUntil(const std::vector<std::string>& arguments, const Environment& changes,
                                         const std::string& wanted, int seconds);
};
