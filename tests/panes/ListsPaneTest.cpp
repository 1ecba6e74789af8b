/*
 * Exercises the Lists pane, with its scene, project and object sections, through simulated clicks,
 * typing and drags. Tests set up lists and empty folders with Make and MakeEmptyFolder, find what
 * the pane drew with Row and Folder, act on those rectangles, and compare the database order
 * returned by Names. The pane shows a change only after frames have run, so the helpers that
 * change something run some before returning. A second fixture adds CSV files and the Project pane
 * to test the import by dragging, including the dialog that asks how to import.
 */
#include "panes/ListsPane.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/ListCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "panes/ListEditorPane.h"
#include "panes/ProjectPane.h"
#include "shell/ModalDialog.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

constexpr int kScene = 0;
constexpr int kProject = 1;
// Lists of this source belong to an object, so calls using it need an owner id as well.
constexpr int kObject = 3;

class ListsPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        // Tall enough that every section shows without scrolling.
        mDriver.IO().DisplaySize = ImVec2(1280.0f, 2400.0f);
        DataPanesFixture::SetUp();
        Show(kListsPane);
    }
    ListsPane& Pane() { return *dynamic_cast<ListsPane*>(mEditor.GetStaticPane(kListsPane)); }
    ModalDialog& Dialog() { return mEditor.GetModalDialog(); }
    // Object lists are addressed through the first selected object, so a test has to select one
    // before it uses kObject. The other sources take 0.
    static uint64_t Owner(int source) { return source == kObject ? GetSelectedID(0) : 0; }
    // The database's entries in its order, folders as "name/".
    static std::vector<std::string> Names(int source = kProject)
    {
        std::vector<std::string> names;
        const ::ListNames list = GetListNamesAndEmptyFolders(source, Owner(source));
        for (int i = 0; i < list.count; ++i) {
            // Id 0 marks an empty folder's entry. A folder that holds lists has no entry here and
            // exists as a prefix of their names: a list in folder a reads "a/x", without an "a/"
            // beside it.
            names.push_back(std::string(list.records[i].name) + (list.records[i].id == 0 ? "/" : ""));
        }
        // Released after the loop, because the records are read up to there; the names have been
        // copied into strings by then.
        ReleaseListNames(list);
        return names;
    }
    uint64_t Make(const char* name, int source = kProject)
    {
        const uint64_t id = CreateNewList(name, source, Owner(source));
        // Lets the pane draw the new row, so that a lookup right after this call finds it.
        mDriver.Frames(2);
        return id;
    }
    // An empty folder entry after the present ones, as the pane's "New folder" leaves one.
    void MakeEmptyFolder(const char* path, int source = kProject)
    {
        std::vector<uint64_t> ids;
        std::vector<std::string> names;
        const ::ListNames list = GetListNamesAndEmptyFolders(source, Owner(source));
        for (int i = 0; i < list.count; ++i) {
            ids.push_back(list.records[i].id);
            names.emplace_back(list.records[i].name);
        }
        ReleaseListNames(list);
        // The pointers are taken once names is complete, because a growing vector moves its
        // strings and would leave earlier pointers dangling.
        std::vector<const char*> old;
        for (const std::string& name : names) {
            old.push_back(name.c_str());
        }
        // The reorder call takes the old and the new state as parallel arrays of ids and names.
        // Adding "f" to a single list A passes {A} as old and {A, 0} with {"A", "f"} as new.
        std::vector<uint64_t> newIds = ids;
        std::vector<const char*> added = old;
        newIds.push_back(0);
        added.push_back(path);
        ReorderListDatabase(source, Owner(source), ids.data(), old.data(), int(ids.size()), newIds.data(),
                            added.data(), int(newIds.size()));
        mDriver.Frames(2);
    }
    // Returns a copy, and empty rectangles if the row is not drawn. That covers lists inside
    // closed folders, so their folder has to be opened first.
    ListsPane::RowRects Row(uint64_t id, int source = kProject)
    {
        const ListsPane::RowRects* row = Pane().FindRow(source, id);
        EXPECT_NE(row, nullptr) << id;
        return row != nullptr ? *row : ListsPane::RowRects();
    }
    const ListsPane::RowRects* Folder(const char* path, int source = kProject)
    {
        // Folders have no id of their own, so they are found by 0 and their full path. The result
        // is null for a folder that is not drawn.
        return Pane().FindRow(source, 0, path);
    }
    // Flips the folder's state, so the caller has to know whether it is open.
    void ToggleFolder(const char* path, int source = kProject)
    {
        const ListsPane::RowRects* row = Folder(path, source);
        ASSERT_NE(row, nullptr) << path;
        mDriver.Click(row->toggle.GetCenter());
        mDriver.Frames(2);
    }
    void StartEditing(const ImRect& field)
    {
        mDriver.Click(field.GetCenter());
        mDriver.Frames(2);
    }
    // Expects a field that is already being edited, as StartEditing leaves it. Selecting first
    // makes the text replace the old name.
    void TypeOver(const char* text)
    {
        Press(ImGuiKey_A, true);
        mDriver.Text(text);
        mDriver.Frame();
        Press(ImGuiKey_Enter);
        mDriver.Frames(2);
    }
    void RowMenu(const ImRect& row, const char* item)
    {
        // A right click near the row's right end, away from the name field and its text.
        mDriver.Click(ImVec2(row.Max.x - 30.0f, row.GetCenter().y), 1);
        mDriver.Frames(2);
        ImGuiContext& g = *mDriver.Context();
        ASSERT_FALSE(g.OpenPopupStack.empty());
        ImRect rect;
        // The menu just opened is the last one on ImGui's popup stack, and its window is where the
        // item is looked up by label.
        ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, item, &rect)) << item;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // Two pixels below the top edge lies on the insertion line before the row. The middle of a
    // folder row would mean into the folder instead.
    void DropOnTopEdge(const ImRect& from, const ImRect& row)
    {
        Drop(from.GetCenter(), ImVec2(row.Min.x + 60.0f, row.Min.y + 2.0f));
    }
};

TEST_F(ListsPaneTest, TheObjectSectionShowsTheFirstSelectedObjectsListsAndIsEmptyWithoutOne)
{
    ClearSelected();
    mDriver.Frames(2);
    EXPECT_TRUE(Pane().GetAddFieldRect(kObject).GetWidth() > 0.0f);
    mEditor.Add_EmptyObject();
    mDriver.Frames(2);
    ASSERT_EQ(GetSelectedCount(), 1);
    // Make reads the owner from the selection, so it works here only because the new object is
    // selected.
    const uint64_t list = Make("Inventory", kObject);
    ASSERT_NE(list, 0u);
    EXPECT_NE(Pane().FindRow(kObject, list), nullptr);
    ClearSelected();
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindRow(kObject, list), nullptr);
    // Disabled: a name typed into the add field makes nothing.
    TypeInto(Pane().GetAddFieldRect(kObject), "Nothing");
    EXPECT_EQ(Pane().FindRow(kObject, 0, "Nothing"), nullptr);
}

TEST_F(ListsPaneTest, SlashedNamesAreFoldersThatOpenAndCloseAndAnEmptyFolderHasARemoveButton)
{
    const uint64_t x = Make("a/b/x");
    MakeEmptyFolder("empty");
    ASSERT_NE(Folder("a"), nullptr);
    // The inner folder is not drawn while the outer one is closed, which is why they are opened
    // from the outside in below.
    EXPECT_EQ(Folder("a/b"), nullptr);
    // A folder holding lists has no remove button; the empty one has.
    EXPECT_EQ(Folder("a")->button.GetWidth(), 0.0f);
    ASSERT_NE(Folder("empty"), nullptr);
    // The width stands for the button's presence: an undrawn button has an empty rectangle.
    EXPECT_GT(Folder("empty")->button.GetWidth(), 0.0f);
    ToggleFolder("a");
    ToggleFolder("a/b");
    EXPECT_NE(Pane().FindRow(kProject, x), nullptr);
    ToggleFolder("a");
    EXPECT_EQ(Pane().FindRow(kProject, x), nullptr);
    EXPECT_EQ(Folder("a/b"), nullptr);
    // An open empty folder shows no rows.
    ToggleFolder("empty");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a/b/x", "empty/"}));

    const std::string before = Files();
    mDriver.Click(Folder("empty")->button.GetCenter());
    mDriver.Frames(2);
    // The list in the other folder is untouched; just the empty folder's entry is gone.
    EXPECT_EQ(Names(), (std::vector<std::string>{"a/b/x"}));
    EXPECT_EQ(Folder("empty"), nullptr);
    ExpectMenuUndoRedo(before);
}

TEST_F(ListsPaneTest, RemovingTheOnlyEmptyFolderOfASectionWithoutListsLeavesItEmpty)
{
    MakeEmptyFolder("alone", kScene);
    ASSERT_NE(Folder("alone", kScene), nullptr);
    mDriver.Click(Folder("alone", kScene)->button.GetCenter());
    mDriver.Frames(2);
    // The section goes from one entry to none, the edge case in which the new order is empty.
    EXPECT_TRUE(Names(kScene).empty());
}

TEST_F(ListsPaneTest, RowsDraggedOntoInsertionLinesAndIntoFoldersReorderAsOneStep)
{
    const uint64_t a = Make("A");
    const uint64_t b = Make("B");
    const uint64_t c = Make("C");
    MakeEmptyFolder("f");
    struct Case {
        uint64_t dragged;
        uint64_t onto; // the row whose top line takes the drop
        std::vector<std::string> order;
    };
    // One drag goes down and one goes up. Going down, the dragged row leaves a gap above its
    // target: A dropped on C's line has to end between B and C.
    for (const Case& drop : {Case{a, c, {"B", "A", "C", "f/"}}, Case{c, a, {"C", "A", "B", "f/"}}}) {
        SCOPED_TRACE(drop.order.front());
        const std::string before = Files();
        DropOnTopEdge(Row(drop.dragged).name, Row(drop.onto).row);
        EXPECT_EQ(Names(), drop.order);
        EXPECT_STREQ(GetLastUndoOperation(), "Change lists");
        ExpectMenuUndoRedo(before);
        // Restores A, B, C, f for the next case and for the drop into the folder after the loop.
        Undo();
        mDriver.Frames(2);
    }
    // The middle band of a folder row moves the list to the folder's top, its name prefixed.
    Drop(Row(a).name.GetCenter(), Folder("f")->row.GetCenter());
    EXPECT_EQ(std::string(GetListName(a, kProject, 0)), "f/A");
    // The last list dragged out leaves its folder empty.
    ToggleFolder("f");
    DropOnTopEdge(Row(a).name, Row(b).row);
    // While f held A it existed only as the prefix of "f/A". Once A has left, the folder needs an
    // entry of its own, or it would vanish.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "f/"}));
    ASSERT_NE(Folder("f"), nullptr);
    EXPECT_GT(Folder("f")->button.GetWidth(), 0.0f);
}

TEST_F(ListsPaneTest, AListDraggedFromOneSectionFindsNoTargetsInAnother)
{
    const uint64_t scene = Make("SceneList", kScene);
    const uint64_t project = Make("ProjectList");
    // The step count would reveal even a drop that recorded a change without a visible effect.
    const int steps = Steps();
    DropOnTopEdge(Row(scene, kScene).name, Row(project).row);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Names(kScene), (std::vector<std::string>{"SceneList"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"ProjectList"}));
}

TEST_F(ListsPaneTest, NewFolderTwiceMakesTwoNumberedFoldersWhereTheMenuWasOpened)
{
    Make("A");
    const uint64_t b = Make("B");
    const std::string before = Files();
    RowMenu(Row(b).row, "New folder");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "New folder/", "B"}));
    ExpectMenuUndoRedo(before);
    RowMenu(Row(b).row, "New folder");
    // Both folders were inserted directly before B, so the second one follows the first. The
    // number comes from the name already being taken.
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "New folder/", "New folder 2/", "B"}));
}

TEST_F(ListsPaneTest, DeleteListIsOnListRowsOnlyAndOneStep)
{
    const uint64_t a = Make("A");
    MakeEmptyFolder("f");
    const std::string before = Files();
    RowMenu(Row(a).row, "Delete list");
    EXPECT_EQ(Names(), (std::vector<std::string>{"f/"}));
    ExpectMenuUndoRedo(before);
    // On a folder row the item is drawn disabled: a click does nothing.
    Undo();
    mDriver.Frames(2);
    // RowMenu still has to find the item, so it must be drawn on folder rows too, although
    // clicking it has no effect.
    RowMenu(Folder("f")->row, "Delete list");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "f/"}));
}

TEST_F(ListsPaneTest, RenamesMoveIntoSubfoldersAndRefuseInvalidPaths)
{
    const uint64_t x = Make("x");
    const std::string before = Files();
    StartEditing(Row(x).name);
    EXPECT_NE(Pane().GetEditingId(), 0u);
    TypeOver("sub/x");
    EXPECT_EQ(std::string(GetListName(x, kProject, 0)), "sub/x");
    ExpectMenuUndoRedo(before);
    // The rename moved the list into a new folder that starts closed, so its row cannot be found
    // until the folder is opened.
    ToggleFolder("sub");
    struct Case {
        const char* typed;
        const char* name;
    };
    // A slash at either end or an empty text is refused and the name stays. A plain "y" replaces
    // just the last part of the path, so sub/x becomes sub/y and not y.
    for (const Case& c : {Case{"/y", "sub/x"}, Case{"y/", "sub/x"}, Case{"", "sub/x"}, Case{"y", "sub/y"}}) {
        SCOPED_TRACE(c.typed);
        StartEditing(Row(x).name);
        TypeOver(c.typed);
        EXPECT_EQ(std::string(GetListName(x, kProject, 0)), c.name);
    }
}

TEST_F(ListsPaneTest, AListInsertedAboveWhileTypingEndsEditModeInsteadOfRenamingAnother)
{
    const uint64_t b = Make("b");
    StartEditing(Row(b).name);
    ASSERT_NE(Pane().GetEditingId(), 0u);
    const uint64_t a = Make("a");
    MakeEmptyFolder("z");
    // "a" sorts after "b" in the database's order; a list above comes by reorder.
    const uint64_t oldIds[] = {b, a, 0};
    const char* oldNames[] = {"b", "a", "z"};
    // Entries correspond by index in each pair of arrays, and the closing 0 is the folder z. The
    // order goes from b, a, z to a, b, z.
    const uint64_t newIds[] = {a, b, 0};
    const char* newNames[] = {"a", "b", "z"};
    ReorderListDatabase(kProject, 0, oldIds, oldNames, 3, newIds, newNames, 3);
    mDriver.Frames(2);
    // The list a now sits where b was when its field was opened. An edit tied to the row's
    // position would write the letter into the wrong list.
    mDriver.Text("Q");
    mDriver.Frames(2);
    EXPECT_EQ(std::string(GetListName(a, kProject, 0)), "a");
    EXPECT_EQ(std::string(GetListName(b, kProject, 0)), "b");
    EXPECT_EQ(Pane().GetEditingId(), 0u);
}

TEST_F(ListsPaneTest, AFolderRenamedOntoAnExistingOneRecordsNoStep)
{
    Make("one/x");
    Make("two/y");
    const int steps = Steps();
    const std::vector<std::string> names = Names();
    StartEditing(Folder("one")->name);
    TypeOver("two");
    // Accepting the name would merge the two folders, giving two/x and two/y.
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Steps(), steps);
    // A new name renames the folder's lists as one step.
    const std::string before = Files();
    StartEditing(Folder("one")->name);
    TypeOver("three");
    EXPECT_EQ(Names(), (std::vector<std::string>{"three/x", "two/y"}));
    ExpectMenuUndoRedo(before);
}

TEST_F(ListsPaneTest, TheAddFieldCreatesOneListOnEnterOrOnLeavingAndNoneWhenEmpty)
{
    const std::string before = Files();
    TypeInto(Pane().GetAddFieldRect(kProject), "Items");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Items"}));
    ExpectMenuUndoRedo(before);
    // Typed, then left by a click elsewhere.
    mDriver.Click(Pane().GetAddFieldRect(kScene).GetCenter());
    mDriver.Text("folder/Left");
    mDriver.Frame();
    // Clicking into another field takes the focus away, and that commits the name without Enter.
    mDriver.Click(Pane().GetAddFieldRect(kProject).GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Names(kScene), (std::vector<std::string>{"folder/Left"}));
    // Enter on an empty field.
    const int steps = Steps();
    mDriver.Click(Pane().GetAddFieldRect(kScene).GetCenter());
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    // Comparing steps shows that the empty field did not even record a change that does nothing.
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Names(kScene).size(), 1u);
}

TEST_F(ListsPaneTest, ThePencilOpensOneEditorPerListAndFocusesItAgain)
{
    const uint64_t a = Make("A");
    mDriver.Click(Row(a).button.GetCenter());
    mDriver.Frames(2);
    ListEditorPane* editor = ListEditorPane::FindListEditorPane(a, kProject, 0);
    ASSERT_NE(editor, nullptr);
    // Moves the focus off the editor, so that the last check can be met only by the second click
    // on the pencil.
    ImGui::SetWindowFocus(Pane().GetTitle());
    mDriver.Frames(2);
    mDriver.Click(Row(a).button.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(ListEditorPane::FindListEditorPane(a, kProject, 0), editor);
    // The same pointer alone would not rule out a second window beside it, so the panes are
    // counted too.
    EXPECT_EQ(mEditor.GetPopupPanes().size(), 1u);
    EXPECT_TRUE(editor->IsFocused());
}

// A project file dragged from the Project pane onto a section's add field.
class ListsPaneImportTest : public ListsPaneTest {
protected:
    // The CSV files are written after the sample is copied and before it is listed, so the listing
    // includes them. Both panes are shown, because a drag starts in one and ends in the other.
    void SetUp() override
    {
        CopySample();
        // Three lines, so the import gives three rows, or two when the first line is taken as a
        // header.
        WriteCsv("items.csv", "Name,Count\nSword,1\nShield,2\n");
        WriteCsv("other.csv", "1,2,3\n");
        ListSample();
        ListsPaneTest::SetUp();
        Show(kProjectPane);
        Show(kListsPane);
    }
    void WriteCsv(const char* name, const char* text)
    {
        // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
        // statement, so the file is complete on return.
        std::ofstream(mProject + "/" + name, std::ios::binary) << text;
    }
    ProjectPane& Project() { return *dynamic_cast<ProjectPane*>(mEditor.GetStaticPane(kProjectPane)); }
    ImRect FileRow(const char* path)
    {
        const ProjectPane::DrawnRow* row = Project().FindRow(path);
        EXPECT_NE(row, nullptr) << path;
        return row != nullptr ? row->rect : ImRect();
    }
    void DropFile(const char* name, int source)
    {
        Drop(FileRow(name).GetCenter(), Pane().GetAddFieldRect(source).GetCenter());
    }
    // Answers the import question with the button counted from the right, 0 for Copy Once and 1
    // for Link Asset, after ticking the header box if asked to.
    void Answer(int button, bool header)
    {
        ASSERT_TRUE(Dialog().IsOpen());
        ASSERT_EQ(Dialog().GetMessage(), ListsPane::kImportQuestion);
        ASSERT_EQ(Dialog().GetButtons(), (std::vector<std::string>{"Copy Once", "Link Asset"}));
        // Drawn from the dialog's corner: the first button rightmost, the check box below the message.
        ImGuiWindow* dialog = mDriver.FindWindow(Dialog().GetTitle());
        ASSERT_NE(dialog, nullptr);
        const ImGuiStyle& style = ImGui::GetStyle();
        if (header) {
            ImRect box;
            ASSERT_TRUE(mDriver.FindItemRect(Dialog().GetTitle(), "##check_0", &box));
            mDriver.Click(box.GetCenter());
            mDriver.Frames(2);
        }
        // The centre of the rightmost button: half a button width in from the window's padding.
        // Another button lies one width plus the item spacing further left for each step of the
        // index.
        const float right = dialog->Pos.x + dialog->Size.x - style.WindowPadding.x - ModalDialog::kButtonWidth * 0.5f;
        // The centre of the button row: up from the bottom edge by the window padding, half the
        // font height and the frame padding.
        const float y = dialog->Pos.y + dialog->Size.y - style.WindowPadding.y - ImGui::GetFontSize() * 0.5f -
                        style.FramePadding.y;
        mDriver.Click(ImVec2(right - float(button) * (ModalDialog::kButtonWidth + style.ItemSpacing.x), y));
        mDriver.Frames(2);
    }
};

TEST_F(ListsPaneImportTest, CopyOnceAndLinkAssetImportTheFileWithTheHeaderBox)
{
    struct Case {
        int button;
        bool header;
        bool linked;
        int rows;
    };
    for (const Case& c : {Case{0, false, false, 3}, Case{1, true, true, 2}}) {
        SCOPED_TRACE(c.button);
        DropFile("items.csv", kProject);
        Answer(c.button, c.header);
        const std::vector<std::string> names = Names();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), "items.csv");
        // The imported list is the last entry, and GetListID takes a position, so the index is one
        // less than the number of names.
        const uint64_t list = GetListID(int(names.size()) - 1, kProject, 0);
        EXPECT_EQ(ListIsLinkedToAsset(list, kProject, 0), c.linked);
        EXPECT_EQ(GetListRowCount(list, kProject, 0), c.rows);
        EXPECT_EQ(Row(list).linked, c.linked);
        // Makes room for the next case, which imports the same file and expects the same name
        // again.
        RemoveList(list, kProject, 0);
        mDriver.Frames(2);
    }
}

TEST_F(ListsPaneImportTest, ASecondDropWhileTheQuestionIsOpenChangesNothingItImports)
{
    // Read before the question opens, while the file's row is known to be drawn.
    const ImRect other = FileRow("other.csv");
    DropFile("items.csv", kProject);
    ASSERT_TRUE(Dialog().IsOpen());
    Drop(other.GetCenter(), Pane().GetAddFieldRect(kScene).GetCenter());
    Answer(0, false);
    // The pending import keeps its own file and section: the answer brings items.csv into the
    // project, and the scene gets nothing from the second drag.
    EXPECT_EQ(Names(), (std::vector<std::string>{"items.csv"}));
    EXPECT_TRUE(Names(kScene).empty());
}

TEST_F(ListsPaneImportTest, AFolderDroppedAsksNothing)
{
    // Folder rows of the Project pane are found by a path that ends with a slash.
    const ImRect folder = FileRow("Images/");
    Drop(folder.GetCenter(), Pane().GetAddFieldRect(kProject).GetCenter());
    EXPECT_FALSE(Dialog().IsOpen());
}

} // namespace
} // namespace KS
