/*
 * Tests the harness that loads a project's scenes in turn, lets each settle, captures a picture
 * and leaves a log and an exit code. No engine runs: the clock, loader and profile are fakes
 * reached through a static pointer, and a test plays frames by moving the clock and calling
 * Update. A test calls Project to fill the listing, then Start, then steps to AWAITING_CAPTURE,
 * delivers a picture with Capture and steps on to DONE. As time is simulated, log lines can be
 * compared to the last digit.
 */
#include "shell/Shakedown.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/DebugLogCommands.h"
#include "core/TempFolder.h"
#include "platform/FileSystem_Linux.h"
#include "render/PerfStats.h"
#include "shell/EditorUI.h"

namespace KS {
namespace {

constexpr uint64_t kStart = 1000000000;  // the seam's clock at the run's start, ns
constexpr uint64_t kMs = 1000000;

// The engine as the harness sees it: a clock the test moves, scenes that load
// unless named "broken", and a profile the test fills.
struct FakeEngine {
    uint64_t now = kStart;
    std::vector<std::string> loaded;
    std::vector<std::vector<ProfileSample>> profile;
};
// The seams capture nothing and find the running test's engine here. It is set only while a
// ShakedownTest exists, so calling a seam at another time would dereference null.
FakeEngine* sEngine = nullptr;
// Used only as a flag: the snapshot hook returns whether it is set. Setting it delivers no
// picture; the test does that itself through Capture.
ScreenshotReadyCallback sCapture = nullptr;

Shakedown::Engine Seams()
{
    return Shakedown::Engine{
        [] { return sEngine->now; },
        [](const char* path) {
            sEngine->loaded.push_back(path);
            return std::string(path).find("broken") == std::string::npos;
        },
        [] { return int(sEngine->profile.size()); },
        [](int frame, ProfileSample** samples, int* count) {
            *samples = sEngine->profile[size_t(frame)].data();
            *count = int(sEngine->profile[size_t(frame)].size());
        }};
}

// The pointers lead into the strings in texts, which must outlive the result and stay unchanged.
// Unlike the argv of main, the array has no null at its end, so the count passed with it is the
// only bound.
std::vector<char*> Arguments(std::vector<std::string>& texts)
{
    std::vector<char*> argv;
    for (std::string& text : texts) {
        argv.push_back(text.data());
    }
    return argv;
}

// A project folder holding the files named, listed as the editor lists it;
// the harness's output goes to "out" beside it.
class ShakedownTest : public ::testing::Test {
protected:
    ShakedownTest()
    {
        sEngine = &mEngine;
        sCapture = nullptr;
        mEditor.Hooks().captureSnapshot = [](int) {
            return sCapture != nullptr;
        };
        std::filesystem::create_directories(mProject);
        std::filesystem::create_directories(mOut);
    }
    // This body runs before the members are destroyed, so the harness is destroyed with sEngine
    // already null. Its destructor must therefore not call a seam.
    ~ShakedownTest() override { sEngine = nullptr; }

    // A name ending in a slash becomes a folder, any other a small file whose content the fake
    // loader never reads. Names must not be empty, because back() needs a character, and a file's
    // parent folder must exist already. The listing is taken once at the end, so a file written
    // later is not in it.
    void Project(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            if (file.back() == '/') {
                std::filesystem::create_directories(mProject / file);
            } else {
                std::ofstream(mProject / file) << "scene";
            }
        }
        FileSystem_Linux listing;
        listing.SetProjectDirectory(mProject.string());
        listing.GetDirectoryListing(mProject.string() + "/", mEditor.GetProjectListing());
    }
    void Start(const std::string& out)
    {
        std::vector<std::string> texts = {"kestrine-editor", "--shakedown-test", mProject.string(),
                                          "--shakedown-out", out};
        std::vector<char*> argv = Arguments(texts);
        // A failed ASSERT leaves only this helper, not the test that called it, which would go on
        // with a null or earlier harness.
        ASSERT_TRUE(Shakedown::ParseCommandLine(int(argv.size()), argv.data()));
        // The new harness is built before the assignment destroys the previous one, so both exist
        // for a moment when a test starts several runs.
        mHarness = std::make_unique<Shakedown>(mEditor, Seams());
        mHarness->Begin();
    }
    // One editor frame of the duration given, the harness's step first as Update takes it.
    void Step(uint64_t duration = 16 * kMs)
    {
        // The clock moves before Update, so the harness sees the time at the end of the frame. A
        // state left on its first step thus logs one frame and that step's full duration.
        mEngine.now += duration;
        mHarness->Update();
    }
    // Steps until the state is reached; false after a bound.
    bool StepUntil(Shakedown::State state, uint64_t duration = 16 * kMs)
    {
        for (int step = 0; step < 5000 && mHarness->GetState() != state; ++step) {
            Step(duration);
        }
        return mHarness->GetState() == state;
    }
    // Gives an empty string if there is no log. Tests call this while the harness is alive and
    // even in mid-run, so they rely on lines reaching the file as they are logged.
    std::string LogText() const
    {
        std::ifstream file(mOut / "shakedown.log");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    static void Capture(int width = Shakedown::kWidth, int height = Shakedown::kHeight, uint8_t grey = 0x60)
    {
        // Every byte has the same value, alpha included, so one byte is enough to recognise the
        // picture in the PNG. The buffer lives only for the duration of the call.
        const std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, grey);
        Shakedown::OnScreenshotReady(pixels.data(), width, height, 4);
    }

    // The order of these members matters: the two paths are built from mTemp, and mHarness comes
    // last so that it is destroyed before the editor it was given.
    TempFolder mTemp;
    std::filesystem::path mProject = std::filesystem::path(mTemp.Path()) / "Project";
    std::filesystem::path mOut = std::filesystem::path(mTemp.Path()) / "out";
    FakeEngine mEngine;
    EditorUI mEditor;
    std::unique_ptr<Shakedown> mHarness;
};

TEST(ShakedownCommandLineTest, ARunNeedsBothOptionsWithValuesAndTheLastOfEachHolds)
{
    struct Case {
        std::vector<std::string> arguments;
        bool requested;
        const char* project;
        const char* out;
    };
    // The parsed values are static and outlive a call, so the order of cases tests the reset too:
    // the third expects an empty output folder right after the second set "/o", and the last
    // expects nothing left of the full run before it.
    const Case cases[] = {
        {{"--shakedown-test", "/p"}, false, "/p", ""},
        {{"--shakedown-out", "/o"}, false, "", "/o"},
        {{"--shakedown-test", "/p", "--shakedown-out"}, false, "/p", ""},
        {{"--shakedown-out", "/o", "--shakedown-test", "/p"}, true, "/p", "/o"},
        {{"--shakedown-test", "/a", "--shakedown-out", "/o", "--shakedown-test", "/b", "--shakedown-out", "/q"},
         true, "/b", "/q"},
        {{"/project", "--frames", "3", "--shakedown-test", "/p", "--shakedown-out", "/o", "--dark"}, true, "/p", "/o"},
        {{}, false, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> texts = {"kestrine-editor"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char*> argv = Arguments(texts);
        EXPECT_EQ(Shakedown::ParseCommandLine(int(argv.size()), argv.data()), c.requested) << texts.size();
        EXPECT_EQ(Shakedown::Requested(), c.requested);
        EXPECT_EQ(Shakedown::ProjectPath(), c.project);
        EXPECT_EQ(Shakedown::OutDir(), c.out);
    }
}

TEST(ShakedownStateNameTest, EveryStateHasItsNameAndAnyOtherValueIsUnknown)
{
    // Indexed by the state's number, so the names must stay in the order of the enum.
    const char* names[] = {"IDLE",     "LOAD_SCENE",       "AWAIT_FIRST_FRAME", "SETTLING",
                           "CAPTURING", "AWAITING_CAPTURE", "EXIT_PLAY_MODE",    "DONE"};
    for (int32_t state = 0; state < 8; ++state) {
        EXPECT_STREQ(Shakedown::StateName(state), names[state]);
    }
    EXPECT_STREQ(Shakedown::StateName(8), "UNKNOWN");
    EXPECT_STREQ(Shakedown::StateName(-1), "UNKNOWN");
}

TEST_F(ShakedownTest, TheScenesAreTheTopLevelsExactSneFilesInNaturalOrder)
{
    // Four of these count. "c.SNE" has the wrong case, "x.sne/" is a folder, and the rest are no
    // scenes. The order expected compares numbers by value, a9 before a10, and ignores case, which
    // puts "B" after the a's instead of before them.
    Project({"c.SNE", "B.sne", "a.sne", "x.sne/", "a10.sne", "a9.sne", "notes.txt", "Scenes/"});
    std::ofstream(mProject / "Scenes" / "deep.sne") << "scene";
    sCapture = Shakedown::OnScreenshotReady;
    Start(mOut.string());
    for (int scene = 0; scene < 4; ++scene) {
        ASSERT_TRUE(StepUntil(Shakedown::AWAITING_CAPTURE, 100 * kMs));
        Capture();
        // Moves the harness on from AWAITING_CAPTURE. Without it the next StepUntil would return
        // at once and the same scene would get a second picture.
        Step();
    }
    ASSERT_TRUE(StepUntil(Shakedown::DONE));
    EXPECT_EQ(mHarness->ExitCode(), 0);
    const std::string root = mProject.string() + "/";
    EXPECT_EQ(mEngine.loaded,
              (std::vector<std::string>{root + "a.sne", root + "a9.sne", root + "a10.sne", root + "B.sne"}));
    // Searching backwards from position 0 can match only at the start, so this tests that the log
    // begins with the line.
    EXPECT_EQ(LogText().rfind("[Shakedown] 4 scenes to capture; output: " + mOut.string() + "\n", 0), 0u);
}

TEST_F(ShakedownTest, ATwoSceneRunLogsEveryStepAsTheGoldenHasIt)
{
    Project({"a.sne", "B.sne"});
    mEditor.Hooks().queryPerformanceStats = [](PerfStats* stats) {
        stats->cpuFrameTime = 4.0, stats->gpuFrameTime = 3.0, stats->renderThreadWait = 0.5, stats->submitWait = 0.25;
    };
    static const char kProcessor[] = "Physics";
    static const char kAnimation[] = "Animation";
    // Physics costs 2 ms in the first frame and 3 ms in the third: 5 ms over 2 calls, 2.5 on
    // average. The empty middle frame is not counted, hence "2 frames of scene samples".
    mEngine.profile = {{ProfileSample{0, 0, 2 * int64_t(kMs), kProcessor, 1, 0},
                        ProfileSample{0, 0, 1 * int64_t(kMs), kAnimation, 2, 0}},
                       {},
                       {ProfileSample{2, 0, 3 * int64_t(kMs), kProcessor, 3, 0}}};
    sCapture = Shakedown::OnScreenshotReady;
    Start(mOut.string());
    // Each frame 20 ms, but for one of 70 ms in each scene's settling; the
    // first settling step has no step before it and is not timed.
    for (int scene = 0; scene < 2; ++scene) {
        ASSERT_TRUE(StepUntil(Shakedown::SETTLING, 20 * kMs));
        Step(20 * kMs);
        Step(70 * kMs);
        ASSERT_TRUE(StepUntil(Shakedown::AWAITING_CAPTURE, 20 * kMs));
        // One step before the picture and one after it, taken by the next StepUntil, make the 2
        // frames and 40 ms logged for AWAITING_CAPTURE.
        Step(20 * kMs);
        Capture();
    }
    ASSERT_TRUE(StepUntil(Shakedown::DONE, 20 * kMs));
    EXPECT_EQ(mHarness->ExitCode(), 0);
    const std::string out = mOut.string();
    const std::string root = mProject.string() + "/";
    // Settling takes 498 steps: 497 would make 9990 ms, and the next passes ten seconds at 10010.
    // The first is untimed, which leaves 496 steps of 20 ms and one of 70: 9990 / 497 = 20.10 ms,
    // or 49.7 fps. The performance stats are sampled on the untimed step too, hence 498 samples.
    // The text serves both scenes, so it also checks that frame counts, averages and profile
    // totals start afresh for each.
    const std::string scene = "[Shakedown] LOAD_SCENE         -> AWAIT_FIRST_FRAME  :    1 frames,     20.0 ms wall, "
                              "longest frame    0.0 ms\n"
                              "[Shakedown] AWAIT_FIRST_FRAME  -> SETTLING           :    1 frames,     20.0 ms wall, "
                              "longest frame    0.0 ms\n"
                              "[Shakedown]   frame time: 497 frames; avg 20.10 ms (49.7 fps); shortest 20.00 ms; "
                              "longest 70.00 ms\n"
                              "[Shakedown]   frame time histogram: <12ms=0  12-20=0  20-28=496  28-40=0  40-60=0  >60=1\n"
                              "[Shakedown]   bgfx avg: cpu 4.00 ms  gpu 3.00 ms  waitRender 0.50 ms  waitSubmit 0.25 ms  "
                              "(498 samples)\n"
                              "[Shakedown]   profile: 2 frames of scene samples; top processors by total cost:\n"
                              "[Shakedown]     Physics                                   total=   5.00 ms  calls=    2  "
                              "avg=2.500 ms\n"
                              "[Shakedown]     Animation                                 total=   1.00 ms  calls=    1  "
                              "avg=1.000 ms\n"
                              "[Shakedown] SETTLING           -> CAPTURING          :  498 frames,  10010.0 ms wall, "
                              "longest frame   70.0 ms\n"
                              "[Shakedown] CAPTURING          -> AWAITING_CAPTURE   :    1 frames,     20.0 ms wall, "
                              "longest frame    0.0 ms\n";
    const std::string golden =
        "[Shakedown] 2 scenes to capture; output: " + out + "\n" + "[Shakedown] Loading scene 1/2: " + root +
        "a.sne\n" + scene +
        "[Shakedown] Capture a: 1280 x 720 (4 channels)\n"
        "[Shakedown]   imgui DisplaySize=0.0x0.0  DisplayFramebufferScale=0.000,0.000\n"
        "[Shakedown] AWAITING_CAPTURE   -> LOAD_SCENE         :    2 frames,     40.0 ms wall, longest frame   20.0 ms\n"
        "[Shakedown] Loading scene 2/2: " +
        root + "B.sne\n" + scene +
        "[Shakedown] Capture B: 1280 x 720 (4 channels)\n"
        "[Shakedown]   imgui DisplaySize=0.0x0.0  DisplayFramebufferScale=0.000,0.000\n"
        "[Shakedown] AWAITING_CAPTURE   -> EXIT_PLAY_MODE     :    2 frames,     40.0 ms wall, longest frame   20.0 ms\n"
        "[Shakedown] Complete: 2 scenes captured\n"
        "[Shakedown] EXIT_PLAY_MODE     -> DONE               :    1 frames,     20.0 ms wall, longest frame    0.0 ms\n";
    EXPECT_EQ(LogText(), golden);
    for (const char* name : {"a.png", "B.png"}) {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load((mOut / name).c_str(), &width, &height, &channels, 4);
        ASSERT_NE(pixels, nullptr) << name;
        EXPECT_EQ(width, 1280);
        EXPECT_EQ(height, 720);
        EXPECT_EQ(pixels[0], 0x60);
        stbi_image_free(pixels);
    }
}

TEST_F(ShakedownTest, TheHistogramBucketsAStepByItsLowerEdge)
{
    Project({"a.sne"});
    Start(mOut.string());
    ASSERT_TRUE(StepUntil(Shakedown::SETTLING));
    // The first settling step has no step before it: untimed.
    Step(500 * kMs);
    // Each pair lies just below and exactly on an edge: 11.999 ms falls under 12, while 12.000 and
    // 19.999 both fall in 12-20. The 60.000 ms step opens the last bucket.
    for (const uint64_t microseconds : {11999, 12000, 19999, 20000, 27999, 28000, 39999, 40000, 59999, 60000}) {
        Step(microseconds * 1000);
    }
    ASSERT_TRUE(StepUntil(Shakedown::CAPTURING, 1000 * kMs));
    const std::string log = LogText();
    // The last count is left open because the 1000 ms steps that finish the settling fall in that
    // bucket as well.
    EXPECT_NE(log.find("frame time histogram: <12ms=1  12-20=2  20-28=2  28-40=2  40-60=2  >60="), std::string::npos)
        << log;
    EXPECT_NE(log.find("shortest 12.00 ms"), std::string::npos) << "11.999 ms shows at microsecond resolution";
    EXPECT_NE(log.find("profile: no samples recorded (scene not driving debug samples)"), std::string::npos);
}

TEST_F(ShakedownTest, EachFailureLogsItsLineAndEndsTheRunWithOne)
{
    struct Case {
        std::vector<std::string> files;
        int capture[2];  // the size delivered; 0: none
        const char* line;
    };
    const Case cases[] = {
        {{"notes.txt"}, {0, 0}, "[Shakedown] FAIL at scene 0: No scene files (*.sne) found in project root\n"},
        {{"broken.sne"}, {0, 0}, "[Shakedown] FAIL at scene 0: LoadScene returned false\n"},
        {{"a.sne"}, {0, 0}, "[Shakedown] FAIL at scene 0: Screenshot readback timed out\n"},
        {{"a.sne"},
         {1280, 719},
         "[Shakedown] FAIL at scene 0: Capture dimensions 1280 x 719 != expected 1280 x 720 -- window was resized by "
         "the OS mid-run\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::filesystem::remove_all(mProject);
        std::filesystem::create_directories(mProject);
        // The listing still holds the previous case's files, and a leftover scene would change
        // which failure comes first.
        mEditor.GetProjectListing().Reset();
        Project(c.files);
        sCapture = Shakedown::OnScreenshotReady;
        Start(mOut.string());
        if (c.capture[0] != 0) {
            ASSERT_TRUE(StepUntil(Shakedown::AWAITING_CAPTURE, 100 * kMs));
            Capture(c.capture[0], c.capture[1]);
        }
        ASSERT_TRUE(StepUntil(Shakedown::DONE, 100 * kMs));
        EXPECT_EQ(mHarness->ExitCode(), 1);
        const std::string log = LogText();
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        // Nothing after the failure but its move to DONE.
        EXPECT_EQ(log.find("FAIL"), log.rfind("FAIL"));
    }
}

TEST_F(ShakedownTest, AReadbackIsWaitedForSixHundredFrames)
{
    Project({"a.sne"});
    Start(mOut.string());
    ASSERT_TRUE(StepUntil(Shakedown::AWAITING_CAPTURE, 100 * kMs));
    // No picture is delivered here. The state must hold through step 600 and fail on the next,
    // which is why the log says 601 frames.
    for (int step = 0; step < Shakedown::kReadbackSteps; ++step) {
        Step();
    }
    EXPECT_EQ(mHarness->GetState(), Shakedown::AWAITING_CAPTURE) << "600 frames waited";
    Step();
    EXPECT_EQ(mHarness->GetState(), Shakedown::DONE);
    EXPECT_NE(LogText().find("AWAITING_CAPTURE   -> DONE               :  601 frames"), std::string::npos);
}

TEST_F(ShakedownTest, AMissingOutputFolderWritesNoLogAndFailsOnTheFirstPicture)
{
    Project({"a.sne"});
    sCapture = Shakedown::OnScreenshotReady;
    const std::filesystem::path missing = mOut / "missing";
    // Capturing starts before the harness does, so the exact comparison below also shows that the
    // failure is the only line sent to stderr, although no log file could be opened.
    testing::internal::CaptureStderr();
    Start(missing.string());
    ASSERT_TRUE(StepUntil(Shakedown::AWAITING_CAPTURE, 100 * kMs));
    Capture();
    // No step is needed: a picture that cannot be written ends the run inside the callback,
    // whereas after a good one the state changes on the next step.
    EXPECT_EQ(mHarness->GetState(), Shakedown::DONE);
    EXPECT_EQ(mHarness->ExitCode(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[Shakedown] FAIL at scene 0: stbi_write_png failed (does the output directory exist?)\n");
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(ShakedownTest, TheProfileSummaryKeepsTheTopTenByTotalGroupedByTheNamesIdentity)
{
    Project({"a.sne"});
    // Twelve processors, each costing its number in ms; two texts that read
    // alike but are different names stay apart.
    static const char* const kNames[] = {"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10", "P11", "P12"};
    // A named array has an address of its own, while equal string literals may share one. Grouping
    // by pointer thus keeps this P12 apart from the one in kNames.
    static const char kTwin[] = "P12";
    std::vector<ProfileSample> frame;
    for (int index = 0; index < 12; ++index) {
        frame.push_back(ProfileSample{0, 0, int64_t(index + 1) * int64_t(kMs), kNames[index], uint64_t(index), 0});
    }
    // Costs 11 ms, the same as P11, which stands earlier in the frame and also comes first in the
    // rows expected.
    frame.push_back(ProfileSample{0, 0, 11 * int64_t(kMs), kTwin, 99, 0});
    // The same frame twice doubles each total and gives 2 calls: P12 has 24 ms and an average of
    // 12. Of the 13 groups, P3, P2 and P1 fall outside the ten.
    mEngine.profile = {frame, frame};
    Start(mOut.string());
    ASSERT_TRUE(StepUntil(Shakedown::CAPTURING, 100 * kMs));
    const std::string log = LogText();
    const size_t header = log.find("profile: 2 frames of scene samples; top processors by total cost:\n");
    ASSERT_NE(header, std::string::npos) << log;
    std::vector<std::string> rows;
    std::istringstream lines(log.substr(header));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.rfind("[Shakedown]     ", 0) == 0) {
        // The prefix is 16 characters long, so the name starts there and ends at the next space.
        // Joining it directly to "total=" drops the column padding between them.
        rows.push_back(line.substr(16, line.find(' ', 16) - 16) + line.substr(line.find("total=")));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "P12total=  24.00 ms  calls=    2  avg=12.000 ms",
                        "P11total=  22.00 ms  calls=    2  avg=11.000 ms",
                        "P12total=  22.00 ms  calls=    2  avg=11.000 ms",
                        "P10total=  20.00 ms  calls=    2  avg=10.000 ms",
                        "P9total=  18.00 ms  calls=    2  avg=9.000 ms",
                        "P8total=  16.00 ms  calls=    2  avg=8.000 ms",
                        "P7total=  14.00 ms  calls=    2  avg=7.000 ms",
                        "P6total=  12.00 ms  calls=    2  avg=6.000 ms",
                        "P5total=  10.00 ms  calls=    2  avg=5.000 ms",
                        "P4total=   8.00 ms  calls=    2  avg=4.000 ms",
                    }));
}

} // namespace
} // namespace KS
