/*
 * Tests the variables pane by clicking, typing and dragging in its sections, and compares the rows
 * it drew with what the variable commands report. A row is found by its source and id, or by path
 * with id 0 when it is a folder. Helpers make variables, start and finish edits and drop rows on
 * one another, and run the frames the pane needs before its rows are read again. Undo is checked
 * by comparing the project's files before and after. A second fixture with a lower display checks
 * that scrolled sections draw nothing outside the pane.
 */
#include "panes/VariablesPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/SelectionCommands.h"
#include "api/ClockCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// The pane's four sections, numbered as the variable commands and the records' sourceTag number
// them.
constexpr int kScene = 0;
constexpr int kProject = 1;
constexpr int kSystem = 2;
constexpr int kObject = 3;

class VariablesPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        // Tall enough that every section shows without scrolling.
        mDriver.IO().DisplaySize = ImVec2(1280.0f, 2400.0f);
        DataPanesFixture::SetUp();
        Show(kVariablesPane);
    }
    // The result of the cast is used unchecked, so this is valid only after SetUp has opened the
    // pane under its id.
    VariablesPane& Pane() { return *dynamic_cast<VariablesPane*>(mEditor.GetStaticPane(kVariablesPane)); }
    // The database's variable names (folders as "name/"), in its order, for one source.
    static std::vector<std::string> Names(int source)
    {
        std::vector<std::string> names;
        // Object variables are asked for only when exactly one object is selected. With none or
        // several, all bits set is passed in place of an id.
        const ::VariableNames list = GetVariableNamesAndEmptyFolders(GetSelectedCount() == 1 ? GetSelectedID(0) : ~0ull,
                                                                    false);
        for (int i = 0; i < list.count; ++i) {
            if (list.records[i].sourceTag == source) {
                // A record with id 0 is an empty folder and not a variable. The slash added here
                // keeps "g/" apart from a variable called "g".
                names.push_back(std::string(list.records[i].name) + (list.records[i].id == 0 ? "/" : ""));
            }
        }
        // The list is released by hand once its names have been copied into strings.
        ReleaseVariableNames(list);
        return names;
    }
    static long Count(int source, const std::string& name)
    {
        const std::vector<std::string> names = Names(source);
        return std::count(names.begin(), names.end(), name);
    }
    // Creates the variable by command, not through the pane, and returns its id. The two frames
    // let the pane draw the row, unless it lies in a closed folder. A new variable at 0 adds no
    // undo step for its value: a single undo takes back its making.
    uint64_t Make(const char* name, int source = kProject, double value = 0.0)
    {
        const uint64_t id = CreateNewVariable(name, source);
        SetVariableValue(id, source, value);
        mDriver.Frames(2);
        return id;
    }
    VariablesPane::RowRects Row(uint64_t id, int source = kProject)
    {
        const VariablesPane::RowRects* row = Pane().FindRow(source, id);
        EXPECT_NE(row, nullptr) << id;
        return row != nullptr ? *row : VariablesPane::RowRects();
    }
    // Returns a pointer that may be null, since tests also ask for folders that must not be there.
    // The id is 0 because folders are told apart by path.
    const VariablesPane::RowRects* Folder(const char* path, int source = kProject)
    {
        return Pane().FindRow(source, 0, path);
    }
    // Flips the folder's state, so callers have to know which it is in. Folders start collapsed.
    void ToggleFolder(const char* path, int source = kProject)
    {
        const VariablesPane::RowRects* row = Folder(path, source);
        ASSERT_NE(row, nullptr) << path;
        mDriver.Click(row->toggle.GetCenter());
        mDriver.Frames(2);
    }
    // Click on the text: edit mode from the next frame, the field focused the frame after.
    void StartEditing(const ImRect& field)
    {
        mDriver.Click(field.GetCenter());
        mDriver.Frames(2);
    }
    void TypeAndEnter(const char* text)
    {
        mDriver.Text(text);
        mDriver.Frame();
        Press(ImGuiKey_Enter);
        mDriver.Frames(2);
    }
    void DropOnTopEdge(const ImRect& from, uint64_t target)
    {
        const ImRect row = Row(target).row;
        // Two pixels below the upper edge means "insert above this row".
        Drop(from.GetCenter(), ImVec2(row.Min.x + 60.0f, row.Min.y + 2.0f));
    }
};

// The pane at the window's own size, its sections scrolled out of view.
class VariablesPaneScrolledTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        mDriver.IO().DisplaySize = ImVec2(1280.0f, 720.0f);
        DataPanesFixture::SetUp();
        Show(kVariablesPane);
    }
};

TEST_F(VariablesPaneScrolledTest, HeadersScrolledAboveThePaneDrawNothingOutsideIt)
{
    ImGuiWindow* pane = ImGui::FindWindowByName(mEditor.GetStaticPane(kVariablesPane)->GetTitle());
    ASSERT_NE(pane, nullptr);
    // Enough rows to make the sections taller than the 720 pixel display.
    for (int i = 0; i < 12; ++i) {
        CreateNewVariable(("v" + std::to_string(i)).c_str(), 1);
    }
    mDriver.Frames(2);
    mDriver.MouseMove(pane->InnerRect.GetCenter());
    for (int i = 0; i < 20; ++i) {
        mDriver.MouseWheel(-5.0f);
        mDriver.Frame();
    }
    mDriver.Frames(2);
    float scrolled = 0.0f;
    for (ImGuiWindow* window : mDriver.Context()->Windows) {
        // The scrolling happens in a child window whose name isn't assumed. The largest offset
        // among the windows sharing the pane's root is taken.
        if (window->RootWindow == pane->RootWindow) {
            scrolled = ImMax(scrolled, window->Scroll.y);
        }
    }
    ASSERT_GT(scrolled, 200.0f) << "the sections are taller than the pane";
    const ImRect bounds = pane->Rect();
    // The sections scroll in the pane's child windows.
    for (ImGuiWindow* window : mDriver.Context()->Windows) {
        // Leaves out the pane itself, windows that belong to other roots and windows not drawn in
        // the last frame, whose draw lists would be stale.
        if (window == pane || window->RootWindow != pane->RootWindow || !window->WasActive) {
            continue;
        }
        for (const ImDrawCmd& command : window->DrawList->CmdBuffer) {
            if (command.ElemCount == 0) {
                continue;
            }
            const ImRect clip(command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w);
            // A clip rectangle without area draws nothing and is accepted wherever it lies. The
            // others must stay between the pane's upper and lower edge.
            EXPECT_TRUE(clip.GetWidth() <= 0.0f || clip.GetHeight() <= 0.0f ||
                        (clip.Min.y >= bounds.Min.y && clip.Max.y <= bounds.Max.y))
                << window->Name << " draws from " << clip.Min.y << " to " << clip.Max.y << " outside " << bounds.Min.y
                << " to " << bounds.Max.y;
        }
    }
}

TEST_F(VariablesPaneTest, TheObjectSectionListsTheOneSelectedObjectsVariables)
{
    const std::vector<uint64_t> objects = mRoot.IdsOfObjectsNamed({"Walker", "Moon"});
    SetSelected(objects[0]);
    mDriver.Frames(2);
    // An object variable needs exactly one selected object, so this comes before the second one is
    // added to the selection.
    const uint64_t speed = Make("speed", kObject, 3.0);
    ASSERT_NE(speed, 0u);
    EXPECT_NE(Pane().FindRow(kObject, speed), nullptr);
    EXPECT_GT(Pane().GetAddFieldRect(kObject).GetArea(), 0.0f);
    AddSelected(objects[1]);
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindRow(kObject, speed), nullptr) << "two selected: the section is empty";
    EXPECT_GT(Pane().GetAddFieldRect(kObject).GetArea(), 0.0f) << "its add field stays";
}

TEST_F(VariablesPaneTest, TheKeptRowsFollowChangesMadeOutsideThePaneAndTheirUndo)
{
    const uint64_t coins = Make("coins");
    ASSERT_NE(Pane().FindRow(kProject, coins), nullptr) << "a variable made by a command";
    // The slash moves the variable into the folder "purse", which is new and therefore collapsed.
    SetVariableName(coins, kProject, "purse/coins");
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindRow(kProject, coins), nullptr) << "inside a closed folder";
    EXPECT_NE(Folder("purse"), nullptr);
    // Two undos have to lead back past the rename and the creation, with the pane's rows following
    // each time.
    Undo();
    mDriver.Frames(2);
    EXPECT_EQ(Folder("purse"), nullptr) << "the rename undone";
    EXPECT_NE(Pane().FindRow(kProject, coins), nullptr);
    Undo();
    mDriver.Frames(2);
    EXPECT_EQ(Pane().FindRow(kProject, coins), nullptr) << "the variable's making undone";
}

TEST_F(VariablesPaneTest, NamesWithSlashesShowAsFoldersThatOpenAndCollapse)
{
    const uint64_t x = Make("a/b/x");
    EXPECT_NE(Folder("a"), nullptr);
    // One name with two slashes gives two nested folders, and the inner row is drawn only while
    // the outer one is open.
    EXPECT_EQ(Folder("a/b"), nullptr) << "a starts collapsed";
    ToggleFolder("a");
    ASSERT_NE(Folder("a/b"), nullptr);
    ToggleFolder("a/b");
    ASSERT_NE(Pane().FindRow(kProject, x), nullptr);
    EXPECT_EQ(Folder("a")->button.GetArea(), 0.0f) << "a folder holding variables has no remove button";
    // "a/b" is still open at this point, but closing "a" has to hide it together with everything
    // in it.
    ToggleFolder("a");
    EXPECT_EQ(Folder("a/b"), nullptr);
    EXPECT_EQ(Pane().FindRow(kProject, x), nullptr);
}

TEST_F(VariablesPaneTest, NewFolderTwiceNamesTheSecondWithTwoAndAnEmptyFolderIsRemovedByItsButton)
{
    const uint64_t first = Make("first");
    const std::string before = Files();
    // A right click near the right end of the row. The menu belongs to this row, which decides
    // where the new folder goes.
    mDriver.Click(ImVec2(Row(first).row.Max.x - 30.0f, Row(first).row.GetCenter().y), 1);
    mDriver.Frames(2);
    ImGuiContext& g = *mDriver.Context();
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ImRect item;
    ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "New folder", &item));
    mDriver.Click(item.GetCenter());
    mDriver.Frames(2);
    EXPECT_STREQ(GetLastUndoOperation(), "Change variables");
    ASSERT_NE(Folder("New folder"), nullptr);
    // Leaves the folder in place after the redo. The second round depends on that, as its name is
    // "New folder 2" only because "New folder" is taken.
    ExpectMenuUndoRedo(before);

    mDriver.Click(ImVec2(Row(first).row.Max.x - 30.0f, Row(first).row.GetCenter().y), 1);
    mDriver.Frames(2);
    ASSERT_FALSE(g.OpenPopupStack.empty());
    ASSERT_TRUE(mDriver.FindItemRect(g.OpenPopupStack.back().Window->Name, "New folder", &item));
    mDriver.Click(item.GetCenter());
    mDriver.Frames(2);
    ASSERT_NE(Folder("New folder 2"), nullptr);
    const std::vector<std::string> names = Names(kProject);
    // Positions count in database order. The second folder was inserted directly above "first", so
    // it lands below the folder made earlier.
    const auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("New folder/"), at("New folder 2/"));
    EXPECT_LT(at("New folder 2/"), at("first")) << "each takes the place of the row whose menu made it";

    const std::string withFolders = Files();
    ASSERT_GT(Folder("New folder 2")->button.GetArea(), 0.0f);
    mDriver.Click(Folder("New folder 2")->button.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Folder("New folder 2"), nullptr);
    EXPECT_EQ(Count(kProject, "New folder 2/"), 0);
    ExpectMenuUndoRedo(withFolders);
}

TEST_F(VariablesPaneTest, DragsReorderInsideAFolderAndOutOfItLeaveItEmpty)
{
    const uint64_t a = Make("f/A");
    Make("f/B");
    const uint64_t c = Make("f/C");
    ToggleFolder("f");
    struct Case {
        const char* what;
        uint64_t dragged;
        uint64_t onto;
        std::vector<std::string> order;
    };
    // Both cases start from A, B, C. Dropping A on the top edge of C gives B, A, C, and dropping C
    // on that of A gives C, A, B.
    const Case cases[] = {
        {"A above C", a, c, {"f/B", "f/A", "f/C"}},
        {"C above A", c, a, {"f/C", "f/A", "f/B"}},
    };
    for (const Case& test : cases) {
        const std::string before = Files();
        DropOnTopEdge(Row(test.dragged).name, test.onto);
        std::vector<std::string> order;
        for (const std::string& name : Names(kProject)) {
            // Other variables of the project are left out, so only the order inside the folder is
            // compared.
            if (name.rfind("f/", 0) == 0) {
                order.push_back(name);
            }
        }
        EXPECT_EQ(order, test.order) << test.what;
        EXPECT_STREQ(GetLastUndoOperation(), "Change variables") << test.what;
        ExpectMenuUndoRedo(before);
        // The check before this ended with a redo. One more undo restores A, B, C for the next
        // case.
        PressShortcut('Z', false);
        mDriver.Frames(2);
    }

    // The last variable dragged out to the top level: the folder stays, empty.
    const uint64_t only = Make("g/only");
    const uint64_t top = Make("top");
    ToggleFolder("g");
    // Below the last row: the end of the top level.
    Drop(Row(only).name.GetCenter(), ImVec2(Row(top).row.Min.x + 60.0f, Row(top).row.Max.y - 2.0f));
    // Outside its folder the variable is called "only": the move changes the name from "g/only".
    EXPECT_EQ(Count(kProject, "only"), 1);
    ASSERT_NE(Folder("g"), nullptr);
    EXPECT_GT(Folder("g")->button.GetArea(), 0.0f) << "g is an empty folder now";
}

TEST_F(VariablesPaneTest, RenamesApplyValidNamesKeepLongNamesWholeAndASlashMovesIntoASubfolder)
{
    const std::string longName(300, 'n');
    const uint64_t named = Make(longName.c_str());
    const std::string before = Files();
    const ImRect start = Row(named).name;
    // Only the first 20 pixels of the name are used, because the middle of a name of 300 letters
    // can lie outside the visible part.
    StartEditing(ImRect(start.Min, ImVec2(start.Min.x + 20.0f, start.Max.y)));
    EXPECT_NE(Pane().GetEditingId(), 0u);
    // Puts the cursor behind the last letter. Had the field shortened the name, the result would
    // not be all 300 letters and the Z.
    Press(ImGuiKey_End);
    TypeAndEnter("Z");
    EXPECT_EQ(GetVariableName(named, 0), longName + "Z") << "the whole name, edited at its end";
    EXPECT_STREQ(GetLastUndoOperation(), "Rename Variable");
    ExpectMenuUndoRedo(before);

    const uint64_t x = Make("d/x");
    ToggleFolder("d");
    struct Case {
        const char* typed;
        const char* name;
    };
    // What is typed counts from the variable's own folder, so "sub/x" typed in "d" gives
    // "d/sub/x". Names with a slash at either end are refused and leave "d/x". The valid one comes
    // last, since afterwards the row lies in a folder that is still closed.
    for (const Case& test : {Case{"/lead", "d/x"}, Case{"trail/", "d/x"}, Case{"sub/x", "d/sub/x"}}) {
        StartEditing(Row(x).name);
        Press(ImGuiKey_A, true);
        TypeAndEnter(test.typed);
        EXPECT_STREQ(GetVariableName(x, 0), test.name) << test.typed;
        // Clicks away from the fields, so that an edit left open by a refused name is over before
        // the next case.
        mDriver.Click(ImVec2(5.0f, 5.0f));
        mDriver.Frames(2);
    }
}

TEST_F(VariablesPaneTest, AValueTypedIsOneChangeAndANumberPastDoubleIsRefused)
{
    const uint64_t score = Make("score");
    const std::string before = Files();
    StartEditing(Row(score).value);
    TypeAndEnter("5");
    EXPECT_EQ(GetVariableValue(score, kProject), 5.0);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Value");
    ExpectMenuUndoRedo(before);

    const int steps = Steps();
    StartEditing(Row(score).value);
    // Doubles end near 1.8e308, so 1e999 can't be represented. The value stays 5 and no undo step
    // is added.
    TypeAndEnter("1e999");
    EXPECT_EQ(GetVariableValue(score, kProject), 5.0);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(VariablesPaneTest, AVariableInsertedAboveTheRowBeingRenamedLeavesTheOtherUntouched)
{
    const uint64_t above = Make("k");
    const uint64_t edited = Make("m");
    // Removed only so that the undo during the edit can bring it back. It was made before "m" and
    // therefore returns above it.
    RemoveVariable(above, kProject);
    mDriver.Frames(2);
    StartEditing(Row(edited).name);
    ASSERT_NE(Pane().GetEditingId(), 0u);
    // As an MCP tool's undo does it: k comes back above, in the row m's field had.
    Undo();
    mDriver.Frames(1);
    // Typed while the rows have shifted under the open field. A pane that tied the edit to a row
    // position would now write the letter into "k".
    mDriver.Text("X");
    mDriver.Frames(2);
    EXPECT_STREQ(GetVariableName(above, 0), "k");
    EXPECT_STREQ(GetVariableName(edited, 0), "m");
}

TEST_F(VariablesPaneTest, TheQuickFilterShowsMatchesOnlyOffersNoDragAndEditsStillWork)
{
    const uint64_t apple = Make("fruit/Apple");
    const uint64_t pear = Make("Pear");
    Make("fruit/Plum");
    ImRect filter;
    ASSERT_TRUE(FindItem(Pane().GetTitle(), IdIn(Pane().GetTitle(), {"##filterlayerstext", "##filter"}), &filter));
    mDriver.Click(filter.GetCenter());
    mDriver.Text("apple");
    mDriver.Frames(2);
    // The filter finds "Apple" but doesn't open the folder that holds it, so the test has to.
    ToggleFolder("fruit");
    EXPECT_NE(Pane().FindRow(kProject, apple), nullptr);
    EXPECT_EQ(Pane().FindRow(kProject, pear), nullptr);
    const std::vector<std::string> order = Names(kProject);
    const int steps = Steps();
    // Under a filter the neighbouring rows aren't the true neighbours in the database, so this
    // drag must change neither the order nor the undo count.
    mDriver.DragAndHold(Row(apple).name.GetCenter(), ImVec2(Row(apple).row.Min.x + 60, Row(apple).row.Min.y - 40));
    mDriver.MouseUp();
    mDriver.Frames(2);
    EXPECT_EQ(Names(kProject), order);
    EXPECT_EQ(Steps(), steps);
    StartEditing(Row(apple).value);
    TypeAndEnter("7");
    EXPECT_EQ(GetVariableValue(apple, kProject), 7.0);
}

TEST_F(VariablesPaneTest, TheSystemSectionIsReadOnly)
{
    const std::vector<std::string> system = Names(kSystem);
    EXPECT_EQ(Pane().GetAddFieldRect(kSystem).GetArea(), 0.0f);
    for (const VariablesPane::RowRects& row : Pane().DrawnRows()) {
        // Folders have id 0 and are passed over. The first variable stands for the whole section.
        if (row.source == kSystem && row.id != 0) {
            EXPECT_EQ(row.button.GetArea(), 0.0f);
            StartEditing(row.name);
            EXPECT_EQ(Pane().GetEditingId(), 0u) << row.fullPath;
            break;
        }
    }
    EXPECT_EQ(Names(kSystem), system);
}

TEST_F(VariablesPaneTest, EnterInTheAddFieldCreatesOneVariableAndAnExistingNameResetsIt)
{
    const std::string before = Files();
    const int steps = Steps();
    mDriver.Click(Pane().GetAddFieldRect(kProject).GetCenter());
    mDriver.Frame();
    TypeAndEnter("stats/score");
    EXPECT_EQ(Count(kProject, "stats/score"), 1);
    // Creating the folder and the variable through one typed path has to count as a single step.
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Variable");
    ExpectMenuUndoRedo(before);

    uint64_t id = 0;
    int source = -1;
    GetVariableID("stats/score", ~0ull, &id, &source);
    SetVariableValue(id, kProject, 9.0);
    mDriver.Click(Pane().GetAddFieldRect(kProject).GetCenter());
    mDriver.Frame();
    // The name exists and holds 9. Entering it again must not add a second variable but set the
    // same id back to 0.
    TypeAndEnter("stats/score");
    EXPECT_EQ(Count(kProject, "stats/score"), 1);
    EXPECT_EQ(GetVariableValue(id, kProject), 0.0);
}

TEST_F(VariablesPaneTest, TheSceneSectionShowsTheScenesVariablesAndTheClocksTableItsClocks)
{
    const uint64_t local = Make("here", kScene, 2.0);
    EXPECT_NE(Pane().FindRow(kScene, local), nullptr);
    // The table lookup below works on the current ImGui context, so the driver's has to be made
    // current first.
    mDriver.MakeCurrent();
    ImGuiWindow* list = nullptr;
    for (ImGuiWindow* child : mDriver.FindWindow(Pane().GetTitle())->DC.ChildWindows) {
        // ImGui builds a child window's name from the parent's name, a slash, the child's own name
        // and its id. Only the middle part is known here.
        if (std::string(child->Name).find("/Variables_") != std::string::npos) {
            list = child;
        }
    }
    ASSERT_NE(list, nullptr);
    // Seeding the hash with the window's id repeats how ImGui derives the id of a table begun
    // directly in that window.
    ImGuiTable* clocks = ImGui::TableFindByID(ImHashStr("clocks_table", 0, list->ID));
    ASSERT_NE(clocks, nullptr);
    EXPECT_EQ(clocks->ColumnsCount, 2);
    EXPECT_GE(clocks->RowBgColorCounter, GetClockCount()) << "a row per clock";
}

TEST_F(VariablesPaneTest, TheRemoveButtonDeletesAndAFolderRenamedLetterByLetterMovesItsVariables)
{
    const uint64_t gone = Make("gone");
    const uint64_t kept = Make("box/kept");
    std::string before = Files();
    mDriver.Click(Row(gone).button.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Count(kProject, "gone"), 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Delete variable");
    ExpectMenuUndoRedo(before);

    before = Files();
    const VariablesPane::RowRects* box = Folder("box");
    ASSERT_NE(box, nullptr);
    // The last 12 pixels of the name, so the click falls near its end and clear of what lies to
    // the left.
    StartEditing(ImRect(ImVec2(box->name.Max.x - 12.0f, box->name.Min.y), box->name.Max));
    ASSERT_NE(Pane().GetEditingId(), 0u);
    Press(ImGuiKey_End);
    // A frame per letter makes the pane take in "boxe" before "boxes". The variable inside has to
    // end up under the final name.
    for (const char* letter : {"e", "s"}) {
        mDriver.Text(letter);
        mDriver.Frame();
    }
    Press(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_STREQ(GetVariableName(kept, 0), "boxes/kept");
    EXPECT_STREQ(GetLastUndoOperation(), "Change variables");
}

} // namespace
} // namespace KS
