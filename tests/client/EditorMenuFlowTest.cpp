/*
 * Drives the editor through its menu commands, hooks, alerts, file dialogs and ImGui input, and
 * checks what becomes of the scene, the project's files, the running players and the drawn window.
 * An answer to an alert or a dialog waits for the frame to end, so tests call Frame() between the
 * answer and the checks of its result. Quitting and opening another scene meet the same question
 * about unsaved work. Whether something was written is judged from file bytes or snapshots of
 * whole folders, and the look of the window from reference pictures.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/SelectionCommands.h"
#include "app/AppRoot.h"
#include "audio/SoundManager.h"
#include "client/SampleClientFixture.h"
#include "core/TempFolder.h"
#include <imgui.h>
#include <imgui_internal.h>

#include "assets/ImageDecoder.h"
#include "core/StructDescription.h"
#include "platform/FileSystem_Base.h"
#include "panes/VariablesPane.h"
#include "shell/MainMenu.h"
#include "shell/ProgressBar.h"
#include "ui/ImGui_BgFX.h"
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
    // Sorted by path, so two snapshots are equal whatever order the folder was walked in, and a
    // file added, lost or changed makes them differ. The keys are full paths, so only snapshots of
    // the same folder can be compared. Empty folders leave no trace.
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
        // A fatal failure in SetUp keeps the test's body from running, so the tests may take an
        // open project for granted.
        ASSERT_TRUE(mClient.IsProjectOpen());
    }


    // Types into the open file dialog, confirms, and lets the frame end.
    void Choose(const std::string& text)
    {
        // A failure here returns from this helper only; the calling test goes on after it.
        ASSERT_TRUE(Dialog().IsOpen());
        Dialog().SetText(text);
        Dialog().Confirm();
        Frame();
    }

    // The project folder with its links resolved, as the dialog answers.
    std::string Root() const { return FileSystem_Base::ResolvedPath(mProject.string()); }

    // A click on the menu bar's group, as the mouse gives it to the UI between frames.
    void OpenMenu(float x)
    {
        ImGuiIO& io = ImGui::GetIO();
        // The height of 12 lies within the menu bar, so x alone picks the group.
        io.MousePos = ImVec2(x, 12.0f);
        // Pointing, pressing and releasing get a frame each. ImGui compares the button's state
        // from frame to frame, so a press and release set within one frame would go unseen.
        Frame();
        io.MouseDown[0] = true;
        Frame();
        io.MouseDown[0] = false;
        Frame();
    }

};

// Indices into the button list "Save", "Cancel", "Don't Save", which
// TheQuestionNamesTheSceneAndCancelKeepsEverything checks.
enum { kSave = 0, kCancel = 1, kDontSave = 2 };

TEST_F(EditorMenuFlowTest, FlagsFollowThePlayStateAndTheSelection)
{
    // An item's flags with the answer expected in each of the three play states.
    struct Row {
        int flags;
        bool stopped, playing, paused;
    };
    // Flags that are set must all hold at once, so kNotPlaying with kPlaying is never enabled. A
    // paused game still counts as playing, and kPaused narrows that to the pause alone. Zero asks
    // for nothing. The rows for -1 and -2 show that negative values are always enabled, although
    // as bit sets they would hold contradictory flags.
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
    // The pointer to member picks the column, so one loop serves all three states.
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
    // The selection is cleared before play, so the check made while playing starts from nothing
    // selected.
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

// While the game runs the Variables pane offers no add field in any
// section, and back in edit mode it does again.
TEST_F(EditorMenuFlowTest, TheVariablesPaneHidesItsAddFieldsWhileTheGameRuns)
{
    EditorUI& editor = mClient.GetEditor();
    editor.Window_Show(kVariablesPane);
    Frame();
    Frame();
    const auto& pane = *dynamic_cast<const VariablesPane*>(editor.GetStaticPane(kVariablesPane));
    ASSERT_TRUE(pane.IsVisible());
    // An add field that was drawn has a rectangle with some area, and one left out has none; the
    // test tells them apart by this alone.
    EXPECT_GT(pane.GetAddFieldRect(1).GetArea(), 0.0f);
    // Played windowed on purpose. Full-screen play puts the docked panes away, and the fields
    // would then be missing for a reason other than the one tested.
    const bool windowed = false;
    editor.Run_PlayInFullScreen(&windowed);
    editor.Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    Frame();
    Frame();
    for (const int source : {0, 1, 2, 3, 5}) {
        EXPECT_EQ(pane.GetAddFieldRect(source).GetArea(), 0.0f) << source;
    }
    editor.Run_Stop();
    Frame();
    Frame();
    // Checked again after the stop, so that fields lost for good by playing would be noticed.
    EXPECT_GT(pane.GetAddFieldRect(1).GetArea(), 0.0f);
}

// Stands outside the test so that the logger's callback, a lambda that captures nothing, can reach
// it. It outlives the test and is therefore cleared before use.
std::vector<std::string> sErrorLines;

TEST_F(EditorMenuFlowTest, PlayWithAPlayCopyThatCannotBeWrittenLeavesNoGameAndTheEditedSceneCurrent)
{
    EditorUI& editor = mClient.GetEditor();
    editor.SetLocalDataFolder((mProject / "Missing" / "Folder").string());  // no such folder to write in
    const int objects = GetCurrentSceneObjectCount();
    sErrorLines.clear();
    SetLoggerCallbacks(nullptr, [](const char* line) { sErrorLines.emplace_back(line); });
    editor.Run_Play();
    // Taken off straight after Run_Play, so that only lines logged by that call are counted.
    SetLoggerCallbacks(nullptr, nullptr);
    EXPECT_FALSE(IsPlayerInstanceRunning(0)) << "no game built";
    EXPECT_FALSE(IsPlayerRunning());
    EXPECT_FALSE(editor.IsPlaying());
    // The object count stands for the scene here: a half-made play scene left current would be
    // likely to show as another number.
    EXPECT_EQ(GetCurrentSceneObjectCount(), objects) << "the edited scene is current";
    const auto refusals = std::count_if(sErrorLines.begin(), sErrorLines.end(), [](const std::string& line) {
        return line.find("Play not started") != std::string::npos;
    });
    EXPECT_EQ(refusals, 1) << "one line says why";
}

TEST_F(EditorMenuFlowTest, AddPlayerInstanceStartsTheNextFreePlayerInAStageOfItsOwn)
{
    // Player instances are numbered from 0, the one Run_Play starts, while the titles count from
    // 1. Instance 1 therefore plays in "Player 2", whose pane has the identifier 'STG1'.
    EditorUI& editor = mClient.GetEditor();
    // Title to identifier; the popups' order follows their windows' focus.
    const auto stages = [&] {
        std::map<std::string, uint32_t> out;
        for (const Pane* pane : editor.GetPopupPanes()) {
            out[pane->GetTitle()] = pane->GetIdentifier();
        }
        return out;
    };
    editor.Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    // One add more than there is room for: instances 1 to 3 are taken by the first three, and the
    // fourth has to leave them as they are.
    for (int i = 0; i < 4; ++i) {
        editor.Run_AddPlayerInstance();
        Frame();
    }
    EXPECT_TRUE(IsPlayerInstanceRunning(1) && IsPlayerInstanceRunning(2) && IsPlayerInstanceRunning(3));
    const std::map<std::string, uint32_t> three = {
        {"Player 2", uint32_t('STG1')}, {"Player 3", uint32_t('STG2')}, {"Player 4", uint32_t('STG3')}};
    EXPECT_EQ(stages(), three) << "a fourth does nothing";

    // Closing a player's stage ends that player; the next add takes its place.
    for (Pane* pane : editor.GetPopupPanes()) {
        // Closes the stage of instance 2 alone; the others are told to stay open.
        pane->SetOpen(pane->GetIdentifier() != uint32_t('STG2'));
    }
    Frame();
    Frame();
    EXPECT_FALSE(IsPlayerInstanceRunning(2));
    EXPECT_TRUE(IsPlayerInstanceRunning(1) && IsPlayerInstanceRunning(3));
    editor.Run_AddPlayerInstance();
    Frame();
    // The gap is filled before any higher number is tried, so the new player gets instance 2 with
    // the old title and identifier again.
    EXPECT_TRUE(IsPlayerInstanceRunning(2));
    EXPECT_EQ(stages(), three);

    editor.Run_Stop();
    Frame();
    Frame();
    // Stopping the main game ends the added players and takes their stages away as well.
    EXPECT_TRUE(stages().empty());
    EXPECT_FALSE(IsPlayerInstanceRunning(1) || IsPlayerInstanceRunning(2) || IsPlayerInstanceRunning(3));
}

// Of several players only the one whose stage had focus last is heard; one just added waits its turn.
TEST_F(EditorMenuFlowTest, OnlyThePlayerWhoseStageHasFocusIsHeard)
{
    EditorUI& editor = mClient.GetEditor();
    editor.Run_Play();
    Frame();
    editor.Run_AddPlayerInstance();
    Frame();
    ASSERT_TRUE(IsPlayerInstanceRunning(1));
    // For instances 0 and 1, whether each can be heard. A player that does not exist counts as
    // silent, and Valid() is asked first so that its handle is not followed.
    const auto heard = [] {
        std::vector<bool> audible;
        for (int instance = 0; instance < 2; ++instance) {
            const Handle<AppRoot> game = GetEditorPlayerRoot(false, instance);
            audible.push_back(game.Valid() && !game->Get<SoundManager>()->IsAllSoundPaused());
        }
        return audible;
    };
    // Goes to the added player, back to the main stage and over again, so the sound has to change
    // hands in both directions.
    for (const char* stage : {"Player 2", "Stage", "Player 2"}) {
        SCOPED_TRACE(stage);
        ImGuiWindow* window = ImGui::FindWindowByName(stage);
        ASSERT_NE(window, nullptr);
        ImGui::FocusWindow(window);
        Frame();
        const bool second = std::string(stage) == "Player 2";
        // Exactly one is heard: for "Stage" second is false and the expected pair is {true,
        // false}, for "Player 2" it is {false, true}.
        EXPECT_EQ(heard(), (std::vector<bool>{!second, second}));
    }
    // Focus elsewhere keeps the last stage's player heard.
    ImGui::FocusWindow(ImGui::FindWindowByName("Inspector"));
    Frame();
    // "Player 2" was the last stage focused in the loop, so instance 1 stays the one heard.
    EXPECT_EQ(heard(), (std::vector<bool>{false, true}));
    editor.Run_Stop();
    Frame();
}

// Playing full screen the docked panes step aside and the stage fills the dock space, tab bar and all;
// a pause brings the panes back.
TEST_F(EditorMenuFlowTest, PlayInFullScreenGivesTheStageTheDockSpaceUntilAPause)
{
    EditorUI& editor = mClient.GetEditor();
    // The test relies on full-screen play being on without having been set.
    ASSERT_TRUE(editor.GetPlayInFullScreen());
    Frame();
    // The dock space: the window below the menu bar.
    const ImGuiWindow* bar = ImGui::FindWindowByName("##MainMenuBar");
    ASSERT_NE(bar, nullptr);
    const ImVec2 size = ImGui::GetMainViewport()->Size;
    // From the menu bar's lower edge to the far corner of the viewport, which is everything the
    // panes and the stage share.
    const ImRect whole(ImVec2(0.0f, bar->Rect().Max.y), size);
    const auto stage = [] {
        const ImGuiWindow* window = ImGui::FindWindowByName("Stage");
        return window != nullptr ? window->Rect() : ImRect();
    };
    const auto shown = [](const char* title) {
        const ImGuiWindow* window = ImGui::FindWindowByName(title);
        // ImGui keeps windows it has seen before, so finding one by name does not mean it is on
        // screen. Active tells whether it was submitted in the latest frame.
        return window != nullptr && window->Active;
    };
    ASSERT_TRUE(shown("Inspector"));
    // The margin of 100 makes sure that the stage starts out clearly narrower than the dock space,
    // so that filling it later is a real change.
    ASSERT_LT(stage().GetWidth(), whole.GetWidth() - 100.0f);

    editor.Run_Play();
    Frame();
    Frame();
    EXPECT_FALSE(shown("Inspector"));
    EXPECT_FALSE(shown("Project"));
    // All four edges are compared, within one pixel for rounding. The top edge is the one that
    // shows whether the tab bar has gone too.
    EXPECT_NEAR(stage().Min.x, whole.Min.x, 1.0f);
    EXPECT_NEAR(stage().Max.x, whole.Max.x, 1.0f);
    EXPECT_NEAR(stage().Min.y, whole.Min.y, 1.0f);
    EXPECT_NEAR(stage().Max.y, whole.Max.y, 1.0f);
    EXPECT_TRUE(ShotMatches("full-screen-play.png"));

    editor.Run_Pause();
    Frame();
    Frame();
    EXPECT_TRUE(shown("Inspector"));
    // The game is only paused at this point, so the panes come back without a stop.
    EXPECT_LT(stage().GetWidth(), whole.GetWidth() - 100.0f);
    editor.Run_Stop();
    Frame();
}

// A text database beside the project's file is listed under Run > Text Database once the folder is
// listed, and the game plays in it.
TEST_F(EditorMenuFlowTest, AFrenchTextDatabaseBesideTheProjectIsListedAndPlayed)
{
    EditorUI& editor = mClient.GetEditor();
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const MainMenu::ListedItem& item : MainMenu::TextDatabaseItems(editor)) {
            out.push_back(item.title);
        }
        return out;
    };
    {
        // The inner block closes the stream, so the text is on disk before the folder is listed.
        std::ofstream out(mProject / "Text Database (French).txt");
        // The two escaped bytes are one accented letter in UTF-8. The second escape ends by
        // itself, as the "n" after it is no hexadecimal digit.
        out << "StoryTitle=La Route des Lanternes\nStoryTitleHint=Une histoire en cinq sc\xc3\xa8nes.\n";
    }
    // One in a sub-folder is no database of the project.
    std::filesystem::create_directory(mProject / "Drafts");
    std::ofstream(mProject / "Drafts" / "Text Database (German).txt") << "StoryTitle=Die Laternenstrasse\n";
    editor.RefreshDirectory();
    Frame();
    // The title is the part of the file name in parentheses, and the built-in "Default" comes
    // first. A database found in the sub-folder would have added "German".
    EXPECT_EQ(titles(), (std::vector<std::string>{"Default", "French"}));

    // An index into that list, where 0 is "Default".
    int french = 1;
    editor.Run_ActiveTextDB_param(&french);
    editor.Run_Play();
    for (int frame = 0; frame < 10; ++frame) {
        Frame();
    }
    EXPECT_TRUE(ShotMatches("french-play.png"));
    editor.Run_Stop();
    Frame();
}

TEST_F(EditorMenuFlowTest, QuitWithNothingUnsavedQuitsAtOnce)
{
    // With nothing to ask, the quit is settled within the call and no frame is needed.
    mClient.RequestQuit();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_FALSE(Alert().IsOpen());
}

TEST_F(EditorMenuFlowTest, TheQuestionNamesTheSceneAndCancelKeepsEverything)
{
    Edit();
    // Taken after the edit, which leaves the file alone, so the comparison at the end shows
    // whether Cancel wrote anything.
    const std::string before = ReadAll(mProject / "Title.sne");
    mClient.RequestQuit();
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(), "Save changes to \u201cTitle.sne\u201d before closing?");
    EXPECT_EQ(Alert().GetSubMessage(), "If you don't save, your changes will be lost.");
    // The order is part of the check, because answers are given by position.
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
    // The whole project and not just the scene's file, so that a write to any other file would
    // show as well.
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

TEST_F(EditorMenuFlowTest, TypingOnAfterASaveMarksTheSceneEditedAgain)
{
    const uint64_t object = FirstObject();
    // Sets the object's name the way typing does, one state after another. The info is described
    // first and sent back whole, so nothing but the name changes.
    const auto type = [object](const char* name) {
        ::ObjectInfo info{};
        DescribeObject(&info, object);
        info.name = name;
        UpdateObjectInfo(object, info);
    };
    type("R");
    ASSERT_TRUE(mClient.HasUnsavedChanges());
    ASSERT_TRUE(mClient.SaveScene());
    EXPECT_FALSE(mClient.HasUnsavedChanges());
    type("Ro");  // typed into the name the save found open
    // The second change goes to the same field of the same object as the first, and must still
    // count as a change since the save.
    EXPECT_TRUE(mClient.HasUnsavedChanges());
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
    // The stop and the question come in the same frame, in that order, so the question and the
    // save are about the edited scene and not the one being played.
    ASSERT_TRUE(Alert().IsOpen());
    Alert().Answer(kSave);
    Frame();
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_FALSE(mClient.HasUnsavedChanges());
}

TEST_F(EditorMenuFlowTest, AFailedSaveKeepsTheSceneUnsavedAndTheQuitsSaveKeepsTheEditorOpen)
{
    Edit();
    // A folder of the same name makes writing the file fail, whatever rights the user running the
    // test has.
    std::filesystem::create_directory(mProject / "Blocked.sne");
    EXPECT_FALSE(mClient.SaveSceneAs((mProject / "Blocked.sne").string()));
    EXPECT_TRUE(mClient.HasUnsavedChanges());
    EXPECT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Blocked.sne"), std::string::npos);
    // Dismisses the report by its first button, so that the alert checked later is the one from
    // the quit.
    Alert().Answer(0);

    // The scene's own file turned into a folder: the quit's Save fails.
    std::filesystem::remove(mProject / "Title.sne");
    std::filesystem::create_directory(mProject / "Title.sne");
    mClient.RequestQuit();
    Alert().Answer(kSave);
    Frame();
    // A quit goes on only after a save that worked; here it is dropped and the edit stays in
    // memory.
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_TRUE(mClient.HasUnsavedChanges());
    EXPECT_NE(Alert().GetMessage().find("could not be saved"), std::string::npos);
}

TEST_F(EditorMenuFlowTest, ADamagedProjectLeavesNoProjectAndEverySavePathWritesNothing)
{
    Edit();
    const std::filesystem::path damaged = mFolder / "Damaged";
    std::filesystem::copy(mProject, damaged, std::filesystem::copy_options::recursive);
    // A project file bears the name of its folder, so the copy needs the rename to be found at
    // all. Without it the test would meet a missing file and not a damaged one.
    std::filesystem::rename(damaged / "Sample.ksp", damaged / "Damaged.ksp");
    std::ofstream(damaged / "Damaged.ksp", std::ios::binary | std::ios::trunc) << "not a project";
    // Both folders are watched: a save could wrongly land in the project that failed to open or in
    // the one that was open before.
    const auto sample = Snapshot(mProject);
    const auto before = Snapshot(damaged);

    mClient.GetEditor().Hooks().openProject(damaged.c_str(), true);
    // A failed open does not fall back to the sample, which was open until then.
    EXPECT_FALSE(mClient.IsProjectOpen());
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Damaged.ksp"), std::string::npos);
    Alert().Answer(0);

    EditorUI& editor = mClient.GetEditor();
    // From here each way to save is tried in turn: the menu's two commands, the client's two calls
    // and the project's own save.
    editor.File_SaveScene();
    editor.File_SaveSceneAs((damaged / "Title.sne").c_str());
    EXPECT_FALSE(mClient.SaveScene());
    EXPECT_FALSE(mClient.SaveSceneAs((damaged / "Other.sne").string()));
    EXPECT_FALSE(editor.SaveProject()) << "as an import setting's commit asks";
    mClient.RequestQuit();
    // The edit made to the sample at the start no longer holds up the quit, since its scene is not
    // open any more.
    EXPECT_TRUE(mClient.IsQuitting()) << "nothing open is unsaved";
    EXPECT_EQ(Snapshot(damaged), before);
    EXPECT_EQ(Snapshot(mProject), sample);
}

// The import settings' commit writes the project file and nothing else.
TEST_F(EditorMenuFlowTest, SavingTheProjectWritesItsFileAlone)
{
    const auto before = Snapshot(mProject);
    const std::filesystem::path file = mProject / "Sample.ksp";
    // The file's time is set to the clock's epoch, so a rewrite is noticed even when the bytes
    // come out the same.
    std::filesystem::last_write_time(file, std::filesystem::file_time_type());
    ASSERT_TRUE(mClient.GetEditor().SaveProject());
    EXPECT_NE(std::filesystem::last_write_time(file), std::filesystem::file_time_type()) << "written again";
    auto after = Snapshot(mProject);
    // The project file may differ, so its old bytes are put back into the snapshot; what is left
    // to compare is every other file.
    after[file.string()] = before.at(file.string());
    EXPECT_EQ(after, before) << "no scene written";
    EXPECT_FALSE(Alert().IsOpen());
}

TEST_F(EditorMenuFlowTest, ANewProjectIsRefusedWhereItsProjectFileExists)
{
    const auto before = Snapshot(mProject);
    EXPECT_FALSE(mClient.NewProjectInFolder(mProject.string()));
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_NE(Alert().GetMessage().find("Sample.ksp"), std::string::npos);
    EXPECT_EQ(Snapshot(mProject), before);
    // The refusal comes before anything is closed, so the sample is still the open project.
    EXPECT_TRUE(mClient.IsProjectOpen());

    const std::filesystem::path fresh = mFolder / "Fresh";
    std::filesystem::create_directory(fresh);
    EXPECT_TRUE(mClient.NewProjectInFolder(fresh.string()));
    EXPECT_TRUE(std::filesystem::is_regular_file(fresh / "Fresh.ksp"));
    // The project's file takes its name from the folder, so "Fresh" holds "Fresh.ksp".
    EXPECT_EQ(mClient.GetProjectFile(), (fresh / "Fresh.ksp").string());
}

TEST_F(EditorMenuFlowTest, SaveAsMovesTheSceneAndLaterSavesGoThere)
{
    Edit();
    const std::filesystem::path copy = mProject / "Copy.sne";
    ASSERT_TRUE(mClient.SaveSceneAs(copy.string()));
    EXPECT_EQ(mClient.GetScenePath(), copy.string());
    EXPECT_NE(mClient.GetEditor().GetProjectListing().FindItem("Copy.sne"), nullptr) << "listed with no frame between";
    // Both files are read before the second edit, to show which of them the next save writes.
    const std::string first = ReadAll(copy);
    const std::string title = ReadAll(mProject / "Title.sne");
    Edit();
    ASSERT_TRUE(mClient.SaveScene());
    EXPECT_NE(ReadAll(copy), first);
    EXPECT_EQ(ReadAll(mProject / "Title.sne"), title);
    // Nothing changed since: no write.
    const auto stamp = std::filesystem::last_write_time(copy);
    // Having nothing to write still counts as a successful save; the unchanged time shows that the
    // file was not touched.
    EXPECT_TRUE(mClient.SaveScene());
    EXPECT_EQ(std::filesystem::last_write_time(copy), stamp);
}

TEST_F(EditorMenuFlowTest, SaveForANeverSavedSceneAsksForAFileAndCancellingItKeepsTheEditorOpen)
{
    mClient.GetEditor().File_StartNewScene();
    ASSERT_TRUE(mClient.GetScenePath().empty());
    // An object makes the new scene worth saving, so the quit has something to ask about.
    ASSERT_NE(CreateEmptyGameObject(), 0u);
    mClient.RequestQuit();
    EXPECT_EQ(Alert().GetMessage(), "Save changes to \u201cUntitled Scene\u201d before closing?");
    Alert().Answer(kSave);
    Frame();
    ASSERT_TRUE(Dialog().IsOpen());
    EXPECT_EQ(Dialog().GetRequest().message, "Save scene");
    EXPECT_EQ(Dialog().GetFolder(), Root());
    Dialog().Cancel();
    Frame();
    // Cancelling the file dialog cancels the quit that led to it, and does not count as Don't
    // Save.
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_TRUE(mClient.HasUnsavedChanges());

    mClient.RequestQuit();
    Alert().Answer(kSave);
    Frame();
    // Only a bare name is typed: the dialog's folder goes before it and ".sne" after it. The quit
    // waiting behind the save then goes on by itself.
    Choose("Fresh");
    EXPECT_TRUE(mClient.IsQuitting());
    EXPECT_EQ(mClient.GetScenePath(), Root() + "/Fresh.sne");
    EXPECT_TRUE(std::filesystem::is_regular_file(mProject / "Fresh.sne"));
    EXPECT_FALSE(mClient.HasUnsavedChanges());
}

TEST_F(EditorMenuFlowTest, OpenSceneAsksAboutUnsavedWorkOnceTheFileIsChosen)
{
    Edit();
    const std::string title = ReadAll(mProject / "Title.sne");
    // A null path makes the command ask for the file with a dialog.
    mClient.GetEditor().File_OpenScene(nullptr);
    ASSERT_TRUE(Dialog().IsOpen());
    EXPECT_EQ(Dialog().GetRequest().message, "Open Scene");
    EXPECT_FALSE(Alert().IsOpen());
    Choose("End.sne");
    ASSERT_TRUE(Alert().IsOpen());
    // The choice alone changes nothing; the old scene stays open until the question is answered.
    EXPECT_EQ(mClient.GetScenePath(), (mProject / "Title.sne").string());
    Alert().Answer(kDontSave);
    Frame();
    // The dialog's answers have links resolved, so the path is compared with Root() and not with
    // mProject.
    EXPECT_EQ(mClient.GetScenePath(), Root() + "/End.sne");
    EXPECT_FALSE(mClient.HasUnsavedChanges());
    EXPECT_EQ(ReadAll(mProject / "Title.sne"), title);
}

TEST_F(EditorMenuFlowTest, OpenSceneWhilePlayingChangesNothingAndWithoutAProjectIsRefused)
{
    EditorUIHooks& hooks = mClient.GetEditor().Hooks();
    mClient.GetEditor().Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    // While playing, the hook reports true although it opens no dialog. Without a project it
    // reports false, as the end of this test shows.
    EXPECT_TRUE(hooks.openScene(nullptr, false));
    EXPECT_FALSE(Dialog().IsOpen());
    mClient.GetEditor().Run_Stop();

    // Chosen, then a game started before the answer arrived: still nothing.
    hooks.openScene(nullptr, true);
    Dialog().SetText("End.sne");
    Dialog().Confirm();
    // The confirmed choice is still waiting for a frame, so the game starts before the choice is
    // delivered and is running when it arrives.
    mClient.GetEditor().Run_Play();
    Frame();
    mClient.GetEditor().Run_Stop();
    EXPECT_EQ(mClient.GetScenePath(), (mProject / "Title.sne").string());

    const std::filesystem::path damaged = mFolder / "Damaged";
    std::filesystem::create_directory(damaged);
    std::ofstream(damaged / "Damaged.ksp") << "not a project";
    // The failed load is how the test gets to a client with no project open.
    ASSERT_FALSE(mClient.LoadProjectWithPath(damaged.string()));
    EXPECT_FALSE(hooks.openScene(nullptr, false));
    EXPECT_FALSE(Dialog().IsOpen());
}

TEST_F(EditorMenuFlowTest, OpenProjectThroughTheDialogTellsOfAFolderWithoutItsFileAndOfADamagedOne)
{
    const std::filesystem::path empty = mFolder / "Empty";
    std::filesystem::create_directory(empty);
    EditorUI& editor = mClient.GetEditor();
    editor.File_OpenProject(nullptr);
    ASSERT_TRUE(Dialog().IsOpen());
    EXPECT_EQ(Dialog().GetRequest().message, "Select project folder.");
    Choose(empty.string());
    // A folder without a project file is turned down before the open project is given up. The
    // damaged file further down differs: that attempt leaves no project open.
    EXPECT_TRUE(mClient.IsProjectOpen());
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(), "\u201cEmpty\u201d holds no project file \u201cEmpty.ksp\u201d.");
    Alert().Answer(0);

    std::ofstream(empty / "Empty.ksp", std::ios::binary) << "not a project";
    editor.File_OpenProject(nullptr);
    Choose(empty.string());
    EXPECT_FALSE(mClient.IsProjectOpen());
    EXPECT_NE(Alert().GetMessage().find("Empty.ksp"), std::string::npos);
    Alert().Answer(0);
    editor.File_SaveScene();
    Frame();
    // The save had no project to write, so the damaged file keeps its bytes.
    EXPECT_EQ(ReadAll(empty / "Empty.ksp"), "not a project");

    // A path from a pane or a tool opens the project and leaves the bookmark alone; the dialog's choice is kept.
    const std::filesystem::path other = mFolder / "Other";
    std::filesystem::copy(mProject, other, std::filesystem::copy_options::recursive);
    std::filesystem::rename(other / "Sample.ksp", other / "Other.ksp");
    editor.Hooks().openProject(other.c_str(), true);
    EXPECT_EQ(mClient.GetProjectFile(), (other / "Other.ksp").string());
    // Still the path from before, so neither the failed choices nor the hook's open has replaced
    // it.
    EXPECT_EQ(mClient.GetUserDefaults().Get("project bookmark"), mProject.string());
    editor.File_OpenProject(nullptr);
    Choose(mProject.string());
    EXPECT_TRUE(mClient.IsProjectOpen());
    // Now the dialog's form of the path with links resolved, which differs from mProject if the
    // temporary folder is reached through a link.
    EXPECT_EQ(mClient.GetUserDefaults().Get("project bookmark"), Root());
}

TEST_F(EditorMenuFlowTest, TheAlertOfADamagedProjectStaysInFrontOfTheOverlayAndAnswersAClick)
{
    const std::filesystem::path damaged = mFolder / "Damaged";
    std::filesystem::create_directory(damaged);
    std::ofstream(damaged / "Damaged.ksp") << "not a project";
    mClient.GetEditor().File_OpenProject(nullptr);
    Choose(damaged.string());
    ASSERT_FALSE(mClient.IsProjectOpen());
    ASSERT_TRUE(Alert().IsOpen());
    // Draws the alert once before the mouse is moved onto its button.
    Frame();
    // Its one button, "OK", where the question's rightmost one sits.
    ImGuiIO& io = ImGui::GetIO();
    // A fixed place in the window, so a change to the alert's size or layout has to be followed
    // here.
    io.MousePos = ImVec2(822.0f, 411.0f);
    Frame();
    io.MouseDown[0] = true;
    Frame();
    io.MouseDown[0] = false;
    Frame();
    // The click can close the alert only if it reaches it, so an overlay lying in front would make
    // this fail.
    EXPECT_FALSE(Alert().IsOpen());
}

TEST_F(EditorMenuFlowTest, ANewProjectThroughTheDialogIsMadeInTheChosenFolder)
{
    mClient.GetEditor().File_StartNewProject();
    ASSERT_TRUE(Dialog().IsOpen());
    EXPECT_EQ(Dialog().GetRequest().message, "Choose project folder.");
    EXPECT_EQ(Dialog().GetRequest().button, "Choose");
    const auto sample = Snapshot(mProject);
    Choose(mProject.string());
    EXPECT_TRUE(Alert().IsOpen()) << "the sample's own project file stays";
    EXPECT_EQ(Snapshot(mProject), sample);
    Alert().Answer(0);

    mClient.GetEditor().File_StartNewProject();
    Dialog().SetText("Brand New");
    // Makes a folder named by the typed text and moves the dialog into it.
    Dialog().NewFolder();
    // With no text, the folder the dialog stands in is the choice.
    Choose("");
    EXPECT_EQ(mClient.GetProjectFile(), Dialog().GetFolder() + "/Brand New.ksp");
    EXPECT_TRUE(std::filesystem::is_regular_file(mFolder / "Brand New" / "Brand New.ksp"));
}

TEST_F(EditorMenuFlowTest, ScenePathsThatLeadOutOfTheProjectAreRefused)
{
    Edit();
    // The link lies inside the project but leads to the folder above it, so a check of the path's
    // text alone would be fooled.
    std::filesystem::create_directory_symlink(mFolder, mProject / "Away");
    // A real scene behind the link, so that opening it cannot fail merely because the file is
    // missing.
    std::filesystem::copy_file(mProject / "End.sne", mFolder / "Out.sne");
    // Three spellings of one file, mFolder / "New.sne": directly, through the link and through
    // "..". That is why a single existence check serves all of them.
    for (const std::filesystem::path& path : {mFolder / "New.sne", mProject / "Away" / "New.sne", mProject / ".." / "New.sne"}) {
        EXPECT_FALSE(mClient.SaveSceneAs(path.string())) << path;
        ASSERT_TRUE(Alert().IsOpen()) << path;
        EXPECT_NE(Alert().GetMessage().find("lies outside the project folder"), std::string::npos) << path;
        Alert().Answer(0);
        EXPECT_FALSE(std::filesystem::exists(mFolder / "New.sne")) << path;
    }
    EXPECT_FALSE(mClient.OpenSceneFile((mProject / "Away" / "Out.sne").string()));
    EXPECT_EQ(mClient.GetScenePath(), (mProject / "Title.sne").string());
    // The refused open has not thrown away the edit either.
    EXPECT_TRUE(mClient.HasUnsavedChanges());
}

TEST_F(EditorMenuFlowTest, SaveAsOntoAnExistingSceneAsksFirst)
{
    Edit();
    const std::string end = ReadAll(mProject / "End.sne");
    mClient.GetEditor().File_SaveSceneAs(nullptr);
    Choose("End");
    // The first confirm does not finish the dialog, because "End" stands for the existing End.sne.
    // The file is untouched until the second confirm.
    ASSERT_TRUE(Dialog().IsAskingToReplace());
    EXPECT_EQ(ReadAll(mProject / "End.sne"), end);
    Dialog().Confirm();
    Frame();
    EXPECT_NE(ReadAll(mProject / "End.sne"), end);
    EXPECT_EQ(mClient.GetScenePath(), Root() + "/End.sne");
}

TEST_F(EditorMenuFlowTest, EditItemsActOnEachSelectedObjectOnceAndCreateItemsAddOneUndoableObject)
{
    const ::GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    std::vector<uint64_t> roots;
    // Takes the first three objects without a parent, so none of the selected objects can be a
    // child of another.
    for (int index = 0; index < count && roots.size() < 3; ++index) {
        if (records[index].parentId == 0) {
            roots.push_back(records[index].id);
        }
    }
    ASSERT_EQ(roots.size(), 3u);
    SetSelected(roots[0]);
    AddSelected(roots[1]);
    AddSelected(roots[2]);
    std::vector<float> before;
    for (uint64_t object : roots) {
        ::ObjectInfo info{};
        DescribeObject(&info, object);
        before.push_back(info.scaleX);
    }
    EXPECT_TRUE(MainMenu::IsEnabled(*MainMenu::Find("Edit", "Flip Horizontal"), mClient.GetEditor()));
    mClient.GetEditor().Edit_FlipHorizontal();
    for (size_t index = 0; index < roots.size(); ++index) {
        ::ObjectInfo info{};
        DescribeObject(&info, roots[index]);
        // An object flipped twice would be back where it began: a scale of 1 must come out as -1,
        // and a second flip would make it 1 again.
        EXPECT_EQ(info.scaleX, -before[index]) << "object " << index;
    }

    EditorUI& editor = mClient.GetEditor();
    for (const char* title :
         {"Empty Object", "Button", "Text Box", "Region", "Clip View", "Render Effect", "Particle Emitter"}) {
        const MainMenu::Item* item = MainMenu::Find("Create", title);
        ASSERT_TRUE(item != nullptr && MainMenu::IsEnabled(*item, editor)) << title;
        // The list is fetched anew around each command, as the records and the count describe the
        // scene at the time of the call.
        GetGameObjectList(&records, &count);
        const int was = count;
        item->command(editor);
        GetGameObjectList(&records, &count);
        // Asks for more objects and not for exactly one more, which leaves room for an item whose
        // object brings children along.
        EXPECT_GT(count, was) << title;
        EXPECT_EQ(GetSelectedCount(), 1) << title << " selects the new object alone";
        // A single undo has to take back all that the command added, which also gives the next
        // title the same starting scene.
        editor.Edit_UndoLocal();
        GetGameObjectList(&records, &count);
        EXPECT_EQ(count, was) << title;
    }
}

// The scene as a save writes it, for comparing states byte for byte.
std::string SceneBytes(const std::filesystem::path& file)
{
    // Each call writes over the same file, so the returned bytes are what the caller keeps as the
    // earlier state.
    EXPECT_TRUE(SaveSceneToPath(file.c_str()));
    return ReadAll(file);
}

std::vector<uint32_t> ComponentTypes(uint64_t object)
{
    ::ObjectInfo info{};
    DescribeObject(&info, object);
    std::vector<uint32_t> types;
    for (int index = 0; index < info.componentCount; ++index) {
        const StructDescription* description = GetComponentDescription(object, index);
        // A component without a description is recorded as 0 and not skipped, so the positions and
        // the length of the list stay right.
        types.push_back(description != nullptr ? description->typeIdentifier : 0);
    }
    return types;
}

TEST_F(EditorMenuFlowTest, ComponentItemsAddToEverySelectedObjectAsOneStepAndWaitForASelectionAndTheStop)
{
    EditorUI& editor = mClient.GetEditor();
    const MainMenu::Item* tag = MainMenu::Find("Component", "Tag");
    ASSERT_NE(tag, nullptr);
    ClearSelected();
    EXPECT_FALSE(MainMenu::IsEnabled(*tag, editor)) << "nothing selected";

    const ::GameObjectRecord* records = nullptr;
    int count = 0;
    GetGameObjectList(&records, &count);
    std::vector<uint64_t> roots;
    for (int index = 0; index < count && roots.size() < 2; ++index) {
        if (records[index].parentId == 0) {
            roots.push_back(records[index].id);
        }
    }
    ASSERT_EQ(roots.size(), 2u);
    SetSelected(roots[0]);
    AddSelected(roots[1]);
    // Menu titles with the component types they add, in the order they are appended. "Physics"
    // adds two, a body and its shape, and the others one each.
    const struct {
        const char* title;
        std::vector<uint32_t> added;
    } rows[] = {
        {"Animation", {'ANIM'}},        {"Clickable", {'CLIK'}},        {"Draggable", {'DRAG'}},
        {"Event Receiver", {'EVNT'}},   {"Frame Animation", {'FRAN'}},  {"Tag", {'TAGS'}},
        {"Dialog Flow", {'DGFL'}},      {"Action Library", {'ACTL'}},   {"Time Scale", {'TIME'}},
        {"Camera", {'CNIM'}},           {"Path", {'PTHC'}},             {"Follow Path", {'FOPA'}},
        {"Navigation Space", {'NVSP'}}, {"Notes", {'NTSC'}},            {"Focusable", {'FOCS'}},
        {"Physics", {'PHYS', 'PSHP'}},  {"Physics Shape", {'PSHP'}},    {"Physics Constraint", {'PSCN'}},
        {"Network", {'NETC'}},          {"Outline", {'OUTL'}},
    };
    // Lies beside the project folder and not in it, so the states written for comparison never
    // become part of the project.
    const std::filesystem::path file = mFolder / "state.sne";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        const MainMenu::Item* item = MainMenu::Find("Component", row.title);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(MainMenu::IsEnabled(*item, editor));
        const std::string before = SceneBytes(file);
        std::vector<std::vector<uint32_t>> expected;
        for (uint64_t object : roots) {
            expected.push_back(ComponentTypes(object));
            // New components are expected after those already there: an object with two types
            // should have four once "Physics" has been added.
            expected.back().insert(expected.back().end(), row.added.begin(), row.added.end());
        }
        item->command(editor);
        for (size_t index = 0; index < roots.size(); ++index) {
            EXPECT_EQ(ComponentTypes(roots[index]), expected[index]) << "object " << index;
        }
        editor.Edit_UndoLocal();
        // Both objects were changed by one command and are restored by one undo. Had each object
        // been a step of its own, one of them would still carry the new component and the bytes
        // would differ.
        EXPECT_EQ(SceneBytes(file), before) << "one step for every object";
    }

    // The selection is still there and the item is enabled just before play, so the refusal that
    // follows is due to the running game alone.
    ASSERT_TRUE(MainMenu::IsEnabled(*tag, editor));
    editor.Run_Play();
    ASSERT_TRUE(IsPlayerRunning());
    EXPECT_FALSE(MainMenu::IsEnabled(*tag, editor)) << "not while playing";
    EXPECT_FALSE(MainMenu::IsEnabled(*MainMenu::Find("Create", "Particle Emitter"), editor));
    editor.Run_Stop();
    Frame();
}

TEST_F(EditorMenuFlowTest, TheFileDialogsFieldTakesTypingEnterConfirmsEscapeCancelsAndShortcutsWait)
{
    constexpr int kEnter = 40, kEscape = 41;  // their scan codes, as the client reports them
    // The key goes down and up with a frame after each, so the client sees it held for one frame
    // and then let go.
    const auto press = [this](ImGuiKey key, int scancode) {
        ImGui_BgFX::ImGUI_AddKeyEvent(key, true, 0, scancode);
        Frame();
        ImGui_BgFX::ImGUI_AddKeyEvent(key, false, 0, scancode);
        Frame();
    };
    EditorUI& editor = mClient.GetEditor();
    editor.File_OpenScene(nullptr);
    // The dialog is drawn before any typing, so its field can take the keyboard first.
    Frame();
    Frame();
    ImGui::GetIO().AddInputCharactersUTF8("End.sne");
    Frame();
    EXPECT_EQ(Dialog().GetText(), "End.sne") << "the field has the keyboard as the dialog opens";
    // A shortcut waits while the dialog is open.
    ImGuiIO& io = ImGui::GetIO();
    io.KeyCtrl = true;
    // Ctrl and Q are held for one frame by setting ImGui's key state directly. The scene has no
    // changes here, so a shortcut that got through would quit without asking.
    io.KeysDown[MainMenu::KeyIndexOf('Q')] = true;
    Frame();
    io.KeysDown[MainMenu::KeyIndexOf('Q')] = false;
    io.KeyCtrl = false;
    Frame();
    EXPECT_FALSE(mClient.IsQuitting());
    press(ImGuiKey_Enter, kEnter);
    EXPECT_FALSE(Dialog().IsOpen());
    EXPECT_EQ(mClient.GetScenePath(), Root() + "/End.sne");

    editor.File_OpenScene(nullptr);
    Frame();
    press(ImGuiKey_Escape, kEscape);
    EXPECT_FALSE(Dialog().IsOpen());
    // The path is the one from the first half of the test, so Escape has opened nothing.
    EXPECT_EQ(mClient.GetScenePath(), Root() + "/End.sne");
}

TEST_F(EditorMenuFlowTest, TheEditedMarkFollowsTheTitle)
{
    Frame();
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne");
    Edit();
    Frame();
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne *");
    // Undone back to the scene as saved, the scene is as it was.
    mClient.GetEditor().Edit_UndoLocal();
    Frame();
    // The mark compares the present state with the saved one. If each edit merely switched it on,
    // undoing would not clear it.
    EXPECT_EQ(mClient.GetWindowTitle(), "Kestrine - Title.sne");
    mClient.GetEditor().Edit_Redo();
    Frame();
    // Redo moves away from the saved state again, so the mark comes back without a new edit.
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
    // A few frames let the alert appear and settle before the picture is compared; the other
    // pictures of newly opened windows wait in the same way.
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(ShotMatches("menu_save_question.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheFileMenuWithItsDisabledItems)
{
    // This x falls on the File group, and the one used for the Edit menu on the group next to it.
    // Both depend on the font and the spacing of the bar.
    OpenMenu(24.0f);
    EXPECT_TRUE(ShotMatches("menu_file.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheEditMenuNamesTheStepToUndo)
{
    // Without an edit there would be no step for the undo item to name.
    Edit();
    OpenMenu(66.0f);
    EXPECT_TRUE(ShotMatches("menu_edit.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheFileDialogOnTheSamplesFolder)
{
    mClient.GetEditor().File_OpenScene(nullptr);
    Frame();
    Frame();
    Frame();
    EXPECT_TRUE(ShotMatches("file_dialog.png"));
}

TEST_F(EditorMenuFlowTest, GoldenTheProgressWindow)
{
    // The pane list hands out the base type, so the cast relies on kProgressPane always being a
    // ProgressBar. No export runs here; the test sets the title and the status itself, which keeps
    // the picture the same each time.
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
