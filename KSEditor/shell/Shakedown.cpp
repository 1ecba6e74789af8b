/*
 * Runs an unattended pass over a project's scenes, measuring frame times and saving a PNG of each.
 * Begin opens the log and lists the scenes; after that each Update advances a state machine by at
 * most one state: load, wait a frame, settle while measuring, request a capture, await it, then
 * take the next scene or stop play. The capture comes back through a static callback that finds
 * the harness in sActive. A failure in any state goes straight to DONE with exit code 1.
 */
#include "shell/Shakedown.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <unordered_map>

#include "api/DebugLogCommands.h"
#include "api/HostInterface.h"
#include "platform/FileDescription.h"
#include "platform/PngImageWriter.h"
#include "render/PerfStats.h"
#include "shell/EditorUI.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

bool Shakedown::sRequested = false;
std::string Shakedown::sProjectPath;
std::string Shakedown::sOutDir;
Shakedown* Shakedown::sActive = nullptr;

namespace {

// Indexed by the state's value, so the order must follow the State enum from IDLE to DONE.
constexpr const char* kStateNames[] = {"IDLE",     "LOAD_SCENE",       "AWAIT_FIRST_FRAME", "SETTLING",
                                       "CAPTURING", "AWAITING_CAPTURE", "EXIT_PLAY_MODE",    "DONE"};
// Upper edges of the histogram's buckets, in ms; the last bucket has none.
constexpr double kBucketEdges[Shakedown::kHistogramBuckets - 1] = {12.0, 20.0, 28.0, 40.0, 60.0};

// Nanoseconds as milliseconds at microsecond resolution.
double Milliseconds(uint64_t nanoseconds)
{
    // The integer division drops the part below a microsecond: 16,666,789 ns becomes 16.666 ms.
    return double(nanoseconds / 1000) / 1000.0;
}

} // namespace

Shakedown::Engine Shakedown::EngineCommands()
{
    return Engine{GetTimeInNanoseconds, LoadScene, GetProfileSampleFrameCount, GetProfileSamples};
}

bool Shakedown::ParseCommandLine(int argc, char** argv)
{
    sRequested = false;
    sProjectPath.clear();
    sOutDir.clear();
    // Each option needs a value after it, so an option standing last is ignored. The value is
    // consumed with its option and never read as an option itself.
    for (int index = 1; index + 1 < argc; ++index) {
        if (std::strcmp(argv[index], "--shakedown-test") == 0) {
            sProjectPath = argv[++index];
            sRequested = true;
        } else if (std::strcmp(argv[index], "--shakedown-out") == 0) {
            sOutDir = argv[++index];
        }
    }
    // Without an output folder there is no run, even when a project was named.
    if (sOutDir.empty()) {
        sRequested = false;
    }
    return sRequested;
}

Shakedown::Shakedown(EditorUI& editor, Engine engine) : mEditor(editor), mEngine(engine)
{
    // The screenshot callback carries no context argument, so the newest harness is kept here for
    // it to find.
    sActive = this;
}

Shakedown::~Shakedown()
{
    // A harness created later may have taken the place, and it must keep it.
    if (sActive == this) {
        sActive = nullptr;
    }
    if (mLog != nullptr) {
        std::fclose(mLog);
    }
}

const char* Shakedown::StateName(int32_t state)
{
    // The value is a plain integer, so it is checked before it indexes the table.
    return state >= IDLE && state <= DONE ? kStateNames[state] : "UNKNOWN";
}

void Shakedown::Log(const char* format, ...)
{
    if (mLog == nullptr) {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(mLog, format, arguments);
    va_end(arguments);
    std::fputc('\n', mLog);
    // A run that dies leaves every line it wrote.
    std::fflush(mLog);
}

void Shakedown::EnterState(State state)
{
    const uint64_t now = mEngine.now();
    // Nothing was timed before the first state, so leaving IDLE logs no line.
    if (mState != IDLE) {
        Log("[Shakedown] %-18s -> %-18s : %4d frames, %8.1f ms wall, longest frame %6.1f ms", StateName(mState),
            StateName(state), mStepsInState, Milliseconds(now - mStateEntryTime), Milliseconds(mLongestStep));
    }
    mState = state;
    mStateEntryTime = now;
    mStepsInState = 0;
    // Zero means no earlier step: the first Update of a state has no duration, which keeps a slow
    // scene load out of the settling figures.
    mPreviousStep = 0;
    mLongestStep = 0;
}

void Shakedown::Fail(const char* message)
{
    Log("[Shakedown] FAIL at scene %d: %s", mSceneIndex, message);
    // Also where the user sees it: a run whose output folder took no log still says why it failed.
    std::fprintf(stderr, "[Shakedown] FAIL at scene %d: %s\n", mSceneIndex, message);
    mExitCode = 1;
    EnterState(DONE);
}

void Shakedown::EnumerateScenes()
{
    mScenePaths.clear();
    for (const std::unique_ptr<DirectoryItem>& item : mEditor.GetProjectListing().children) {
        const auto* file = dynamic_cast<const FileDescription*>(item.get());
        // Only files directly in the listing's top level count, in the listing's order; folders
        // are not entered. The extension is matched exactly, in lower case and without its dot.
        if (file != nullptr && item->kind == DirectoryItem::kFile && file->extension == "sne") {
            mScenePaths.push_back(file->fullPath);
        }
    }
}

void Shakedown::Begin()
{
    // If the file cannot be opened, mLog stays null and Log does nothing, while the run goes on.
    mLog = std::fopen((sOutDir + "/shakedown.log").c_str(), "w");
    EnumerateScenes();
    if (mScenePaths.empty()) {
        mSceneIndex = 0;
        Fail("No scene files (*.sne) found in project root");
        return;
    }
    mSceneIndex = 0;
    Log("[Shakedown] %d scenes to capture; output: %s", int(mScenePaths.size()), sOutDir.c_str());
    EnterState(LOAD_SCENE);
}

void Shakedown::Settle(uint64_t now, uint64_t step, bool timed)
{
    if (timed) {
        mTotalOfSteps += step;
        // The first timed step seeds the minimum, since the reset value of 0 would otherwise
        // always win.
        mShortestStep = mTimedSteps == 0 ? step : std::min(mShortestStep, step);
        ++mTimedSteps;
        const double milliseconds = Milliseconds(step);
        int bucket = 0;
        // An edge belongs to the bucket above it: 16.6 ms and exactly 12.0 ms both land in bucket
        // 1, and 60 ms or more in the last.
        while (bucket < kHistogramBuckets - 1 && milliseconds >= kBucketEdges[bucket]) {
            ++bucket;
        }
        ++mHistogram[bucket];
    }
    PerfStats stats;
    // These sums have their own count, because a frame without stats must not pull the averages
    // down.
    if (mEditor.QueryPerfStats(&stats)) {
        mCpuSum += stats.cpuFrameTime;
        mGpuSum += stats.gpuFrameTime;
        mWaitRenderSum += stats.renderThreadWait;
        mWaitSubmitSum += stats.submitWait;
        ++mPerfSamples;
    }
    if (double((now - mStateEntryTime) / 1000000) / 1000.0 >= kSettleSeconds) {
        // The summary comes first because EnterState clears the longest step that it prints.
        LogProfileSummary();
        EnterState(CAPTURING);
    }
}

void Shakedown::Update()
{
    if (mState == IDLE || mState == DONE) {
        return;
    }
    const uint64_t now = mEngine.now();
    // The first Update in a state is untimed and passes a step of 0, which leaves the longest step
    // unchanged.
    const bool timed = mPreviousStep != 0;
    const uint64_t step = timed ? now - mPreviousStep : 0;
    mLongestStep = std::max(mLongestStep, step);
    mPreviousStep = now;
    // The local copy holds the updates before this one, while the member already includes it, so
    // the line logged on leaving counts the current update.
    const int32_t steps = mStepsInState++;
    const int sceneCount = int(mScenePaths.size());
    switch (mState) {
    case LOAD_SCENE: {
        const std::string& path = mScenePaths[size_t(mSceneIndex)];
        Log("[Shakedown] Loading scene %d/%d: %s", mSceneIndex + 1, sceneCount, path.c_str());
        if (!mEngine.loadScene(path.c_str())) {
            Fail("LoadScene returned false");
            return;
        }
        // Play starts once, after the first scene has loaded; later scenes load into the running
        // game, which EXIT_PLAY_MODE stops.
        if (mSceneIndex == 0) {
            // This run's alone: the harness writes no preferences.
            const bool fullScreen = true;
            mEditor.Run_PlayInFullScreen(&fullScreen);
            mEditor.Run_Play();
        }
        EnterState(AWAIT_FIRST_FRAME);
        break;
    }
    case AWAIT_FIRST_FRAME:
        // Cleared for each scene, so its averages and histogram hold none of the previous scene's
        // frames.
        mShortestStep = mTotalOfSteps = 0;
        mTimedSteps = 0;
        std::fill(std::begin(mHistogram), std::end(mHistogram), 0);
        mCpuSum = mGpuSum = mWaitRenderSum = mWaitSubmitSum = 0.0;
        mPerfSamples = 0;
        EnterState(SETTLING);
        break;
    case SETTLING:
        Settle(now, step, timed);
        break;
    case CAPTURING:
        // Cleared before the request, or the previous scene's capture would count for this one.
        mCaptureReady = false;
        mEditor.RequestScreenshot(OnScreenshotReady);
        EnterState(AWAITING_CAPTURE);
        break;
    case AWAITING_CAPTURE:
        if (mCaptureReady) {
            // The index moves only once the image is written, because HandleScreenshot names the
            // file after the current scene.
            ++mSceneIndex;
            EnterState(mSceneIndex < sceneCount ? LOAD_SCENE : EXIT_PLAY_MODE);
        } else if (steps >= kReadbackSteps) {
            Fail("Screenshot readback timed out");
        }
        break;
    case EXIT_PLAY_MODE:
        mEditor.Run_Stop();
        Log("[Shakedown] Complete: %d scenes captured", sceneCount);
        EnterState(DONE);
        break;
    case IDLE:
    case DONE:
        break;
    }
}

void Shakedown::OnScreenshotReady(const uint8_t* pixels, int width, int height, int channels)
{
    if (sActive != nullptr) {
        sActive->HandleScreenshot(pixels, width, height, channels);
    }
}

std::string Shakedown::SceneName() const
{
    // Both separators are accepted and only the last extension is cut: "maps/Town.v2.sne" gives
    // "Town.v2".
    const std::string& path = mScenePaths[size_t(mSceneIndex)];
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void Shakedown::HandleScreenshot(const uint8_t* pixels, int width, int height, int channels)
{
    // Only the capture this harness asked for: one arriving after a failure writes nothing.
    if (mState != AWAITING_CAPTURE) {
        return;
    }
    const std::string name = SceneName();
    Log("[Shakedown] Capture %s: %d x %d (%d channels)", name.c_str(), width, height, channels);
    // The callback may find no ImGui context, in which case the log shows zeros.
    const ImGuiIO* io = ImGui::GetCurrentContext() != nullptr ? &ImGui::GetIO() : nullptr;
    Log("[Shakedown]   imgui DisplaySize=%.1fx%.1f  DisplayFramebufferScale=%.3f,%.3f",
        io != nullptr ? io->DisplaySize.x : 0.0f, io != nullptr ? io->DisplaySize.y : 0.0f,
        io != nullptr ? io->DisplayFramebufferScale.x : 0.0f, io != nullptr ? io->DisplayFramebufferScale.y : 0.0f);
    // Captures of another size are refused before anything is written, so every PNG from a run has
    // the same dimensions.
    if (width != kWidth || height != kHeight) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Capture dimensions %d x %d != expected %d x %d -- window was resized by the OS mid-run", width,
                      height, kWidth, kHeight);
        Fail(message);
        return;
    }
    std::string error;
    // The channel count is tested first, so an image without four channels never reaches the
    // writer.
    if (channels != 4 || !PngImageWriter::Write(sOutDir + "/" + name + ".png", pixels, width, height, error)) {
        Fail("stbi_write_png failed (does the output directory exist?)");
        return;
    }
    // Set only after the write succeeded; the next Update sees it and moves on.
    mCaptureReady = true;
}

// Writes up to three independent parts: frame times, renderer averages and the costliest profiled
// names. The first two are skipped when they have no samples, which also keeps their divisions
// from dividing by zero.
void Shakedown::LogProfileSummary()
{
    if (mTimedSteps > 0) {
        const double average = Milliseconds(mTotalOfSteps) / double(mTimedSteps);
        Log("[Shakedown]   frame time: %d frames; avg %.2f ms (%.1f fps); shortest %.2f ms; longest %.2f ms",
            mTimedSteps, average, average > 0.0 ? 1000.0 / average : 0.0, Milliseconds(mShortestStep),
            Milliseconds(mLongestStep));
        Log("[Shakedown]   frame time histogram: <12ms=%d  12-20=%d  20-28=%d  28-40=%d  40-60=%d  >60=%d",
            mHistogram[0], mHistogram[1], mHistogram[2], mHistogram[3], mHistogram[4], mHistogram[5]);
    }
    if (mPerfSamples > 0) {
        const double samples = double(mPerfSamples);
        Log("[Shakedown]   bgfx avg: cpu %.2f ms  gpu %.2f ms  waitRender %.2f ms  waitSubmit %.2f ms  (%d samples)",
            mCpuSum / samples, mGpuSum / samples, mWaitRenderSum / samples, mWaitSubmitSum / samples, mPerfSamples);
    }
    const int frames = mEngine.profileFrameCount();
    if (frames < 1) {
        Log("[Shakedown]   profile: no samples recorded (scene not driving debug samples)");
        return;
    }
    struct Cost {
        const char* name;
        int64_t total;  // ns
        int32_t calls;
    };
    // By the name text's identity: the processors' names are the profiler's own strings.
    std::unordered_map<const char*, size_t> rows;
    std::vector<Cost> costs;
    int framesWithSamples = 0;
    for (int frame = 0; frame < frames; ++frame) {
        ProfileSample* samples = nullptr;
        int count = 0;
        mEngine.profileSamples(frame, &samples, &count);
        if (samples == nullptr || count < 1) {
            continue;
        }
        ++framesWithSamples;
        for (int index = 0; index < count; ++index) {
            const ProfileSample& sample = samples[index];
            // The offered index is the row about to be appended. If the name is already known,
            // emplace changes nothing and returns the existing row's index.
            const auto found = rows.emplace(sample.name, costs.size());
            if (found.second) {
                costs.push_back(Cost{sample.name, 0, 0});
            }
            Cost& cost = costs[found.first->second];
            cost.total += sample.end - sample.start;
            ++cost.calls;
        }
    }
    Log("[Shakedown]   profile: %d frames of scene samples; top processors by total cost:", framesWithSamples);
    // Equal totals keep the order in which their names were first seen. Sorting invalidates the
    // indices held in rows, so no lookup may follow.
    std::stable_sort(costs.begin(), costs.end(), [](const Cost& a, const Cost& b) { return a.total > b.total; });
    for (size_t index = 0; index < costs.size() && index < kProfileRows; ++index) {
        const Cost& cost = costs[index];
        // Nanoseconds to milliseconds: 5,000,000 ns over 10 calls prints a total of 5.00 ms and an
        // average of 0.500 ms.
        const double total = double(cost.total) / 1e6;
        Log("[Shakedown]     %-40s  total=%7.2f ms  calls=%5d  avg=%.3f ms", cost.name != nullptr ? cost.name : "",
            total, cost.calls, cost.calls > 0 ? total / double(cost.calls) : 0.0);
    }
}

} // namespace KS
