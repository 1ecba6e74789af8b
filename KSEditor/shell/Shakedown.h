#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct ProfileSample;

namespace KS {

class EditorUI;

// The scene-capture harness: started from the command line with a project
// folder and an output folder, it plays every scene file at the project's
// top level in turn, lets each run ten seconds while it times the frames and
// sums the renderer's figures, captures the stage as "<scene>.png" and logs
// it all to "shakedown.log". The editor steps it once per frame, so it sees
// the frames a user would. It never ends the process itself: once DONE the
// client's loop stops and shuts down, and the program exits with ExitCode().
// Main thread only.
class Shakedown {
public:
    enum State : int32_t {
        IDLE = 0,
        LOAD_SCENE = 1,
        AWAIT_FIRST_FRAME = 2,
        SETTLING = 3,
        CAPTURING = 4,
        AWAITING_CAPTURE = 5,
        EXIT_PLAY_MODE = 6,
        DONE = 7,
    };

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;
    static constexpr double kSettleSeconds = 10.0;
    static constexpr int32_t kReadbackSteps = 600;
    static constexpr int kHistogramBuckets = 6;
    static constexpr size_t kProfileRows = 10;

    // What the harness asks of the engine; tests replace the clock and the
    // profile to run the state machine without waiting ten seconds a scene.
    struct Engine {
        uint64_t (*now)();  // nanoseconds, steady
        bool (*loadScene)(const char* path);
        int (*profileFrameCount)();
        void (*profileSamples)(int frame, ProfileSample** samples, int* count);
    };
    static Engine EngineCommands();

    // From the program's arguments: whether a run is asked for, both
    // "--shakedown-test PROJECT" and "--shakedown-out FOLDER" given with
    // values; later ones override earlier, anything else is skipped.
    static bool ParseCommandLine(int argc, char** argv);
    static bool Requested() { return sRequested; }
    static const std::string& ProjectPath() { return sProjectPath; }
    static const std::string& OutDir() { return sOutDir; }

    explicit Shakedown(EditorUI& editor, Engine engine = EngineCommands());
    ~Shakedown();
    Shakedown(const Shakedown&) = delete;
    Shakedown& operator=(const Shakedown&) = delete;

    // Once the project is open.
    void Begin();
    // One step per editor frame.
    void Update();
    // The capture's receiver handed to the editor: the editor's harness takes it.
    static void OnScreenshotReady(const uint8_t* pixels, int width, int height, int channels);
    void HandleScreenshot(const uint8_t* pixels, int width, int height, int channels);

    static const char* StateName(int32_t state);
    State GetState() const { return mState; }
    bool IsDone() const { return mState == DONE; }
    // 0, or 1 after a failure.
    int ExitCode() const { return mExitCode; }

private:
    void EnterState(State state);
    // The FAIL line, code 1 and DONE.
    void Fail(const char* message);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void EnumerateScenes();
    void LogProfileSummary();
    void Settle(uint64_t now, uint64_t step, bool timed);
    // The current scene's file name without its folder and extension.
    std::string SceneName() const;

    static bool sRequested;
    static std::string sProjectPath;
    static std::string sOutDir;
    static Shakedown* sActive;  // the harness OnScreenshotReady hands to

    EditorUI& mEditor;
    Engine mEngine;
    std::vector<std::string> mScenePaths;
    int32_t mSceneIndex = 0;
    State mState = IDLE;
    int32_t mStepsInState = 0;
    uint64_t mStateEntryTime = 0;  // ns
    uint64_t mPreviousStep = 0;    // ns; 0 before the state's first step
    uint64_t mLongestStep = 0;     // ns
    // Settling: step durations in ns, and their count in buckets below 12,
    // 20, 28, 40, 60 ms and above.
    uint64_t mShortestStep = 0;
    uint64_t mTotalOfSteps = 0;
    int32_t mTimedSteps = 0;
    int32_t mHistogram[kHistogramBuckets] = {};
    // Renderer figures summed over the samples taken, in ms.
    double mCpuSum = 0.0, mGpuSum = 0.0, mWaitRenderSum = 0.0, mWaitSubmitSum = 0.0;
    int32_t mPerfSamples = 0;
    bool mCaptureReady = false;
    int mExitCode = 0;
    std::FILE* mLog = nullptr;  // none when the output folder took no log
};

} // namespace KS
