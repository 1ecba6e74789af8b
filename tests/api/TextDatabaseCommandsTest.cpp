/*
 * Checks the text database commands on three databases loaded from files: what each change does,
 * which step it records, and whether undo and redo restore the contents exactly. Commands name a
 * database and a key and go through the current root's manager; changes made directly on a
 * database record no step, which some tests use to alter the contents behind the undo stack's
 * back. The main tool is State(), which writes the loaded databases as their files would look, so
 * that one string comparison covers texts, comments, folders and order. The last test makes a
 * game's root current and shows that the editor's databases and steps stay untouched.
 */
#include "api/TextDatabaseCommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/UndoCommands.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetTestSupport.h"
#include "core/EventManager.h"
#include "core/TempFolder.h"
#include "core/TimeManager.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseFile.h"
#include "data/TextDatabaseManager.h"
#include "editor/UndoChangeTextDB.h"
#include "editor/UndoManager.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::Handle;
using KS::TextDatabase;
using Kind = KS::UndoChangeTextDB::ChangeKind;

// Files as the editor writes them, so that a load and a save change no byte.
constexpr char kDefaultFile[] =
    "Greeting=Hello\n"
    "Farewell=Bye ## said at the door\n"
    "\n### Menu\n\n"
    "Start=Start\n"
    "Quit=Quit ##\n";
// Lacks "Start" and "Quit", so writing to either key here has to create it.
constexpr char kFrenchFile[] =
    "Greeting=Bonjour\n"
    "Farewell=Au revoir\n";
// Holds "Hello" beside "Greeting", so a rename from the one to the other cannot be carried out in
// this database.
constexpr char kGermanFile[] =
    "Greeting=Hallo\n"
    "Hello=Servus\n"
    "Quit=Ende\n";

// Folder lines have a null key in the entry list. They become "<null>" here, so that they take
// part in comparisons. A null array gives an empty vector whatever the count.
std::vector<std::string> Strings(const char** array, int count)
{
    std::vector<std::string> strings;
    for (int i = 0; array != nullptr && i < count; ++i) {
        strings.emplace_back(array[i] != nullptr ? array[i] : "<null>");
    }
    return strings;
}

// An editor root over a project folder holding "Default", "fr" and "de",
// all three loaded as the shell loads them, and an empty scene.
class TextDatabaseCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Valid());
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder.Path() + "/";
        Write("Text Database.txt", kDefaultFile);
        Write("Text Database (fr).txt", kFrenchFile);
        Write("Text Database (de).txt", kGermanFile);
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        // The loading order is the list order that State() and the list tests rely on: "Default",
        // "fr", "de".
        for (const char* file : {"Text Database.txt", "Text Database (fr).txt", "Text Database (de).txt"}) {
            LoadTextDatabaseFromFilename(file);
        }
        // Taken after the loading and before any command, as the contents that a complete undo
        // must come back to.
        mOriginal = State();
    }

    void Write(const std::string& name, const std::string& text) const
    {
        ASSERT_TRUE(AssetTest::WriteFile(mFolder / name, text));
    }
    std::string File(const std::string& name) const { return AssetTest::ReadFile(mFolder / name); }
    KS::TextDatabaseManager& Manager() const { return *mRoot.Root().Get<KS::TextDatabaseManager>(); }
    Handle<TextDatabase> Database(const char* name) const { return Manager().GetTextDatabase(name); }
    bool Save() const { return Manager().SaveAllTextDBs(); }

    // Every loaded database as its file would hold it, in list order.
    std::string State() const
    {
        std::string state;
        for (const std::string& name : Strings(GetTextDatabaseList(), GetTextDatabaseCount())) {
            // The name in brackets makes the result differ when the same lines end up in another
            // database.
            state += "[" + name + "]\n" + KS::TextDatabaseFile::Write(Database(name.c_str())->GetLines(), mRoot.Pool());
        }
        return state;
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }
    // The step at the stack's current position, which is 0 after a first step. At least one step
    // must be done when this is called.
    Handle<KS::UndoChangeTextDB> LastStep() const
    {
        return KS::HandleCast<KS::UndoChangeTextDB>(mRoot.Undo().GetCheckpoint(mRoot.Undo().GetCurrentIndex()));
    }

    TempFolder mFolder;
    EditorTestRoot mRoot;
    std::string mOriginal;
};

// Each changing command ---------------------------------------------------------

TEST_F(TextDatabaseCommandsTest, EachChangeIsOneNamedStepThatUndoesAndRedoesByteForByte)
{
    // Lines are counted with the folder line: Greeting 0, Farewell 1, Menu 2, Start 3, Quit 4.
    // This order swaps the first two, which is its own inverse, so the restoring and the arranged
    // arrays are alike.
    int restoring[] = {1, 0, 2, 3, 4};
    const char* restoringFolders[] = {"", "", "Menu", "Menu", "Menu"};
    int arranged[] = {1, 0, 2, 3, 4};
    const char* arrangedFolders[] = {"", "", "Menu", "Menu", "Menu"};
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* step;
        int32_t kind;
    };
    // A step's name follows the command, while its kind follows what happened. Setting the folder
    // of "Start" in "de", which lacks the key, is named "Change folder" but recorded as
    // kCreateKey.
    const Case cases[] = {
        {"a text", [] { SetTextDatabaseValue("fr", "Greeting", "Salut"); }, "Change text", Kind::kChangeText},
        {"a new key's text", [] { SetTextDatabaseValue("fr", "Start", "Jouer"); }, "Change text", Kind::kCreateKey},
        {"a comment", [] { SetTextDatabaseComment("Default", "Farewell", "at the gate"); }, "Change comment",
         Kind::kChangeComment},
        {"a first comment", [] { SetTextDatabaseComment("Default", "Greeting", "first words"); }, "Change comment",
         Kind::kChangeComment},
        {"an emptied comment", [] { SetTextDatabaseComment("Default", "Quit", "gone"); }, "Change comment",
         Kind::kChangeComment},
        {"a new key's comment", [] { SetTextDatabaseComment("fr", "Quit", "later"); }, "Change comment",
         Kind::kCreateKey},
        {"a folder", [] { SetTextDatabaseFolder("Default", "Greeting", "Menu"); }, "Change folder",
         Kind::kChangeFolder},
        {"a new key's folder", [] { SetTextDatabaseFolder("de", "Start", "Menu"); }, "Change folder",
         Kind::kCreateKey},
        {"a key", [] { RenameTextDatabaseKey("Default", "Greeting", "Welcome"); }, "Change key", Kind::kRenameKey},
        {"a removal", [] { RemoveTextDatabaseValue("Default", "Farewell"); }, "Remove text", Kind::kDeleteKey},
        {"a removal from all", [] { RemoveKeyFromAllTextDatabases("Greeting"); }, "Remove text",
         Kind::kDeleteKeyFromSeveral},
        {"a move",
         [&] { UpdateTextDatabase(restoring, restoringFolders, arranged, arrangedFolders, 5); },
         "Move key/folder", Kind::kMoveKeys},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        const std::string before = State();
        each.change();
        const std::string after = State();
        // The pass before ended with an undo, so a new step takes the place of the undone one and
        // the index is 0 again. A command that recorded two steps would give 1.
        ASSERT_EQ(mRoot.Undo().GetCurrentIndex(), 0) << "one step on an undone stack";
        EXPECT_NE(after, before);
        EXPECT_STREQ(GetLastUndoOperation(), each.step);
        EXPECT_EQ(LastStep()->GetChangeKind(), each.kind);
        Undo();
        EXPECT_EQ(State(), before);
        Redo();
        EXPECT_EQ(State(), after);
        // Leaves the contents as loaded for the next case. Saving at this point must not alter
        // them, and the files compared after the loop come from such saves.
        Undo();
        ASSERT_TRUE(Save());
        EXPECT_EQ(State(), mOriginal);
    }
    EXPECT_EQ(File("Text Database.txt"), kDefaultFile);
    EXPECT_EQ(File("Text Database (fr).txt"), kFrenchFile);
    EXPECT_EQ(File("Text Database (de).txt"), kGermanFile);
}

TEST_F(TextDatabaseCommandsTest, ALanguageEditedSavedAndUndoneToTheStartIsItsOriginalFile)
{
    SetTextDatabaseValue("fr", "Greeting", "Salut");
    SetTextDatabaseValue("fr", "Greeting", "Salut !");
    SetTextDatabaseComment("fr", "Greeting", "informal");
    SetTextDatabaseFolder("fr", "Farewell", "Endings");
    SetTextDatabaseValue("fr", "Start", "Jouer");
    RenameTextDatabaseKey("fr", "Farewell", "Goodbye");
    RemoveTextDatabaseValue("fr", "Greeting");
    // Saved in the middle of the history: the undos below go back past this point, and the second
    // save has to write the older contents over the newer file.
    ASSERT_TRUE(Save());
    EXPECT_NE(File("Text Database (fr).txt"), kFrenchFile);
    // Read once before the loop, so that the bound stays the number of steps made while the undos
    // run.
    const int32_t steps = Steps();
    for (int32_t i = 0; i < steps; ++i) {
        Undo();
    }
    EXPECT_EQ(GetLastUndoOperation(), nullptr);
    ASSERT_TRUE(Save());
    EXPECT_EQ(File("Text Database (fr).txt"), kFrenchFile);
    // The rename of "Farewell" was given for "fr" but reaches "Default" as well, so this file
    // depends on the undo too.
    EXPECT_EQ(File("Text Database.txt"), kDefaultFile);
}

// Typing -------------------------------------------------------------------------

TEST_F(TextDatabaseCommandsTest, TypingIntoOneKeyIsOneStepUntilAnotherKeyOrAClose)
{
    // Calls for one key join the open step. It keeps the text from before the first of them, so
    // the undo gives "Hello" and not "ab", and the redo gives "abc".
    for (const char* typed : {"a", "ab", "abc"}) {
        SetTextDatabaseValue("Default", "Greeting", typed);
    }
    EXPECT_EQ(Steps(), 1);
    Undo();
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Greeting"), "Hello");
    Redo();
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Greeting"), "abc");

    // Redone, the step is closed: the next keystroke starts a new one.
    SetTextDatabaseValue("Default", "Greeting", "abcd");
    EXPECT_EQ(Steps(), 2);
    // A different key or a different database closes the open step, so these two calls bring the
    // count from 2 to 4.
    SetTextDatabaseValue("Default", "Farewell", "x");  // another key
    SetTextDatabaseValue("fr", "Farewell", "y");       // another database
    EXPECT_EQ(Steps(), 4);
    // Closing ends the joining even though the next call is for the same key of the same database,
    // which makes the fifth step.
    CloseUndoCheckpoint();
    SetTextDatabaseValue("fr", "Farewell", "yz");
    EXPECT_EQ(Steps(), 5);
    SetTextDatabaseValue("fr", "Farewell", "yz");  // merged, though it changes nothing
    EXPECT_EQ(Steps(), 5);
    CloseUndoCheckpoint();
    SetTextDatabaseValue("fr", "Farewell", "yz");  // the same text: nothing to undo
    EXPECT_EQ(Steps(), 5);
}

TEST_F(TextDatabaseCommandsTest, TypingANewKeyMakesItThenStartsAStep)
{
    SetTextDatabaseValue("Default", "Credits", "b");
    // The step that created the key takes in no further typing, so this becomes a text change of
    // its own. The first undo therefore goes back to "b" and the second removes the key.
    SetTextDatabaseValue("Default", "Credits", "by");
    ASSERT_EQ(Steps(), 2);
    EXPECT_EQ(KS::HandleCast<KS::UndoChangeTextDB>(mRoot.Undo().GetCheckpoint(0))->GetChangeKind(), Kind::kCreateKey);
    EXPECT_EQ(LastStep()->GetChangeKind(), Kind::kChangeText);
    Undo();
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Credits"), "b");
    Undo();
    EXPECT_FALSE(TextDatabaseHasKey("Default", "Credits"));
    EXPECT_EQ(State(), mOriginal);
}

// Creation, renames, removals, moves --------------------------------------------------

TEST_F(TextDatabaseCommandsTest, ACreationInALanguageLeavesDefaultAsItWas)
{
    // "Default" lacks the key: undo also takes back what reached "Default" since.
    SetTextDatabaseValue("fr", "Credits", "Merci");
    // Goes straight to the database and records no step, so the undo of the creation has to find
    // and remove this line by itself.
    Database("Default")->SetText("Credits", "");
    Undo();
    EXPECT_FALSE(TextDatabaseHasKey("fr", "Credits"));
    EXPECT_FALSE(TextDatabaseHasKey("Default", "Credits"));
    Redo();
    EXPECT_STREQ(GetTextDatabaseValue("fr", "Credits"), "Merci");
    EXPECT_FALSE(TextDatabaseHasKey("Default", "Credits")) << "redo does what the command did";

    // "Default" has the key: undo leaves it there.
    SetTextDatabaseValue("fr", "Start", "Jouer");
    Undo();
    EXPECT_FALSE(TextDatabaseHasKey("fr", "Start"));
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Start"), "Start");

    // A new key of "Default" itself.
    SetTextDatabaseValue("Default", "Credits", "Thanks");
    Undo();
    EXPECT_FALSE(TextDatabaseHasKey("Default", "Credits"));
    Redo();
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Credits"), "Thanks");
}

TEST_F(TextDatabaseCommandsTest, AKeyMadeByAFolderOrCommentEditComesBackWithIt)
{
    // "fr" has neither of the two keys, so both edits create one with an empty text.
    SetTextDatabaseFolder("fr", "Start", "Menu");
    SetTextDatabaseComment("fr", "Quit", "later");
    const std::string after = State();
    Undo();
    Undo();
    EXPECT_EQ(State(), mOriginal);
    Redo();
    Redo();
    EXPECT_EQ(State(), after);
    EXPECT_STREQ(Database("fr")->GetFolder("Start"), "Menu");
    EXPECT_STREQ(GetTextDatabaseComment("fr", "Quit"), "later");
    ASSERT_TRUE(Save());
    // Key lines, not bare comments: they survive a load.
    EXPECT_EQ(File("Text Database (fr).txt"), std::string(kFrenchFile) + "\n### Menu\nStart=\n\n### \nQuit= ## later\n");
}

TEST_F(TextDatabaseCommandsTest, ARenameReachesEveryDatabaseThatCanTakeIt)
{
    // "de" holds both keys; "Default" and "fr" only the old one.
    RenameTextDatabaseKey("Default", "Greeting", "Hello");
    // The rename is decided for each database: "Default" and "fr" take the new key, while "de"
    // already has a "Hello" and keeps both of its lines as they were.
    EXPECT_FALSE(TextDatabaseHasKey("Default", "Greeting"));
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Hello"), "Hello");
    EXPECT_STREQ(GetTextDatabaseValue("fr", "Hello"), "Bonjour");
    EXPECT_STREQ(GetTextDatabaseValue("de", "Greeting"), "Hallo");
    EXPECT_STREQ(GetTextDatabaseValue("de", "Hello"), "Servus");
    Undo();
    EXPECT_EQ(State(), mOriginal);
    Redo();
    EXPECT_STREQ(GetTextDatabaseValue("fr", "Hello"), "Bonjour");

    // The pane hands in the database's own key string, which the first rename rewrites.
    Undo();
    RenameTextDatabaseKey("Default", GetTextDatabaseKeyList("Default")[0], "Welcome");
    EXPECT_STREQ(GetTextDatabaseValue("fr", "Welcome"), "Bonjour");
    // No database holds "Welcome" yet, so this time "de" takes part as well.
    EXPECT_STREQ(GetTextDatabaseValue("de", "Welcome"), "Hallo");
    Undo();
    EXPECT_EQ(State(), mOriginal);
    Redo();

    // Refused where the named database has the new key already, or lacks the old one.
    const std::string before = State();
    const int32_t steps = Steps();
    RenameTextDatabaseKey("de", "Greeting", "Hello");
    RenameTextDatabaseKey("fr", "Missing", "Other");
    RenameTextDatabaseKey("fr", "Hello", "Hello");
    RenameTextDatabaseKey("fr", "Hello", "");
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(TextDatabaseCommandsTest, ARemovalFromAllComesBackAtEachDatabasesOwnLine)
{
    RemoveKeyFromAllTextDatabases("Quit");  // "Default" line 4, "de" line 2; "fr" lacks it
    const std::vector<KS::UndoChangeTextDB::DeletedKey>& deleted = LastStep()->GetDeletedKeys();
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_STREQ(deleted[0].database->CString(), "Default");
    EXPECT_EQ(deleted[0].lines.at(0).lineIndex, 4);
    EXPECT_STREQ(deleted[1].database->CString(), "de");
    EXPECT_EQ(deleted[1].lines.at(0).lineIndex, 2);
    Undo();
    EXPECT_EQ(State(), mOriginal);

    const int32_t steps = Steps();
    RemoveKeyFromAllTextDatabases("Missing");
    RemoveKeyFromAllTextDatabases(nullptr);
    // Other databases hold "Quit" at this point, but the named one does not, so there is nothing
    // to record.
    RemoveTextDatabaseValue("fr", "Quit");
    EXPECT_EQ(Steps(), steps);
}

TEST_F(TextDatabaseCommandsTest, AnUndoneRemovalGoesToTheEndOfADatabaseShorterNow)
{
    RemoveTextDatabaseValue("Default", "Quit");
    // Lines that leave by a road without undo.
    Database("Default")->Remove("Greeting");
    Database("Default")->Remove("Start");
    Undo();
    EXPECT_EQ(Strings(GetTextDatabaseEntryList("Default"), GetTextDatabaseEntryCount("Default")),
              (std::vector<std::string>{"Farewell", "<null>", "Quit"}));
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Quit"), "Quit");
}

TEST_F(TextDatabaseCommandsTest, AMoveAndItsInverse)
{
    // Drag "Greeting" into "Menu", below "Start": Farewell, Menu, Start, Greeting, Quit.
    int arranged[] = {1, 2, 3, 0, 4};
    const char* arrangedFolders[] = {"", "Menu", "Menu", "Menu", "Menu"};
    int restoring[] = {3, 0, 1, 2, 4};
    const char* restoringFolders[] = {"", "", "Menu", "Menu", "Menu"};
    UpdateTextDatabase(restoring, restoringFolders, arranged, arrangedFolders, 5);
    EXPECT_EQ(Strings(GetTextDatabaseEntryList("Default"), 5),
              (std::vector<std::string>{"Farewell", "<null>", "Start", "Greeting", "Quit"}));
    EXPECT_STREQ(Database("Default")->GetFolder("Greeting"), "Menu");
    const std::string after = State();
    Undo();
    EXPECT_EQ(State(), mOriginal);
    Redo();
    EXPECT_EQ(State(), after);

    // A line that came by a road without undo: the recorded move no longer
    // names every line, and is not replayed.
    Database("Default")->SetText("Extra", "x");
    const std::string grown = State();
    // The step names five lines and the database now has six. Replaying it would lose a line or
    // misplace one, so the contents stay as they are.
    Undo();
    EXPECT_EQ(State(), grown);
}

TEST_F(TextDatabaseCommandsTest, HostileArrangementsChangeNothing)
{
    // Six entries, one more than the database has lines, so that the longest case still has a
    // folder for each of its lines.
    const char* folders[] = {"", "", "Menu", "Menu", "Menu", "Menu"};
    struct Case {
        const char* what;
        std::vector<int> arranged;
        std::vector<int> restoring;
        bool nullFolders;
    };
    const std::vector<Case> cases = {
        {"too few lines", {0, 1, 2, 3}, {0, 1, 2, 3}, false},
        {"too many lines", {0, 1, 2, 3, 4, 0}, {0, 1, 2, 3, 4, 5}, false},
        {"a line twice", {0, 0, 2, 3, 4}, {0, 1, 2, 3, 4}, false},
        {"a line past the end", {0, 1, 2, 3, 5}, {0, 1, 2, 3, 4}, false},
        {"a negative line", {0, 1, 2, 3, -1}, {0, 1, 2, 3, 4}, false},
        {"a restoring line twice", {4, 3, 2, 1, 0}, {4, 4, 2, 1, 0}, false},
        {"no folders", {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}, true},
        {"nothing", {}, {}, false},
    };
    // Both orders are checked before anything moves. In the case with a bad restoring order the
    // arrangement itself is valid, but it is refused all the same, since its undo could not be
    // carried out.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        std::vector<int> arranged = each.arranged;
        std::vector<int> restoring = each.restoring;
        UpdateTextDatabase(restoring.empty() ? nullptr : restoring.data(), each.nullFolders ? nullptr : folders,
                           arranged.empty() ? nullptr : arranged.data(), each.nullFolders ? nullptr : folders,
                           int(arranged.size()));
        EXPECT_EQ(State(), mOriginal);
        EXPECT_EQ(Steps(), 0);
    }
    // Reversing five lines is a valid order and its own inverse, so a missing array is the sole
    // reason for refusing the next two calls.
    int whole[] = {4, 3, 2, 1, 0};
    UpdateTextDatabase(nullptr, folders, whole, folders, 5);
    UpdateTextDatabase(whole, folders, nullptr, folders, 5);
    EXPECT_EQ(State(), mOriginal);
    EXPECT_EQ(Steps(), 0);
}

TEST_F(TextDatabaseCommandsTest, NullAndEmptyKeysChangeNothing)
{
    SetTextDatabaseValue("Default", nullptr, "x");
    SetTextDatabaseValue("Default", "", "x");
    SetTextDatabaseComment("Default", "", "x");
    SetTextDatabaseFolder("Default", nullptr, "x");
    RemoveTextDatabaseValue("Default", nullptr);
    RenameTextDatabaseKey("Default", nullptr, "x");
    // Here the key is a real one and it is the database's name that is null.
    SetTextDatabaseValue(nullptr, "Greeting", "x");
    EXPECT_EQ(State(), mOriginal);
    EXPECT_EQ(Steps(), 0);
}

// Names and files -------------------------------------------------------------------

TEST_F(TextDatabaseCommandsTest, TwoNamesOfOneFileFindOneDatabase)
{
    LoadTextDatabaseFromDBName("fr_FR");
    const int count = GetTextDatabaseCount();
    // "fr.FR" and "fr_FR" lead to the same file name, so the edit goes into the database loaded
    // above and the count stays. It is separate from "fr", whose "Greeting" is not touched.
    SetTextDatabaseValue("fr.FR", "Greeting", "Salut");
    EXPECT_EQ(GetTextDatabaseCount(), count);
    EXPECT_STREQ(GetTextDatabaseValue("fr_FR", "Greeting"), "Salut");
    EXPECT_STREQ(LastStep()->GetName(), "Change text");
    Undo();
    EXPECT_FALSE(TextDatabaseHasKey("fr_FR", "Greeting"));
}

TEST_F(TextDatabaseCommandsTest, LoadingByFileName)
{
    // The name is what stands between the parentheses. Without a closing one it runs to the end of
    // the text, so "(pt" gives "pt" and "(it.txt" gives "it.txt". Empty parentheses and files that
    // do not follow the pattern load nothing.
    const struct {
        const char* file;
        const char* loads;  // null: nothing
    } cases[] = {
        {"Text Database (es).txt", "es"},
        {"Text Database (pt", "pt"},
        {"Text Database (it.txt", "it.txt"},
        {"Notes.txt", nullptr},
        {"Text Database ().txt", nullptr},
        {"Text Database.txt", nullptr},  // "Default", loaded already
    };
    for (const auto& each : cases) {
        const int count = GetTextDatabaseCount();
        LoadTextDatabaseFromFilename(each.file);
        // None of the three new languages has a file in the folder, yet each is added, so a load
        // by file name does not depend on the file being there.
        EXPECT_EQ(GetTextDatabaseCount(), count + (each.loads != nullptr ? 1 : 0)) << each.file;
        if (each.loads != nullptr) {
            EXPECT_EQ(Strings(GetTextDatabaseList(), GetTextDatabaseCount()).back(), each.loads);
        }
    }
    LoadTextDatabaseFromFilename(nullptr);
}

TEST_F(TextDatabaseCommandsTest, AnUnsavedLanguageOutlivesTheCheckForRemovedFiles)
{
    // Writing to a database that is not loaded creates it, here without a file.
    SetTextDatabaseValue("ja", "Greeting", "Konnichiwa");
    LoadTextDatabaseFromDBName("ko");  // no file, no change
    // Neither "ja" nor "ko" has a file. "ko" was not changed and is dropped, while "ja" holds an
    // unsaved text that would be lost, so it stays until the save below writes its file.
    CheckForRemovedTextDatabases();
    EXPECT_EQ(Strings(GetTextDatabaseList(), GetTextDatabaseCount()),
              (std::vector<std::string>{"Default", "fr", "de", "ja"}));
    EXPECT_STREQ(GetTextDatabaseValue("ja", "Greeting"), "Konnichiwa");
    ASSERT_TRUE(Save());
    EXPECT_EQ(File("Text Database (ja).txt"), "Greeting=Konnichiwa\n");
}

// Views --------------------------------------------------------------------------------

TEST_F(TextDatabaseCommandsTest, ViewsReadOneDatabaseAlone)
{
    EXPECT_EQ(Strings(GetTextDatabaseKeyList("Default"), GetTextDatabaseKeyCount("Default")),
              (std::vector<std::string>{"Greeting", "Farewell", "Start", "Quit"}));
    // The folder list has an entry for each of the five lines, while the key list above leaves the
    // folder line out and has four.
    EXPECT_EQ(Strings(GetTextDatabaseFolderList("Default"), GetTextDatabaseEntryCount("Default")),
              (std::vector<std::string>{"", "", "Menu", "Menu", "Menu"}));
    EXPECT_TRUE(IsTextEntryAFolder("Default", 2));
    // The last line is 4, so this index is one past the end and is answered with false.
    EXPECT_FALSE(IsTextEntryAFolder("Default", 5));
    EXPECT_STREQ(GetTextDatabaseCommentFromEntryIndex("Default", 1), "said at the door");
    EXPECT_STREQ(GetTextDatabaseCommentFromEntryIndex("Default", -1), "");
    // No fallback: "fr" lacks "Start" and its comments.
    EXPECT_STREQ(GetTextDatabaseValue("fr", "Start"), "");
    EXPECT_STREQ(GetTextDatabaseComment("fr", "Farewell"), "");
    // The database's own GetText still returns a text for the key that the command reports as
    // empty.
    EXPECT_STREQ(Database("fr")->GetText("Start"), "Start");

    // Makes "es" with a single folder line and no key. The key list is therefore null, while the
    // entry list exists and holds one null entry. "pt", which is not loaded, has no entry list at
    // all.
    TextDatabaseNewFolder("es", "Only");
    EXPECT_EQ(GetTextDatabaseKeyList("es"), nullptr);
    EXPECT_EQ(GetTextDatabaseKeyCount("es"), 0);
    EXPECT_EQ(GetTextDatabaseEntryCount("es"), 1);
    ASSERT_NE(GetTextDatabaseEntryList("es"), nullptr);
    EXPECT_EQ(GetTextDatabaseEntryList("es")[0], nullptr);
    EXPECT_STREQ(GetTextDatabaseFolderList("es")[0], "Only");
    EXPECT_EQ(GetTextDatabaseEntryList("pt"), nullptr);
    // Adding a folder line is not recorded as a step.
    EXPECT_EQ(Steps(), 0);
}

TEST_F(TextDatabaseCommandsTest, TheListRevisionMovesWithEveryViewChangeAndNotWithTexts)
{
    uint64_t seen = GetTextDatabaseListRevision();
    // Remembers the revision it has just read, so each check covers what happened since the one
    // before and not since the start.
    auto moved = [&seen] {
        const uint64_t now = GetTextDatabaseListRevision();
        const bool changed = now != seen;
        seen = now;
        return changed;
    };
    // The lists show keys, folders and comments, so the new text of an existing key does not move
    // the revision. The next call creates a key and does.
    SetTextDatabaseValue("Default", "Greeting", "Hi");
    EXPECT_FALSE(moved()) << "a text";
    SetTextDatabaseValue("Default", "Extra", "More");
    EXPECT_TRUE(moved()) << "a new key";
    SetTextDatabaseComment("Default", "Greeting", "first words");
    EXPECT_TRUE(moved()) << "a comment";
    SetTextDatabaseFolder("Default", "Greeting", "Menu");
    EXPECT_TRUE(moved()) << "a folder";
    RenameTextDatabaseKey("Default", "Extra", "Bonus");
    EXPECT_TRUE(moved()) << "a key";
    RemoveKeyFromAllTextDatabases("Bonus");
    EXPECT_TRUE(moved()) << "a removal";
    TextDatabaseNewFolder("Default", "Later");
    EXPECT_TRUE(moved()) << "a folder line";
    ::Undo();
    // The folder line made no step, so the undo took back the removal of "Bonus", which changes
    // the key list.
    EXPECT_TRUE(moved()) << "an undo";
    EXPECT_EQ(GetTextDatabaseValue("Default", "Greeting"), std::string("Hi"));
    EXPECT_FALSE(moved()) << "reading";
}

TEST_F(TextDatabaseCommandsTest, AddressesAreCheckedForTheirForm)
{
    // The answer is 0 for a text that is no address, 1 for one with a known start that is not
    // complete, and 2 for a complete one. "text:" lacks its key and "list:L[1]" lacks its second
    // index, so both give 1.
    const struct {
        const char* text;
        int status;
    } cases[] = {{"foo", 0}, {nullptr, 0}, {"text:", 1}, {"text:k", 2}, {"list:L[1][2]", 2}, {"list:L[1]", 1}};
    for (const auto& each : cases) {
        EXPECT_EQ(CheckAddressableStringStatus(each.text), each.status) << (each.text != nullptr ? each.text : "null");
    }
}

TEST_F(TextDatabaseCommandsTest, MarkupSpansAreTheCallersUntilReleased)
{
    const char text[] = "Hi <b>there</b><p><color=#FF0000>red";
    MarkupSpanArray spans = ScanTextMarkup(text);
    // A lower bound, as the colour tag may add spans of its own. For the same reason the last span
    // is found through the count below and not by a fixed index.
    ASSERT_GE(spans.count, 4);
    ASSERT_NE(spans.spans, nullptr);
    EXPECT_EQ(spans.spans[0].kind, 0);
    EXPECT_EQ(spans.spans[0].start, 0);
    EXPECT_EQ(spans.spans[0].end, 3);
    EXPECT_EQ(spans.spans[0].bold, 0);
    const MarkupSpanRecord& bold = spans.spans[1];
    // Spans hold offsets into the scanned text, with the end exclusive. "Hi " is 0 to 3 and the
    // tag takes 3 to 6, so "there" is 6 to 11. The text has to outlive the use of the spans.
    EXPECT_EQ(std::string(text + bold.start, text + bold.end), "there");
    EXPECT_EQ(bold.bold, 1);
    const MarkupSpanRecord& page = spans.spans[2];
    EXPECT_EQ(page.kind, 3);
    const MarkupSpanRecord& red = spans.spans[spans.count - 1];
    EXPECT_EQ(std::string(text + red.start, text + red.end), "red");
    EXPECT_EQ(red.hasColour, 1);
    EXPECT_FLOAT_EQ(red.colour[0], 1.0f);
    EXPECT_FLOAT_EQ(red.colour[1], 0.0f);
    EXPECT_FLOAT_EQ(red.size, 1.0f);
    // The records referred to above lie in this array, so none of them may be read after the
    // release.
    ReleaseTextMarkup(spans);

    for (const char* nothing : {static_cast<const char*>(nullptr), ""}) {
        MarkupSpanArray none = ScanTextMarkup(nothing);
        EXPECT_EQ(none.spans, nullptr);
        EXPECT_EQ(none.count, 0);
        // An empty result has a null array and may be released like any other, so callers need no
        // check of their own.
        ReleaseTextMarkup(none);
    }
}

// While a game runs ----------------------------------------------------------------------

TEST_F(TextDatabaseCommandsTest, WhileAGameRunsTheGamesTextChangesAndNothingIsRecorded)
{
    // Gives the editor an unsaved change and a step, both of which must be found unaltered after
    // the game.
    SetTextDatabaseValue("Default", "Greeting", "Edited");
    const int32_t steps = Steps();
    {
        TestRootBuilder game(KS::AppRoot::kModePlayer);
        game.Add<KS::TimeManager>();
        game.Add<KS::EventManager>();
        game.AddStorage();
        // The game reads the same folder, but through its own manager, so its databases are
        // separate from the editor's.
        game.AddAssetDatabase(mFolder.Path() + "/");
        game.Add<KS::TextDatabaseManager>();
        // From here on the commands find the game's root as the current one. The pool has to be
        // popped again before the editor's state is checked.
        KS::PushCurrentPool(game.Pool());
        SetTextDatabaseValue("Default", "Greeting", "Played");
        RemoveTextDatabaseValue("Default", "Quit");
        // Has no effect while the game is current: the game's text stays "Played", and the
        // editor's step is still the last one afterwards.
        Undo();
        // Copied into a string while the game's pool is current, because the same call after the
        // pop would read the editor's database.
        const std::string played = GetTextDatabaseValue("Default", "Greeting");
        KS::PopCurrentPool();
        EXPECT_EQ(played, "Played");
        EXPECT_FALSE(game.Root().Get<KS::TextDatabaseManager>()->GetTextDatabase("Default")->Exists("Quit"));
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_STREQ(GetTextDatabaseValue("Default", "Greeting"), "Edited");
    EXPECT_STREQ(GetLastUndoOperation(), "Change text");
}

} // namespace
