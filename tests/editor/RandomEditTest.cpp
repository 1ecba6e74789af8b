#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "core/TempFolder.h"
#include "support/EditorTestRoot.h"
#include "support/RandomEditRun.h"

namespace {

constexpr int kEditsPerRun = 300;

// The seeds a run takes: KS_RANDOM_EDIT_SEED replays one, and
// KS_RANDOM_EDIT_SEEDS=n takes 1 to n.
std::vector<uint32_t> Seeds(RandomEditRun::Frames frames)
{
    if (const char* seed = std::getenv("KS_RANDOM_EDIT_SEED"); seed != nullptr) {
        return {uint32_t(std::strtoul(seed, nullptr, 10))};
    }
    if (const char* count = std::getenv("KS_RANDOM_EDIT_SEEDS"); count != nullptr) {
        std::vector<uint32_t> seeds;
        for (uint32_t seed = 1; seed <= uint32_t(std::strtoul(count, nullptr, 10)); ++seed) {
            seeds.push_back(seed);
        }
        return seeds;
    }
    // 28 with frames found a path's bounds refit from its points' world
    // places before they had followed the path bound to a variable; 37 a
    // child duplicated with its parent writing the variable it is bound to;
    // 13 a field edit clearing a reference to a deleted object, 23 without
    // frames both. 4242 an image's cell a field step did not give back and
    // a shape's sizes drawn from its bounds; 5 a path refitting its bounds
    // in the undo walk; 48 a text box's width the bounds did not follow; 9
    // a sprite animation edit that changed nothing collapsing an image. 176
    // without frames an object's world placement variable undone a float
    // step off; with frames 221 a new text box's typed text and 319 its
    // picked key left in the text database. 285 with frames a reference to
    // an object out of the scene undone to none; 1246 without frames a new
    // image's bounds fitted by a frame over its Fit To Bounds. 54 with
    // frames cells cut on a sprite animation without a clip, whose empty
    // frame sized the image 0 and collapsed its bounds, which no step held;
    // 153 without frames a drag straight after a sprite animation edit
    // holding the bounds from before the frame collapsed them.
    if (frames == RandomEditRun::Frames::kNone) {
        return {1, 20261217, 7, 125, 28, 23, 4242, 5, 48, 176, 1246, 153};
    }
    return {1, 20261217, 7, 125, 28, 37, 13, 4242, 9, 221, 319, 285, 54};
}

bool FramesBetween(RandomEditRun::Frames frames)
{
    return frames == RandomEditRun::Frames::kBetween;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Everything an edit may change that a save keeps, as text a failure can
// show the first difference of: the scene's file, the project's file as a
// save writes it, every key of every text database and the custom channels.
std::string EditedState(const EditorTestRoot& root, const std::string& projectFile)
{
    std::string state = root.SerializedScene();
    state += "\nproject\n";
    if (SaveProject(projectFile.c_str())) {
        state += ReadFile(projectFile);
    }
    const char** list = GetTextDatabaseList();
    const std::vector<std::string> databases(list, list + (list != nullptr ? GetTextDatabaseCount() : 0));
    for (const std::string& name : databases) {
        state += "\ntext database " + name + "\n";
        const char** keys = GetTextDatabaseKeyList(name.c_str());
        for (int i = 0; keys != nullptr && i < GetTextDatabaseKeyCount(name.c_str()); ++i) {
            const char* comment = GetTextDatabaseComment(name.c_str(), keys[i]);
            state += std::string(keys[i]) + "=" + GetTextDatabaseValue(name.c_str(), keys[i]) + " #" +
                     (comment != nullptr ? comment : "") + "\n";
        }
    }
    int* channels = nullptr;
    int count = 0;
    GetCustomChannelIDs(&channels, &count);
    state += "\nchannels\n";
    for (int i = 0; i < count; ++i) {
        float rgba[4] = {};
        GetCustomChannelColor(channels[i], rgba);
        const char* name = GetCustomChannelName(channels[i]);
        char line[160];
        std::snprintf(line, sizeof line, "%d %s %a %a %a %a\n", channels[i], name != nullptr ? name : "", rgba[0],
                      rgba[1], rgba[2], rgba[3]);
        state += line;
    }
    return state;
}

// Random commands over a copy of the sample project; undone all the way they
// give the opening state byte for byte, redone all the way the final one.
// Each undo and redo gets its frame, as a game maker's presses do, and each
// state compared is taken after one: what a frame derives (outlines, image
// cells, a sprite's size) is saved with the scene. The edits come with
// frames between them, or with none, as an agent's commands come.
void RunSeed(uint32_t seed, RandomEditRun::Frames frames)
{
    const char* mode = FramesBetween(frames) ? " with frames" : " without frames";
    SCOPED_TRACE("seed " + std::to_string(seed) + mode + " (replay with KS_RANDOM_EDIT_SEED=" +
                 std::to_string(seed) + ")");
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    std::filesystem::copy(KS_SAMPLE_PROJECT, folder.Path(), std::filesystem::copy_options::recursive);
    {
        std::ofstream csv(folder / "Prices.csv", std::ios::binary);
        csv << "Item,Price\nsword,10\nshield,4\n";
    }
    const std::string projectFile = folder / "Sample.ksp";
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject(projectFile));
    ASSERT_TRUE(root.LoadScene(folder / "Start.sne"));
    RandomEditRun run(root, seed, frames);
    root.RunFrames(1);
    const std::string opening = EditedState(root, projectFile);
    ASSERT_FALSE(opening.empty());

    // KS_RANDOM_EDIT_COUNT cuts a replayed run short, to find the edit at fault.
    const char* count = std::getenv("KS_RANDOM_EDIT_COUNT");
    run.Run(count != nullptr ? int(std::strtol(count, nullptr, 10)) : kEditsPerRun);
    root.RunFrames(1);
    const std::string final = EditedState(root, projectFile);
    int undone = 0;
    while (GetLastUndoOperation() != nullptr) {
        Undo();
        root.RunFrames(1);
        ++undone;
    }
    root.RunFrames(1);
    if (count == nullptr) {
        EXPECT_GT(undone, kEditsPerRun / 10) << "too few steps recorded for the run to mean much";
    }
    const std::string undoneState = EditedState(root, projectFile);
    EXPECT_EQ(EditorTestRoot::Difference(opening, undoneState), "") << "undone back; the run:\n" << run.Describe();
    root.RunFrames(1);
    while (GetLastRedoOperation() != nullptr) {
        Redo();
        root.RunFrames(1);
    }
    root.RunFrames(1);
    const std::string redoneState = EditedState(root, projectFile);
    EXPECT_EQ(EditorTestRoot::Difference(final, redoneState), "") << "redone again; the run:\n" << run.Describe();
    // KS_RANDOM_EDIT_DUMP leaves the four states beside the copy's folder,
    // named for the mode, so that both modes of one seed keep theirs.
    if (std::getenv("KS_RANDOM_EDIT_DUMP") != nullptr) {
        const std::string prefix = folder.Path() + (FramesBetween(frames) ? "/../frames-" : "/../noframes-");
        std::ofstream(prefix + "opening.bin", std::ios::binary) << opening;
        std::ofstream(prefix + "undone.bin", std::ios::binary) << undoneState;
        std::ofstream(prefix + "final.bin", std::ios::binary) << final;
        std::ofstream(prefix + "redone.bin", std::ios::binary) << redoneState;
    }
    if (undoneState != opening || redoneState != final) {
        std::printf("RandomEditTest failed with seed %u%s\n", seed, mode);
    }
}

TEST(RandomEditTest, UndoAllTheWayGivesTheOpeningStateAndRedoTheFinalOne)
{
    for (const RandomEditRun::Frames frames : {RandomEditRun::Frames::kBetween, RandomEditRun::Frames::kNone}) {
        for (uint32_t seed : Seeds(frames)) {
            RunSeed(seed, frames);  // every seed, so a long run lists each one failing
        }
    }
}

} // namespace
