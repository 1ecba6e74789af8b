/*
 * Runs a program with posix_spawn and gathers its output through a pipe. RunTool makes the pipe,
 * points the child's standard streams at it or at /dev/null, reads until the pipe ends, and only
 * then waits for the exit status. That order matters: a child that fills the pipe stops until
 * someone reads, so waiting first could hang both sides.
 */
#include "platform/ToolRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace KS {

namespace {

// What a tool says beyond this is read and dropped, so a chatty tool cannot fill memory.
constexpr size_t kMaxOutputBytes = 1 << 20;

std::string Trimmed(const std::string& text)
{
    const char* const blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The exit status of the child, or -1 when it did not exit by itself.
int Wait(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool ToolRunner::RunTool(const std::string& program, const std::vector<std::string>& arguments, std::string& output,
                         ErrorOutput errors, bool* started)
{
    output.clear();
    if (started != nullptr) {
        *started = false;
    }
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps both ends out of the started program; the copies that dup2 makes for its
    // standard streams do not carry the flag.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        output = std::strerror(errno);
        return false;
    }
    std::vector<std::string> words;
    words.reserve(arguments.size() + 1);
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must stay unchanged until the spawn is done.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (errors == kJoinErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the reading starts, or the read would never see the
    // end of the pipe.
    close(pipeEnds[1]);
    // posix_spawn returns the error number itself instead of setting errno.
    if (spawned != 0) {
        close(pipeEnds[0]);
        output = program + ": " + std::strerror(spawned);
        return false;
    }
    if (started != nullptr) {
        *started = true;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(pipeEnds[0], buffer, sizeof(buffer));
        if (count > 0) {
            // Keeps only what still fits: with 1,048,000 bytes held, 576 of the next 4096 are
            // added. Reading goes on after that so the child is not blocked.
            text.append(buffer, std::min(size_t(count), kMaxOutputBytes - std::min(kMaxOutputBytes, text.size())));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    const int status = Wait(child);
    output = Trimmed(text);
    return status == 0;
}

} // namespace KS
