#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/ProjectCommands.h"
#include "assets/ImageDecoder.h"
#include "platform/ToolRunner.h"

namespace {

// File > Export in the real editor on the sample: the game folder it writes
// holds a game that plays.
class ExportWindowTest : public EditorWindowFixture {
protected:
    // File > Export and its submenu's first item, at 1280 by 720.
    static constexpr int kFileMenuX = 24, kExportX = 60, kExportY = 196;
    static constexpr int kFirstTargetX = 340;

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
    InFileDialog(window, [&](const std::function<bool()>& shown) {
        const std::vector<uint8_t> closed = Patch(window, kExportX, kExportY);
        Click(window, kFileMenuX, kMenuBarY);
        if (!WaitForSteadyChange(window, kExportX, kExportY, closed)) {
            return false;
        }
        const std::vector<uint8_t> noSubmenu = Patch(window, kFirstTargetX, kExportY);
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kExportX) + " " +
                std::to_string(kExportY + 8));
        if (!WaitForSteadyChange(window, kFirstTargetX, kExportY, noSubmenu)) {
            return false;
        }
        Click(window, kFirstTargetX, kExportY + 8);
        return shown();
    }, games.string());

    const std::filesystem::path game = games / "Sample" / "Sample";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_regular_file(game); }, 1200)) << editor.Log();
    ASSERT_TRUE(std::filesystem::is_regular_file(games / "Sample" / "data.kpk"));
    editor.Stop();

    // The game, headless from its own folder, plays its first scene.
    const std::string shot = (mHome / "game.png").string();
    std::string output;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", (mHome / "data").c_str(), 1);
    EXPECT_TRUE(KS::ToolRunner::RunTool(game.string(), {"--frames", "3", "--screenshot", shot}, output)) << output;
    unsetenv("XDG_DATA_HOME");
    EXPECT_NE(output.find("Playing Title.sne"), std::string::npos) << output;
    const std::string png = ReadAll(shot);
    KS::ImageDecoder::Result image = KS::ImageDecoder::Decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_NE(image.pixels, nullptr) << output;
    EXPECT_EQ(image.width, 1024);
    EXPECT_EQ(image.height, 768);
    std::free(image.pixels);
}

} // namespace
