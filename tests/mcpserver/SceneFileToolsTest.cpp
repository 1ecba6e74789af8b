/*
 * Checks the tools that open, save and start scenes and open projects, by calling them as a client
 * does and comparing the full reply text. After a call the tests also look at what it left behind:
 * the scene path as the tool and the host report it, the open project, and the files on disk.
 * Files are laid out first and the folder is listed again before the tools are asked about them.
 * Refusals matter as much as successes here, since a refused call must leave the scene, the
 * project and the saved files as they were.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "api/HostInterface.h"
#include "mcpserver/ClientToolsFixture.h"

namespace KS {

namespace {

class SceneFileToolsTest : public ClientToolsFixture {
protected:
    // The project folder listed again, as the client's watch lists it after a change on disk.
    void Relist()
    {
        // The refresh is followed by one frame, so that the editor has run once with the new
        // listing before a tool is called.
        mClient.GetEditor().RefreshDirectory();
        Frames(1);
    }
    std::string ScenePath() { return Text(Call("get_scene_path")); }
};

constexpr const char* kNeverSaved =
    "USER_ERROR: This scene has never been saved, so it has no file yet.\nWhy: A scene is saved to a project-local "
    ".sne file.\nFix: Pass 'filename' as a project-local path ending in .sne, e.g. \"Scenes/Intro.sne\".";
constexpr const char* kSceneFix =
    "\nWhy: A scene is saved to a project-local .sne file.\nFix: Pass 'filename' as a project-local path ending in "
    ".sne, e.g. \"Scenes/Intro.sne\".";
// This and the two texts below begin with the quote that closes a name; the test puts the prefix,
// the opening quote and the name in front, as in "USER_ERROR: 'Images" followed by this.
constexpr const char* kNotScene =
    "' is not a scene in this project.\nWhy: Scenes are .sne files, given as project-local paths.\nFix: Pass a scene "
    "path from get_project_files, e.g. \"Scenes/Title.sne\".";
constexpr const char* kNotProject =
    "' is not a Kestrine project folder.\nWhy: A project folder holds a .ksp file with the folder's own name.\nFix: "
    "Pass the absolute path of the project folder, or of the .ksp file inside it.";
constexpr const char* kNotSaved =
    "'.\nWhy: The file could not be written there (no open project, a missing or read-only folder, or a folder "
    "leading out of the project); the scene keeps its former file.\nFix: Save into an existing, writable folder of "
    "the project.";

} // namespace

// Runs one long sequence of calls on a single project, so that each call is judged in the state
// the earlier ones left.
TEST_F(SceneFileToolsTest, ScenesAreOpenedAndSavedByTheirProjectPaths)
{
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string answer;
        const char* scenePath;  // get_scene_path afterwards
    };
    // The order of the rows matters. The save without a filename goes to Meadow.sne because the
    // row before it opened that scene, and the same save after new_scene is refused because there
    // is no file yet. A row put in between must keep the scene path that the next rows expect. The
    // name with a NUL is built with its length, 6, since a string made from the bare literal would
    // end after the "a".
    const Case cases[] = {
        {"get_scene_path", mcp::json::object(), "Title.sne", "Title.sne"},
        {"open_scene", {{"filename", "Title.SNE"}}, std::string("USER_ERROR: 'Title.SNE") + kNotScene, "Title.sne"},
        {"open_scene", {{"filename", "Images"}}, std::string("USER_ERROR: 'Images") + kNotScene, "Title.sne"},
        {"open_scene", {{"filename", "./Meadow.sne"}}, std::string("USER_ERROR: './Meadow.sne") + kNotScene,
         "Title.sne"},
        {"open_scene", {{"filename", "Images/../Meadow.sne"}},
         std::string("USER_ERROR: 'Images/../Meadow.sne") + kNotScene, "Title.sne"},
        {"open_scene", mcp::json::object(), "USER_ERROR: Missing 'filename' parameter", "Title.sne"},
        {"open_scene", {{"filename", ""}}, "USER_ERROR: Missing 'filename' parameter", "Title.sne"},
        {"open_scene", {{"filename", 3}},
         "INTERNAL_ERROR: [json.exception.type_error.302] type must be string, but is number", "Title.sne"},
        {"open_scene", {{"filename", "Meadow.sne"}}, "OK", "Meadow.sne"},
        {"save_scene", mcp::json::object(), "OK", "Meadow.sne"},
        {"save_scene", {{"filename", "Meadow.txt"}},
         std::string("USER_ERROR: 'Meadow.txt' does not end in .sne.") + kSceneFix, "Meadow.sne"},
        {"save_scene", {{"filename", "../x.sne"}},
         std::string("USER_ERROR: '../x.sne' is outside the project folder.") + kSceneFix, "Meadow.sne"},
        {"save_scene", {{"filename", "Images/../../x.sne"}},
         std::string("USER_ERROR: 'Images/../../x.sne' is outside the project folder.") + kSceneFix, "Meadow.sne"},
        {"save_scene", {{"filename", "/tmp/x.sne"}},
         std::string("USER_ERROR: '/tmp/x.sne' is outside the project folder.") + kSceneFix, "Meadow.sne"},
        {"save_scene", {{"filename", std::string("a\0.sne", 6)}},
         "USER_ERROR: 'filename' holds a NUL character.\nWhy: Names and paths end at the first NUL, so the text after "
         "it would be lost.\nFix: Remove the \\u0000 from 'filename'.",
         "Meadow.sne"},
        {"save_scene", {{"filename", "Out/x.sne"}}, std::string("USER_ERROR: The scene was not saved to 'Out/x.sne") + kNotSaved,
         "Meadow.sne"},
        {"save_scene", {{"filename", "Blocked.sne"}},
         std::string("USER_ERROR: The scene was not saved to 'Blocked.sne") + kNotSaved, "Meadow.sne"},
        {"save_scene", {{"filename", "Copy.SNE"}}, "OK", "Copy.SNE"},
        {"save_scene", {{"filename", "Rooms/Copy.sne"}}, "OK", "Rooms/Copy.sne"},
        {"new_scene", mcp::json::object(), "OK", "No scene open"},
        {"save_scene", mcp::json::object(), kNeverSaved, "No scene open"},
        {"save_scene", {{"filename", ""}}, kNeverSaved, "No scene open"},
        {"save_scene", {{"filename", "Bare.sne"}}, "OK", "Bare.sne"},
    };
    // A folder that leads out of the project, and a file no save can rename over.
    std::filesystem::create_directories(mFolder / "outside");
    // Out/x.sne has no ".." in it and looks like a path inside the project, so it gets past the
    // check that refuses ../x.sne. The save itself has to notice where the link leads, which is
    // why that row expects the other error text.
    std::filesystem::create_directory_symlink(mFolder / "outside", mProject / "Out");
    // A folder that is not empty stands under the scene's name, so a file cannot be renamed over
    // it.
    std::filesystem::create_directories(mProject / "Blocked.sne" / "held");
    // Rooms has to be there beforehand, because saving into a missing folder is one of the reasons
    // the refusal text gives.
    std::filesystem::create_directories(mProject / "Rooms");
    Relist();
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.tool) + " " + test.arguments.dump());
        // Read anew for each row, since the successful save without a filename may rewrite this
        // file.
        const std::string meadow = Read(mProject / "Meadow.sne");
        const mcp::json reply = Call(test.tool, test.arguments);
        EXPECT_EQ(Text(reply), test.answer);
        // The expected error flag is derived from the answer: whatever is not "OK" is an error,
        // except from get_scene_path, whose normal answer is the path itself.
        EXPECT_EQ(IsError(reply), test.answer != "OK" && test.tool != std::string("get_scene_path"));
        if (IsError(reply)) {
            EXPECT_TRUE(Read(mProject / "Meadow.sne") == meadow) << "a refused save leaves the file as it was";
        }
        // Asked after refused calls too, where the path must be the one from the row before.
        EXPECT_EQ(ScenePath(), test.scenePath);
    }
    // The refused saves must not have written at the places their paths point to, whether through
    // the link, through ".." or by an absolute path.
    EXPECT_TRUE(std::filesystem::is_empty(mFolder / "outside"));
    EXPECT_FALSE(std::filesystem::exists(mFolder / "x.sne"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.sne"));
    for (const char* written : {"Copy.SNE", "Rooms/Copy.sne", "Bare.sne"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(mProject / written)) << written;
    }
    // The host's own path must agree with the tool's, and the last save must have cleared the mark
    // for unsaved changes.
    EXPECT_STREQ(GetCurrentSceneFilePath(), "Bare.sne");
    EXPECT_FALSE(mClient.HasUnsavedChanges());
}

// Covers names that pass the listing and fail on loading, unlike the names refused above as not
// being scenes.
TEST_F(SceneFileToolsTest, AFileThatDoesNotLoadOrLeadsOutIsNotOpened)
{
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before the folder is listed.
    std::ofstream(mProject / "Broken.sne") << "not a scene";
    // A link listed while its scene lies inside the project, then pointed out of it.
    std::filesystem::create_directories(mProject / "Rooms");
    std::filesystem::create_directories(mFolder / "outside");
    // Both copies are sound scenes. The link can therefore be refused only for where it leads, not
    // for what the file holds.
    std::filesystem::copy_file(mProject / "Meadow.sne", mProject / "Rooms" / "Away.sne");
    std::filesystem::copy_file(mProject / "Meadow.sne", mFolder / "outside" / "Away.sne");
    std::filesystem::create_symlink(mProject / "Rooms" / "Away.sne", mProject / "Linked.sne");
    Relist();
    // The link is replaced after the listing and the folder is not listed again, so the name is
    // still known as a scene and the refusal has to come from the opening itself.
    std::filesystem::remove(mProject / "Linked.sne");
    std::filesystem::create_symlink(mFolder / "outside" / "Away.sne", mProject / "Linked.sne");
    for (const char* name : {"Broken.sne", "Linked.sne"}) {
        const mcp::json reply = Call("open_scene", {{"filename", name}});
        EXPECT_TRUE(IsError(reply)) << name;
        EXPECT_EQ(Text(reply), std::string("USER_ERROR: The scene '") + name +
                                   "' was not opened.\nWhy: The file could not be loaded, or it leads outside the "
                                   "project folder; the current scene is unchanged.\nFix: Check the file, or open "
                                   "another scene from get_project_files.");
        EXPECT_EQ(ScenePath(), "Title.sne");
        EXPECT_STREQ(GetCurrentSceneFilePath(), "Title.sne");
    }
}

TEST_F(SceneFileToolsTest, AProjectIsOpenedByItsFolderOrItsFile)
{
    const std::string folder = mProject.string();
    // The four spellings name one project: the folder, the folder with extra slashes, the project
    // file, and the file with its ending in capitals. The editor must report the same project file
    // for all of them.
    for (const std::string& name : {folder, folder + "//", folder + "/Sample.ksp", folder + "/Sample.KSP"}) {
        SCOPED_TRACE(name);
        // Starting a new scene first leaves no scene path, so finding Title.sne afterwards shows
        // that opening the project loaded it, even though the same project was open already.
        ASSERT_FALSE(IsError(Call("new_scene")));
        EXPECT_EQ(Text(Call("open_project", {{"filename", name}})), "OK");
        EXPECT_EQ(mClient.GetProjectFile(), folder + "/Sample.ksp");
        EXPECT_EQ(ScenePath(), "Title.sne") << "it opens on its first scene";
    }
    std::filesystem::create_directories(mFolder / "Empty");
    std::filesystem::create_directories(mFolder / "Piped");
    ASSERT_EQ(mkfifo((mFolder / "Piped" / "Piped.ksp").c_str(), 0600), 0);
    struct Case {
        std::string name;
        std::string folder;  // as the error quotes it
    };
    // The error quotes the folder and not the text that was passed: trailing slashes and a project
    // file's name are cut off, so "Sample/Sample.ksp" is quoted as "Sample". The two relative
    // names are refused because the tool asks for an absolute path.
    const Case refused[] = {
        {(mFolder / "Empty").string() + "//", (mFolder / "Empty").string()},
        {(mFolder / "Empty" / "Other.ksp").string(), (mFolder / "Empty").string()},
        {"Sample", "Sample"},
        {"Sample/Sample.ksp", "Sample"},
        // A FIFO in the project file's place cannot hold the editor until a writer comes.
        {(mFolder / "Piped").string(), (mFolder / "Piped").string()},
    };
    for (const Case& test : refused) {
        SCOPED_TRACE(test.name);
        const auto started = std::chrono::steady_clock::now();
        const mcp::json reply = Call("open_project", {{"filename", test.name}});
        // Opening a FIFO for reading waits for a writer, and none comes here, so the time is
        // measured as well as the answer.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_TRUE(IsError(reply));
        EXPECT_EQ(Text(reply), "USER_ERROR: '" + test.folder + kNotProject);
    }
    // After all the refusals the project opened last is still the open one.
    EXPECT_EQ(mClient.GetProjectFile(), folder + "/Sample.ksp");
}

// Uses a project file that has the right name but cannot be loaded, to bring the editor into a
// state with no project open.
TEST_F(SceneFileToolsTest, WithoutAProjectNoSceneIsStarted)
{
    std::filesystem::create_directories(mFolder / "Damaged");
    // The file carries its folder's name, so the folder counts as a project and the failure comes
    // from loading it, with a different text from the refusals above.
    std::ofstream(mFolder / "Damaged" / "Damaged.ksp") << "not a project";
    const std::string damaged = (mFolder / "Damaged").string();
    const mcp::json opened = Call("open_project", {{"filename", damaged}});
    EXPECT_TRUE(IsError(opened));
    EXPECT_EQ(Text(opened), "USER_ERROR: The project in '" + damaged +
                                "' was not opened.\nWhy: Its project file could not be loaded, or it leads outside "
                                "its folder; the editor's alert says which.\nFix: Check the project file, or open "
                                "another project.");
    // A failed load closes the former project, unlike a refused name, which leaves it open. The
    // checks below depend on this.
    ASSERT_FALSE(mClient.IsProjectOpen());
    const mcp::json started = Call("new_scene");
    EXPECT_TRUE(IsError(started));
    EXPECT_EQ(Text(started), "STATE_ERROR: No project is open, so no scene can be started.\nFix: Open a project with "
                             "open_project first.");
    EXPECT_EQ(Text(Call("save_scene", {{"filename", "Lost.sne"}})),
              std::string("USER_ERROR: The scene was not saved to 'Lost.sne") + kNotSaved);
    // The failed load must not keep a good project from being opened afterwards.
    EXPECT_EQ(Text(Call("open_project", {{"filename", mProject.string()}})), "OK");
}

// Calls the editing tools while the player runs and checks that they are refused, that reading
// still works, and that neither the project nor the scene file has changed.
TEST_F(SceneFileToolsTest, InPlayOnlyTheReadingToolsRun)
{
    // An object keyed by tool name, so a tool can stand here once. The identifiers and indexes
    // need not exist, because the expected answer is the play mode refusal and not a failed
    // lookup. A new tool that edits the project or changes scenes belongs in this list.
    const mcp::json edits = {
        {"open_scene", {{"filename", "Meadow.sne"}}},
        {"new_scene", mcp::json::object()},
        {"open_project", {{"filename", mProject.string()}}},
        {"set_project_settings", {{"title", "Played"}}},
        {"create_clock", {{"name", "Slow"}}},
        {"update_clock", {{"index", 1}}},
        {"delete_clock", {{"index", 1}}},
        {"create_virtual_button", {{"name", "Jump"}}},
        {"update_virtual_button", {{"identifier", "1"}}},
        {"delete_virtual_button", {{"identifier", "1"}}},
        {"create_virtual_axis", {{"name", "Walk"}}},
        {"update_virtual_axis", {{"identifier", "1"}}},
        {"delete_virtual_axis", {{"identifier", "1"}}},
        {"create_achievement", {{"name", "Gold"}}},
        {"update_achievement", {{"identifier", "1"}}},
        {"delete_achievement", {{"identifier", "1"}}},
        {"create_export_target", mcp::json::object()},
        {"update_export_target", {{"identifier", "1"}}},
        {"delete_export_target", {{"identifier", "1"}}},
    };
    const std::string settings = Text(Call("get_project_settings"));
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    Frames(1);
    // Taken once play has started, so a difference found at the end comes from the calls below and
    // not from starting play.
    const std::string project = ProjectBytes();
    const std::string title = Read(mProject / "Title.sne");
    for (const auto& [tool, arguments] : edits.items()) {
        const mcp::json reply = Call(tool, arguments);
        EXPECT_TRUE(IsError(reply)) << tool;
        EXPECT_EQ(Text(reply), "STATE_ERROR: " + tool +
                                   " is disabled in play mode.\nWhy: Edits made while the player is running apply to "
                                   "the running player's state, not the real scene, and are discarded when play "
                                   "stops.\nFix: Call play_stop first, then retry.");
    }
    // Saving is kept out of the list because its refusal has a wording of its own.
    EXPECT_EQ(Text(Call("save_scene")),
              "STATE_ERROR: Saving the scene is disabled in play mode.\nWhy: Play-mode changes are ephemeral (the "
              "running player's state), so a save would overwrite your real scene with temporary state.\nFix: Stop "
              "play mode (play_stop) first, then save.");
    EXPECT_EQ(ScenePath(), "Title.sne") << "the edited scene, not the play copy";
    EXPECT_FALSE(IsError(Call("get_log")));
    EXPECT_EQ(Text(Call("get_project_settings")), settings);
    EXPECT_TRUE(ProjectBytes() == project);
    EXPECT_TRUE(Read(mProject / "Title.sne") == title);
}

} // namespace KS
