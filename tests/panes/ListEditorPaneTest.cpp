/*
 * Drives the list editor window with simulated mouse and keyboard input and checks the outcome
 * through the list and undo commands. A test builds its list with MakeList, which calls those
 * commands directly, and then mostly reaches the editor through Open, which clicks the list's
 * pencil in the Lists pane that SetUp shows. Click positions come from rectangles of drawn items,
 * so frames have to run between a change and the next lookup. Many tests take Files() before an
 * action and hand it to ExpectMenuUndoRedo afterwards; others compare Steps() to show that nothing
 * was recorded.
 */
#include "panes/ListEditorPane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "DataPanesFixture.h"
#include "api/ListCommands.h"
#include "api/UndoCommands.h"
#include "api/VariableCommands.h"
#include "panes/ListsPane.h"
#include "shell/StaticWindowPane.h"
#include "widgets/DragPayloads.h"

namespace KS {
namespace {

// Values for the source argument of the list commands and of the pane lookups. The owner argument
// that follows it is 0 for both sources.
constexpr int kScene = 0;
constexpr int kProject = 1;

class ListEditorPaneTest : public DataPanesFixture {
protected:
    void SetUp() override
    {
        // Leaves room for the tests that use several windows at once: one of them places editors
        // at (0, 700) and (700, 700).
        mDriver.IO().DisplaySize = ImVec2(1600.0f, 1200.0f);
        DataPanesFixture::SetUp();
        Show(kListsPane);
    }
    // The cast result is dereferenced unchecked, so the pane registered under this id has to be a
    // ListsPane.
    ListsPane& Lists() { return *dynamic_cast<ListsPane*>(mEditor.GetStaticPane(kListsPane)); }
    // A list of rows given as texts: numbers where they read as one.
    uint64_t MakeList(const char* name, const std::vector<std::vector<std::string>>& rows, int source = kProject)
    {
        // The list is made through the commands, not the pane, so a failure here points to the
        // list code and not to the editor's drawing.
        const uint64_t list = CreateNewList(name, source, 0);
        size_t widest = 0;
        for (const std::vector<std::string>& row : rows) {
            widest = std::max(widest, row.size());
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            // Index -1 appends. The writes below address row r, which is the row just added only
            // if it lands at the end.
            ListInsertRow(-1, list, source, 0, 0.0);
            for (size_t c = 0; c < widest; ++c) {
                if (c >= rows[r].size()) {
                    // Short rows are first filled up to the widest one and trimmed afterwards.
                    // With {"1"} beside {"1", "2", "3"}, row 0 is written as 1, 0, 0 and then
                    // loses its last two cells.
                    SetListEntryValue(int(r), int(c), list, source, 0, 0.0);
                    continue;
                }
                char* end = nullptr;
                const double number = std::strtod(rows[r][c].c_str(), &end);
                // The text counts as a number only if strtod consumed it to the terminator: "12"
                // does, "12a" stops at the a and is stored as text. An empty text also ends at its
                // terminator and becomes the number 0.
                if (*end == '\0') {
                    SetListEntryValue(int(r), int(c), list, source, 0, number);
                } else {
                    SetListEntryString(int(r), int(c), rows[r][c].c_str(), list, source, 0);
                }
            }
            // Shorter rows lose their cells past their end.
            for (size_t c = widest; c-- > rows[r].size();) {
                // Removal runs from the last cell back, so the indexes still to be removed do not
                // shift. For one given cell and a widest row of three, c is 2 and then 1.
                RemoveEntry(int(r), int(c), list, source, 0);
            }
        }
        // The Lists pane has to draw the new row before Open can find its rectangle.
        mDriver.Frames(2);
        return list;
    }
    // Through the Lists pane's pencil, as a game maker opens it.
    ListEditorPane& Open(uint64_t list, int source = kProject)
    {
        const ListsPane::RowRects* row = Lists().FindRow(source, list);
        EXPECT_NE(row, nullptr);
        // EXPECT_NE does not leave the function, so the click needs its own null check.
        if (row != nullptr) {
            mDriver.Click(row->button.GetCenter());
            mDriver.Frames(3);
        }
        ListEditorPane* pane = ListEditorPane::FindListEditorPane(list, source, 0);
        EXPECT_NE(pane, nullptr);
        ImGuiWindow* w = mDriver.FindWindow(pane->GetTitle());
        fprintf(stderr, "DBG vis %d docked %d win %p active %d hidden %d pos %f %f size %f %f\n", pane->IsVisible(), pane->IsDocked(), (void*)w, w?w->Active:-1, w?w->Hidden:-1, w?w->Pos.x:0, w?w->Pos.y:0, w?w->Size.x:0, w?w->Size.y:0);
        return *pane;
    }
    // The label is the full ImGui label, including a "##" suffix where the button has one. A
    // failed ASSERT returns from this helper only; the calling test goes on.
    void ClickButton(ListEditorPane& pane, const char* label)
    {
        ImRect rect;
        ASSERT_TRUE(mDriver.FindItemRect(pane.GetTitle(), label, &rect)) << label;
        mDriver.Click(rect.GetCenter());
        mDriver.Frames(2);
    }
    // Replaces a cell's content the way a user does: click, select the old text, type, and commit
    // with Enter.
    void TypeIntoCell(ListEditorPane& pane, int row, int column, const char* text)
    {
        const ImRect cell = pane.FindCell(row, column);
        // FindCell gives a rectangle without width for a cell that is not drawn, and a click
        // computed from that would land somewhere unrelated.
        ASSERT_GT(cell.GetWidth(), 0.0f) << row << "," << column;
        mDriver.Click(ImVec2(cell.Min.x + 20.0f, cell.GetCenter().y));
        // Selects what the cell holds, so the typed text replaces it instead of being added to it.
        Press(ImGuiKey_A, true);
        // A key a frame, as typed.
        for (const char* c = text; *c != '\0'; ++c) {
            // One byte is sent at a time, so the text has to be plain ASCII.
            const char one[2] = {*c, '\0'};
            mDriver.Text(one);
            mDriver.Frame();
        }
        Press(ImGuiKey_Enter);
        mDriver.Frames(2);
    }
    // Reads a cell back in the form MakeList takes. %g prints 1.0 as "1", so numbers and texts can
    // be compared with the same string literals. An entry that is not a text goes through the
    // number branch.
    static std::string Cell(uint64_t list, int row, int column, int source = kProject)
    {
        if (GetListEntryType(row, column, list, source, 0) == kListEntryText) {
            return GetListEntryString(row, column, list, source, 0);
        }
        char text[64];
        std::snprintf(text, sizeof text, "%g", GetListEntryValue(row, column, list, source, 0));
        return text;
    }
    // Reads project lists only, with one string per row. Meant for lists in which the column
    // exists in every row.
    static std::vector<std::string> Column(uint64_t list, int column)
    {
        std::vector<std::string> cells;
        for (int r = 0; r < GetListRowCount(list, kProject, 0); ++r) {
            cells.push_back(Cell(list, r, column));
        }
        return cells;
    }
    void DragRow(ListEditorPane& from, int row, ListEditorPane& onto, ImVec2 at)
    {
        // Column -1 is the cell with the row's number, which is the handle for dragging the row.
        Drop(from.FindCell(row, -1).GetCenter(), at);
        (void)onto;
    }
};

TEST_F(ListEditorPaneTest, AddRowAndAddColumnAreOneStepEach)
{
    const uint64_t list = MakeList("Empty", {});
    ListEditorPane& pane = Open(list);
    struct Case {
        const char* button;
        const char* step;
        int rows;
        int columns;
    };
    // The cases build on each other: the first row of an empty list brings one column with it, and
    // the added column then makes two.
    for (const Case& c : {Case{"Add Row##AddNewBtn", "Insert list row", 1, 1},
                          Case{"Add Column", "Insert list column", 1, 2}}) {
        SCOPED_TRACE(c.button);
        const std::string before = Files();
        ClickButton(pane, c.button);
        EXPECT_EQ(GetListRowCount(list, kProject, 0), c.rows);
        EXPECT_EQ(GetListMaxColumnCount(list, kProject, 0), c.columns);
        EXPECT_STREQ(GetLastUndoOperation(), c.step);
        ExpectMenuUndoRedo(before);
    }
    // The new column's header is its number.
    EXPECT_EQ(pane.GetTableColumnCount(), 4);
    EXPECT_GT(pane.FindHeader(1).GetWidth(), 0.0f);
}

TEST_F(ListEditorPaneTest, RaggedRowsShowAsManyColumnsAsTheWidestAndEmptyCellsBesideShortRows)
{
    const uint64_t list = MakeList("Ragged", {{"1"}, {"1", "2", "3"}, {"1", "2"}});
    ListEditorPane& pane = Open(list);
    // Three list columns, plus one for the row numbers and one for the row actions.
    EXPECT_EQ(pane.GetTableColumnCount(), 5);
    EXPECT_GT(pane.FindCell(1, 2).GetWidth(), 0.0f);
    // A width of 0 means that no cell was drawn there. Row 0 ends after its first cell and row 2
    // after its second.
    EXPECT_EQ(pane.FindCell(0, 1).GetWidth(), 0.0f);
    EXPECT_EQ(pane.FindCell(2, 2).GetWidth(), 0.0f);
}

TEST_F(ListEditorPaneTest, AClickedHeaderIsEditedWithItsTextAndEnterStoresTheName)
{
    const uint64_t list = MakeList("Named", {{"1", "2"}});
    SetListColumnName(0, "Count", list, kProject, 0);
    ListEditorPane& pane = Open(list);
    // Column 0 already has a name and column 1 has none, so both a rename and a first naming are
    // covered.
    for (const int column : {0, 1}) {
        SCOPED_TRACE(column);
        mDriver.Click(pane.FindHeader(column).GetCenter());
        mDriver.Frames(2);
        // The editing column is one more than the header index, and -1 when no header is being
        // edited.
        EXPECT_EQ(pane.GetEditingColumn(), column + 1);
        mDriver.Click(pane.FindHeader(column).GetCenter());
        Press(ImGuiKey_A, true);
        mDriver.Text(column == 0 ? "Amount" : "Price");
        mDriver.Frame();
        Press(ImGuiKey_Enter);
        mDriver.Frames(2);
        EXPECT_EQ(pane.GetEditingColumn(), -1);
    }
    EXPECT_STREQ(GetListColumnName(0, list, kProject, 0), "Amount");
    EXPECT_STREQ(GetListColumnName(1, list, kProject, 0), "Price");
}

TEST_F(ListEditorPaneTest, RowsDraggedByTheirNumbersMoveAsOneStep)
{
    const uint64_t list = MakeList("Rows", {{"A"}, {"B"}, {"C"}});
    ListEditorPane& pane = Open(list);
    struct Case {
        const char* name;
        bool toEnd;
        std::vector<std::string> order;
    };
    for (const Case& c : {Case{"before row 3", false, {"B", "A", "C"}}, Case{"to the end", true, {"B", "C", "A"}}}) {
        SCOPED_TRACE(c.name);
        const std::string before = Files();
        const ImRect last = pane.FindCell(2, -1);
        // Both drop points derive from the last row: 2 pixels below its bottom means after it, 1
        // pixel below its top means before it. Dropping A before C gives B, A, C.
        const ImVec2 at = c.toEnd ? ImVec2(last.GetCenter().x, last.Max.y + 2.0f)
                                  : ImVec2(last.GetCenter().x, last.Min.y + 1.0f);
        DragRow(pane, 0, pane, at);
        EXPECT_EQ(Column(list, 0), c.order);
        EXPECT_STREQ(GetLastUndoOperation(), "Move list row");
        ExpectMenuUndoRedo(before);
        // Restores A, B, C, so the second case starts from the same order as the first.
        Undo();
        mDriver.Frames(2);
    }
}

TEST_F(ListEditorPaneTest, ARowDraggedFromAnotherEditorIsRefused)
{
    const uint64_t first = MakeList("First", {{"A"}, {"B"}, {"C"}});
    // One row longer than the first list, so the dragged index 3 has no counterpart in the list it
    // is dropped on.
    const uint64_t second = MakeList("Second", {{"X"}, {"Y"}, {"Z"}, {"W"}});
    ListEditorPane& one = Open(first);
    ListEditorPane& two = Open(second);
    // Side by side, both on screen.
    ImGui::SetWindowPos(one.GetTitle(), ImVec2(0.0f, 700.0f));
    ImGui::SetWindowPos(two.GetTitle(), ImVec2(700.0f, 700.0f));
    // Both windows have to be drawn at their new places before their cell rectangles are read.
    mDriver.Frames(2);
    const int steps = Steps();
    const ImRect target = one.FindCell(0, -1);
    DragRow(two, 3, one, ImVec2(target.GetCenter().x, target.Min.y + 1.0f));
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Column(first, 0), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ListEditorPaneTest, CellsTakeNumbersTextsAndVariablesEachAsOneStep)
{
    // The variable has to exist before its name is typed, because the same kind of input is stored
    // as a text when no variable matches, as with "Sword".
    const uint64_t variable = CreateNewVariable("Score", kProject);
    const uint64_t list = MakeList("Cells", {{"1", "2"}});
    ListEditorPane& pane = Open(list);
    struct Case {
        const char* typed;
        int type;
        const char* step;
    };
    // The cases write to the same cell one after another. "125" takes three key frames and still
    // has to be undone as a single step.
    for (const Case& c : {Case{"7", kListEntryNumber, "Set entry value"}, Case{"125", kListEntryNumber, "Set entry value"},
                          Case{"Sword", kListEntryText, "Set list entry"},
                          Case{"Score", kListEntryVariable, "Set list entry"}}) {
        SCOPED_TRACE(c.typed);
        const std::string before = Files();
        TypeIntoCell(pane, 0, 1, c.typed);
        EXPECT_EQ(GetListEntryType(0, 1, list, kProject, 0), c.type);
        EXPECT_STREQ(GetLastUndoOperation(), c.step);
        ExpectMenuUndoRedo(before);
    }
    EXPECT_EQ(GetListEntryVariable(0, 1, list, kProject, 0).id, variable);
    // A number past a float's range is refused, not kept as text.
    const std::string before = Files();
    TypeIntoCell(pane, 0, 0, "1e999");
    EXPECT_EQ(Cell(list, 0, 0), "1");
    // Comparing the files as well shows that the refused number left no trace anywhere, not just
    // in the cell.
    EXPECT_EQ(Files(), before);
}

TEST_F(ListEditorPaneTest, ALongTextCellIsKeptWhole)
{
    const std::string text(300, 'x');
    const uint64_t list = MakeList("Long", {{"a"}});
    ListEditorPane& pane = Open(list);
    // 301 characters in total. The differing last one reveals a text cut off at the end, which a
    // run of equal characters would hide less clearly.
    TypeIntoCell(pane, 0, 0, (text + "y").c_str());
    EXPECT_EQ(Cell(list, 0, 0), text + "y");
}

TEST_F(ListEditorPaneTest, ACellsValueDragsItsReferenceText)
{
    const uint64_t list = MakeList("Items", {{"1", "2", "3"}, {"4", "5", "6"}});
    ListEditorPane& pane = Open(list);
    const ImRect cell = pane.FindCell(1, 2);
    mDriver.PressAndMove(ImVec2(cell.Min.x + 20.0f, cell.GetCenter().y), ImVec2(cell.Min.x + 60.0f, cell.Max.y + 40.0f),
                         6);
    std::string text;
    // ImGui holds the payload only while the drag is active, so it is read before the button is
    // released.
    const ImGuiPayload* payload = ImGui::GetDragDropPayload();
    ASSERT_NE(payload, nullptr);
    ASSERT_TRUE(DragPayloads::DecodeText(payload, text));
    // The reference counts from 1: the cell at row 1, column 2 becomes [2][3].
    EXPECT_EQ(text, "list:Items[2][3]");
    mDriver.MouseUp();
    mDriver.Frames(2);
}

TEST_F(ListEditorPaneTest, EditorsOpenInACascadeAndSameNamedListsGetTwoWindows)
{
    const uint64_t scene = MakeList("Same", {{"1"}}, kScene);
    const uint64_t project = MakeList("Same", {{"2"}, {"3"}});
    ListEditorPane& first = Open(scene, kScene);
    ListEditorPane& second = Open(project);
    // The visible titles are equal, but GetTitle has to differ, because ImGui tells windows apart
    // by name and would merge the two editors into one.
    EXPECT_EQ(first.GetShownTitle(), "List Editor -  Same");
    EXPECT_EQ(second.GetShownTitle(), first.GetShownTitle());
    ImGuiWindow* one = mDriver.FindWindow(first.GetTitle());
    ImGuiWindow* two = mDriver.FindWindow(second.GetTitle());
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(first.GetPlacement().x + 50.0f, second.GetPlacement().x);
    EXPECT_EQ(first.GetPlacement().y + 75.0f, second.GetPlacement().y);
    // Each shows its own list.
    EXPECT_GT(second.FindCell(1, 0).GetWidth(), 0.0f);
    // The scene list has one row and the project list two, so the second row tells which list an
    // editor shows.
    EXPECT_EQ(first.FindCell(1, 0).GetWidth(), 0.0f);
}

TEST_F(ListEditorPaneTest, TheCascadeRestartsAtTheEdgesOfTheDisplay)
{
    mDriver.IO().DisplaySize = ImVec2(620.0f, 1200.0f);
    std::vector<ListEditorPane*> panes;
    for (int i = 0; i < 3; ++i) {
        const uint64_t list = MakeList(("L" + std::to_string(i)).c_str(), {});
        // Built directly instead of through Open, so the cascade can be followed without clicks on
        // this narrow display.
        panes.push_back(new ListEditorPane(list, kProject, 0));
        mEditor.NewPopupPane(panes.back());
        mDriver.Frames(1);
    }
    const auto at = [](const ListEditorPane* pane) { return std::vector<float>{pane->GetPlacement().x, pane->GetPlacement().y}; };
    EXPECT_EQ(at(panes[0]), (std::vector<float>{50.0f, 75.0f}));
    // 100 + 512 = 612 still fits into a width of 620.
    EXPECT_EQ(at(panes[1]), (std::vector<float>{100.0f, 150.0f}));
    // 150 + 512 passes no bottom, but 150 + 512 past 620 on the right starts again at the corner.
    EXPECT_EQ(at(panes[2]), (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(ListEditorPaneTest, SeventyColumnsShowSixtyTwoAndSayHowManyAreNot)
{
    std::vector<std::string> row;
    for (int c = 0; c < 70; ++c) {
        row.push_back(std::to_string(c));
    }
    const uint64_t list = MakeList("Wide", {row});
    ListEditorPane& pane = Open(list);
    // 62 list columns plus the row numbers and the row actions.
    EXPECT_EQ(pane.GetTableColumnCount(), 64);
    EXPECT_EQ(GetListMaxColumnCount(list, kProject, 0), 70);
    // The list stays whole.
    EXPECT_EQ(GetListColumnCount(0, list, kProject, 0), 70);
}

TEST_F(ListEditorPaneTest, RemoveRowAndDeleteListAreOneStepEachAndDeleteClosesTheEditor)
{
    const uint64_t list = MakeList("Gone", {{"A"}, {"B"}});
    ListEditorPane& pane = Open(list);
    std::string before = Files();
    // kRowActions is a column index for FindCell, like -1 for the number; a click on that cell
    // removes the row.
    mDriver.Click(pane.FindCell(0, ListEditorPane::kRowActions).GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Column(list, 0), (std::vector<std::string>{"B"}));
    EXPECT_STREQ(GetLastUndoOperation(), "Remove list row");
    ExpectMenuUndoRedo(before);
    // Taken again, because the second step is compared with the state after the row was removed.
    before = Files();
    ClickButton(pane, "Delete List");
    // The editor is no longer registered, so the pane reference must not be used from here on.
    EXPECT_EQ(ListEditorPane::FindListEditorPane(list, kProject, 0), nullptr);
    EXPECT_EQ(Lists().FindRow(kProject, list), nullptr);
    EXPECT_STREQ(GetLastUndoOperation(), "Remove list");
    ExpectMenuUndoRedo(before);
}

TEST_F(ListEditorPaneTest, AListDeletedElsewhereShowsNoRowsUntilItsDeletionIsUndone)
{
    const uint64_t list = MakeList("Elsewhere", {{"A"}, {"B"}});
    ListEditorPane& pane = Open(list);
    // Removes the list without the editor's own button, so the editor stays open with an id that
    // finds no list.
    RemoveList(list, kProject, 0);
    mDriver.Frames(2);
    EXPECT_EQ(pane.FindCell(0, -1).GetWidth(), 0.0f);
    ASSERT_EQ(ListEditorPane::FindListEditorPane(list, kProject, 0), &pane);
    const int steps = Steps();
    ClickButton(pane, "Add Row##AddNewBtn");
    // The button is still drawn and can be clicked, but without a list it records nothing. That
    // keeps the deletion as the latest step, which the shortcut below then undoes.
    EXPECT_EQ(Steps(), steps);
    PressShortcut('Z', false);
    mDriver.Frames(2);
    EXPECT_GT(pane.FindCell(1, -1).GetWidth(), 0.0f);
}

} // namespace
} // namespace KS
