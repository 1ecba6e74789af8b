#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "DesktopDrop.h"
#include "EditorWindowFixture.h"
#include "KSBuildPaths.h"
#include "api/HostInterface.h"
#include "api/ListCommands.h"
#include "support/EditorTestRoot.h"
#include "support/GoldenImage.h"

namespace {

class ListsProjectWindowTest : public EditorWindowFixture {
protected:
    // Where the default layout puts what is used here, at 1280 by 720.
    static constexpr int kFirstFileX = 100, kFirstFileY = 66;
    static constexpr int kListsTabX = 108, kLowerTabsY = 385;
    static constexpr int kProjectAddX = 115, kProjectAddY = 654;
    static constexpr int kHeaderBoxX = 701, kHeaderBoxY = 350, kLinkAssetX = 693, kLinkAssetY = 411;
    static constexpr int kPencilX = 194, kPencilY = 659;
    static constexpr int kIndexX = 294, kRowY[] = {112, 155, 185};
    static constexpr int kCountCellX = 455;
    static constexpr int kAddRowX = 304, kEditorButtonsY = 70;
    static constexpr int kFileMenuX = 24, kNewAudioSetX = 64, kNewAudioSetY = 209;
    static constexpr int kRestX = 640, kRestY = 700;
    static constexpr int kProject = 1;

    // A drop from the desktop at a point of the window.
    bool DropFile(Window window, int x, int y, const std::filesystem::path& file)
    {
        Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(x) + " " + std::to_string(y));
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(mX, window, DefaultRootWindow(mX), x, y, &rootX, &rootY, &child);
        return DesktopDrop::Files(mX, window, rootX, rootY, {file.string()});
    }
};

// A game maker's table from a CSV file: dropped from the desktop into the
// project, dragged onto the Lists pane and linked with its header row, a
// cell typed and a row added in its editor, a row drag taken back with
// Ctrl+Z, an audio set made from the File menu, and all saved.
TEST_F(ListsProjectWindowTest, ACsvFileBecomesALinkedListEditedCellByCell)
{
    const std::filesystem::path project = CopySample("ListsProject");
    const std::filesystem::path desktop = mHome / "Desktop";
    std::filesystem::create_directories(desktop);
    std::ofstream(desktop / "Apples.csv") << "name,count\nred,1\ngreen,2\nyellow,3\n";
    EditorProcess editor(mDisplay.Name(), mHome, {"--light", project.string()});
    const Window window = WaitForEditorWindow();
    ASSERT_NE(window, 0u) << editor.Log();

    // Onto a file row of the project's top folder: the file lands beside it.
    ASSERT_TRUE(DropFile(window, kFirstFileX, kFirstFileY, desktop / "Apples.csv")) << editor.Log();
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(project / "Apples.csv"); })) << editor.Log();
    ClickSlowly(window, kListsTabX, kLowerTabsY);
    const std::vector<uint8_t> noList = Patch(window, kPencilX - 120, kPencilY);
    Drag(window, kFirstFileX - 20, kFirstFileY, kProjectAddX, kProjectAddY);
    ClickSlowly(window, kHeaderBoxX, kHeaderBoxY);
    ClickSlowly(window, kLinkAssetX, kLinkAssetY);
    ASSERT_TRUE(WaitForSteadyChange(window, kPencilX - 120, kPencilY, noList)) << "no list row";

    // In the list's editor: 42 into green's count, a row added, yellow dragged above red and taken back.
    ClickSlowly(window, kPencilX, kPencilY);
    ClickSlowly(window, kCountCellX, kRowY[1]);
    PressSlowly("ctrl", "a");
    Xdotool("type --delay 50 '42'");
    PressSlowly("", "Return");
    ClickSlowly(window, kAddRowX, kEditorButtonsY);
    Drag(window, kIndexX, kRowY[2], kIndexX, kRowY[0]);
    PressSlowly("ctrl", "z");

    InFileDialog(window,
                 [&](const std::function<bool()>& shown) {
                     ChooseFromMenu(window, kFileMenuX, kNewAudioSetX, kNewAudioSetY);
                     return shown();
                 },
                 "Ambience");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(project / "Ambience.aset"); })) << editor.Log();
    Xdotool("mousemove --window " + std::to_string(window) + " " + std::to_string(kRestX) + " " +
            std::to_string(kRestY));
    ASSERT_TRUE(Key("ctrl+s", [&] { return Title(window) == "Kestrine - Title.sne"; })) << Title(window);
    int width = 0, height = 0;
    EXPECT_TRUE(GoldenImage::Matches(KS_TEST_SOURCE_DIR "/e2e/golden/lists_project_saved.png",
                                     CaptureSettled(window, width, height), width, height));
    EXPECT_EQ(editor.Stop(), 0) << editor.Log();

    SetInternalAssetDirectoryPath(KS_INTERNAL_ASSET_DIR);
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject((project / "Sample.ksp").string()));
    ASSERT_EQ(GetListCount(kProject, 0), 1);
    const uint64_t list = GetListID(0, kProject, 0);
    EXPECT_STREQ(GetListName(list, kProject, 0), "Apples.csv");
    EXPECT_TRUE(ListIsLinkedToAsset(list, kProject, 0));
    ASSERT_EQ(GetListRowCount(list, kProject, 0), 4);
    const char* names[] = {"red", "green", "yellow"};
    for (int row = 0; row < 3; ++row) {
        EXPECT_STREQ(GetListEntryString(row, 0, list, kProject, 0), names[row]) << "no row moved";
    }
    EXPECT_EQ(GetListEntryValue(1, 1, list, kProject, 0), 42.0);
}

} // namespace
