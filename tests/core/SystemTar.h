/*
 * Starts tar as a child process, looked up on PATH, and collects what it prints. RunSystemTar does
 * the work through a pipe, ListWithSystemTar asks it for a verbose listing, and Lines splits the
 * text so that a test can compare entries one by one.
 */
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// The system tar, run as a user would, to check what a package holds.
struct ChildResult {
    // Stays -1 when the pipe or the spawn fails, or when tar ends by a signal instead of exiting.
    int exitStatus = -1;
    std::string output;
};

// Runs the system tar with an argument vector (no shell) and captures its stdout.
inline ChildResult RunSystemTar(std::vector<std::string> arguments)
{
    ChildResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    arguments.insert(arguments.begin(), "tar");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = -1;
    int spawned = posix_spawnp(&child, "tar", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading, or read would never report the
    // end of the output.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        result.output.append(buffer, size_t(got));
    }
    // The output is drained before the wait, so a listing larger than the pipe can't block tar
    // while the parent waits for it.
    close(pipeEnds[0]);
    int status = 0;
    if (spawned == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

inline ChildResult ListWithSystemTar(const std::string& package)
{
    return RunSystemTar({"-tvf", package});
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

