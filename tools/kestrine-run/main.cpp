// kestrine-run: drives the engine through its C host interface. It loads a
// project folder and a scene, plays it in a player root (or, with --editor,
// shows it in the editor root) and shows the frames in a window whose mouse
// and keys reach the game when there is a display, in real time; or runs
// them undrawn, or headless to write the last one as a PNG file, at a fixed
// delta. It prints the engine's log and names the designer debug log the run
// wrote to. It also plays an exported game's data package, and as the
// player an exported game runs (carrying its shaders inside it) plays the
// "data.kpk" beside it when it is given nothing.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/EngineUtilities.h"
#include "platform/EmbeddedFiles.h"
#include "platform/FramePacer.h"
#include "platform/HostInputQueue.h"
#include "platform/HostPlatform.h"
#include "platform/PngImageWriter.h"
#include "platform/SDLInputTranslator.h"
#include "platform/SDLWindowContext.h"
#include "platform/UserFolder.h"
#include "render/SceneRenderer.h"

// The build's shaders and programs (PlayerResources.cpp, written by cmake/EmbedFiles.cmake).
extern const KS::EmbeddedFile kPlayerResources[];
extern const size_t kPlayerResources_COUNT;

namespace {

constexpr long long kDefaultFrames = 60;
// The data package an exported game keeps beside its player.
constexpr const char* kGamePackageName = "data.kpk";
constexpr double kDefaultDelta = 1.0 / 60.0;
// A window's frames a second where the display's swap does not hold them.
constexpr double kDefaultFrameCap = 60.0;
// A run this long is a typing mistake, not a test.
constexpr long long kMaxFrames = 100000000;
// The play-mode instance the game runs in.
constexpr int kPlayerInstance = 0;

enum ExitStatus { kSucceeded = 0, kFailed = 1, kBadArguments = 2 };

struct Options {
    std::string folder;
    long long frames = kDefaultFrames;
    double seconds = -1.0;  // below 0: run the frame count instead
    double delta = kDefaultDelta;  // without a window
    double frameCap = kDefaultFrameCap;  // in a window; 0: none of ours
    std::string debugLog;   // base name of the .log and .idx files; empty: under the user's state folder
    std::string scene;      // project-relative; empty: the project's start scene
    std::string screenshot; // PNG written after the frames, drawn headless; empty: none
    bool editor = false;    // show the scene in the editor root instead of playing it
    bool help = false;
};

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: kestrine-run [options] PROJECT_FOLDER | GAME.kpk\n"
                 "\n"
                 "Loads the project file (.ksp) of PROJECT_FOLDER through the engine's C host\n"
                 "interface and plays its start scene, when it names one, as a game: in a player\n"
                 "root, where animations, cameras, shakes and actions run. With a display\n"
                 "(DISPLAY or WAYLAND_DISPLAY) the frames are shown in a window whose mouse and\n"
                 "keys go to the game, closed early by the user; game time there follows the\n"
                 "clock on the wall, and frames are held to the display's refresh or to\n"
                 "--max-fps. A display where no window opens ends the run with a line starting\n"
                 "\"No window\". Without a display the frames run undrawn, with no input, at a\n"
                 "fixed delta. With --screenshot they are drawn headless (EGL, no display\n"
                 "needed) at the fixed delta and the last frame is written as a PNG file; the\n"
                 "run fails when an asset of the scene did not load. The engine's log goes to standard\n"
                 "output, its errors to standard error; on a terminal a long run reports its\n"
                 "progress once a second. Ctrl-C (SIGINT) or SIGTERM ends the frames early, as\n"
                 "closing the window does, and so does the game's own quit action; its window\n"
                 "action switches the window between full screen and windowed. Save games go to\n"
                 "$XDG_DATA_HOME/Kestrine/Saves/<project name> (~/.local/share without it). At\n"
                 "the end the designer debug log files are named.\n"
                 "\n"
                 "PROJECT_FOLDER may also be the .ksp file itself. In a folder, <folder name>.ksp\n"
                 "is taken, else the folder's only .ksp file. A game data package (.kpk, as the\n"
                 "editor exports it) is played from the package alone, with no designer debug log\n"
                 "and its saves under the game's title. Given nothing, the run plays the data.kpk\n"
                 "beside the program: a game exported from the editor is this program, named\n"
                 "after the game, with its data.kpk beside it.\n"
                 "\n"
                 "Options:\n"
                 "  --frames N      run N frames (default %lld)\n"
                 "  --seconds S     run S seconds instead: in a window S seconds of the clock on\n"
                 "                  the wall, else S / delta frames, rounded up (of --frames and\n"
                 "                  --seconds the last one given counts)\n"
                 "  --delta D       fixed frame delta in seconds, above 0, of a run without a\n"
                 "                  window (default 1/60)\n"
                 "  --max-fps N     in a window, at most N frames a second (default 60; 0: as\n"
                 "                  many as the display takes)\n"
                 "  --debug-log B   write the designer debug log to B.log and B.idx, replacing\n"
                 "                  them (default: <project name>-debug.log and .idx in\n"
                 "                  $XDG_STATE_HOME/Kestrine, ~/.local/state/Kestrine without it)\n"
                 "  --scene PATH    load this scene (relative to the project folder) instead of\n"
                 "                  the start scene\n"
                 "  --screenshot F  draw headless and write the image after the last frame to F\n"
                 "                  (PNG, the stage's size); checked to be writable before the\n"
                 "                  frames run; with --frames 0 one frame runs, to be drawn\n"
                 "  --editor        show the scene in the editor root instead of playing it: the\n"
                 "                  scene as the editor loads it, nothing plays by itself\n"
                 "  --help          print this text\n"
                 "\n"
                 "Exit status: 0 when the project loaded and the frames ran, 1 when the project\n"
                 "file, the game package or its scene did not load (a damaged file included),\n"
                 "the project names no start scene and none was given, no window opened\n"
                 "on the display, or the screenshot cannot be or was not written, 2 for bad\n"
                 "arguments (nothing given and no data.kpk beside the program among them).\n",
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
        if (argument == "--editor") {
            options.editor = true;
            continue;
        }
        bool takesValue = argument == "--frames" || argument == "--seconds" || argument == "--delta" ||
                          argument == "--max-fps" ||
                          argument == "--debug-log" || argument == "--scene" || argument == "--screenshot";
        if (takesValue) {
            if (index + 1 >= argc) {
                std::fprintf(stderr, "kestrine-run: %s needs a value\n", argument.c_str());
                return false;
            }
            const char* value = argv[++index];
            bool valid = true;
            if (argument == "--frames") {
                // The last of --frames and --seconds counts: a script's default gives way to its caller's.
                valid = ParseCount(value, options.frames);
                options.seconds = -1.0;
            } else if (argument == "--seconds") {
                valid = ParseSeconds(value, options.seconds);
            } else if (argument == "--delta") {
                valid = ParseSeconds(value, options.delta) && options.delta > 0.0;
            } else if (argument == "--max-fps") {
                valid = ParseSeconds(value, options.frameCap);
            } else {
                std::string& text = argument == "--debug-log" ? options.debugLog
                                    : argument == "--scene"   ? options.scene
                                                              : options.screenshot;
                text = value;
                valid = !text.empty();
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
    return true;
}

// The folder of the running program, links resolved; empty when unknown.
std::filesystem::path ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

// What the run plays: a project file, or a game data package.
struct GameSource {
    std::filesystem::path projectFile;  // empty for a package
    std::filesystem::path package;      // empty for a project

    bool IsPackage() const { return !package.empty(); }
};

bool IsPackageFile(const std::string& argument)
{
    std::error_code error;
    return std::filesystem::path(argument).extension() == ".kpk" && std::filesystem::is_regular_file(argument, error);
}

// The frames to run: the count, or enough frames to cover the game time asked
// for; a screenshot needs one drawn frame at least.
bool FrameCount(const Options& options, long long& frames)
{
    if (options.seconds < 0.0) {
        frames = options.screenshot.empty() ? options.frames : std::max(options.frames, 1LL);
        return true;
    }
    double needed = std::ceil(options.seconds / options.delta);
    if (!(needed <= double(kMaxFrames))) {
        std::fprintf(stderr, "kestrine-run: %g s at %g s a frame is more than %lld frames\n", options.seconds,
                     options.delta, kMaxFrames);
        return false;
    }
    frames = std::max((long long)needed, options.screenshot.empty() ? 0LL : 1LL);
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

// Makes folder and the folders above it that are missing, private to the
// user as the state and data folders should be; false, with the reason printed, when it cannot.
bool MakePrivateFolder(const std::filesystem::path& folder)
{
    std::filesystem::path made;
    for (const std::filesystem::path& part : folder) {
        made /= part;
        if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "kestrine-run: cannot make %s: %s\n", made.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

// $<variable>/Kestrine, or ~/<fallback>/Kestrine without the variable
// (relative values are ignored, as the base directory rules say), made when
// missing; empty, with the reason printed, when there is no such folder.
std::filesystem::path UserFolder(const char* variable, const char* fallback, const char* purpose)
{
    const std::filesystem::path folder = KS::UserFolder::Kestrine(variable, fallback);
    if (folder.empty()) {
        std::fprintf(stderr, "kestrine-run: neither %s nor HOME names a folder: %s\n", variable, purpose);
        return {};
    }
    return MakePrivateFolder(folder) ? folder : std::filesystem::path();
}

// The designer debug log's base name where a user looks for it:
// <state folder>/<project>-debug; empty when there is no state folder.
std::string DefaultDebugLog(const std::filesystem::path& projectFile)
{
    std::filesystem::path folder =
        UserFolder("XDG_STATE_HOME", ".local/state", "no designer debug log (--debug-log names one)");
    return folder.empty() ? std::string() : (folder / (projectFile.stem().string() + "-debug")).string();
}

// The game's sources: the argument, or the package beside the program when
// there is none; empty, with the reason printed, when there is nothing to play.
GameSource FindGame(const Options& options)
{
    GameSource game;
    if (options.folder.empty()) {
        const std::filesystem::path beside = ProgramFolder() / kGamePackageName;
        if (ProgramFolder().empty() || !IsPackageFile(beside.string())) {
            std::fprintf(stderr, "kestrine-run: no project folder given, and no %s beside the program (see --help)\n",
                         kGamePackageName);
            return game;
        }
        game.package = beside;
    } else if (IsPackageFile(options.folder)) {
        std::error_code error;
        game.package = std::filesystem::absolute(options.folder, error).lexically_normal();
    } else {
        game.projectFile = FindProjectFile(options.folder);
    }
    return game;
}

// Where the game's save slots go: <data folder>/Saves/<project>, never the
// working folder; empty when there is no data folder (the game then saves nothing).
std::string SaveFolder(const std::string& gameName)
{
    std::filesystem::path folder = UserFolder("XDG_DATA_HOME", ".local/share", "the game saves nothing");
    if (folder.empty()) {
        return {};
    }
    folder = folder / "Saves" / gameName;
    return MakePrivateFolder(folder) ? folder.string() : std::string();
}

// Each run starts a new log, as starting play in the editor clears it: both
// files are made empty now, so a log that cannot be written is found out
// before the run, not named at its end as written. False, with the reason
// printed, when one cannot be.
bool StartDebugLog(const std::string& base)
{
    for (const char* suffix : {".log", ".idx"}) {
        const std::string path = base + suffix;
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (file < 0) {
            std::fprintf(stderr, "kestrine-run: the designer debug log cannot be written: %s: %s\n", path.c_str(),
                         std::strerror(errno));
            return false;
        }
        ::close(file);
    }
    return true;
}

void PrintLogLine(const char* line)
{
    std::printf("%s\n", line);
}

void PrintErrorLine(const char* line)
{
    std::fprintf(stderr, "error: %s\n", line);
}

void ReportCurrentScene(const std::string& path)
{
    std::printf("Scene %s: %d objects\n", path.c_str(), GetCurrentSceneObjectCount());
    // Read as the moment the scene has loaded: a pipe would hold it until the run ends.
    std::fflush(stdout);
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

// The scene path, inside the project folder (or a package, whose folder is
// empty), of a project-relative name; empty, with the reason printed, outside it.
std::string SceneInProject(const std::filesystem::path& projectFolder, const std::string& name)
{
    std::filesystem::path relative = std::filesystem::path(name).lexically_normal();
    // The name may come from the project file: it may not lead the run out of the project folder.
    if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) {
        std::fprintf(stderr, "kestrine-run: the scene %s lies outside the project folder\n", name.c_str());
        return {};
    }
    return (projectFolder / relative).string();
}

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// The renderer the run draws with: headless for a screenshot, else a window
// when there is a display; null when the run goes undrawn (or cannot draw,
// headless or in a window, which is printed).
std::unique_ptr<KS::SceneRenderer> StartDrawing(const Options& options, const char* title, int width, int height,
                                                KS::SDLWindowContext*& window)
{
    std::string error;
    window = nullptr;
    if (!options.screenshot.empty()) {
        std::unique_ptr<KS::SceneRenderer> renderer = KS::SceneRenderer::CreateHeadless(width, height, error);
        if (renderer == nullptr) {
            std::fprintf(stderr, "kestrine-run: cannot draw headless: %s\n", error.c_str());
        }
        return renderer;
    }
    if (!HasDisplay()) {
        std::printf("No display: the frames run undrawn (--screenshot draws headless)\n");
        return nullptr;
    }
    std::unique_ptr<KS::SDLWindowContext> context = KS::SDLWindowContext::Create(title, width, height, error);
    KS::SDLWindowContext* created = context.get();
    std::unique_ptr<KS::SceneRenderer> renderer =
        context != nullptr ? KS::SceneRenderer::Create(std::move(context), width, height, error) : nullptr;
    if (renderer == nullptr) {
        // run-sample.sh reads this line to write pictures instead.
        std::printf("No window: %s\n", error.c_str());
        return nullptr;
    }
    window = created;
    return renderer;
}

// Set by SIGINT and SIGTERM: the run stops after its current frame, as when
// its window is closed. SDL's own handlers would only queue a quit event
// that an undrawn run never reads.
volatile std::sig_atomic_t sStopRequested = 0;

void RequestStop(int)
{
    sStopRequested = 1;
}

void StopOnSignals()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM}) {
        sigaction(signal, &action, nullptr);
    }
}

// What the game asks of its host while it plays: a quit ends the run after
// the frame that asked, a window mode switches the window when there is one.
class HostRequests {
public:
    static void Install(KS::SDLWindowContext* window)
    {
        sWindow = window;
        sQuit = false;
        SetQuitCallback(&Quit);
        SetSetWindowModeCallback(&SetWindowMode);
        SetGetWindowModeCallback(&GetWindowMode);
    }
    static void Uninstall()
    {
        SetQuitCallback(nullptr);
        SetSetWindowModeCallback(nullptr);
        SetGetWindowModeCallback(nullptr);
        sWindow = nullptr;
    }
    static bool QuitRequested() { return sQuit; }
    // Before the window goes: later requests find none.
    static void ForgetWindow() { sWindow = nullptr; }

private:
    static constexpr int kFullScreen = 0;
    static constexpr int kWindowed = 1;

    static void Quit() { sQuit = true; }
    static void SetWindowMode(int mode)
    {
        if (sWindow == nullptr) {
            std::printf("The game asked for %s; there is no window\n",
                        mode == kFullScreen ? "full screen" : "a window");
            return;
        }
        sWindow->SetFullScreen(mode == kFullScreen);
    }
    static int GetWindowMode()
    {
        return sWindow != nullptr && sWindow->IsFullScreen() ? kFullScreen : kWindowed;
    }

    static inline KS::SDLWindowContext* sWindow = nullptr;
    static inline bool sQuit = false;
};

// Once a second of wall-clock time, on a terminal only: a log file or a pipe
// gets no stream of counts.
class Progress {
public:
    // frames: the run's count; below 0 when the run is timed instead.
    explicit Progress(long long frames) : mFrames(frames), mShown(isatty(STDOUT_FILENO) == 1), mLast(Now()) {}

    void After(long long ran)
    {
        if (!mShown || ran == mFrames) {
            return;
        }
        uint64_t now = Now();
        if (now - mLast >= kSecond) {
            mLast = now;
            if (mFrames < 0) {
                std::printf("Frame %lld\n", ran);
            } else {
                std::printf("Frame %lld of %lld\n", ran, mFrames);
            }
        }
    }

private:
    static constexpr uint64_t kSecond = 1000000000;
    static uint64_t Now() { return GetTimeInNanoseconds(); }
    long long mFrames;
    bool mShown;
    uint64_t mLast;
};

// Names each scene the game goes on to, once it is current, as the first was named.
class SceneChanges {
public:
    SceneChanges()
    {
        const char* path = GetCurrentSceneFilePath();
        mShown = path != nullptr ? path : "";
    }
    void After()
    {
        const char* path = GetCurrentSceneFilePath();
        if (path != nullptr && mShown != path) {
            mShown = path;
            ReportCurrentScene(mShown);
        }
    }

private:
    std::string mShown;
};

// Ends the game, then the editor root, and lets go of the platform.
int Shutdown(int status, bool playing)
{
    if (playing) {
        DisposePlayerInstance(kPlayerInstance);
    }
    DisposeEngine();
    HostRequests::Uninstall();
    KS::HostPlatform::Uninstall();
    SetLoggerCallbacks(nullptr, nullptr);
    return status;
}

int Finish(int status, bool playing)
{
    ReportDebugLog();
    return Shutdown(status, playing);
}

// Plays the scene in a player root, or with the editor root asked for shows
// it there. Only the root that runs it loads the file: a played scene is not
// held a second time in the editor root. The loads the scene asked for are
// waited for, so the first frame shows the scene whole. False, with the
// reason printed, when the scene did not load; a player root that could not
// load it is gone again.
bool StartScene(const std::filesystem::path& projectFolder, const std::string& sceneName, bool play)
{
    std::string scene = SceneInProject(projectFolder, sceneName);
    if (scene.empty()) {
        return false;
    }
    bool loaded = false;
    if (play) {
        StartPlayerInstance(kPlayerInstance, scene.c_str());
        // A fresh player root has no scene until its load succeeds.
        loaded = GetCurrentSceneFilePath() != nullptr;
        if (!loaded) {
            DisposePlayerInstance(kPlayerInstance);
        }
    } else {
        loaded = LoadScene(scene.c_str());
    }
    if (!loaded) {
        std::fprintf(stderr, "kestrine-run: the scene %s did not load\n", scene.c_str());
        return false;
    }
    WaitForAssetLoads();
    if (play) {
        std::printf("Playing %s\n", scene.c_str());
    }
    ReportCurrentScene(scene);
    return true;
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
    const GameSource game = FindGame(options);
    if (game.projectFile.empty() && !game.IsPackage()) {
        // Nothing given and nothing beside the program: a call without its argument.
        return options.folder.empty() ? kBadArguments : kFailed;
    }
    if (game.IsPackage() && options.editor) {
        std::fprintf(stderr, "kestrine-run: --editor shows a project folder, not a game package\n");
        return kBadArguments;
    }
    const std::filesystem::path& projectFile = game.projectFile;
    if (!options.screenshot.empty()) {
        // Found out now, not after a long run.
        std::string error;
        if (!KS::PngImageWriter::CanWrite(options.screenshot, error)) {
            std::fprintf(stderr, "kestrine-run: the screenshot cannot be written: %s\n", error.c_str());
            return kFailed;
        }
    }
    // A packaged game's root keeps no designer debug log.
    std::string debugLog;
    if (!game.IsPackage()) {
        debugLog = options.debugLog.empty() ? DefaultDebugLog(projectFile) : options.debugLog;
    }
    if (!debugLog.empty() && !StartDebugLog(debugLog)) {
        return kFailed;
    }

    // Each line reaches a pipe or a file when it is written, in order with standard error's.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetLoggerCallbacks(PrintLogLine, PrintErrorLine);
    KS::EmbeddedFiles::Install(kPlayerResources, kPlayerResources_COUNT);
    // "__Internal/" assets (the text box font) are the player's own, beside it as beside the editor;
    // a package carries the ones its game uses.
    SetInternalAssetDirectoryPath(game.IsPackage() ? "" : KS_INTERNAL_ASSET_DIR);
    // Without a sound card a game stays silent after one log line; the run goes on.
    KS::HostPlatform::Install();
    StopOnSignals();
    std::printf("Loading %s\n", game.IsPackage() ? game.package.c_str() : projectFile.c_str());
    const bool loaded = game.IsPackage() ? LoadGamePackage(game.package.c_str()) : LoadProject(projectFile.c_str());
    if (!loaded) {
        std::fprintf(stderr, "kestrine-run: the %s did not load\n", game.IsPackage() ? "game package" : "project");
        return Shutdown(kFailed, false);
    }
    if (!debugLog.empty()) {
        SetDebugLogFile(debugLog.c_str());
    }
    ProjectInfo info{};
    GetProjectInfo(&info);
    const std::string saves =
        SaveFolder(game.IsPackage() ? KS::SanitizeFileName(info.title) : projectFile.stem().string());
    if (!saves.empty()) {
        SetSaveGamePath(saves.c_str());
        std::printf("Save games: %s\n", saves.c_str());
    }

    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    const char* title = info.title != nullptr ? info.title : "";
    std::printf("Project \"%s\", stage %d x %d\n", title, width, height);
    const std::string sceneName = !options.scene.empty() ? options.scene : info.firstScene != nullptr ? info.firstScene : "";
    // Nothing would play: a black run that succeeds would hide it.
    if (sceneName.empty()) {
        std::printf("The project names no start scene\n");
        return Finish(kFailed, false);
    }
    // The stage is drawn at its own size; a window shows it scaled to fit.
    SetWindowSize(width, height);
    KS::SDLWindowContext* window = nullptr;
    // Before the scene loads, so whatever it uploads reaches the renderer.
    std::unique_ptr<KS::SceneRenderer> renderer = StartDrawing(options, title, width, height, window);
    if (renderer == nullptr && (!options.screenshot.empty() || HasDisplay())) {
        return Finish(kFailed, false);
    }
    HostRequests::Install(window);

    if (!StartScene(projectFile.parent_path(), sceneName, !options.editor)) {
        HostRequests::ForgetWindow();
        renderer.reset();
        return Finish(kFailed, false);
    }
    const bool playing = !options.editor;

    // A window shows the game in real time (the engine measures each frame);
    // undrawn and headless runs keep the fixed delta, so they repeat exactly.
    SetFixedDelta(window != nullptr ? 0.0f : float(options.delta));
    if (renderer != nullptr) {
        // The game's own render context while it plays.
        renderer->SetImageSize(GetRenderContextID(), width, height);
        renderer->SetShownContext(GetRenderContextID());
    }
    // In a window --seconds is time on the wall, not a count of frames.
    const bool timed = window != nullptr && options.seconds >= 0.0;
    const uint64_t start = GetTimeInNanoseconds();
    const auto elapsed = [start] { return double(GetTimeInNanoseconds() - start) / 1e9; };
    if (timed) {
        frames = kMaxFrames;
    }
    Progress progress(timed ? -1 : frames);
    SceneChanges scenes;
    KS::FramePacer pacer(window != nullptr ? options.frameCap : 0.0);
    // The window's mouse and keys reach the game as a host's input does.
    KS::SDLInputTranslator input(width, height);
    KS::HostInputQueue queue;
    const auto forward = [&input, &queue, window](const SDL_Event& event) {
        int windowWidth = 0;
        int windowHeight = 0;
        window->GetWindowSize(windowWidth, windowHeight);
        KS::HostInputEvent translated;
        if (input.Translate(event, windowWidth, windowHeight, translated)) {
            queue.Push(translated);
        }
    };
    long long ran = 0;
    for (; ran < frames && sStopRequested == 0 && !HostRequests::QuitRequested(); ++ran) {
        if (timed && elapsed() >= options.seconds) {
            break;
        }
        if (window != nullptr && !window->PumpEvents(forward)) {
            break;
        }
        queue.SendFrame();
        if (renderer != nullptr) {
            renderer->RunFrame();
        } else {
            RunFrame();
        }
        scenes.After();
        progress.After(ran + 1);
        pacer.EndFrame();
    }
    if (HostRequests::QuitRequested()) {
        std::printf("The game quit\n");
    }
    if (window != nullptr) {
        std::printf("Ran %lld frames in %.3f s\n", ran, elapsed());
    } else {
        std::printf("Ran %lld frames of %g s\n", ran, options.delta);
    }
    int status = kSucceeded;
    if (!options.screenshot.empty()) {
        std::string error;
        if (renderer->WriteScreenshot(GetRenderContextID(), options.screenshot, error)) {
            std::printf("Screenshot %s (%d x %d)\n", options.screenshot.c_str(), width, height);
        } else {
            std::fprintf(stderr, "kestrine-run: the screenshot %s was not written: %s\n", options.screenshot.c_str(),
                         error.c_str());
            status = kFailed;
        }
        // A picture of a scene with holes in it is no picture of the scene. A
        // window keeps playing whatever is missing; the log says what.
        const int failed = GetFailedAssetLoadCount();
        if (failed > 0) {
            std::fprintf(stderr, "kestrine-run: %d asset%s of the project did not load (see the lines above)\n",
                         failed, failed == 1 ? "" : "s");
            status = kFailed;
        }
    }
    HostRequests::ForgetWindow();
    renderer.reset();
    return Finish(status, playing);
}
