/*
 * Starts an Xvfb child process and learns its display number through a pipe. The child writes the
 * number and a newline to the pipe, the constructor reads them byte by byte and builds the name,
 * and the destructor stops the child and waits for its end.
 */
#include "tools/VirtualDisplay.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Xvfb names its display once it takes connections; it has this long.
constexpr int kStartMilliseconds = 20000;

} // namespace

VirtualDisplay::VirtualDisplay()
{
    int ready[2];
    if (pipe(ready) != 0) {
        return;
    }
    mServer = fork();
    if (mServer == 0) {
        close(ready[0]);
        // Its start-up chatter is no test's output.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const std::string fd = std::to_string(ready[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end has to go: while it is open, a server that dies at start
    // leaves poll waiting out its time instead of seeing the pipe's end.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    while (mServer > 0 && poll(&wait, 1, kStartMilliseconds) > 0) {
        char c = 0;
        if (read(ready[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    close(ready[0]);
    if (!number.empty()) {
        mName = ":" + number;
    }
}

VirtualDisplay::~VirtualDisplay()
{
    if (mServer <= 0) {
        return;
    }
    kill(mServer, SIGTERM);
    int status = 0;
    while (waitpid(mServer, &status, 0) < 0 && errno == EINTR) {
    }
}
