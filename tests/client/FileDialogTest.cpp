/*
 * Drives the file dialog by its methods over a real folder tree, with no window involved. Open
 * starts a request, SetText and Confirm or Cancel play the user, and the answer is queued on the
 * EditorUI, so mChosen and mCancels change only once RunQueuedCommands has run. A refused choice
 * leaves the dialog open with a message in GetError, and several tests carry on from that state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "client/FileDialog.h"
#include "core/TempFolder.h"
#include "platform/FileSystem_Base.h"
#include "shell/EditorUI.h"

namespace KS {
namespace {

namespace fs = std::filesystem;

// A project folder with scenes, a text file, a hidden file, a subfolder and
// links leading out of it, beside a folder outside it.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Making Art also makes the project folder, which the files and links below need.
        fs::create_directories(mProject / "Art");
        fs::create_directories(mOutside);
        for (const char* name : {"Scene10.sne", "Scene2.sne", "scene3.sne", "notes.txt", ".hidden.sne", "Game.ksp"}) {
            std::ofstream(mProject / name) << "x";
        }
        std::ofstream(mOutside / "Far.sne") << "far";
        fs::create_directory_symlink(mOutside, mProject / "Away");
        fs::create_symlink(mOutside / "Far.sne", mProject / "Link.sne");
        // The dialog reports resolved paths, so expected paths are built on this root; mProject
        // itself may differ from it where the temporary folder lies behind a link.
        mRoot = FileSystem_Base::ResolvedPath(mProject.string());
    }

    // Starts a request in the project folder and forgets the answers of the one before, so a test
    // can open the same dialog repeatedly. The mode picks the extension, and an empty "within"
    // lifts the limit to the project.
    void Open(FileDialog::Mode mode, bool within = true)
    {
        FileDialog::Request request;
        request.mode = mode;
        request.extension = mode == FileDialog::kChooseFolder ? "ksp" : "sne";
        request.folder = mProject.string();
        request.within = within ? mProject.string() : "";
        request.createsFolders = true;
        mChosen.clear();
        mCancels = 0;
        mDialog.Open(request, [this](const std::string& path) { mChosen = path; }, [this] { ++mCancels; });
    }

    // Types the text, confirms and lets the frame end.
    void Choose(const std::string& text)
    {
        mDialog.SetText(text);
        mDialog.Confirm();
        mEditor.RunQueuedCommands();
    }

    // Folders get a trailing slash, so one comparison checks order and kind together.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const FileDialog::Entry& entry : mDialog.GetEntries()) {
            names.push_back(entry.folder ? entry.name + "/" : entry.name);
        }
        return names;
    }

    TempFolder mTemp;
    fs::path mProject{fs::path(mTemp.Path()) / "Game"};
    fs::path mOutside{fs::path(mTemp.Path()) / "Elsewhere"};
    std::string mRoot;
    EditorUI mEditor;
    // Built on mEditor, so it has to be declared after it.
    FileDialog mDialog{mEditor};
    std::string mChosen;
    int mCancels = 0;
};

TEST_F(FileDialogTest, TheListingHoldsFoldersAndTheAskedFilesInNaturalOrder)
{
    Open(FileDialog::kOpenFile);
    // Numbers count by value and case is ignored: plain byte order would put Scene10 before
    // Scene2. Links leading outside are listed all the same; they are refused only when entered or
    // chosen.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Art/", "Away/", "Link.sne", "Scene2.sne", "scene3.sne", "Scene10.sne"}));
    mDialog.EnterFolder("Art");
    EXPECT_EQ(mDialog.GetFolder(), mRoot + "/Art");
    mDialog.EnterFolder("..");
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
    // Neither up out of the project nor through a link leading out of it.
    mDialog.EnterFolder("..");
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
    mDialog.EnterFolder("Away");
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
    EXPECT_NE(mDialog.GetError().find("lies outside"), std::string::npos);
}

TEST_F(FileDialogTest, OpeningAFileTakesOnlyAFileOfTheKindInsideTheProject)
{
    const struct {
        std::string typed;
        std::string chosen;  // empty: refused
        std::string error;
    } rows[] = {
        {"Scene2.sne", "/Scene2.sne", ""},
        {" Scene10.sne ", "/Scene10.sne", ""},
        {"Art/../scene3.sne", "/scene3.sne", ""},
        {"", "", "Choose a file."},
        {"Missing.sne", "", "does not exist"},
        {"notes.txt", "", "Choose a \u201c.sne\u201d file."},
        {"../Elsewhere/Far.sne", "", "lies outside"},
        {"Link.sne", "", "lies outside"},
        {"Away/Far.sne", "", "lies outside"},
    };
    for (const auto& row : rows) {
        Open(FileDialog::kOpenFile);
        Choose(row.typed);
        EXPECT_EQ(mChosen, row.chosen.empty() ? "" : mRoot + row.chosen) << row.typed;
        EXPECT_EQ(mDialog.IsOpen(), row.chosen.empty()) << row.typed;
        // An empty expected error is found in every string, so the accepted rows check nothing
        // about the message.
        EXPECT_NE(mDialog.GetError().find(row.error), std::string::npos) << row.typed << ": " << mDialog.GetError();
    }
    // A folder typed is entered, and the absolute path of a file inside is taken.
    Open(FileDialog::kOpenFile);
    Choose("Art");
    EXPECT_TRUE(mDialog.IsOpen());
    EXPECT_EQ(mDialog.GetFolder(), mRoot + "/Art");
    // The dialog still shows Art here, so this also proves that an absolute path is not taken
    // relative to the folder shown.
    Choose(mRoot + "/Scene2.sne");
    EXPECT_EQ(mChosen, mRoot + "/Scene2.sne");
}

TEST_F(FileDialogTest, ASaveGivesTheExtensionAndAsksBeforeReplacing)
{
    Open(FileDialog::kSaveFile);
    Choose("Fresh");
    EXPECT_EQ(mChosen, mRoot + "/Fresh.sne");

    Open(FileDialog::kSaveFile);
    Choose("Scene2");
    // "Scene2" becomes Scene2.sne, which exists, so the first Confirm only raises the question.
    // While it is up, a second Confirm agrees to replace and Cancel drops just the question.
    ASSERT_TRUE(mDialog.IsAskingToReplace());
    EXPECT_TRUE(mChosen.empty());
    mDialog.Cancel();
    EXPECT_FALSE(mDialog.IsAskingToReplace());
    EXPECT_TRUE(mDialog.IsOpen()) << "Cancel goes back to the listing";
    Choose("Scene2.sne");
    ASSERT_TRUE(mDialog.IsAskingToReplace());
    mDialog.Confirm();
    mEditor.RunQueuedCommands();
    EXPECT_EQ(mChosen, mRoot + "/Scene2.sne");

    // In turn: through a link to the outside, onto a linked file, above the project, and into a
    // folder that does not exist. Link.sne exists, yet the refusal comes before any question about
    // replacing.
    for (const char* refused : {"Away/Here", "Link", "../Out", "Nowhere/New"}) {
        Open(FileDialog::kSaveFile);
        Choose(refused);
        EXPECT_TRUE(mChosen.empty()) << refused;
        EXPECT_FALSE(mDialog.IsAskingToReplace()) << refused;
        EXPECT_FALSE(mDialog.GetError().empty()) << refused;
    }
    EXPECT_FALSE(fs::exists(mOutside / "Here.sne"));
}

TEST_F(FileDialogTest, AFolderIsChosenByItselfOrByItsProjectFileAndNewFoldersAreMade)
{
    Open(FileDialog::kChooseFolder, false);
    // With nothing typed, the folder shown is the choice.
    Choose("");
    EXPECT_EQ(mChosen, mRoot);
    Open(FileDialog::kChooseFolder, false);
    Choose("Game.ksp");
    EXPECT_EQ(mChosen, mRoot);
    Open(FileDialog::kChooseFolder, false);
    Choose("Scene2.sne");
    EXPECT_TRUE(mChosen.empty());
    EXPECT_NE(mDialog.GetError().find("is not a folder"), std::string::npos);

    // The refusal above left the dialog open at the project folder, so the new folder is made
    // there. NewFolder then enters it and clears the text.
    mDialog.SetText("My Game");
    mDialog.NewFolder();
    EXPECT_EQ(mDialog.GetFolder(), mRoot + "/My Game");
    EXPECT_TRUE(mDialog.GetText().empty());
    mDialog.EnterFolder("..");
    mDialog.SetText("My Game");
    mDialog.NewFolder();
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
    EXPECT_NE(mDialog.GetError().find("already exists"), std::string::npos);
    for (const char* bad : {"..", "a/b"}) {
        mDialog.SetText(bad);
        mDialog.NewFolder();
        EXPECT_EQ(mDialog.GetFolder(), mRoot) << bad;
    }
    // Without a name the folder is called "untitled folder", with a number added when that is
    // taken. The first call enters its new folder and leaves the text empty, so after going back
    // up the second call makes "untitled folder 2".
    mDialog.SetText("");
    mDialog.NewFolder();
    mDialog.EnterFolder("..");
    mDialog.NewFolder();
    EXPECT_EQ(mDialog.GetFolder(), mRoot + "/untitled folder 2");
}

// A new project's folder typed where none is: made inside the folder shown
// and chosen itself, never its parent; one that cannot be made is refused
// with the reason and nothing is chosen.
TEST_F(FileDialogTest, AFolderTypedWhereFoldersAreMadeIsMadeAndChosen)
{
    Open(FileDialog::kChooseFolder, false);
    Choose("MyGame");
    EXPECT_EQ(mChosen, mRoot + "/MyGame");
    EXPECT_TRUE(fs::is_directory(mProject / "MyGame"));

    Open(FileDialog::kChooseFolder, false);
    // Only the last part of a typed path may be new: with its parent absent the choice is refused,
    // and no part of the path is left behind.
    Choose("Missing/Deeper");
    EXPECT_TRUE(mChosen.empty());
    EXPECT_FALSE(mDialog.GetError().empty());
    EXPECT_FALSE(fs::exists(mProject / "Missing"));

    // Permissions do not stop root: there the read-only parent is /sys.
    const fs::path locked = mProject / "Locked";
    fs::create_directory(locked);
    // Without write permission the folder can still be entered and read, but nothing can be made
    // in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const bool permissionsHold = ::geteuid() != 0;
    const std::string readOnly = permissionsHold ? locked.string() : std::string("/sys");
    Open(FileDialog::kChooseFolder, false);
    Choose(readOnly + "/MyGame");
    EXPECT_TRUE(mChosen.empty());
    EXPECT_NE(mDialog.GetError().find("could not be made: "), std::string::npos) << mDialog.GetError();
    EXPECT_FALSE(fs::exists(readOnly + "/MyGame"));
    fs::permissions(locked, fs::perms::owner_all);

    // This request leaves createsFolders unset, unlike those of the Open helper, so a missing
    // folder is refused instead of made.
    FileDialog::Request open;
    open.mode = FileDialog::kChooseFolder;
    open.extension = "ksp";
    open.folder = mProject.string();
    mDialog.Open(open, [this](const std::string& path) { mChosen = path; });
    mChosen.clear();
    Choose("Absent");
    EXPECT_TRUE(mChosen.empty()) << "opening chooses no parent for a missing folder";
    EXPECT_NE(mDialog.GetError().find("does not exist"), std::string::npos);
    EXPECT_FALSE(fs::exists(mProject / "Absent"));
}

TEST_F(FileDialogTest, AnswersReachTheHandlersOnlyAfterTheFrame)
{
    Open(FileDialog::kOpenFile);
    mDialog.SetText("Scene2.sne");
    mDialog.Confirm();
    // Confirm closes the dialog at once, but the handler runs only with the queued commands.
    // Cancel follows the same path.
    EXPECT_FALSE(mDialog.IsOpen());
    EXPECT_TRUE(mChosen.empty());
    mEditor.RunQueuedCommands();
    EXPECT_EQ(mChosen, mRoot + "/Scene2.sne");

    Open(FileDialog::kOpenFile);
    mDialog.Cancel();
    EXPECT_EQ(mCancels, 0);
    mEditor.RunQueuedCommands();
    EXPECT_EQ(mCancels, 1);
    EXPECT_TRUE(mChosen.empty());
}

TEST_F(FileDialogTest, AStartOutsideTheProjectOrMissingBeginsAtTheProject)
{
    FileDialog::Request request;
    request.folder = mOutside.string();
    request.within = mProject.string();
    mDialog.Open(request, nullptr);
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
    // The second Open comes without closing the first; its request takes over, and a missing start
    // folder falls back to the project just as an outside one does.
    request.folder = (mProject / "Gone").string();
    mDialog.Open(request, nullptr);
    EXPECT_EQ(mDialog.GetFolder(), mRoot);
}

} // namespace
} // namespace KS
