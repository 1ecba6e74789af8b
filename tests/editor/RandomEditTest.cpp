#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "support/EditorTestRoot.h"
#include "support/RandomEditRun.h"

namespace {

constexpr int kEditsPerRun = 300;

// The seeds a run takes: KS_RANDOM_EDIT_SEED replays one.
std::vector<uint32_t> Seeds()
{
    if (const char* seed = std::getenv("KS_RANDOM_EDIT_SEED"); seed != nullptr) {
        return {uint32_t(std::strtoul(seed, nullptr, 10))};
    }
    return {1, 20261217, 4242, 7, 125};
}

// Random commands over a sample scene; undone all the way they give the
// opening scene byte for byte, redone all the way the final one. Each undo
// and redo gets its frame, as a game maker's presses do, and each scene
// compared is taken after one: what a frame derives (outlines, image cells,
// a sprite's size) is saved with the scene.
TEST(RandomEditTest, UndoAllTheWayGivesTheOpeningSceneAndRedoTheFinalOne)
{
    const std::string project = KS_SAMPLE_PROJECT;
    for (uint32_t seed : Seeds()) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (replay with KS_RANDOM_EDIT_SEED=" + std::to_string(seed) +
                     ")");
        EditorTestRoot root;
        ASSERT_TRUE(root.LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(root.LoadScene(project + "/Start.sne"));
        RandomEditRun run(root, seed);
        root.RunFrames(1);
        const std::string opening = root.SerializedScene();
        ASSERT_FALSE(opening.empty());
        ProjectInfo settings{};
        GetProjectInfo(&settings);
        const std::string openingTitle = settings.title;
        const int32_t openingGrid = settings.gridUnits;

        run.Run(kEditsPerRun);
        root.RunFrames(1);
        const std::string final = root.SerializedScene();
        int undone = 0;
        while (GetLastUndoOperation() != nullptr) {
            Undo();
            root.RunFrames(1);
            ++undone;
        }
        root.RunFrames(1);
        EXPECT_GT(undone, kEditsPerRun / 10) << "too few steps recorded for the run to mean much";
        EXPECT_EQ(EditorTestRoot::Difference(opening, root.SerializedScene()), "") << "undone back; the run:\n"
                                                                               << run.Describe();
        GetProjectInfo(&settings);
        EXPECT_EQ(settings.title, openingTitle) << "the project's settings undone back too";
        EXPECT_EQ(settings.gridUnits, openingGrid);
        root.RunFrames(1);
        while (GetLastRedoOperation() != nullptr) {
            Redo();
            root.RunFrames(1);
        }
        root.RunFrames(1);
        EXPECT_EQ(EditorTestRoot::Difference(final, root.SerializedScene()), "") << "redone again; the run:\n"
                                                                             << run.Describe();
        if (HasFailure()) {
            std::printf("RandomEditTest failed with seed %u\n", seed);
            return;
        }
    }
}

} // namespace
