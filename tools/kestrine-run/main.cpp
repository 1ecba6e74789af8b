// kestrine-run: drives the engine headless through its C host interface. It
// loads a project folder, runs frames with a fixed delta and no input, prints
// the engine's log, and names the designer debug log the run wrote to.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "api/HostInterface.h"
#include "platform/HostPlatform.h"

namespace {

constexpr long long kDefaultFrames = 60;
constexpr double kDefaultDelta = 1.0 / 60.0;
// A run this long is a typing mistake, not a test.
constexpr long long kMaxFrames = 100000000;

enum ExitStatus { kSucceeded = 0, kFailed = 1, kBadArguments = 2 };

struct Options {
    std::string folder;
    long long frames = kDefaultFrames;
    double seconds = -1.0;  // below 0: run the frame count instead
    double delta = kDefaultDelta;
    std::string debugLog;   // base name of the .log and .idx files; empty: a new temporary folder
    bool help = false;
};

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: kestrine-run [options] PROJECT_FOLDER\n"
                 "\n"
                 "Loads the project file (.ksp) of PROJECT_FOLDER through the engine's C host\n"
                 "interface, loads its start scene when it names one, and runs frames with a\n"
                 "fixed delta, feeding no input. The engine's log goes to standard output, its\n"
                 "errors to standard error; at the end the designer debug log files are named.\n"
                 "\n"
                 "PROJECT_FOLDER may also be the .ksp file itself. In a folder, <folder name>.ksp\n"
                 "is taken, else the folder's only .ksp file.\n"
                 "\n"
                 "Options:\n"
                 "  --frames N      run N frames (default %lld)\n"
                 "  --seconds S     run S seconds of game time instead: S / delta frames, rounded up\n"
                 "  --delta D       fixed frame delta in seconds, above 0 (default 1/60)\n"
                 "  --debug-log B   write the designer debug log to B.log and B.idx\n"
                 "                  (default: a new folder under the system temporary folder)\n"
                 "  --help          print this text\n"
                 "\n"
                 "Exit status: 0 when the project loaded and the frames ran, 1 when the project\n"
                 "or its start scene did not load, 2 for bad arguments.\n",
                 kDefaultFrames);
}

bool ParseCount(const char* text, long long& value)
{
    char* end = nullptr;
    errno = 0;
    long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < 0 || parsed > kMaxFrames) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseSeconds(const char* text, double& value)
{
    char* end = nullptr;
    errno = 0;
    double parsed = std::strtod(text, &end);
    if (errno != 0 || end == text || *end != '\0' || !std::isfinite(parsed) || parsed < 0.0) {
        return false;
    }
    value = parsed;
    return true;
}

// False, with the reason printed, for anything but a well-formed command line.
bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int index = 1; index < argc; ++index) {
        std::string argument = argv[index];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return true;
        }
        bool takesValue = argument == "--frames" || argument == "--seconds" || argument == "--delta" ||
                          argument == "--debug-log";
        if (takesValue) {
            if (index + 1 >= argc) {
                std::fprintf(stderr, "kestrine-run: %s needs a value\n", argument.c_str());
                return false;
            }
            const char* value = argv[++index];
            bool valid = true;
            if (argument == "--frames") {
                valid = ParseCount(value, options.frames);
            } else if (argument == "--seconds") {
                valid = ParseSeconds(value, options.seconds);
            } else if (argument == "--delta") {
                valid = ParseSeconds(value, options.delta) && options.delta > 0.0;
            } else {
                options.debugLog = value;
                valid = !options.debugLog.empty();
            }
            if (!valid) {
                std::fprintf(stderr, "kestrine-run: bad value for %s: \"%s\"\n", argument.c_str(), value);
                return false;
            }
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "kestrine-run: unknown option %s\n", argument.c_str());
            return false;
        } else if (options.folder.empty()) {
            options.folder = argument;
        } else {
            std::fprintf(stderr, "kestrine-run: one project folder only\n");
            return false;
        }
    }
    if (options.folder.empty()) {
        std::fprintf(stderr, "kestrine-run: no project folder given (see --help)\n");
        return false;
    }
    return true;
}

// The frames to run: the count, or enough frames to cover the game time asked for.
bool FrameCount(const Options& options, long long& frames)
{
    if (options.seconds < 0.0) {
        frames = options.frames;
        return true;
    }
    double needed = std::ceil(options.seconds / options.delta);
    if (!(needed <= double(kMaxFrames))) {
        std::fprintf(stderr, "kestrine-run: %g s at %g s a frame is more than %lld frames\n", options.seconds,
                     options.delta, kMaxFrames);
        return false;
    }
    frames = (long long)needed;
    return true;
}

// The project file of a folder (or the file itself); empty, with the reason printed, when there is none.
std::filesystem::path FindProjectFile(const std::string& argument)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path given(argument);
    if (fs::is_regular_file(given, error)) {
        // The engine takes the project folder from the path as written; "./" would name it only vaguely.
        fs::path absolute = fs::absolute(given, error);
        if (error) {
            std::fprintf(stderr, "kestrine-run: cannot resolve %s: %s\n", argument.c_str(), error.message().c_str());
            return {};
        }
        return absolute.lexically_normal();
    }
    if (!fs::is_directory(given, error)) {
        std::fprintf(stderr, "kestrine-run: %s is neither a project folder nor a project file\n", argument.c_str());
        return {};
    }
    fs::path folder = fs::absolute(given, error).lexically_normal();
    std::string folderName = folder.has_filename() ? folder.filename().string() : folder.parent_path().filename().string();
    fs::path named = folder / (folderName + ".ksp");
    if (fs::is_regular_file(named, error)) {
        return named;
    }
    std::vector<fs::path> found;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().extension() == ".ksp" && entry->is_regular_file(error)) {
            found.push_back(entry->path());
        }
    }
    if (error) {
        std::fprintf(stderr, "kestrine-run: cannot list %s: %s\n", folder.c_str(), error.message().c_str());
        return {};
    }
    if (found.size() != 1) {
        std::fprintf(stderr, "kestrine-run: %s holds %zu .ksp files; name the one to run\n", folder.c_str(),
                     found.size());
        return {};
    }
    return found.front();
}

// A fresh folder for this run's designer debug log.
std::string TemporaryDebugLog()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "kestrine-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "kestrine-run: cannot make a folder for the debug log: %s\n", std::strerror(errno));
        return {};
    }
    return pattern + "/debug";
}

void PrintLogLine(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void PrintErrorLine(const char* line)
{
    std::fprintf(stderr, "error: %s\n", line);
}

void ReportCurrentScene(const std::string& path)
{
    std::printf("Scene %s: %d objects\n", path.c_str(), GetCurrentSceneObjectCount());
}

void ReportDebugLog()
{
    DebugLogInfo log{};
    if (!GetDebugLogInfo(&log)) {
        std::printf("Designer debug log: none (this root keeps no designer debug log)\n");
        return;
    }
    std::printf("Designer debug log: %s (%d lines; index %s)\n", log.logPath, int(log.lineCount),
                log.indexPath != nullptr ? log.indexPath : "");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        return kBadArguments;
    }
    if (options.help) {
        PrintUsage(stdout);
        return kSucceeded;
    }
    long long frames = 0;
    if (!FrameCount(options, frames)) {
        return kBadArguments;
    }
    std::filesystem::path projectFile = FindProjectFile(options.folder);
    if (projectFile.empty()) {
        return kFailed;
    }
    std::string debugLog = options.debugLog.empty() ? TemporaryDebugLog() : options.debugLog;

    SetLoggerCallbacks(PrintLogLine, PrintErrorLine);
    // Without a sound card a game stays silent after one log line; the run goes on.
    KS::HostPlatform::Install();
    std::printf("Loading %s\n", projectFile.c_str());
    if (!LoadProject(projectFile.c_str())) {
        std::fprintf(stderr, "kestrine-run: the project did not load\n");
        DisposeEngine();
        return kFailed;
    }
    if (!debugLog.empty()) {
        SetDebugLogFile(debugLog.c_str());
    }

    ProjectInfo info{};
    GetProjectInfo(&info);
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    std::printf("Project \"%s\", stage %d x %d\n", info.title != nullptr ? info.title : "", width, height);
    // No window: the stage is shown at its own size.
    SetWindowSize(width, height);

    if (info.firstScene != nullptr && info.firstScene[0] != '\0') {
        std::filesystem::path relative = std::filesystem::path(info.firstScene).lexically_normal();
        // The file names the scene; it may not lead the run out of the project folder.
        if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) {
            std::fprintf(stderr, "kestrine-run: the start scene %s lies outside the project folder\n", info.firstScene);
            DisposeEngine();
            return kFailed;
        }
        std::string scene = (projectFile.parent_path() / relative).string();
        if (!LoadScene(scene.c_str())) {
            std::fprintf(stderr, "kestrine-run: the start scene %s did not load\n", scene.c_str());
            ReportDebugLog();
            DisposeEngine();
            return kFailed;
        }
        ReportCurrentScene(scene);
    } else {
        std::printf("The project names no start scene\n");
    }

    SetFixedDelta(float(options.delta));
    for (long long frame = 0; frame < frames; ++frame) {
        RunFrame();
    }
    std::printf("Ran %lld frames of %g s\n", frames, options.delta);
    ReportDebugLog();
    DisposeEngine();
    KS::HostPlatform::Uninstall();
    SetLoggerCallbacks(nullptr, nullptr);
    return kSucceeded;
}
