#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "EditorWindowFixture.h"
#include "GameExportFixture.h"
#include "KSBuildPaths.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/ProjectCommands.h"
#include "assets/ImageDecoder.h"

namespace {

// File > Export in the real editor on the sample: the game folder it writes
// holds a game that plays.
class ExportWindowTest : public GameExportFixture<EditorWindowFixture> {
protected:
    // The copy of the sample with one export target, a native game named "Linux".
    std::filesystem::path SampleWithNativeTarget()
    {
        const std::filesystem::path project = CopySample("Sample");
        const std::string file = (project / "Sample.ksp").string();
        if (!LoadProject(file.c_str())) {
            return {};
        }
        while (GetExportTargetCount() > 0) {
            DeleteExportTarget(GetExportTargetID(0));
        }
        const uint64_t target = AddExportTarget();
        SetExportTargetType(target, FindExportTargetType("linux"));
        SetExportTargetName(target, "Linux");
        const bool saved = SaveProject(file.c_str());
        DisposeEngine();
        return saved ? project : std::filesystem::path();
    }
};

TEST_F(ExportWindowTest, ExportForTheNativeTargetWritesAGameFolderWhoseGamePlays)
{
    const std::filesystem::path project = SampleWithNativeTarget();
    ASSERT_FALSE(project.empty());
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // File, then Export's submenu, then "Export for Linux": the folder dialog; a folder typed that is not there yet.
    const std::filesystem::path games = mHome / "Games";
    ExportForFirstTarget(window, games);

    const std::filesystem::path game = games / "Sample" / "Sample";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_regular_file(game); }, 1200)) << editor.Log();
    ASSERT_TRUE(std::filesystem::is_regular_file(games / "Sample" / "data.kpk"));
    EXPECT_EQ(editor.Stop(), 0) << "the export left the scene as saved, so quitting asks nothing";

    // The game, headless from its own folder, plays its first scene.
    const std::filesystem::path shot = mHome / "game.png";
    std::string output;
    EXPECT_TRUE(PlayHeadless(game, 3, shot, output)) << output;
    EXPECT_NE(output.find("Playing Title.sne"), std::string::npos) << output;
    const std::string png = ReadAll(shot);
    KS::ImageDecoder::Result image = KS::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_NE(image.pixels, nullptr) << output;
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
    std::free(image.pixels);

    // In a window, the sample's first step as a player takes it: Start goes on to the meadow.
    const std::filesystem::path log = mHome / "game.log";
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        setenv("DISPLAY", mDisplay.Name().c_str(), 1);
        setenv("XDG_DATA_HOME", (mHome / "data").c_str(), 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const std::string program = game.string();
        char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--seconds"),
                              const_cast<char*>("60"), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    std::string found;
    WaitUntil([&] { return !(found = Xdotool("search --onlyvisible --name '^Sample$'")).empty(); }, 300);
    bool meadow = false;
    if (!found.empty()) {
        const std::string played = std::to_string(std::stoul(found));
        // The stage's Start button: stage point 512, 240 from the bottom left of the 1024 x 768 stage.
        for (int tries = 0; tries < 10 && !meadow; ++tries) {
            Xdotool("mousemove --window " + played + " 512 528");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Xdotool("click 1");
            meadow = WaitUntil([&] { return ReadAll(log).find("Scene Meadow.sne") != std::string::npos; }, 30);
        }
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(found.empty()) << "no game window: " << ReadAll(log);
    EXPECT_TRUE(meadow) << ReadAll(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(log);
}

} // namespace
