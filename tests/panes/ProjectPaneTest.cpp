/*
 * Drives the project browser with simulated mouse and keyboard input on a copy of the sample, then
 * checks the drawn rows, the selection and the files on disk. SetUp fills the project folder and
 * lists it before the pane is shown. The tests find a row's rectangle by its relative path, aim
 * the mouse at it and run frames so that the pane can react before anything is checked. Where the
 * host would act, a hook set on the editor stands in for it. The snippet fixture adds the objects
 * pane as the source of drags.
 */
#include "panes/ProjectPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorPanesFixture.h"
#include "api/DebugLogCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "panes/ObjectsPane.h"
#include "platform/FileDescription.h"
#include "shell/PaneIdentifiers.h"
#include "shell/StaticWindowPane.h"
#include "support/FlipbookFile.h"
#include "support/MenuBarGroups.h"
#include "support/PictureFile.h"

namespace KS {
namespace {

// The Project pane on a copy of the sample, as its rows are drawn and used.
class ProjectPaneTest : public EditorPanesFixture {
protected:
    void SetUp() override
    {
        CopySample();
        // Written before ListSample so that the listing can include it; the test of shortened
        // names looks for this row.
        std::ofstream(mProject + "/A file whose name is far too long to fit in the narrow project pane at all.txt")
            << "long";
        Open("Start.sne");
        ListSample();
        mEditor.Window_Show(kProjectPane);
        mDriver.Frames(2);
        ImRect tab;
        // The tab is clicked only if there is one; the assertion below decides whether the pane
        // really is in view.
        if (mDriver.FindTabRect("Project", &tab)) {
            mDriver.Click(tab.GetCenter());
            mDriver.Frames(2);
        }
        ASSERT_TRUE(mEditor.GetStaticPane(kProjectPane)->IsVisible());
        std::ofstream(mOutside) << "dropped";
    }
    ProjectPane& Pane() { return *dynamic_cast<ProjectPane*>(mEditor.GetStaticPane(kProjectPane)); }
    // A missing row is recorded as a failure, but the test runs on with an empty rectangle whose
    // centre is the origin. The rectangle is returned by value, so it stays usable after more
    // frames are drawn.
    ImRect RowOf(const std::string& path)
    {
        const ProjectPane::DrawnRow* row = Pane().FindRow(path);
        EXPECT_NE(row, nullptr) << path;
        return row != nullptr ? row->rect : ImRect();
    }
    // The relative paths of the rows in drawn order.
    std::vector<std::string> Drawn() const
    {
        std::vector<std::string> paths;
        // Pane() is not const, so the cast is needed to call it from here; the rows are only read.
        for (const ProjectPane::DrawnRow& row : const_cast<ProjectPaneTest*>(this)->Pane().DrawnRows()) {
            paths.push_back(row.relativePath);
        }
        return paths;
    }
    // Clicks 20 pixels in from the right edge, well away from the left end, where a click opens a
    // folder.
    void ClickRow(const std::string& path)
    {
        mDriver.Click(ImVec2(RowOf(path).Max.x - 20.0f, RowOf(path).GetCenter().y));
        mDriver.Frames(2);
    }
    // The mouse is moved to the same point that the drop reports, so pointer and drop agree on the
    // pane and row. The frames afterwards give the panes their chance to take the files.
    void DropAt(ImVec2 at)
    {
        mDriver.MouseMove(at);
        mEditor.ReceiveDroppedFiles({mOutside.string()}, at.x, at.y);
        mDriver.Frames(2);
    }

    // This initializer runs at construction, before SetUp, so mFolder must have its value by the
    // time the base constructor ends.
    const std::filesystem::path mOutside = mFolder / "Note.txt";
};

TEST_F(ProjectPaneTest, TheArrowKeysStepOverDrawnRowsAndStopAtTheEnds)
{
    // A copy of the order while Images/ is still closed. The neighbours taken from it by index
    // hold only until the folder is opened further down.
    const std::vector<std::string> rows = Drawn();
    ASSERT_GT(rows.size(), 4u);
    // Gives rows.size() for a path that is not drawn. The assertion on images + 1 then fails too:
    // with 5 rows, a missing folder gives 5, and 6 < 5 is false.
    const auto at = [&](const std::string& path) { return std::find(rows.begin(), rows.end(), path) - rows.begin(); };
    const long images = at("Images/");
    ASSERT_LT(size_t(images + 1), rows.size());
    // Focused by a click on a file, then the row above the closed folder selected.
    ClickRow(rows.back());
    Pane().SelectPath(rows[size_t(images - 1)]);
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(Pane().GetSelectedPath(), "Images/");
    // Below a closed folder comes its next sibling.
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(Pane().GetSelectedPath(), rows[size_t(images + 1)]);
    // Below an open folder, its first child.
    mDriver.Click(ImVec2(RowOf("Images/").Min.x + 8.0f, RowOf("Images/").GetCenter().y));
    mDriver.Frames(2);
    // Selected again so that the step starts from the folder, whatever the click on its left end
    // did to the selection.
    Pane().SelectPath("Images/");
    Press(ImGuiKey_DownArrow);
    // rfind with position 0 tests for a prefix, so whichever child comes first will pass. The
    // folder's own path has the same prefix, which is why the next line rules it out.
    EXPECT_EQ(Pane().GetSelectedPath().rfind("Images/", 0), 0u);
    EXPECT_NE(Pane().GetSelectedPath(), "Images/");
    // The ends hold.
    Pane().SelectPath(rows.front());
    Press(ImGuiKey_UpArrow);
    EXPECT_EQ(Pane().GetSelectedPath(), rows.front());
    // Not focused: nothing moves.
    ImGui::SetWindowFocus("Inspector");
    mDriver.Frames(2);
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(Pane().GetSelectedPath(), rows.front());
}

TEST_F(ProjectPaneTest, APressOnOneRowReleasedOnAnotherSelectsNothing)
{
    std::vector<std::string> files;
    for (const std::string& path : Drawn()) {
        // Folder paths end in a slash. Only files are used, so that no press can open a folder and
        // shift the rows.
        if (path.back() != '/') {
            files.push_back(path);
        }
    }
    ASSERT_GE(files.size(), 3u);
    // Selecting a third file first makes either wrong result visible: the pressed row would show
    // as files[1], the released one as files[2].
    ClickRow(files[0]);
    ASSERT_EQ(Pane().GetSelectedPath(), files[0]);
    mDriver.MouseMove(RowOf(files[1]).GetCenter());
    // Each mouse step gets its own frame, so the pane sees the press and the release over
    // different rows.
    mDriver.Frame();
    mDriver.MouseDown();
    mDriver.Frame();
    mDriver.MouseMove(RowOf(files[2]).GetCenter());
    mDriver.Frame();
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(Pane().GetSelectedPath(), files[0]);
}

TEST_F(ProjectPaneTest, SelectFileOpensTheFoldersAboveAndDrawsTheFile)
{
    // The row must be absent at first; otherwise finding it later would not show that SelectFile
    // opened the folder.
    EXPECT_EQ(Pane().FindRow("Images/Crate.png"), nullptr);
    Pane().SelectFile("Images/Crate.png");
    mDriver.Frames(2);
    ASSERT_NE(Pane().FindRow("Images/Crate.png"), nullptr);
    EXPECT_EQ(Pane().GetSelectedItem()->relativePath, "Images/Crate.png");
}

TEST_F(ProjectPaneTest, ALongNameIsCutAndShownWholeAsATooltip)
{
    const std::string name = "A file whose name is far too long to fit in the narrow project pane at all.txt";
    const ProjectPane::DrawnRow* row = Pane().FindRow(name);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->shortened);
    // A short name is the counterexample: the flag must not be set for every row.
    EXPECT_FALSE(Pane().FindRow("Road.sne")->shortened);
    // The row pointer is last used here, before the next frames draw the rows again.
    mDriver.MouseMove(row->rect.GetCenter());
    mDriver.Frames(2);
    ImGuiContext& g = *mDriver.Context();
    bool tooltip = false;
    for (ImGuiWindow* window : g.Windows) {
        // ImGui keeps windows from earlier frames in this list, so Active is needed to count only
        // a tooltip that is being shown now. Its text is not checked.
        tooltip = tooltip || ((window->Flags & ImGuiWindowFlags_Tooltip) != 0 && window->Active);
    }
    EXPECT_TRUE(tooltip);
}

// A scene opens on a double-click, a "Text Database" text file opens its
// editor, and any other text file does nothing.
TEST_F(ProjectPaneTest, ADoubleClickOpensASceneOrTheTextDatabaseEditor)
{
    // Loads the scene directly and ignores the second argument, so the current scene's path shows
    // whether the double-click reached the hook.
    mEditor.Hooks().openScene = [](const char* path, bool) {
        return LoadScene(path);
    };
    struct Case {
        const char* file;
        const char* scene; // what the current scene's path ends with after
        bool textDatabaseEditor;
    };
    // The order matters, because the scene carries over from case to case. Talk.txt must leave
    // Start.sne open, Road.sne replaces it, and the text database must then leave Road.sne in
    // place.
    const Case cases[] = {
        {"Talk.txt", "Start.sne", false},
        {"Road.sne", "Road.sne", false},
        // The editor was closed: it opens with its tab in front.
        {"Text Database.txt", "Road.sne", true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        const ImRect row = RowOf(test.file);
        // Two clicks at one point, with no extra frames asked for between them, make the
        // double-click.
        mDriver.Click(row.GetCenter());
        mDriver.Click(row.GetCenter());
        mDriver.Frames(3);
        const std::string opened = GetCurrentSceneFilePath();
        EXPECT_NE(opened.find(test.scene), std::string::npos) << opened;
        EXPECT_EQ(mEditor.GetStaticPane(kTextDatabaseEditorPane)->IsVisible(), test.textDatabaseEditor);
    }
}

// The folder's context menu hands its items to the flipbook builder, which
// takes the images and passes over the text file and the subfolder.
TEST_F(ProjectPaneTest, CreateFlipbookBuildsTheFoldersImagesIntoOne)
{
    const std::filesystem::path anim = std::filesystem::path(mProject) / "Anim";
    // Creates Anim along with the Older folder inside it.
    std::filesystem::create_directories(anim / "Older");
    for (int i = 0; i < 3; ++i) {
        // The widths are 12, 13 and 14, so the builder gets frames of unequal size.
        WritePictureFile((anim / ("walk_0" + std::to_string(i) + ".png")).string(), 12 + i, 10, mRoot.Pool());
    }
    std::ofstream(anim / "notes.txt") << "not a frame";
    // Listed again because the folder was made after SetUp had listed the project.
    ListSample();
    mDriver.Frames(2);
    mDriver.Click(RowOf("Anim/").GetCenter(), ImGuiMouseButton_Right);
    mDriver.Frames(2);
    ImRect item;
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    ASSERT_FALSE(g.OpenPopupStack.empty()) << "a right-click opens the folder's menu";
    // The menu's window name is taken from the top of the popup stack, so the test need not know
    // it.
    ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "Create Flipbook", &item));
    mDriver.Click(item.GetCenter());
    const std::filesystem::path built = std::filesystem::path(mProject) / "Anim.flip";
    // The file may take many frames to appear. The limit of 2000 turns a build that never finishes
    // into a failure instead of an endless loop.
    for (int frame = 0; frame < 2000 && !std::filesystem::exists(built); ++frame) {
        mDriver.Frame();
    }
    ASSERT_TRUE(std::filesystem::exists(built));
    EXPECT_EQ(ReadFlipbookFile(built, mRoot.Pool())->GetFrameCount(), 3u);
}

TEST_F(ProjectPaneTest, DesktopFilesLandInTheFolderUnderTheDropOrTheProjectFolder)
{
    struct Case {
        const char* row; // null: the empty area below the rows
        const char* lands;
    };
    for (const Case& c : {Case{"Images/", "/Images/Note.txt"}, Case{"Road.sne", "/Note.txt"}, Case{nullptr, "/Note.txt"}}) {
        SCOPED_TRACE(c.lands);
        // Two cases land on the same path, so a copy left by one would let the next pass without a
        // drop. Removing a file that does not exist is no error.
        std::filesystem::remove(mProject + "/Note.txt");
        std::filesystem::remove(mProject + "/Images/Note.txt");
        const ImRect pane = mDriver.WindowRect("Project");
        // With no row given, the point is 4 pixels above the pane's bottom edge.
        DropAt(c.row != nullptr ? RowOf(c.row).GetCenter() : ImVec2(pane.GetCenter().x, pane.Max.y - 4.0f));
        EXPECT_TRUE(std::filesystem::exists(mProject + c.lands));
        EXPECT_FALSE(mEditor.HasDroppedFiles());
    }
    // Over another pane the project is left alone.
    std::filesystem::remove(mProject + "/Note.txt");
    DropAt(mDriver.WindowRect("Inspector").GetCenter());
    EXPECT_FALSE(std::filesystem::exists(mProject + "/Note.txt"));
    EXPECT_FALSE(mEditor.HasDroppedFiles()) << "a drop no pane takes is over with its frame";
}

TEST_F(ProjectPaneTest, ImageRowsShowTheirThumbnailsOnceDecoded)
{
    // Static because the lambda captures nothing and can still reach it.
    static int requests = 0;
    mEditor.Hooks().loadThumbnailAsync = [](FileDescription& file, int, int) {
        // Sets the texture at once, as if decoding had finished within the call.
        ++requests;
        file.thumbnail.texture = 7;
    };
    Pane().SelectFile("Images/Crate.png");
    mDriver.Frames(3);
    ASSERT_NE(Pane().FindRow("Images/Crate.png"), nullptr);
    for (const ProjectPane::DrawnRow& row : Pane().DrawnRows()) {
        // The length test also keeps the subtraction from wrapping below zero. "Images/Crate.png"
        // has 16 characters, so the comparison starts at 12.
        const bool image = row.relativePath.size() > 4 && row.relativePath.compare(row.relativePath.size() - 4, 4, ".png") == 0;
        EXPECT_EQ(row.thumbnail, image) << row.relativePath;
    }
    const int asked = requests;
    mDriver.Frames(2);
    EXPECT_EQ(requests, asked) << "a file with its thumbnail asks no more";
}

TEST_F(ProjectPaneTest, FileNewAudioSetMakesTheSetWhereChosenAndSelectsIt)
{
    // The hooks below capture nothing, so they reach the running test through this pointer; it is
    // cleared at the end because the fixture does not outlive the test.
    static decltype(this) sTest = nullptr;
    sTest = this;
    mEditor.Hooks().createNewFile = [](const char* extension, const char* name, void (*chosen)(const char*)) {
        EXPECT_STREQ(extension, "aset");
        EXPECT_STREQ(name, "Untitled Audio Set");
        // Answers at once, as if the user had picked this path. The temporary string lives until
        // chosen returns.
        chosen((sTest->mProject + "/Images/Untitled Audio Set.aset").c_str());
    };
    mEditor.Hooks().refreshDirectory = [] { sTest->ListSample(); };
    ImVec2 file;
    ASSERT_TRUE(MenuBarGroupCentre(mDriver.FindWindow("##MainMenuBar"), "File", &file));
    mDriver.Click(file);
    ImRect item;
    ASSERT_TRUE(mDriver.FindItemRect("##Menu_00", "New Audio Set###New Audio Set", &item));
    mDriver.Click(item.GetCenter());
    // Run before the frames, so that the file and the selection are there when the rows are next
    // drawn.
    mEditor.RunQueuedCommands();
    mDriver.Frames(3);
    EXPECT_TRUE(std::filesystem::exists(mProject + "/Images/Untitled Audio Set.aset"));
    EXPECT_EQ(Pane().GetSelectedPath(), "Images/Untitled Audio Set.aset");
    EXPECT_NE(Pane().FindRow("Images/Untitled Audio Set.aset"), nullptr) << "revealed inside its closed folder";
    sTest = nullptr;
}

// Objects dragged from the Objects pane become snippets in the folder under the pointer.
class ProjectPaneSnippetTest : public ProjectPaneTest {
protected:
    void SetUp() override
    {
        ProjectPaneTest::SetUp();
        mEditor.Window_Show(kObjectsPane);
        mDriver.Frames(3);
    }
    // The assertions here leave only this helper, not the test that called it.
    void DragObjectTo(ImVec2 to)
    {
        auto& objects = *dynamic_cast<ObjectsPane*>(mEditor.GetStaticPane(kObjectsPane));
        ASSERT_FALSE(objects.DrawnOrder().empty());
        const ObjectsPane::RowRects* row = objects.FindRow(objects.DrawnOrder().front());
        ASSERT_NE(row, nullptr);
        // Copied, because the drag draws frames and the row it came from may be rebuilt.
        const ImRect from = row->name;
        mDriver.DragAndHold(from.GetCenter(), to);
        // The button is held until here, so the drop happens on this release.
        mDriver.MouseUp();
        mDriver.Frames(3);
    }
};

TEST_F(ProjectPaneSnippetTest, ObjectsOnAFileAFolderOrTheEmptyAreaAreSavedBesideOrInside)
{
    struct Case {
        const char* row;
        const char* folder;
    };
    for (const Case& c : {Case{"Images/", "/Images"}, Case{"Road.sne", ""}, Case{nullptr, ""}}) {
        SCOPED_TRACE(c.row != nullptr ? c.row : "the empty area");
        const ImRect pane = mDriver.WindowRect("Project");
        auto& objects = *dynamic_cast<ObjectsPane*>(mEditor.GetStaticPane(kObjectsPane));
        // Named after the first drawn object, the same one that DragObjectTo picks up. An empty
        // folder gives a path directly inside the project folder.
        const std::string snippet =
            mProject + c.folder + "/" + GetObjectName(objects.DrawnOrder().front()) + ".snip";
        // The last two cases expect the same file, so the earlier one has to go first.
        std::filesystem::remove(snippet);
        DragObjectTo(c.row != nullptr ? RowOf(c.row).GetCenter() : ImVec2(pane.GetCenter().x, pane.Max.y - 24.0f));
        EXPECT_TRUE(std::filesystem::exists(snippet)) << snippet;
    }
}

} // namespace
} // namespace KS
