#pragma once

namespace KS {

// libcurl's process-wide set-up, done once by the host before any root
// makes a request, and undone once at exit. The request layer never does it.
class CurlInitialization {
public:
    static bool Startup();
    static void Shutdown();
};

} // namespace KS
