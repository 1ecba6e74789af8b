#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "app/AppRoot.h"
#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "core/TimeManager.h"
#include "sample/CountingDrawHost.h"
#include "sample/ErrorLineCollector.h"
#include "sample/SampleProject.h"
#include "scene/SceneManager.h"
#include "support/LiveHeap.h"

namespace {

// A slow machine's frame rate: ten minutes are 18,000 frames, played in
// seconds here, while the physics and the tweens still move in small steps.
constexpr int kFramesPerSecond = 30;
constexpr float kDelta = 1.0f / float(kFramesPerSecond);
constexpr int kPlayedSeconds = 600;
constexpr int kWarmUpSeconds = 60;
constexpr int kSampleEverySeconds = 10;
// Measured, the engine's heap stands still to the byte here once a scene of
// the sample runs, whichever it is. A leak of more than 2 bytes a frame (60
// bytes a second) over the last nine minutes' 16,200 frames fails this; a
// container reaching a new capacity once, a few KiB, stays under it.
constexpr uint64_t kGrowthTolerance = 32 * 1024;

// Loads the sample as a host does and starts its start scene in play-mode
// instance 0, with the designer log and the save games in folder; the
// assets load as they are asked for, so every run plays the same frames.
void StartSampleGame(const std::filesystem::path& folder)
{
    const std::string project = SampleProject::ProjectFile();
    ASSERT_FALSE(project.empty()) << "no single project file in " << KS_SAMPLE_PROJECT;
    ASSERT_TRUE(LoadProject(project.c_str()));
    ASSERT_TRUE(SetDebugLogFile((folder / "debug").c_str()));
    SetSaveGamePath((folder / "saves").c_str());
    ProjectInfo info{};
    GetProjectInfo(&info);
    ASSERT_TRUE(info.firstScene != nullptr && info.firstScene[0] != '\0') << "the sample names no start scene";
    int width = 0;
    int height = 0;
    GetViewportSize(&width, &height);
    SetWindowSize(width, height);
    KS::Handle<KS::AppRoot> editor = KS::GetEditorRoot(false);
    KS::Handle<KS::AppRoot> game = KS::GetEditorPlayerRoot(true, 0);
    ASSERT_TRUE(editor.Valid());
    ASSERT_TRUE(game.Valid());
    for (const KS::Handle<KS::AppRoot>& root : {editor, game}) {
        root->Get<KS::AssetDatabase>()->SetSynchronous(true);
    }
    const std::string start = (std::filesystem::path(project).parent_path() / info.firstScene).string();
    StartPlayerInstance(0, start.c_str());
    ASSERT_TRUE(KS::SceneManager::GetCurrentSceneOfRoot(KS::RootServices::Current()).Valid())
        << start << " did not start";
    ASSERT_TRUE(KS::RootServices::Current().IsPlayer()) << "the game is the current root";
    SetFixedDelta(kDelta);
}

std::string Kilobytes(const std::vector<uint64_t>& heap)
{
    std::string text;
    for (size_t i = 0; i < heap.size(); ++i) {
        char line[64];
        std::snprintf(line, sizeof(line), "%d s: %.1f KiB\n", kWarmUpSeconds + int(i) * kSampleEverySeconds,
                      double(heap[i]) / 1024.0);
        text += line;
    }
    return text;
}

// A folder of the test's own for the designer log and the save games; the
// game and the engine root end, and the folder goes, with it.
class GameFolder {
public:
    GameFolder()
        : mPath(std::filesystem::path(testing::TempDir()) / ("sample-idle-play-" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath / "saves");
    }
    ~GameFolder()
    {
        DisposePlayerInstance(0);
        DisposeEngine();
        std::filesystem::remove_all(mPath);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// The sample left alone from its start scene for ten minutes of game time,
// as a player who walks away does: after the first minute its heap does not
// grow, nor do the textures it holds, and no line it logs reports an error.
// Every frame is drawn to a host that keeps count of textures and records
// instead of pixels: the GPU driver's heap swings by half a megabyte from
// frame to frame and would hide a small leak, and drawing pixels costs ten
// times the engine's frame in the sanitized build.
TEST(SampleIdlePlayTest, TenMinutesWithoutInputKeepMemoryFlatAndLogNoError)
{
    ErrorLineCollector errors;
    CountingDrawHost host;
    const GameFolder folder;
    ASSERT_TRUE(std::filesystem::is_directory(folder.Path() / "saves"));
    StartSampleGame(folder.Path());
    if (HasFatalFailure()) {
        return;
    }

    std::vector<uint64_t> heap;
    heap.reserve(kPlayedSeconds / kSampleEverySeconds + 1);
    size_t texturesAfterWarmUp = 0;
    for (int frame = 1; frame <= kPlayedSeconds * kFramesPerSecond; ++frame) {
        RunFrame();
        const int second = frame / kFramesPerSecond;
        if (frame % kFramesPerSecond != 0 || second < kWarmUpSeconds || second % kSampleEverySeconds != 0) {
            continue;
        }
        heap.push_back(LiveHeap::Bytes());
        if (second == kWarmUpSeconds) {
            texturesAfterWarmUp = host.LiveTextures();
        }
    }
    KS::Handle<KS::TimeManager> time = KS::RootServices::Current().Get<KS::TimeManager>();
    ASSERT_TRUE(time.Valid());
    EXPECT_NEAR(time->SecondsSinceStart(), double(kPlayedSeconds), 0.5) << "ten minutes of game time played";

    ASSERT_EQ(heap.size(), size_t((kPlayedSeconds - kWarmUpSeconds) / kSampleEverySeconds + 1));
    const uint64_t highest = *std::max_element(heap.begin(), heap.end());
    EXPECT_LE(highest, heap.front() + kGrowthTolerance) << "the heap grew after the first minute:\n" << Kilobytes(heap);
    EXPECT_EQ(host.Frames(), uint64_t(kPlayedSeconds * kFramesPerSecond)) << "every frame reaches the host";
    EXPECT_EQ(host.LiveTextures(), texturesAfterWarmUp) << "textures pile up";
    EXPECT_EQ(host.Faults(), 0u) << "draw records naming textures or vertices the host does not hold";

    errors.CollectDesignerErrors();
    EXPECT_EQ(errors.Count(), 0u) << errors.Text();
}

} // namespace
