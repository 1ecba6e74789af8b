#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "../core/TempFolder.h"
#include "actions/ActionSequence.h"
#include "actions/EventComponent.h"
#include "actions/FadeScreenAction.h"
#include "actions/QuitAction.h"
#include "actions/SaveGameAction.h"
#include "actions/WaitAction.h"
#include "assets/FontAsset.h"
#include "components/TextComponent.h"
#include "app/RegisterTypes.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"
#include "tools/ProgramRun.h"
#include "tools/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = KS_SAMPLE_PROJECT;

// kestrine-run as a user runs it: no sound card, no display, and its
// temporary and state folders inside the test's own folder, so what it
// leaves behind can be seen. Mesa's driver threads outlive the leak checker.
class KestrineRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        for (const char* name : {"tmp", "state", "home"}) {
            fs::create_directory(mFolder / name);
        }
    }

    ProgramRun::Environment Environment() const
    {
        return {{"SDL_AUDIODRIVER", "dummy"},
                {"DISPLAY", ""},
                {"WAYLAND_DISPLAY", ""},
                {"TMPDIR", mFolder / "tmp"},
                {"XDG_STATE_HOME", mFolder / "state"},
                {"XDG_DATA_HOME", mFolder / "data"},
                {"HOME", mFolder / "home"},
                {"ASAN_OPTIONS", "halt_on_error=1:abort_on_error=0:detect_leaks=0:strict_string_checks=1"}};
    }

    ProgramRun Run(std::vector<std::string> arguments, const ProgramRun::Environment& changes = {}) const
    {
        ProgramRun::Environment environment = Environment();
        for (const auto& [name, value] : changes) {
            environment[name] = value;
        }
        arguments.insert(arguments.begin(), KS_RUN_PROGRAM);
        return ProgramRun::Run(arguments, environment, mFolder / "output.txt");
    }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        std::string path = mFolder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TempFolder mFolder;
};

// RGBA8 pixels of a PNG file, the top row first; empty when it cannot be read.
struct Picture {
    explicit Picture(const std::string& path)
        : pixels(stbi_load(path.c_str(), &width, &height, &channels, 4), stbi_image_free)
    {
    }
    std::vector<int> At(int x, int y) const
    {
        const unsigned char* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels;
};

TEST_F(KestrineRunTest, TheExitStatusSaysWhatBecameOfTheRun)
{
    const std::string sample = Read(kSample + "/Sample.ksp");
    ASSERT_GT(sample.size(), 200u);
    // The sample's project file in a folder of its own, beside a scene that
    // is no archive and one that is.
    fs::create_directory(mFolder / "Played");
    const std::string played = Write("Played/Played.ksp", sample);
    Write("Played/Garbage.sne", std::string(300, '\x5a'));
    Write("Played/Good.sne", Read(kSample + "/Start.sne"));
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {"the sample", {"--frames", "1", kSample}, 0},
        {"its project file named", {"--frames", "1", kSample + "/Sample.ksp"}, 0},
        {"a project file of garbage", {"--frames", "1", Write("Garbage.ksp", std::string(300, '\x5a'))}, 1},
        {"a project file cut short", {"--frames", "1", Write("Short.ksp", sample.substr(0, 100))}, 1},
        {"a project file cut in its data", {"--frames", "1", Write("Cut.ksp", sample.substr(0, sample.size() - 9))}, 1},
        {"an empty project file", {"--frames", "1", Write("Empty.ksp", "")}, 1},
        {"no such folder", {"--frames", "1", mFolder / "Missing"}, 1},
        {"a scene that is not there", {"--frames", "1", "--scene", "Missing.sne", kSample}, 1},
        {"a scene of garbage, played", {"--frames", "1", "--scene", "Garbage.sne", played}, 1},
        {"a scene of garbage, in the editor root", {"--frames", "1", "--editor", "--scene", "Garbage.sne", played}, 1},
        {"a scene that loads, beside the garbage", {"--frames", "1", "--scene", "Good.sne", played}, 0},
        {"a count that is no number", {"--frames", "many", kSample}, 2},
        {"an option that is none", {"--fast", kSample}, 2},
        {"no project, and no data.kpk beside the program", {"--frames", "1"}, 2},
        {"a game package of garbage", {"--frames", "1", Write("Garbage.kpk", std::string(300, '\x5a'))}, 1},
        {"a game package shown in the editor root", {"--editor", Write("Game.kpk", std::string(300, '\x5a'))}, 2},
    };
    for (const auto& test : cases) {
        ProgramRun run = Run(test.arguments);
        EXPECT_EQ(run.status, test.status) << test.name << "\n" << run.output;
    }
}

// A bad input fails the run with a line that says what is wrong: an empty
// project file, a debug log that cannot be written (before anything runs),
// and a picture of the source folder, whose images and font are not built.
TEST_F(KestrineRunTest, BadInputsFailWithALineSayingWhy)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {"an empty project file", {Write("Empty.ksp", "")}, "Empty.ksp is empty"},
        {"a debug log in no folder",
         {"--debug-log", mFolder / "missing/log", kSample},
         "the designer debug log cannot be written"},
        {"a debug log in a folder that is a file",
         {"--debug-log", Write("file", "") + "/log", kSample},
         "the designer debug log cannot be written"},
        {"assets that are not there",
         {"--screenshot", mFolder / "source.png", KS_SAMPLE_SOURCE_FOLDER},
         "of the project did not load"},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = {"--frames", "2"};
        arguments.insert(arguments.end(), test.arguments.begin(), test.arguments.end());
        ProgramRun run = Run(arguments);
        EXPECT_EQ(run.status, 1) << test.name << "\n" << run.output;
        EXPECT_NE(run.output.find(test.says), std::string::npos) << test.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("Designer debug log: " + mFolder / "missing/log"), std::string::npos)
            << test.name << ": no log named as written\n" << run.output;
    }
}

// The designer debug log lands where the user looks for it, fresh for each
// run, and the temporary folder is left as it was.
TEST_F(KestrineRunTest, TheDebugLogGoesToTheStateFolderOrBesideItsNameAndNothingToTheTemporaryFolder)
{
    const std::string mine = mFolder / "mine";
    Write("mine.log", "a line of an earlier run\n");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        ProgramRun::Environment changes;
        std::string base;
    } cases[] = {
        {"the state folder", {}, {}, mFolder / "state/Kestrine/Sample-debug"},
        {"no XDG_STATE_HOME", {}, {{"XDG_STATE_HOME", ""}}, mFolder / "home/.local/state/Kestrine/Sample-debug"},
        {"a relative XDG_STATE_HOME, which counts for none",
         {},
         {{"XDG_STATE_HOME", "state"}},
         mFolder / "home/.local/state/Kestrine/Sample-debug"},
        {"--debug-log", {"--debug-log", mine}, {}, mine},
    };
    for (const auto& test : cases) {
        std::vector<std::string> arguments = test.arguments;
        arguments.insert(arguments.end(), {"--frames", "2", kSample});
        ProgramRun run = Run(arguments, test.changes);
        ASSERT_EQ(run.status, 0) << test.name << "\n" << run.output;
        EXPECT_NE(run.output.find("Designer debug log: " + test.base + ".log"), std::string::npos)
            << test.name << "\n" << run.output;
        EXPECT_TRUE(fs::is_regular_file(test.base + ".log")) << test.name;
        EXPECT_TRUE(fs::is_regular_file(test.base + ".idx")) << test.name;
        EXPECT_EQ(Read(test.base + ".log").find("earlier run"), std::string::npos) << test.name << ": a new log";
        EXPECT_TRUE(fs::is_empty(mFolder / "tmp")) << test.name;
    }
    struct stat folder {};
    ASSERT_EQ(stat((mFolder / "state/Kestrine").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the state folder is the user's own";
}

// The game's save slots go to the user's data folder, private to the user.
TEST_F(KestrineRunTest, SaveGamesGoToTheUsersDataFolder)
{
    const struct {
        const char* name;
        ProgramRun::Environment changes;
        std::string folder;
    } cases[] = {
        {"the data folder", {}, mFolder / "data/Kestrine/Saves/Sample"},
        {"no XDG_DATA_HOME", {{"XDG_DATA_HOME", ""}}, mFolder / "home/.local/share/Kestrine/Saves/Sample"},
        {"a relative XDG_DATA_HOME, which counts for none",
         {{"XDG_DATA_HOME", "data"}},
         mFolder / "home/.local/share/Kestrine/Saves/Sample"},
    };
    for (const auto& test : cases) {
        ProgramRun run = Run({"--frames", "2", kSample}, test.changes);
        ASSERT_EQ(run.status, 0) << test.name << "\n" << run.output;
        EXPECT_NE(run.output.find("Save games: " + test.folder + "\n"), std::string::npos) << test.name << "\n"
                                                                                          << run.output;
        struct stat folder {};
        ASSERT_EQ(stat(test.folder.c_str(), &folder), 0) << test.name;
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << test.name << ": the save folder is the user's own";
    }
}

// The scene's archive at path; false when it cannot be encoded or written whole.
bool WriteScene(KS::Scene& scene, const std::string& path)
{
    KS::ByteBuffer bytes;
    if (!scene.Serialize(false)->EncodeBuffer(bytes)) {
        return false;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data()), std::streamsize(bytes.Size()));
    return fs::file_size(path) == bytes.Size();
}

// A scene whose one object, as the scene starts, runs the sequence fill
// makes; false when it cannot be made or written.
bool WriteStartScene(const std::string& path, const std::function<bool(KS::ActionSequence&)>& fill)
{
    KS::RegisterTypes();
    TestRootBuilder builder(KS::AppRoot::kModePlayer);
    builder.Add<KS::Project>();
    KS::Handle<KS::Scene> scene = builder.Make<KS::Scene>();
    KS::Handle<KS::GameObject> object = builder.Make<KS::GameObject>();
    scene->AddObject(object);
    if (!fill(*object->AddComponent<KS::EventComponent>()->GetSequence())) {
        return false;
    }
    return WriteScene(*scene, path);
}

// Saves slot 1 and quits.
bool WriteSaveAndQuitScene(const std::string& path)
{
    return WriteStartScene(path, [](KS::ActionSequence& start) {
        KS::Handle<KS::SaveGameAction> save = KS::HandleCast<KS::SaveGameAction>(start.AddAction('SAVE'));
        if (!save.Valid() || !start.AddAction('QUIT').Valid()) {
            return false;
        }
        save->SetSlot(KS::ValueReference(1.0));
        return true;
    });
}

// The game's quit action ends the run after the frame that ran it; what it
// saved before is in the save folder.
TEST_F(KestrineRunTest, TheGamesQuitEndsTheRunAndItsSaveIsKept)
{
    fs::create_directory(mFolder / "Quitter");
    fs::copy_file(kSample + "/Sample.ksp", mFolder / "Quitter/Quitter.ksp");
    ASSERT_TRUE(WriteSaveAndQuitScene(mFolder / "Quitter/Quit.sne"));
    ProgramRun run = Run({"--frames", "600", "--scene", "Quit.sne", mFolder / "Quitter"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("The game quit\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Ran 600 frames"), std::string::npos) << run.output;
    bool saved = false;
    for (const fs::directory_entry& entry : fs::directory_iterator(mFolder / "data/Kestrine/Saves/Quitter")) {
        saved = saved || entry.path().filename().string().ends_with(" Slot 1.save");
    }
    EXPECT_TRUE(saved) << "slot 1 in the save folder";
}

// A scene of one white text box in the stage's middle showing the sample's
// text key "InteractionLock" in the font of that path.
bool WriteTextScene(const std::string& path, const char* fontPath)
{
    KS::RegisterTypes();
    // A pool of its own and no root, as the sample's writers make scenes.
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const int32_t pool = tracker->CreatePool();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(pool));
    KS::Handle<KS::GameObject> object(tracker->CreateObject<KS::GameObject>(pool));
    object->SetLocalPosition({512.0f, 384.0f});
    scene->AddObject(object);
    KS::Handle<KS::FontAsset> font(tracker->CreateObject<KS::FontAsset>(pool));
    font->SetPath(fontPath);
    KS::Handle<KS::TextComponent> text = object->AddComponent<KS::TextComponent>();
    text->SetFont(font);
    text->SetFontSize(96);
    text->SetTextBoxSize({600.0f, 200.0f});
    text->SetDefaultColor({1.0f, 1.0f, 1.0f, 1.0f});
    text->SetTypeOut(false);
    text->SetTextKey("InteractionLock");
    return WriteScene(*scene, path);
}

// The player's "__Internal/" is its own folder of the editor's assets, so a
// text box made in the editor shows its text; a path climbing out of it is refused.
TEST_F(KestrineRunTest, InternalAssetsAreThePlayersOwnAndNothingBesideThem)
{
    fs::create_directory(mFolder / "Texts");
    fs::copy_file(kSample + "/Sample.ksp", mFolder / "Texts/Texts.ksp");
    fs::copy_file(kSample + "/Text Database.txt", mFolder / "Texts/Text Database.txt");
    fs::copy(kSample + "/Fonts", mFolder / "Texts/Fonts");
    const struct {
        const char* font;
        const char* says;
        bool drawn;
    } cases[] = {
        {"__Internal/KleeOne-SemiBold.ttf", "Screenshot", true},
        {"__Internal/../Internal/../x.ttf", "leads outside the project folder", false},
        {"Fonts/DejaVuSans.ttf", "Screenshot", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.font);
        ASSERT_TRUE(WriteTextScene(mFolder / "Texts/Text.sne", test.font));
        const std::string shot = mFolder / "text.png";
        ProgramRun run = Run({"--frames", "1", "--scene", "Text.sne", "--screenshot", shot, mFolder / "Texts"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(test.says), std::string::npos) << run.output;
        // The text's white glyphs on the black stage, around the box's middle.
        Picture picture(shot);
        ASSERT_NE(picture.pixels, nullptr);
        int lit = 0;
        for (int y = 284; y < 484; y += 2) {
            for (int x = 212; x < 812; x += 2) {
                lit += picture.At(x, y)[0] > 192 ? 1 : 0;
            }
        }
        EXPECT_EQ(lit > 200, test.drawn) << lit << " lit pixels";
    }
}

// A project naming no start scene, run without --scene, fails at once with a
// line that says so, ended and in its place among the others.
TEST_F(KestrineRunTest, AProjectWithoutAStartSceneFailsWithALine)
{
    fs::create_directory(mFolder / "Unstarted");
    const ProgramRun made = ProgramRun::Run(
        {(fs::path(KS_RUN_PROGRAM).parent_path() / "kestrine-new-project").string(), mFolder / "Unstarted/Unstarted.ksp"},
        {}, mFolder / "made.txt");
    ASSERT_EQ(made.status, 0) << made.output;
    ProgramRun run = Run({"--frames", "100000", mFolder / "Unstarted"});
    EXPECT_EQ(run.status, 1) << run.output;
    const size_t line = run.output.find("\nThe project names no start scene\n");
    EXPECT_NE(line, std::string::npos) << run.output;
    EXPECT_LT(run.output.find("Project \""), line) << run.output;
    EXPECT_EQ(run.output.find("Ran "), std::string::npos) << "no frames ran\n" << run.output;
}

TEST_F(KestrineRunTest, AScreenshotThatCannotBeWrittenIsReportedBeforeTheFramesRun)
{
    fs::create_directory(mFolder / "folder.png");
    for (const std::string& path : {mFolder / "no-such-folder/out.png", mFolder / "folder.png"}) {
        ProgramRun run = Run({"--frames", "100000", "--screenshot", path, kSample});
        EXPECT_EQ(run.status, 1) << path << "\n" << run.output;
        EXPECT_NE(run.output.find("the screenshot cannot be written"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Loading"), std::string::npos) << "nothing ran first:\n" << run.output;
    }
    EXPECT_TRUE(fs::is_empty(mFolder / "folder.png"));
}

// --frames 0 still draws the frame the picture shows; the file is readable
// by others, as the logs beside it are.
TEST_F(KestrineRunTest, AScreenshotOfNoFramesIsADrawnFrameWithTheUsualMode)
{
    const std::string path = mFolder / "start.png";
    ProgramRun run = Run({"--frames", "0", "--screenshot", path, kSample});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Ran 1 frames"), std::string::npos) << run.output;
    struct stat file {};
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0644u);
    Picture picture(path);
    ASSERT_NE(picture.pixels, nullptr);
    ASSERT_EQ(picture.width, 1024);
    const std::vector<int> sky = picture.At(512, 4);
    EXPECT_EQ(sky[3], 255) << "not a transparent image";
    EXPECT_GT(sky[2], sky[0] + 40) << "the title's night sky";
}

// By default the game plays: a second and a half into the Start scene, the
// camera has drifted right past the backdrop's edge. The editor root shows
// the stage still.
TEST_F(KestrineRunTest, TheProjectPlaysInAPlayerRootAndTheEditorRootOnlyWhenAskedFor)
{
    const struct {
        const char* name;
        std::vector<std::string> options;
        bool playing;
    } cases[] = {{"by default", {}, true}, {"--editor", {"--editor"}, false}};
    for (const auto& test : cases) {
        const std::string path = mFolder / "start.png";
        std::vector<std::string> arguments = test.options;
        arguments.insert(arguments.end(), {"--seconds", "1.5", "--scene", "Start.sne", "--screenshot", path, kSample});
        ProgramRun run = Run(arguments);
        ASSERT_EQ(run.status, 0) << test.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("Playing ") != std::string::npos, test.playing) << test.name << "\n" << run.output;
        Picture picture(path);
        ASSERT_NE(picture.pixels, nullptr) << test.name;
        const std::vector<int> edge = picture.At(picture.width - 2, picture.height / 2);
        if (test.playing) {
            EXPECT_EQ(edge, (std::vector<int>{0, 0, 0, 255})) << test.name << ": the stage beyond the backdrop";
        } else {
            EXPECT_GT(edge[0] + edge[1] + edge[2], 150) << test.name << ": the backdrop to the stage's edge";
        }
    }
}

// On a terminal a long run says how far it is once a second, and stops when
// asked; a run whose output goes to a file never counts its frames there.
TEST_F(KestrineRunTest, ALongRunOnATerminalReportsItsProgress)
{
    ProgramRun::Environment environment = Environment();
    ProgramRun run = ProgramRun::RunOnTerminalUntil({KS_RUN_PROGRAM, "--frames", "100000000", kSample}, environment,
                                                    " of 100000000", 30);
    EXPECT_NE(run.output.find("Frame "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" of 100000000"), std::string::npos) << run.output;
    // Asked to stop, it ends the frames early and cleanly, as a closed window does.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Designer debug log: "), std::string::npos) << run.output;

    ProgramRun piped = Run({"--seconds", "40", kSample});
    ASSERT_EQ(piped.status, 0) << piped.output;
    EXPECT_EQ(piped.output.find("Frame "), std::string::npos) << piped.output;
}

} // namespace

namespace {

// The real time, in seconds, of the designer debug log's first line holding
// text; below 0 when there is none. Lines begin "[frame (seconds)] ".
double LoggedSecondsOf(const std::string& log, const std::string& text)
{
    const size_t found = log.find(text);
    if (found == std::string::npos) {
        return -1.0;
    }
    const size_t line = log.rfind('\n', found);
    const size_t open = log.find('(', line == std::string::npos ? 0 : line);
    return open < found ? std::strtod(log.c_str() + open + 1, nullptr) : -1.0;
}

// In a window the game runs in real time whatever the frame rate: four fades
// of half a second each take two seconds on the wall (a fixed delta at an
// unheld frame rate ran them several times too fast), capped or not.
TEST_F(KestrineRunTest, InAWindowGameTimeFollowsTheWallClock)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb (package xvfb) did not start";
    fs::create_directory(mFolder / "Fades");
    fs::copy_file(kSample + "/Sample.ksp", mFolder / "Fades/Fades.ksp");
    ASSERT_TRUE(WriteStartScene(mFolder / "Fades/Fades.sne", [](KS::ActionSequence& start) {
        // The wait lets the first frames, which load and compile, go by.
        KS::Handle<KS::WaitAction> wait = KS::HandleCast<KS::WaitAction>(start.AddAction('ATWT'));
        if (!wait.Valid()) {
            return false;
        }
        wait->SetSeconds(KS::ValueReference(0.3));
        for (int32_t type : {KS::FadeScreenAction::kFadeOut, KS::FadeScreenAction::kFadeIn,
                             KS::FadeScreenAction::kFadeOut, KS::FadeScreenAction::kFadeIn}) {
            KS::Handle<KS::FadeScreenAction> fade = KS::HandleCast<KS::FadeScreenAction>(start.AddAction('FDSC'));
            if (!fade.Valid()) {
                return false;
            }
            fade->SetFadeType(type);
            fade->SetDuration(KS::ValueReference(0.5));
            fade->SetWait(true);
        }
        return start.AddAction('QUIT').Valid();
    }));
    for (const char* cap : {"0", "60"}) {
        SCOPED_TRACE(std::string("--max-fps ") + cap);
        const std::string log = mFolder / "fades";
        ProgramRun run = Run({"--max-fps", cap, "--seconds", "30", "--debug-log", log, "--scene", "Fades.sne",
                              mFolder / "Fades"},
                             {{"DISPLAY", display.Name()}});
        ASSERT_EQ(run.status, 0) << run.output;
        ASSERT_NE(run.output.find("The game quit"), std::string::npos) << run.output;
        const std::string lines = Read(log + ".log");
        const double fading = LoggedSecondsOf(lines, "Fade Out in");
        const double quitting = LoggedSecondsOf(lines, "Quit the game");
        ASSERT_GE(fading, 0.0) << lines;
        ASSERT_GT(quitting, fading) << lines;
        // Each fade ends on the first frame past its half second, so a loaded
        // machine's slow frames add to the two seconds; running ahead of the
        // clock takes less.
        EXPECT_GE(quitting - fading, 1.95) << lines;
        EXPECT_LT(quitting - fading, 2.6) << lines;
    }
}

// Frames are held by sleeping: while the title idles the run takes well
// under a core. The difference of a short and a longer run's CPU leaves out
// the start-up, which loads and compiles.
TEST_F(KestrineRunTest, InAWindowTheIdleTitleSleepsBetweenFrames)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb (package xvfb) did not start";
    ProgramRun runs[2];
    const char* seconds[2] = {"1", "4"};
    for (int i = 0; i < 2; ++i) {
        // A modest cap: a sanitized build draws a frame slowly.
        runs[i] = Run({"--max-fps", "10", "--seconds", seconds[i], kSample}, {{"DISPLAY", display.Name()}});
        ASSERT_EQ(runs[i].status, 0) << runs[i].output;
    }
    // Start-ups differ by a second or more on a loaded machine: the longer run
    // is held against its own seconds, the CPU against the three it adds.
    ASSERT_GE(runs[1].wallSeconds, 4.0) << "--seconds is time on the wall in a window";
    EXPECT_LT((runs[1].cpuSeconds - runs[0].cpuSeconds) / 3.0, 1.0);
}

// A click whose press and release come with no delay between them, as a
// touchpad's tap does, presses the title's start button: the story goes on
// to the meadow. The click is given again until it counts, since the title
// takes a while to load under the sanitizers.
TEST_F(KestrineRunTest, InAWindowAClickWithNoDelayStartsTheStory)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb (package xvfb) did not start";
    const std::string log = mFolder / "click";
    ProgramRun run;
    std::thread player([&] {
        run = Run({"--seconds", "30", "--debug-log", log, kSample}, {{"DISPLAY", display.Name()}});
    });
    const std::string xdotool = "DISPLAY=" + display.Name() + " timeout 60 xdotool ";
    const std::string window = "$(" + xdotool + "search --sync --onlyvisible --name Sample | head -n 1)";
    // The start button's centre: stage (512, 240), y up, in a window of the stage's 1024 x 768.
    const std::string click = xdotool + "mousemove --window " + window + " 512 528 click 1 >/dev/null 2>&1";
    const std::string wanted = "Change scene to Meadow.sne";
    bool started = false;
    for (int attempt = 0; attempt < 11 && !started; ++attempt) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        EXPECT_EQ(std::system(click.c_str()), 0) << click;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        started = Read(log + ".log").find(wanted) != std::string::npos;
    }
    player.join();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(started) << Read(log + ".log");
}

// A display that does not answer ends the run at once with one line saying
// so, the line run-sample.sh reads to write pictures instead.
TEST_F(KestrineRunTest, ADisplayWithNoServerEndsTheRunWithOneLine)
{
    ProgramRun run = Run({"--seconds", "600", kSample}, {{"DISPLAY", ":4242"}});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("\nNo window: no display at :4242\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Ran "), std::string::npos) << "no frames ran:\n" << run.output;
    EXPECT_LT(run.wallSeconds, 60.0) << "no ten minutes of invisible frames";
}

} // namespace

namespace {

// Without a sound card (or with one) the terminal shows at most the one line
// of our audio output, never the sound library's own complaints.
TEST_F(KestrineRunTest, TheSoundLibrarysOwnComplaintsStayOffTheTerminal)
{
    ProgramRun run = Run({"--frames", "5", kSample}, {{"SDL_AUDIODRIVER", ""}});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("ALSA lib "), std::string::npos) << run.output;
    size_t lines = 0;
    for (size_t at = run.output.find("Audio output not opened"); at != std::string::npos;
         at = run.output.find("Audio output not opened", at + 1)) {
        ++lines;
    }
    EXPECT_LE(lines, 1u) << run.output;
}

} // namespace
