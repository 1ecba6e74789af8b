#include "platform/DesktopURLOpener.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "core/Log.h"

extern char** environ;

namespace KS {

namespace {

constexpr const char* kOpener = "xdg-open";

void Reap(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

void DesktopURLOpener::Open(const char* address)
{
    if (address == nullptr || address[0] == '\0') {
        KS_ERROR("Web address not opened: it is empty");
        return;
    }
    // posix_spawnp takes writable strings.
    std::string program = kOpener;
    std::string argument = address;
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    int error = posix_spawnp(&child, program.c_str(), nullptr, nullptr, arguments, environ);
    if (error != 0) {
        // The address stays out of the log: it may carry a token.
        KS_ERROR("Web address not opened: %s did not start: %s", kOpener, std::strerror(error));
        return;
    }
    // The opener hands the address to the browser and exits; waiting here would stall the frame.
    std::thread(Reap, child).detach();
}

} // namespace KS
