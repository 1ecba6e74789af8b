/*
 * Tests the text database pane by clicking, typing and dragging in it, and judges the outcome both
 * by the rows it drew and by the database commands. Rows are looked up by entry index or folder
 * path after frames have run, and their rectangles serve as the targets of the next input. Undo is
 * checked on the saved files: a test takes their text before a step, and the shared helper then
 * undoes and redoes that step and compares. The folder sort is also compared with a plain
 * reference implementation on random names, without any pane.
 */
#include "panes/TextDBEditorPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/TextDatabaseCommands.h"
#include "api/UndoCommands.h"
#include "data/TextDatabaseManager.h"
#include "shell/EditorColors.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

using Kind = TextDBEditorPane::Row::Kind;

// Opens the pane on a copy of the sample project. The display is 1400 high because EditField ends
// an edit with a click at y 1391, which has to lie inside it.
class TextDBEditorPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        mDriver.IO().DisplaySize = ImVec2(1600.0f, 1400.0f);
        CopySample();
        DataPanesFixture::SetUp();
        Show(kTextDatabaseEditorPane);
    }
    // The cast's result is dereferenced at once, so the pane must already be registered under this
    // id with this type.
    TextDBEditorPane& Pane() { return *dynamic_cast<TextDBEditorPane*>(mEditor.GetStaticPane(kTextDatabaseEditorPane)); }
    // Every text database file of the project as a save now writes it, named, in name order.
    std::string TextFiles() const
    {
        // Saving first brings the files up to date with the database in memory. It also means that
        // each call writes to the project folder.
        EXPECT_TRUE(mRoot.Root().Get<TextDatabaseManager>()->SaveAllTextDBs());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mProject)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 matches only at the start, so this is a prefix test that takes
            // in the translations' files too.
            if (name.rfind("Text Database", 0) == 0) {
                names.push_back(name);
            }
        }
        // Directory iteration has no defined order, and two calls must give comparable text.
        std::sort(names.begin(), names.end());
        std::string all;
        for (const std::string& name : names) {
            all += "--" + name + "--\n" + ReadFile(mProject + "/" + name);
        }
        return all;
    }
    // Call it right after the step under test, with the text taken just before that step. It
    // leaves the step redone, so a test can go on from the changed state.
    void ExpectTextUndoRedo(const std::string& before)
    {
        const std::string after = TextFiles();
        PressShortcut('Z', false);
        EXPECT_EQ(TextFiles(), before);
        PressShortcut('Z', true);
        EXPECT_EQ(TextFiles(), after);
    }
    // The index of a key in the Default database, or -1. The pane's row lookups take this index
    // for translation rows as well. Adding, moving or removing entries shifts it, so tests ask
    // again instead of keeping it.
    static int EntryOf(const char* key)
    {
        const char** entries = GetTextDatabaseEntryList("Default");
        for (int i = 0; i < GetTextDatabaseEntryCount("Default"); ++i) {
            // Entries without a key, such as a folder's own line, are null and have to be skipped
            // before a string is made of them.
            if (entries[i] != nullptr && std::string(entries[i]) == key) {
                return i;
            }
        }
        return -1;
    }
    // The keys directly inside one folder, in database order. Subfolders don't count: a key in
    // "box/sub" is not listed for "box".
    static std::vector<std::string> KeysOf(const char* folder)
    {
        std::vector<std::string> keys;
        const char** entries = GetTextDatabaseEntryList("Default");
        const char** folders = GetTextDatabaseFolderList("Default");
        for (int i = 0; i < GetTextDatabaseEntryCount("Default"); ++i) {
            // A null folder stands for the top level, which callers ask for with an empty string.
            if (entries[i] != nullptr && std::string(folders[i] != nullptr ? folders[i] : "") == folder) {
                keys.push_back(entries[i]);
            }
        }
        return keys;
    }
    // Returns a copy, so that callers can run further frames while they use the rectangles. A
    // missing row is recorded as a failure and gives empty rectangles, and the test goes on.
    TextDBEditorPane::RowRects KeyRow(const char* key, Kind kind = Kind::kKey, int database = 0)
    {
        const TextDBEditorPane::RowRects* row = Pane().FindKeyRow(EntryOf(key), kind, database);
        EXPECT_NE(row, nullptr) << key;
        return row != nullptr ? *row : TextDBEditorPane::RowRects();
    }
    TextDBEditorPane::RowRects FolderRow(const char* path)
    {
        const TextDBEditorPane::RowRects* row = Pane().FindFolderRow(path);
        EXPECT_NE(row, nullptr) << path;
        return row != nullptr ? *row : TextDBEditorPane::RowRects();
    }
    // Setting the value creates the key, so it has to come before the folder. These are two
    // commands with an undo step each, and tests that check undo therefore take their starting
    // text after calling this.
    void Put(const char* key, const char* folder)
    {
        SetTextDatabaseValue("Default", key, key);
        SetTextDatabaseFolder("Default", key, folder);
    }
    void OpenFolder(const char* path)
    {
        const ImRect name = FolderRow(path).key;
        // The folder icon sits left of the name.
        mDriver.Click(ImVec2(name.Min.x - 20.0f, name.GetCenter().y));
        mDriver.Frames(2);
    }
    void ClickAt(const ImRect& rect, int button = 0)
    {
        mDriver.Click(rect.GetCenter(), button);
        mDriver.Frames(2);
    }
    // The popup last opened: a menu item by its label.
    void ChooseFromPopup(const char* label)
    {
        ImGuiContext& g = *mDriver.Context();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImRect item;
        // Popup windows carry generated names, so the name is taken from the window on top of the
        // stack and not written out here.
        ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, label, &item)) << label;
        ClickAt(item);
    }
    // Into a click-to-edit field: opened, its text replaced, closed by a click
    // elsewhere (a one-line field by Enter).
    void EditField(const ImRect& field, const char* text, bool oneLine)
    {
        ClickAt(field);
        // Selects the whole text, so that what is typed next replaces it instead of being
        // inserted.
        Press(ImGuiKey_A, true);
        mDriver.Text(text);
        mDriver.Frame();
        if (oneLine) {
            Press(ImGuiKey_Enter);
        }
        // The bottom left corner, away from the fields. One-line fields get this click too, after
        // Enter has closed them.
        ClickAt(ImRect(ImVec2(2.0f, 1390.0f), ImVec2(4.0f, 1392.0f)));
    }
};

TEST_F(TextDBEditorPaneTest, NewKeyTakesTheNextFreeNumberWithAnEmptyTextAndIsOneChangeTextStep)
{
    SetTextDatabaseValue("Default", "New key 1", "a");
    SetTextDatabaseValue("Default", "New key 2", "b");
    mDriver.Frames(2);
    // Taken after both keys exist, so the undo below has to remove "New key 3" and leave 1 and 2
    // alone.
    const std::string before = TextFiles();
    ClickAt(Pane().GetButtonRect(TextDBEditorPane::kNewKeyButton));
    EXPECT_TRUE(TextDatabaseHasKey("Default", "New key 3"));
    EXPECT_STREQ(GetTextDatabaseValue("Default", "New key 3"), "");
    EXPECT_STREQ(GetLastUndoOperation(), "Change text");
    EXPECT_NE(Pane().FindKeyRow(EntryOf("New key 3")), nullptr) << "scrolled to the end";
    ExpectTextUndoRedo(before);
}

TEST_F(TextDBEditorPaneTest, ANewKeyBelowALongTableIsScrolledIntoView)
{
    // The fillers don't have the form "New key" and a number, so the button's first name is still
    // "New key 1".
    for (int i = 0; i < 60; ++i) {
        SetTextDatabaseValue("Default", ("Filler" + std::to_string(i)).c_str(), "x");
    }
    mDriver.Frames(2);
    ClickAt(Pane().GetButtonRect(TextDBEditorPane::kNewKeyButton));
    mDriver.Frames(2);
    const TextDBEditorPane::RowRects* row = Pane().FindKeyRow(EntryOf("New key 1"));
    ASSERT_NE(row, nullptr) << "drawn";
    const ImRect filter = Pane().GetButtonRect(TextDBEditorPane::kFilterField);
    // Together the two bounds place the row in the last 200 pixels above the filter field: not
    // covered by the lower strip, and not merely somewhere in the table.
    EXPECT_LT(row->row.Max.y, filter.Min.y) << "above the lower strip, wholly in view";
    EXPECT_GT(row->row.Min.y, filter.Min.y - 200.0f) << "at the end of the view";
}

TEST_F(TextDBEditorPaneTest, NewFolderSkipsANumberAnyFolderUsesOrBeginsWith)
{
    // No entry lies in "New folder 1" itself. The name occurs only as the beginning of a longer
    // path, and that is enough to make the button go on to 2.
    Put("deep", "New folder 1/sub");
    mDriver.Frames(2);
    const int steps = Steps();
    ClickAt(Pane().GetButtonRect(TextDBEditorPane::kNewFolderButton));
    EXPECT_NE(Pane().FindFolderRow("New folder 2"), nullptr);
    EXPECT_EQ(Steps(), steps) << "a new folder has no undo step";
}

TEST_F(TextDBEditorPaneTest, TheQuickFilterMatchesTheStartOfFolderAndKeyAndRefusesStructuralChanges)
{
    // The folder comes first in the text that is matched, and case is ignored. "Title" in "UI"
    // matches "ui" through its folder, while the key "ui" in "menus" does not match, although the
    // key alone would.
    Put("Title", "UI");
    Put("ui", "menus");
    Put("b", "UI");
    mDriver.Frames(2);
    const std::string before = TextFiles();
    ClickAt(Pane().GetButtonRect(TextDBEditorPane::kFilterField));
    mDriver.Text("ui");
    mDriver.Frames(2);
    ASSERT_NE(Pane().FindFolderRow("UI"), nullptr);
    EXPECT_EQ(Pane().FindFolderRow("menus"), nullptr);
    OpenFolder("UI");
    EXPECT_NE(Pane().FindKeyRow(EntryOf("Title")), nullptr);

    // Neither a sort nor a rename of the folder is taken while entries are hidden.
    ClickAt(FolderRow("UI").key, 1);
    ChooseFromPopup("Sort alphabetically");
    // A plain click on the name would start a rename. The letters and Enter that follow must then
    // have no effect on the files.
    ClickAt(FolderRow("UI").key);
    mDriver.Text("X");
    mDriver.Frame();
    Press(ImGuiKey_Enter);
    EXPECT_EQ(TextFiles(), before);
    // And nothing drags.
    Drop(KeyRow("Title").key.GetCenter(), ImVec2(FolderRow("UI").key.Min.x, FolderRow("UI").key.Min.y - 30.0f));
    EXPECT_EQ(TextFiles(), before);
}

TEST_F(TextDBEditorPaneTest, SortingAFolderOrdersItsChildrenByNameDescendingAsOneMoveStep)
{
    Put("b", "box");
    Put("A", "box");
    Put("c", "box");
    mDriver.Frames(2);
    const std::string before = TextFiles();
    ClickAt(FolderRow("box").key, 1);
    ChooseFromPopup("Sort alphabetically");
    // The order is descending and ignores case: b, A, c becomes c, b, A. Comparing raw characters
    // would give the same here only because "A" also has the lowest code.
    EXPECT_EQ(KeysOf("box"), (std::vector<std::string>{"c", "b", "A"}));
    EXPECT_STREQ(GetLastUndoOperation(), "Move key/folder");
    ExpectTextUndoRedo(before);
}

// The sort's passes as written: each child, in turn, swapped with every earlier one it is greater than.
std::vector<std::string> SortByPasses(std::vector<std::string> names)
{
    const auto greater = [](const std::string& a, const std::string& b) {
        std::string x = a, y = b;
        // tolower is undefined for negative values, so each char goes through unsigned char first.
        for (char& ch : x) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (char& ch : y) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        return x > y;
    };
    for (size_t i = 1; i < names.size(); ++i) {
        // A copy, because slot i changes with each swap while the comparisons go on with the
        // original name. For b, A, c at i = 2, c swaps with b to give c, A, b, then with A to give
        // c, b, A.
        const std::string name = names[i];
        for (size_t j = 0; j < i; ++j) {
            // The comparison is strict, so names that differ only in case don't swap with each
            // other. Names before i are already in descending order, which makes each round an
            // insertion that keeps equal names in their first order.
            if (greater(name, names[j])) {
                std::swap(names[i], names[j]);
            }
        }
    }
    return names;
}

TEST(TextDBEditorSort, TheOrderEqualsThePassesOnRandomFoldersWithEqualNames)
{
    // A fixed seed makes the same 500 folders on every run, so a failing run number can be
    // reproduced.
    std::mt19937 random(7);
    // Small on purpose of the check: pairs such as "a" and "A" count as equal in the sort but
    // differ in the final comparison, so their relative order is tested. The empty name is
    // included.
    const std::vector<std::string> pool = {"a", "A", "b", "B", "ab", "Ab", "", "z", "Zz", "key"};
    for (int run = 0; run < 500; ++run) {
        // Sizes run from 0 to 11, which covers the empty folder and a single name.
        std::vector<std::string> names(random() % 12);
        for (std::string& name : names) {
            name = pool[random() % pool.size()];
        }
        std::vector<std::string> sorted;
        // SortOrder gives positions in the unsorted list, so the names have to be looked up to
        // compare the two results.
        for (const int index : TextDBEditorPane::SortOrder(names)) {
            sorted.push_back(names[size_t(index)]);
        }
        ASSERT_EQ(sorted, SortByPasses(names)) << run;
    }
}

TEST_F(TextDBEditorPaneTest, AMissingTranslationShowsItsSignAndItsRowHasNoRemoveButton)
{
    LoadTextDatabaseFromDBName("fr");
    // Only "StoryEnd" is given a French text here. "StoryTitle" is left without one, and that is
    // the row examined below.
    SetTextDatabaseValue("fr", "StoryEnd", "Fin");
    mDriver.Frames(2);
    // A rectangle of no size puts the click on the key's top left corner and not on its middle.
    ClickAt(ImRect(KeyRow("StoryTitle").key.Min, KeyRow("StoryTitle").key.Min));
    // Translation rows exist only while their key is unfolded. Database 1 is "fr", as 0 is
    // Default. If the click above didn't unfold the key, the arrow is clicked instead.
    const TextDBEditorPane::RowRects* arrowless = Pane().FindKeyRow(EntryOf("StoryTitle"), Kind::kTranslation, 1);
    if (arrowless == nullptr) {
        // The arrow sits just left of the key.
        const ImRect key = KeyRow("StoryTitle").key;
        mDriver.Click(ImVec2(key.Min.x - 10.0f, key.GetCenter().y));
        mDriver.Frames(2);
    }
    const TextDBEditorPane::RowRects* missing = Pane().FindKeyRow(EntryOf("StoryTitle"), Kind::kTranslation, 1);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->remove.GetArea(), 0.0f);
    // The pane offers no query for these marks, so the test looks for vertices in their colours
    // among what was drawn.
    EXPECT_GT(mDriver.CountVertices(ImGui::GetColorU32(EditorColors::Get(3))), 0) << "the lacking row's background";
    EXPECT_GT(mDriver.CountVertices(ImGui::GetColorU32(EditorColors::Get(4))), 0) << "the missing sign";
}

TEST_F(TextDBEditorPaneTest, TheKeptRowsFollowChangesMadeOutsideThePaneAndTheirUndo)
{
    mDriver.Frames(2);
    SetTextDatabaseValue("Default", "Outside", "made elsewhere");
    mDriver.Frames(2);
    EXPECT_NE(Pane().FindKeyRow(EntryOf("Outside")), nullptr) << "a key made by a command";
    // The folder is new and starts closed, so the key's row has to vanish although the key still
    // exists.
    SetTextDatabaseFolder("Default", "Outside", "Elsewhere");
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindKeyRow(EntryOf("Outside")), nullptr) << "inside a closed folder";
    EXPECT_NE(Pane().FindFolderRow("Elsewhere"), nullptr);
    Undo();
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindFolderRow("Elsewhere"), nullptr) << "the folder change undone";
    EXPECT_NE(Pane().FindKeyRow(EntryOf("Outside")), nullptr);
    Undo();
    mDriver.Frames(2);
    // With the key gone the index is -1, and the pane must find no row for that either.
    EXPECT_EQ(EntryOf("Outside"), -1);
    EXPECT_EQ(Pane().FindKeyRow(EntryOf("Outside")), nullptr) << "the key's making undone";
}

TEST_F(TextDBEditorPaneTest, AKeyRemovedWhileLaterKeysDrawGoesAfterTheTableAsOneStep)
{
    const std::string before = TextFiles();
    const std::vector<std::string> keys = KeysOf("");
    ASSERT_GE(keys.size(), 3u);
    ClickAt(KeyRow(keys[0].c_str()).remove);
    EXPECT_FALSE(TextDatabaseHasKey("Default", keys[0].c_str()));
    // The rest must keep its order, so the result is compared with the old list minus its first
    // key.
    EXPECT_EQ(KeysOf(""), std::vector<std::string>(keys.begin() + 1, keys.end()));
    EXPECT_STREQ(GetLastUndoOperation(), "Remove text");
    ExpectTextUndoRedo(before);
}

TEST_F(TextDBEditorPaneTest, TextsCommentsAndKeysAreEditedInPlaceEachOneStep)
{
    std::string before = TextFiles();
    EditField(KeyRow("StoryQuit").text, "Leave", false);
    EXPECT_STREQ(GetTextDatabaseValue("Default", "StoryQuit"), "Leave");
    EXPECT_STREQ(GetLastUndoOperation(), "Change text");
    ExpectTextUndoRedo(before);

    // Taken anew for every edit, because the helper left the previous one redone and it now
    // belongs to the starting state.
    before = TextFiles();
    EditField(KeyRow("StoryQuit").comment, "the last button", true);
    EXPECT_STREQ(GetTextDatabaseComment("Default", "StoryQuit"), "the last button");
    EXPECT_STREQ(GetLastUndoOperation(), "Change comment");
    ExpectTextUndoRedo(before);

    before = TextFiles();
    // The key is renamed last, since the edits before it find their row by the old name.
    EditField(KeyRow("StoryQuit").key, "StoryExit", true);
    EXPECT_TRUE(TextDatabaseHasKey("Default", "StoryExit"));
    EXPECT_FALSE(TextDatabaseHasKey("Default", "StoryQuit"));
    EXPECT_STREQ(GetLastUndoOperation(), "Change key");
    ExpectTextUndoRedo(before);
}

TEST_F(TextDBEditorPaneTest, AKeyDraggedOntoAFolderMovesIntoItAsOneStep)
{
    Put("inside", "stats");
    mDriver.Frames(2);
    const std::string before = TextFiles();
    const ImRect folder = FolderRow("stats").row;
    const ImRect key = KeyRow("StoryEnd").key;
    // The drag starts on the arrow left of the key and ends slightly below the middle of the
    // folder's row, which means into the folder and not beside it.
    Drop(ImVec2(key.Min.x - 10.0f, key.GetCenter().y), ImVec2(folder.Min.x + 60.0f, folder.GetCenter().y + 4.0f));
    // The dropped key becomes the first in the folder, ahead of the one already there.
    EXPECT_EQ(KeysOf("stats"), (std::vector<std::string>{"StoryEnd", "inside"}));
    EXPECT_STREQ(GetLastUndoOperation(), "Move key/folder");
    ExpectTextUndoRedo(before);
}

TEST_F(TextDBEditorPaneTest, AKeyDroppedOnANewFolderGoesAfterTheFoldersOwnLine)
{
    // A folder made this way has an entry of its own in the database, unlike one that exists only
    // through its keys' paths.
    TextDatabaseNewFolder("Default", "Bag");
    mDriver.Frames(2);
    const std::string before = TextFiles();
    const ImRect folder = FolderRow("Bag").row;
    const ImRect key = KeyRow("StoryEnd").key;
    Drop(ImVec2(key.Min.x - 10.0f, key.GetCenter().y), ImVec2(folder.Min.x + 60.0f, folder.GetCenter().y + 4.0f));
    ASSERT_EQ(KeysOf("Bag"), (std::vector<std::string>{"StoryEnd"}));
    int declaration = -1;
    const char** folders = GetTextDatabaseFolderList("Default");
    for (int i = 0; i < GetTextDatabaseEntryCount("Default"); ++i) {
        // The folder list gives the same path for the folder's own entry and for the keys inside
        // it. IsTextEntryAFolder tells them apart.
        if (IsTextEntryAFolder("Default", i) && folders[i] != nullptr && std::string(folders[i]) == "Bag") {
            declaration = i;
        }
    }
    ASSERT_GE(declaration, 0);
    EXPECT_LT(declaration, EntryOf("StoryEnd")) << "the folder's line first, the key inside after it";
    // Called for the save it makes, so that the file read next holds the new order.
    TextFiles();
    const std::string file = ReadFile(mProject + "/Text Database.txt");
    ASSERT_NE(file.find("### Bag"), std::string::npos) << file;
    EXPECT_LT(file.find("### Bag"), file.find("StoryEnd=")) << file;
    // The first and the last occurrence being the same means that the line is written once.
    EXPECT_EQ(file.find("### Bag"), file.rfind("### Bag")) << "one line for the folder\n" << file;
    ExpectTextUndoRedo(before);
}

TEST_F(TextDBEditorPaneTest, ANewTranslationNameMustBeOnePlainFileName)
{
    const ImRect key = KeyRow("StoryEnd").key;
    mDriver.Click(ImVec2(key.Min.x - 10.0f, key.GetCenter().y));
    mDriver.Frames(2);
    const std::filesystem::path outside = std::filesystem::path(mProject).parent_path();
    // Lists what lies beneath the parent directory but not under the project's path, sorted so
    // that two listings can be compared.
    const auto filesOutside = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(outside)) {
            if (entry.path().string().rfind(mProject, 0) != 0) {
                names.push_back(entry.path().string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> around = filesOutside();
    const int count = GetTextDatabaseCount();
    // The first three must be refused: a step up, a subfolder and a leading dot. A file for "a/b"
    // would lie inside the project, where filesOutside doesn't look, so the database count is what
    // catches it. The accepted name comes last, which keeps the expected count fixed for the
    // others.
    for (const char* name : {"../x", "a/b", ".hidden", "fr"}) {
        const TextDBEditorPane::RowRects* add = Pane().FindKeyRow(EntryOf("StoryEnd"), Kind::kAddTranslation);
        ASSERT_NE(add, nullptr);
        ClickAt(ImRect(ImVec2(add->row.Min.x + 60.0f, add->row.GetCenter().y),
                       ImVec2(add->row.Min.x + 62.0f, add->row.GetCenter().y + 2.0f)));
        ImRect field;
        // Looked up again because the click has run frames and turned the row into a text field.
        const TextDBEditorPane::RowRects* again = Pane().FindKeyRow(EntryOf("StoryEnd"), Kind::kAddTranslation);
        ASSERT_NE(again, nullptr);
        mDriver.Click(ImVec2(again->row.Min.x + 260.0f, again->row.GetCenter().y));
        mDriver.Frame();
        (void)field;
        mDriver.Text(name);
        mDriver.Frame();
        Press(ImGuiKey_Enter);
        mDriver.Frames(2);
        const bool plain = std::string(name) == "fr";
        EXPECT_EQ(GetTextDatabaseCount(), count + (plain ? 1 : 0)) << name;
    }
    EXPECT_EQ(filesOutside(), around);
}

} // namespace
} // namespace KS
