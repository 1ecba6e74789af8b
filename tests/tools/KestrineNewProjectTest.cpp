#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "../core/TempFolder.h"
#include "tools/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// Built beside kestrine-run.
const std::string kProgram = (fs::path(KS_RUN_PROGRAM).parent_path() / "kestrine-new-project").string();

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file of the folder, by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
        }
    }
    return files;
}

class KestrineNewProjectTest : public ::testing::Test {
protected:
    ProgramRun Run(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), kProgram);
        return ProgramRun::Run(arguments, {}, mFolder / "output.txt");
    }

    TempFolder mFolder;
};

// Over the sample, twice, with --force and an existing start scene: every
// scene and the project file (its variables, lists and start scene) stay as
// they were, byte for byte.
TEST_F(KestrineNewProjectTest, ForceOverAProjectLosesNothing)
{
    const fs::path sample = mFolder / "Sample";
    fs::copy(KS_SAMPLE_PROJECT, sample, fs::copy_options::recursive);
    const std::map<std::string, std::string> before = Files(sample);
    ASSERT_GT(before.at("Title.sne").size(), 1000u);
    for (int round = 0; round < 2; ++round) {
        ProgramRun run = Run({"--force", "--start-scene", "Title.sne", (sample / "Sample.ksp").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("Kept " + (sample / "Title.sne").string()), std::string::npos) << run.output;
    }
    EXPECT_EQ(Files(sample), before);

    // A new title changes the title only: the start scene is still there.
    ProgramRun retitled = Run({"--force", "--title", "Other", (sample / "Sample.ksp").string()});
    ASSERT_EQ(retitled.status, 0) << retitled.output;
    const std::string project = Read(sample / "Sample.ksp");
    EXPECT_NE(project.find("Other"), std::string::npos);
    EXPECT_NE(project.find("Title.sne"), std::string::npos);
}

// A new project gets the text database it then looks for; an existing scene
// named as the start scene is kept, and a project file that cannot be read
// is not replaced, with --force or without.
TEST_F(KestrineNewProjectTest, NewFilesAreWrittenAndExistingOnesKept)
{
    fs::create_directory(mFolder / "Game");
    std::ofstream(mFolder / "Game/Start.sne", std::ios::binary) << "a scene of the designer's";
    ProgramRun made = Run({"--title", "Game", "--start-scene", "Start.sne", mFolder / "Game/Game.ksp"});
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(fs::is_regular_file(mFolder / "Game/Text Database.txt"));
    EXPECT_EQ(Read(mFolder / "Game/Start.sne"), "a scene of the designer's");

    ProgramRun again = Run({mFolder / "Game/Game.ksp"});
    EXPECT_EQ(again.status, 1) << "an existing project needs --force:\n" << again.output;

    std::ofstream(mFolder / "Game/Game.ksp", std::ios::binary) << "damaged";
    ProgramRun damaged = Run({"--force", mFolder / "Game/Game.ksp"});
    EXPECT_EQ(damaged.status, 1) << damaged.output;
    EXPECT_NE(damaged.output.find("it is not replaced"), std::string::npos) << damaged.output;
    EXPECT_EQ(Read(mFolder / "Game/Game.ksp"), "damaged");
}

// The folder of a project file named where none is yet is made, as a
// newcomer names it; one that cannot be made fails with the reason.
TEST_F(KestrineNewProjectTest, AProjectFileInAMissingFolderMakesTheFolder)
{
    ProgramRun made = Run({"--start-scene", "Start.sne", mFolder / "Games/First/First.ksp"});
    ASSERT_EQ(made.status, 0) << made.output;
    for (const char* name : {"First.ksp", "Start.sne", "Text Database.txt"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(mFolder / "Games/First") / name)) << name;
    }
    std::ofstream(mFolder / "file") << "in the way";
    ProgramRun blocked = Run({mFolder / "file/Game/Game.ksp"});
    EXPECT_EQ(blocked.status, 1) << blocked.output;
    EXPECT_NE(blocked.output.find("cannot be made"), std::string::npos) << blocked.output;
}

} // namespace
