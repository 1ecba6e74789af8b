/*
 * Runs a game export from start to finish and checks the files, alerts and logs it leaves. A test
 * adds an export target, starts the export through the File menu command or by calling
 * ExportIntoGameFolder, then runs frames until the package builder and the deployment manager are
 * both idle. Alerts and file dialogs are answered by the test in place of a user, and an answer
 * takes effect in a following frame, so a frame is run before its outcome is read. Everything is
 * written below the fixture's mFolder, which also holds the project in mProject.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ProjectSettingsCommands.h"
#include "app/AppRoot.h"
#include "client/SampleClientFixture.h"
#include "client/StandaloneBuild.h"
#include "online/ExternalDeploymentManager.h"
#include "online/PackageBuilder.h"
#include "platform/FileSystem_Base.h"
#include "platform/ToolRunner.h"
#include "support/GoldenImage.h"

namespace KS {
namespace {

namespace fs = std::filesystem;

// Positions of the save question's buttons, which is what Alert().Answer takes. They must follow
// the order in which the alert lists its buttons.
enum { kSave = 0, kCancel = 1, kDontSave = 2 };
// Limits the wait for an export. With the 1 ms sleep after each unfinished frame, the 20000 frames
// last at least 20 seconds before the test gives up.
constexpr int kMaxExportFrames = 20000;

// A file that cannot be opened reads as an empty string, so callers that need the file to exist
// check that separately.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A missing path makes stat fail and counts as not executable. Of the execute bits only the
// owner's is looked at, and a folder is ruled out although it usually has that bit too.
bool IsExecutable(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

// The editor client on a copy of the sample, exporting it as a game maker
// does: File menu, save question, dialogs, the engine's export and the
// client's standalone build, frames run as the loop runs them.
class EditorExportTest : public SampleClientFixture {
protected:
    void SetUp() override
    {
        // Comes first because mClient and mFolder are the fixture's and are used right below.
        SampleClientFixture::SetUp();
        ASSERT_TRUE(mClient.IsProjectOpen());
        // Points temporary files at the test's own folder, for this process and for the tools it
        // starts. The folder is created on the next line, before any export could need it.
        setenv("TMPDIR", (mFolder / "tmp").c_str(), 1);
        fs::create_directories(mFolder / "tmp");
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the variable goes before the next test
        // can inherit a path into this test's folder.
        unsetenv("TMPDIR");
        SampleClientFixture::TearDown();
    }


    // A new target of the type, and its index in the File menu's list.
    int AddTarget(int type)
    {
        const uint64_t target = AddExportTarget();
        SetExportTargetType(target, type);
        // Counts on a new target being last in the list: with two targets there before, the count
        // is now 3 and the index 2.
        return GetExportTargetCount() - 1;
    }
    void ExportFromMenu(int index) { mClient.GetEditor().File_ExportPackage(&index); }

    // Frames until the export, its build included, is over; false when it never ends.
    bool RunUntilExported()
    {
        Handle<AppRoot> editor = GetEditorRoot(false);
        for (int frame = 0; frame < kMaxExportFrames; ++frame) {
            // The frame runs before the check. A dialog confirmed just before is acted on within a
            // frame, so checking first could find both managers idle and report an export that had
            // not begun as finished.
            Frame();
            if (!editor->Get<PackageBuilder>()->IsExportInProgress() &&
                !editor->Get<ExternalDeploymentManager>()->Busy()) {
                return true;
            }
            // Gives the frame limit a least duration; without it 20000 quick frames could pass
            // before work outside this thread had ended.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
};

TEST_F(EditorExportTest, TheSaveQuestionComesFirstAndOnlyAnAnswerThatKeepsTheWorkGoesOn)
{
    struct Case {
        int answer;
        bool dialogOpens;
        bool saved;
    };
    const int package = AddTarget(ExportPackageList::kWeb);
    // The order of the cases matters. Cancel and Don't Save leave the scene unsaved, while Save
    // comes last and leaves it saved, which the check after the loop depends on.
    for (const Case c : {Case{kCancel, false, false}, Case{kDontSave, true, false}, Case{kSave, true, true}}) {
        Edit();
        // Read after Edit(), which changes the scene in memory only, so a difference later on can
        // come only from the answer.
        const std::string before = ReadAll(mProject / "Title.sne");
        ExportFromMenu(package);
        ASSERT_TRUE(Alert().IsOpen()) << c.answer;
        EXPECT_EQ(Alert().GetMessage(), "Save changes to \u201cTitle.sne\u201d before closing?");
        EXPECT_FALSE(Dialog().IsOpen()) << "nothing is asked before the answer";
        Alert().Answer(c.answer);
        Frame();
        EXPECT_EQ(Dialog().IsOpen(), c.dialogOpens) << c.answer;
        EXPECT_EQ(mClient.HasUnsavedChanges(), !c.saved) << c.answer;
        EXPECT_EQ(ReadAll(mProject / "Title.sne") != before, c.saved) << c.answer;
        // Closes the export's dialog so that the next round starts with none open.
        if (Dialog().IsOpen()) {
            Dialog().Cancel();
            Frame();
        }
    }
    // Nothing unsaved: the dialog at once.
    ExportFromMenu(package);
    EXPECT_FALSE(Alert().IsOpen());
    EXPECT_TRUE(Dialog().IsOpen());
}

TEST_F(EditorExportTest, ACancelledSaveOfANeverSavedSceneExportsNothing)
{
    const int package = AddTarget(ExportPackageList::kWeb);
    mClient.GetEditor().File_StartNewScene();
    // Gives the new scene something to lose, so that the export has a reason to ask.
    ASSERT_NE(CreateEmptyGameObject(), 0u);
    ExportFromMenu(package);
    EXPECT_EQ(Alert().GetMessage(), "Save changes to \u201cUntitled Scene\u201d before closing?");
    Alert().Answer(kSave);
    Frame();
    ASSERT_TRUE(Dialog().IsOpen());
    // The scene's save dialog and the export's are reached through the same Dialog(), so the
    // message tells which of them is open.
    EXPECT_EQ(Dialog().GetRequest().message, "Save scene");
    Dialog().Cancel();
    Frame();
    EXPECT_FALSE(Dialog().IsOpen()) << "the export's own dialog never comes";
    EXPECT_TRUE(mClient.HasUnsavedChanges());
}

TEST_F(EditorExportTest, ThePackageDialogIsPresetWithTheTitleAndWritesThePackage)
{
    const int package = AddTarget(ExportPackageList::kWeb);
    ExportFromMenu(package);
    ASSERT_TRUE(Dialog().IsOpen());
    const FileDialog::Request& request = Dialog().GetRequest();
    EXPECT_EQ(request.mode, FileDialog::kSaveFile);
    EXPECT_EQ(request.message, "Export package");
    EXPECT_EQ(request.extension, "kpk");
    EXPECT_TRUE(request.createsFolders);
    EXPECT_EQ(request.name, "Sample.kpk");
    EXPECT_EQ(Dialog().GetText(), "Sample.kpk");
    // A full path replaces the preset name, so the package goes to a folder and under a name of
    // the test's choosing.
    Dialog().SetText((mFolder / "Out" / "Story.kpk").string());
    fs::create_directories(mFolder / "Out");
    Dialog().Confirm();
    ASSERT_TRUE(RunUntilExported());
    EXPECT_TRUE(fs::is_regular_file(mFolder / "Out" / "Story.kpk"));
    EXPECT_FALSE(Alert().IsOpen()) << Alert().GetMessage();

    // An untitled project presets "Untitled".
    ::ProjectInfo info{};
    // The info is read first and written back whole, so only the title changes.
    GetProjectInfo(&info);
    info.title = "";
    SetProjectInfo(&info);
    ExportFromMenu(package);
    ASSERT_TRUE(Alert().IsOpen()) << "the title's change is unsaved work";
    // Don't Save leaves the emptied title in memory, and the dialog that follows is preset from
    // it.
    Alert().Answer(kDontSave);
    Frame();
    ASSERT_TRUE(Dialog().IsOpen());
    EXPECT_EQ(Dialog().GetRequest().name, "Untitled.kpk");
}

TEST_F(EditorExportTest, TheFolderDialogMakesTheGameFolderWithTheFoldersAboveIt)
{
    const int game = AddTarget(ExportPackageList::kLinux);
    ExportFromMenu(game);
    ASSERT_TRUE(Dialog().IsOpen());
    const FileDialog::Request& request = Dialog().GetRequest();
    EXPECT_EQ(request.mode, FileDialog::kChooseFolder);
    EXPECT_EQ(request.message, "Choose where to create the game folder");
    EXPECT_EQ(request.button, "Export");
    EXPECT_TRUE(request.createsFolders);
    Dialog().Cancel();
    Frame();

    const uint64_t target = GetExportTargetID(game);
    // None of the three levels exists yet: "a", "b" and the game folder "Sample", named after the
    // project's title, are all made by this call.
    EXPECT_TRUE(mClient.ExportIntoGameFolder((mFolder / "a" / "b").string(), target));
    EXPECT_TRUE(fs::is_directory(mFolder / "a" / "b" / "Sample"));
    // Waited out in full, since the last check of this test would otherwise see this first export
    // still in progress.
    ASSERT_TRUE(RunUntilExported());

    // Beneath a file no folder can be made: the reason, and no export.
    std::ofstream(mFolder / "file") << "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mClient.ExportIntoGameFolder((mFolder / "file" / "c").string(), target));
    // Ends the capture before the checks, so a failing one cannot leave stderr captured for the
    // tests that follow.
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not create the export folder: Not a directory"), std::string::npos) << log;
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(), "Could not create the export folder: Not a directory");
    EXPECT_FALSE(GetEditorRoot(false)->Get<PackageBuilder>()->IsExportInProgress());
}

TEST_F(EditorExportTest, TheExportedGamePlaysItsFirstSceneAsTheEditorDrawsIt)
{
    const int game = AddTarget(ExportPackageList::kLinux);
    ASSERT_TRUE(mClient.ExportIntoGameFolder((mFolder / "Games").string(), GetExportTargetID(game)));
    ASSERT_TRUE(RunUntilExported());
    EXPECT_FALSE(Alert().IsOpen()) << Alert().GetMessage();
    const fs::path folder = mFolder / "Games" / "Sample";
    ASSERT_TRUE(IsExecutable(folder / "Sample")) << "the titled player";
    ASSERT_TRUE(fs::is_regular_file(folder / "data.kpk"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "the game and its data alone";

    // Played headless from anywhere: it finds its data beside itself.
    const std::string shots = mFolder.string();
    std::string output;
    ASSERT_TRUE(ToolRunner::RunTool((folder / "Sample").string(),
                                    {"--frames", "3", "--screenshot", shots + "/game.png"}, output))
        << output;
    EXPECT_NE(output.find("Scene Title.sne"), std::string::npos) << output;
    // The editor's own player on the project folder, the same frames.
    ASSERT_TRUE(ToolRunner::RunTool(KS_RUN_PROGRAM,
                                    {"--frames", "3", "--scene", "Title.sne", "--debug-log", shots + "/debug",
                                     "--screenshot", shots + "/editor.png", mProject.string()},
                                    output))
        << output;
    int width = 0;
    int height = 0;
    const std::vector<uint8_t> played = Pixels(mFolder / "game.png", width, height);
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    // The package holds its images as lossy WebP (quality 80): the picture is
    // the same, its colours a little off everywhere, never by much.
    GoldenImage::Tolerance lossy;
    lossy.difference = 40;
    // Grows with the picture: a thousandth of its values, which at 1024 by 768 is about 786 for
    // each channel stored.
    lossy.values = played.size() / 1000;
    EXPECT_TRUE(GoldenImage::Matches((mFolder / "editor.png").string(), played, width, height, lossy));
}

// The export walks every scene and opens the edited one again from its file:
// saved before, it is still saved after, and quitting asks nothing.
TEST_F(EditorExportTest, AnExportLeavesTheSavedSceneSavedAndTheEditorQuitsWithoutAQuestion)
{
    const int game = AddTarget(ExportPackageList::kLinux);
    Edit();
    // Saved beforehand, so that unsaved changes found after the export could come only from the
    // export itself.
    ASSERT_TRUE(mClient.SaveScene());
    ASSERT_FALSE(mClient.HasUnsavedChanges());
    ASSERT_TRUE(mClient.ExportIntoGameFolder((mFolder / "Games").string(), GetExportTargetID(game)));
    ASSERT_TRUE(RunUntilExported());
    EXPECT_FALSE(mClient.HasUnsavedChanges());
    mClient.RequestQuit();
    EXPECT_FALSE(Alert().IsOpen()) << Alert().GetMessage();
    EXPECT_TRUE(mClient.IsQuitting());
}

TEST_F(EditorExportTest, AWindowsTargetHasNoPlayerHereAndSaysSo)
{
    const int windows = AddTarget(ExportPackageList::kWindows);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(mClient.ExportIntoGameFolder((mFolder / "Games").string(), GetExportTargetID(windows)));
    // The result is kept and asserted only after the capture has ended, for a fatal failure here
    // would return with stderr still captured.
    const bool ended = RunUntilExported();
    Frame();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    EXPECT_NE(log.find("No player is available for the \"windows\" target platform."), std::string::npos) << log;
    ASSERT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(),
              "The game data was exported, but the game could not be assembled. See the debug log for the reason.");
    const fs::path folder = mFolder / "Games" / "Sample";
    EXPECT_TRUE(fs::is_regular_file(folder / "data.kpk"));
    // The package is kept although the assembly failed, and it is the folder's single entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no player";
}

} // namespace
} // namespace KS
