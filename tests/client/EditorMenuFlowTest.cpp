#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "KSBuildPaths.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/PlayerCommands.h"
#include "api/SelectionCommands.h"
#include "client/SampleClientFixture.h"
#include "core/TempFolder.h"
#include <imgui.h>

#include "assets/ImageDecoder.h"
#include "shell/MainMenu.h"
#include "shell/ProgressBar.h"
#include "support/GoldenImage.h"

namespace KS {
namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every regular file below the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path().string()] = ReadAll(entry.path());
        }
    }
    return files;
}

// The editor client headless on a copy of the sample, driven through its
// menu commands, hooks and the Alert's answers, frames run as the loop runs them.
class EditorMenuFlowTest : public SampleClientFixture {
protected:
    void SetUp() override
    {
        SampleClientFixture::SetUp();
        ASSERT_TRUE(mClient.IsProjectOpen());
    }

    // One frame of the loop, with the commands queued during it.
    void Frame() { ASSERT_TRUE(mClient.Update()); }

    uint64_t FirstObject()
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        for (int index = 0; index < count; ++index) {
            if (records[index].parentId == 0) {
                return records[index].id;
            }
        }
        return 0;
    }

    // An undoable change to the scene.
    void Edit()
    {
        const uint64_t object = FirstObject();
        ASSERT_NE(object, 0u);
        ::ObjectInfo info{};
        DescribeObject(&info, object);
        info.x += 25.0f;
        UpdateObjectInfo(object, info);
        ASSERT_TRUE(mClient.HasUnsavedChanges());
    }

    ModalDialog& Alert() { return mClient.GetEditor().GetModalDialog(); }

    // A click on the menu bar's group, as the mouse gives it to the UI between frames.
    void OpenMenu(float x)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(x, 12.0f);
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }

};

enum { kSave = 0, kCancel = 1, kDontSave = 2 };

TEST_F(EditorMenuFlowTest, FlagsFollowThePlayStateAndTheSelection)
{
    struct Row {
        int flags;
        bool stopped, playing, paused;
    };
    const Row rows[] = {
        {MainMenu::kNotPlaying | MainMenu::kPlaying, false, false, false},
        {MainMenu::kNotPlayingOrPaused, true, false, true},
        {MainMenu::kNotPlaying, true, false, false},
        {MainMenu::kPlaying, false, true, true},
        {MainMenu::kPlaying | MainMenu::kPaused, false, false, true},
        {0, true, true, true},
        {-1, true, true, true},
        {-2, true, true, true},
    };
    const auto check = [&](const char* state, bool Row::*expected) {
        for (const Row& row : rows) {
            EXPECT_EQ(MainMenu::FlagsEnabled(row.flags), row.*expected) << state << " flags " << row.flags;
        }
    };
    EditorUI& editor = mClient.GetEditor();
    check("stopped", &Row::stopped);
    EXPECT_FALSE(MainMenu::FlagsEnabled(MainMenu::kSelection)) << "nothing selected";
    SetSelected(FirstObject());
    EXPECT_TRUE(MainMenu::FlagsEnabled(MainMenu::kSelection));
    SetSelected(0);
    editor.Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    check("playing", &Row::playing);
    EXPECT_FALSE(MainMenu::FlagsEnabled(MainMenu::kSelection)) << "nothing selected while playing";
    editor.Run_Pause();
    ASSERT_TRUE(IsPlayerPaused());
    check("paused", &Row::paused);
    editor.Run_Stop();
    EXPECT_FALSE(IsPlayerRunning());
}

TEST_F(EditorMenuFlowTest, QuitWithNothingUnsavedQuitsAtOnce)
{
    mClient.RequestQuit();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_FALSE(Alert().IsOpen());
}

TEST_F(EditorMenuFlowTest, TheQuestionNamesTheSceneAndCancelKeepsEverything)
{
    Edit();
    const std::string before = ReadAll(mProject / "Title.sne");
    mClient.RequestQuit();
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(), "Save changes to \u201cTitle.sne\u201d before closing?");
    EXPECT_EQ(Alert().GetSubMessage(), "If you don't save, your changes will be lost.");
    EXPECT_EQ(Alert().GetButtons(), (std::vector<std::string>{"Save", "Cancel", "Don't Save"}));
    Alert().Answer(kCancel);
    Frame();
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_TRUE(mClient.HasUnsavedChanges());
    EXPECT_EQ(ReadAll(mProject / "Title.sne"), before);
}

TEST_F(EditorMenuFlowTest, DontSaveQuitsAfterTheFrameAndWritesNothing)
{
    Edit();
    const auto before = Snapshot(mProject);
    mClient.RequestQuit();
    Alert().Answer(kDontSave);
    EXPECT_FALSE(mClient.IsQuitting()) << "the answer waits for the frame's end";
    Frame();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_EQ(Snapshot(mProject), before);
}

TEST_F(EditorMenuFlowTest, SaveWritesTheSceneThenQuits)
{
    Edit();
    const std::string before = ReadAll(mProject / "Title.sne");
    mClient.RequestQuit();
    Alert().Answer(kSave);
    Frame();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_FALSE(mClient.HasUnsavedChanges());
    EXPECT_NE(ReadAll(mProject / "Title.sne"), before);
}

TEST_F(EditorMenuFlowTest, QuitWhilePlayingStopsFirstThenAsksAboutTheEditedScene)
{
    Edit();
    mClient.GetEditor().Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    mClient.RequestQuit();
    EXPECT_TRUE(IsPlayerRunning()) << "play stops after the frame";
    Frame();
    EXPECT_FALSE(IsPlayerRunning());
    ASSERT_TRUE(Alert().IsOpen());
    Alert().Answer(kSave);
    Frame();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_FALSE(mClient.HasUnsavedChanges());
}

TEST_F(EditorMenuFlowTest, AFailedSaveKeepsTheSceneUnsavedAndTheQuitsSaveKeepsTheEditorOpen)
{
    Edit();
    std::filesystem::create_directory(mFolder / "Blocked.sne");
    EXPECT_FALSE(mClient.SaveSceneAs((mFolder / "Blocked.sne").string()));
    EXPECT_TRUE(mClient.HasUnsavedChanges());
    EXPECT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Blocked.sne"), std::string::npos);
    Alert().Answer(0);

    // The scene's own file turned into a folder: the quit's Save fails.
    std::filesystem::remove(mProject / "Title.sne");
    std::filesystem::create_directory(mProject / "Title.sne");
    mClient.RequestQuit();
    Alert().Answer(kSave);
    Frame();
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_TRUE(mClient.HasUnsavedChanges());
    EXPECT_NE(Alert().GetMessage().find("could not be saved"), std::string::npos);
}

TEST_F(EditorMenuFlowTest, ADamagedProjectLeavesNoProjectAndEverySavePathWritesNothing)
{
    Edit();
    const std::filesystem::path damaged = mFolder / "Damaged";
    std::filesystem::copy(mProject, damaged, std::filesystem::copy_options::recursive);
    std::filesystem::rename(damaged / "Sample.ksp", damaged / "Damaged.ksp");
    std::ofstream(damaged / "Damaged.ksp", std::ios::binary | std::ios::trunc) << "not a project";
    const auto sample = Snapshot(mProject);
    const auto before = Snapshot(damaged);

    mClient.GetEditor().Hooks().openProject(damaged.c_str(), true);
    EXPECT_FALSE(mClient.IsProjectOpen());
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Damaged.ksp"), std::string::npos);
    Alert().Answer(0);

    EditorUI& editor = mClient.GetEditor();
    editor.File_SaveScene();
    editor.File_SaveSceneAs((damaged / "Title.sne").c_str());
    EXPECT_FALSE(mClient.SaveScene());
    EXPECT_FALSE(mClient.SaveSceneAs((damaged / "Other.sne").string()));
    mClient.RequestQuit();
    EXPECT_TRUE(mClient.IsQuitting()) << "nothing open is unsaved";
    EXPECT_EQ(Snapshot(damaged), before);
    EXPECT_EQ(Snapshot(mProject), sample);
}

TEST_F(EditorMenuFlowTest, ANewProjectIsRefusedWhereItsProjectFileExists)
{
    const auto before = Snapshot(mProject);
    EXPECT_FALSE(mClient.NewProjectInFolder(mProject.string()));
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Sample.ksp"), std::string::npos);
    EXPECT_EQ(Snapshot(mProject), before);
    EXPECT_TRUE(mClient.IsProjectOpen());

    const std::filesystem::path fresh = mFolder / "Fresh";
    std::filesystem::create_directory(fresh);
    EXPECT_TRUE(mClient.NewProjectInFolder(fresh.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(fresh / "Fresh.ksp"));
    EXPECT_EQ(mClient.GetProjectFile(), (fresh / "Fresh.ksp").string());
}

TEST_F(EditorMenuFlowTest, SaveAsMovesTheSceneAndLaterSavesGoThere)
{
    Edit();
    const std::filesystem::path copy = mProject / "Copy.sne";
    ASSERT_TRUE(mClient.SaveSceneAs(copy.string()));
    EXPECT_EQ(mClient.GetScenePath(), copy.string());
    const std::string first = ReadAll(copy);
    const std::string title = ReadAll(mProject / "Title.sne");
    Edit();
    ASSERT_TRUE(mClient.SaveScene());
    EXPECT_NE(ReadAll(copy), first);
    EXPECT_EQ(ReadAll(mProject / "Title.sne"), title);
    // Nothing changed since: no write.
    const auto stamp = std::filesystem::last_write_time(copy);
    EXPECT_TRUE(mClient.SaveScene());
    EXPECT_EQ(std::filesystem::last_write_time(copy), stamp);
}

TEST_F(EditorMenuFlowTest, TheEditedMarkFollowsTheTitle)
{
    Frame();
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne");
    Edit();
    Frame();
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne *");
}

} // namespace
} // namespace KS

namespace KS {
namespace {

TEST_F(EditorMenuFlowTest, GoldenTheSaveQuestion)
{
    Edit();
    mClient.RequestQuit();
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(ShotMatches("menu_save_question.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheFileMenuWithItsDisabledItems)
{
    OpenMenu(24.0f);
    EXPECT_TRUE(ShotMatches("menu_file.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheEditMenuNamesTheStepToUndo)
{
    Edit();
    OpenMenu(66.0f);
    EXPECT_TRUE(ShotMatches("menu_edit.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheProgressWindow)
{
    auto& progress = static_cast<ProgressBar&>(*mClient.GetEditor().GetStaticPane(kProgressPane));
    progress.Show("Exporting");
    progress.SetStatus("Copying images", 0.4f);
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(ShotMatches("menu_progress.png"));
}

} // namespace
} // namespace KS
