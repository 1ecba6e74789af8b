/*
 * Starts a program as a child process and hands back its exit status together with what it
 * printed. Run sends the output to a file, waits for the end without a time limit and measures
 * wall and CPU time. RunOnTerminalUntil gives the child a pseudo-terminal, reads along until a
 * wanted text or a deadline, then has the child stop. Both go through Exec in the child.
 */
#include "tools/ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::chrono::seconds kStopWait{10};

// In the child, just before exec: what the changes ask for, then the program.
[[noreturn]] void Exec(const std::vector<std::string>& arguments, const ProgramRun::Environment& changes)
{
    // An empty value removes the variable, so {"DISPLAY", ""} leaves no DISPLAY at all; names not
    // listed are inherited.
    for (const auto& [name, value] : changes) {
        if (value.empty()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    // File modes must not depend on the caller's umask: a file created with 0666 comes out as
    // 0644.
    umask(022);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    // No PATH search happens, so the first argument must be a path. execv returns only on failure,
    // and _exit then skips the exit handlers and stdio buffers copied from the parent.
    execv(argv[0], argv.data());
    _exit(127);
}

int StatusOf(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

ProgramRun ProgramRun::Run(const std::vector<std::string>& arguments, const Environment& changes,
                           const std::string& outputFile)
{
    ProgramRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int out = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) {
            _exit(127);
        }
        // Both streams share one file offset, so neither overwrites the other.
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        close(out);
        Exec(arguments, changes);
    }
    if (child < 0) {
        return run;
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this child alone, where RUSAGE_CHILDREN would add up earlier runs
    // too.
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::ifstream in(outputFile, std::ios::binary);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

ProgramRun ProgramRun::RunOnTerminalUntil(const std::vector<std::string>& arguments, const Environment& changes,
                                          const std::string& wanted, int seconds)
{
    ProgramRun run;
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        Exec(arguments, changes);
    }
    if (child < 0) {
        return run;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    bool ended = false;
    // The whole output is searched each time, so a text split between two reads is still found.
    while (run.output.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < end) {
        pollfd ready{terminal, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            ended = true;  // the program closed its terminal: it ended
            break;
        }
        run.output.append(buffer, size_t(got));
    }
    if (!ended) {
        kill(child, SIGTERM);
    }
    // A program that does not stop when asked to is stopped for good.
    const auto asked = std::chrono::steady_clock::now();
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() - asked < kStopWait) {
        usleep(20000);
    }
    // Still running after kStopWait: StatusOf only reaps the killed child, and run.status keeps
    // its initial value.
    if (done == 0) {
        kill(child, SIGKILL);
        StatusOf(child);
    } else {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Whatever it wrote while it stopped.
    char buffer[4096];
    for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) {
        run.output.append(buffer, size_t(got));
    }
    close(terminal);
    return run;
}
