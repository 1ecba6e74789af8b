// kestrine-editor: the Kestrine editor. Opens a project folder given on the
// command line, else the last one; --screenshot draws headless;
// --shakedown-test runs the scene-capture harness.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/EditorClient_Linux.h"
#include "shell/Shakedown.h"

namespace {

// Printed to stdout because the user asked for it; complaints about arguments go to stderr
// instead.
void PrintUsage()
{
    std::printf("Usage: kestrine-editor [options] [PROJECT_FOLDER]\n"
                "\n"
                "Opens the editor on PROJECT_FOLDER (or its .ksp file), else on the project\n"
                "opened last unless Alt is held at start. Settings are kept in\n"
                "$XDG_CONFIG_HOME/Kestrine (~/.config/Kestrine without it).\n"
                "\n"
                "Options:\n"
                "  --screenshot PATH  draw headless (EGL, no display needed) at a fixed delta and\n"
                "                     write the window's last frame as a PNG file\n"
                "  --frames N         stop after N frames\n"
                "  --light, --dark    this theme instead of the desktop's\n"
                "  --shakedown-test PROJECT --shakedown-out FOLDER\n"
                "                     play every scene at PROJECT's top level ten seconds each,\n"
                "                     writing FOLDER/shakedown.log and a PNG per scene; exits 0,\n"
                "                     or 1 at the first failure (headless without a display)\n"
                "  --help             print this text\n");
}

} // namespace

// Exits with 0 after a good run or --help, 1 when the client fails to start or its run fails, and
// 2 for a bad argument.
int main(int argc, char** argv)
{
    KS::EditorClientOptions options;
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        // An option that needs a value but comes last matches none of the value branches;
        // --screenshot and --frames then end up as bad arguments.
        const bool hasValue = index + 1 < argc;
        if (argument == "--help" || argument == "-h") {
            PrintUsage();
            return 0;
        } else if (argument == "--screenshot" && hasValue) {
            options.screenshot = argv[++index];
        } else if (argument == "--frames" && hasValue) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++index], &end, 10);
            // The whole text must be a number: "12x" stops at the x and an empty value moves
            // nothing, so both are refused. A number too large for long comes back as its limit,
            // which the range check rejects.
            if (end == argv[index] || *end != '\0' || frames < 1 || frames > 1000000) {
                std::fprintf(stderr, "kestrine-editor: --frames takes 1 to 1000000\n");
                return 2;
            }
            options.frames = int(frames);
        } else if (argument == "--shakedown-test" || argument == "--shakedown-out") {
            // Read by the harness below; one last without a value is passed over.
            index += hasValue ? 1 : 0;
        } else if (argument == "--light" || argument == "--dark") {
            // When both are given, the later one wins.
            options.theme = argument == "--dark" ? 1 : 0;
        } else if (!argument.empty() && argument[0] != '-' && options.projectFolder.empty()) {
            // Only one bare argument is taken as the project; a second falls through to the error
            // below.
            options.projectFolder = argument;
        } else {
            std::fprintf(stderr, "kestrine-editor: bad argument '%s' (see --help)\n", argument.c_str());
            return 2;
        }
    }
    // The harness goes through the same arguments itself. Its project replaces a PROJECT_FOLDER
    // given beside it.
    if (KS::Shakedown::ParseCommandLine(argc, argv)) {
        options.shakedown = true;
        options.projectFolder = KS::Shakedown::ProjectPath();
    }
    KS::EditorClient_Linux client;
    if (!client.Initialize(options)) {
        return 1;
    }
    const bool ok = client.Update();
    // Shutdown runs whether or not Update succeeded, and the result is kept for the exit status.
    client.Shutdown();
    return ok ? 0 : 1;
}
