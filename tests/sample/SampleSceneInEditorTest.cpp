#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/RootServices.h"
#include "sample/ErrorLineCollector.h"
#include "sample/PlayState.h"
#include "sample/SampleProject.h"
#include "support/SceneScreenshotFixture.h"

namespace {

// Five seconds of game time: past the start delays and the first cycles of
// whatever the sample's scenes play.
constexpr float kFrameDelta = 1.0f / 30.0f;
constexpr int kFrames = 150;
// The scene's images load in the background, on the machine's own time.
constexpr uint64_t kLoadingLimitNanoseconds = 60ull * 1000 * 1000 * 1000;
// More of the picture than this in one colour is a scene that draws nothing.
constexpr double kMostOfOneColour = 0.99;

TEST(SampleProjectTest, HasOneProjectFileAndScenes)
{
    EXPECT_FALSE(SampleProject::ProjectFile().empty()) << "no single project file in " << KS_SAMPLE_PROJECT;
    EXPECT_FALSE(SampleProject::SceneFiles().empty()) << "no scene in " << KS_SAMPLE_PROJECT;
}

// The share of the image's pixels in its commonest colour.
double CommonestColourShare(const std::vector<uint8_t>& rgba)
{
    std::unordered_map<uint32_t, size_t> counts;
    size_t commonest = 0;
    for (size_t at = 0; at + 4 <= rgba.size(); at += 4) {
        const uint32_t colour = uint32_t(rgba[at]) | uint32_t(rgba[at + 1]) << 8 | uint32_t(rgba[at + 2]) << 16;
        commonest = std::max(commonest, ++counts[colour]);
    }
    return rgba.empty() ? 1.0 : double(commonest) / double(rgba.size() / 4);
}

// Pixels of the magenta an image that failed to load is drawn with.
size_t PlaceholderPixels(const std::vector<uint8_t>& rgba)
{
    size_t count = 0;
    for (size_t at = 0; at + 4 <= rgba.size(); at += 4) {
        count += rgba[at] >= 250 && rgba[at + 1] <= 5 && rgba[at + 2] >= 250 ? 1 : 0;
    }
    return count;
}

size_t DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size()) {
        return std::max(a.size(), b.size()) / 4;
    }
    size_t count = 0;
    for (size_t at = 0; at + 4 <= a.size(); at += 4) {
        count += std::equal(a.begin() + long(at), a.begin() + long(at + 4), b.begin() + long(at)) ? 0 : 1;
    }
    return count;
}

std::string FailedAssets(const KS::AssetDatabase& database)
{
    std::vector<KS::Handle<KS::Asset>> assets;
    database.GetAllAssets(assets);
    std::string failed;
    for (const KS::Handle<KS::Asset>& asset : assets) {
        if (asset.Valid() && asset->IsLoadFailed()) {
            failed += std::string(asset->GetPath()) + "\n";
        }
    }
    return failed;
}

class SampleSceneInEditorTest : public SceneScreenshotFixture, public testing::WithParamInterface<std::string> {};

// Each scene of the sample as the editor opens it: for seconds of frames
// nothing in it plays by itself (no action runs, no tween, path follower,
// animation, flipbook, emitter, shake, body, typewriter or dialog moves on,
// no sound starts, the scene stays, no transform or variable changes) and
// its picture holds still; and it draws, every image loaded, something
// more than one colour, with no error logged.
TEST_P(SampleSceneInEditorTest, NothingPlaysByItselfAndTheSceneDraws)
{
    ErrorLineCollector errors;
    const std::string project = SampleProject::ProjectFile();
    ASSERT_FALSE(project.empty());
    ASSERT_TRUE(LoadScene(project, GetParam()));
    ASSERT_TRUE(KS::RootServices::Current().IsEditor());
    KS::Handle<KS::AssetDatabase> assets = KS::RootServices::Current().Get<KS::AssetDatabase>();
    ASSERT_TRUE(assets.Valid());
    // What a frame asks for may start loading only then, so frames run until
    // one ends with nothing loading.
    const uint64_t start = GetTimeInNanoseconds();
    do {
        RunFrames(1, kFrameDelta);
    } while (assets->LoadingInProgress() && GetTimeInNanoseconds() - start < kLoadingLimitNanoseconds);
    ASSERT_FALSE(assets->LoadingInProgress()) << "the scene's assets are still loading";
    // The first frame with everything loaded is the state to keep: on it the
    // editor pauses emitters on their warmed-up particles.
    RunFrames(1, kFrameDelta);
    const std::vector<std::string> shown = PlayState::Capture();
    const std::vector<uint8_t> first = Image();
    ASSERT_FALSE(first.empty());

    RunFrames(kFrames, kFrameDelta);
    const std::vector<uint8_t> last = Image();
    const std::vector<std::string> played = PlayState::Capture();
    EXPECT_TRUE(played == shown) << PlayState::Difference(shown, played);
    EXPECT_EQ(DifferingPixels(first, last), 0u) << "the picture moved";

    EXPECT_EQ(FailedAssets(*assets), "");
    EXPECT_EQ(PlaceholderPixels(last), 0u);
    EXPECT_LT(CommonestColourShare(last), kMostOfOneColour) << "the scene draws next to nothing";
    errors.CollectDesignerErrors();
    EXPECT_EQ(errors.Count(), 0u) << errors.Text();
}

std::string TestName(const testing::TestParamInfo<std::string>& scene)
{
    std::string name;
    for (char c : scene.param) {
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SampleSceneInEditorTest, testing::ValuesIn(SampleProject::SceneFiles()),
                         TestName);
// Without scenes the test above says so.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SampleSceneInEditorTest);

} // namespace
