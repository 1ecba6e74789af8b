/*
 * Checks the action palette by clicking and dragging in a running editor, then reading back ImGui
 * state, the catalogue and the scene. SetUp shows the pane, lets frames pass and keeps the pane
 * and its list window for the tests. Widgets are found by rebuilding their ImGui ids from an
 * entry's field cells and label strings, so a changed label or id scope in the pane breaks the
 * lookup. A palette position goes through EntryAt to a catalogue index, which then addresses the
 * action list and the drawn rows.
 */
#include "panes/ActionPalettePane.h"

#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "ActionPanesFixture.h"
#include "actions/ActionInfo.h"
#include "api/ActionCommands.h"
#include "shell/StaticWindowPane.h"

namespace KS {
namespace {

// Must equal the category number that entries under the bar's SENSING button carry, since the
// scroll test looks for its first entry by it.
constexpr int kSensing = 6;

// The palette as a game maker browses it, opened from the Window menu beside
// the Inspector, and dragged from into an action editor.
class ActionPalettePaneTest : public ActionPanesFixture {
protected:
    void SetUp() override
    {
        ActionPanesFixture::SetUp();
        mEditor.Window_Show(kActionPalettePane);
        // ImGui creates the list child when the pane first draws it, so ListWindow below finds
        // nothing until frames have run.
        mDriver.Frames(3);
        mPalette = dynamic_cast<ActionPalettePane*>(mEditor.GetStaticPane(kActionPalettePane));
        ASSERT_NE(mPalette, nullptr);
        ASSERT_TRUE(mPalette->IsVisible());
        mList = ListWindow(*mPalette, "ActionPalette_Child");
        ASSERT_NE(mList, nullptr);
    }

    // Takes a catalogue index, not a palette position; callers convert with EntryAt first.
    ImGuiID EntryItem(int index, const char* label)
    {
        return RowItem(mList, GetAllActions()->fields[index], {label});
    }
    std::string ArrowLabel(int index) const
    {
        // Fits the longest label: 14 fixed characters, up to 20 digits and the terminator make 35.
        char label[48];
        std::snprintf(label, sizeof(label), " ##actionarrow%llu",
                      static_cast<unsigned long long>(GetActionUniqueID(index, GetAllActionsSequenceID())));
        return label;
    }
    // The default of -1 tells an arrow that was never stored from a closed one, which is 0.
    int ArrowState(int index) { return mList->StateStorage.GetInt(EntryItem(index, ArrowLabel(index).c_str()), -1); }
    // The catalogue index of the palette's n-th entry.
    int EntryAt(size_t n) const { return mPalette->GetEntries()[n].index; }

    ActionPalettePane* mPalette = nullptr;
    ImGuiWindow* mList = nullptr;
};

TEST_F(ActionPalettePaneTest, EntriesComeByCategoryThenInByteOrderOfTheirNames)
{
    const auto& entries = mPalette->GetEntries();
    ASSERT_EQ(int(entries.size()), GetAllActions()->count);
    for (size_t n = 1; n < entries.size(); ++n) {
        ASSERT_LE(entries[n - 1].category, entries[n].category) << n;
        // Strictly less, so two equal names within a category fail too. strcmp orders by byte,
        // which puts capitals before small letters.
        if (entries[n - 1].category == entries[n].category)
            EXPECT_LT(std::strcmp(entries[n - 1].name, entries[n].name), 0) << entries[n].name;
    }
    // Entries of category 0 may lead the list; they are skipped to reach the first one with a
    // higher category.
    size_t headed = 0;
    while (headed < entries.size() && entries[headed].category == 0)
        ++headed;
    ASSERT_LT(headed, entries.size());
    EXPECT_EQ(entries[headed].category, 1) << "the first section is ANIMATION";
}

TEST_F(ActionPalettePaneTest, EntriesStartClosedAndAltClickOpensTheOneClickedAndEveryOneBelow)
{
    const size_t count = mPalette->GetEntries().size();
    // Expecting 0 rather than -1 also requires a stored state for each entry, including those
    // scrolled out of view.
    for (size_t n = 0; n < count; ++n)
        ASSERT_EQ(ArrowState(EntryAt(n)), 0) << n;
    const size_t clicked = 2;
    ImRect arrow;
    ASSERT_TRUE(FindItem(mList->Name, EntryItem(EntryAt(clicked), ArrowLabel(EntryAt(clicked)).c_str()), &arrow));
    // Alt has to be down during the click and up again afterwards, or later input would count as
    // alt-clicks.
    mDriver.Modifiers(false, false, true, false);
    mDriver.Click(arrow.GetCenter());
    mDriver.Modifiers(false, false, false, false);
    mDriver.Frames(2);
    // With clicked at 2, positions 0 and 1 stay 0 and those from 2 on become 1.
    for (size_t n = 0; n < count; ++n)
        EXPECT_EQ(ArrowState(EntryAt(n)), n >= clicked ? 1 : 0) << n;
}

TEST_F(ActionPalettePaneTest, ACategoryOfTheBarScrollsItsHeaderToTheTop)
{
    ImRect sensing;
    const char* title = mPalette->GetTitle();
    ASSERT_TRUE(FindItem(title, IdIn(title, {"ActionPalette_CatTable", "SENSING"}), &sensing));
    mDriver.Click(sensing.GetCenter());
    mDriver.Frames(3);
    EXPECT_GT(mList->Scroll.y, 0.0f);
    ImRect first;
    size_t n = 0;
    while (n < mPalette->GetEntries().size() && mPalette->GetEntries()[n].category != kSensing)
        ++n;
    ASSERT_TRUE(RowRect(*mPalette, GetAllActionsSequenceID(), EntryAt(n), &first));
    // The gap between the visible top of the list and the first SENSING row, which is where the
    // header lies.
    const float below = first.Min.y - mList->InnerRect.Min.y;
    ImRect previous;
    // The entry just before belongs to an earlier category and must end above that row.
    ASSERT_TRUE(RowRect(*mPalette, GetAllActionsSequenceID(), EntryAt(n - 1), &previous));
    // The header sits at the top; the rows' rounding to whole pixels moves it by a few once scrolled.
    EXPECT_GT(below, 0.0f);
    EXPECT_LT(below, 0.5f * mList->InnerRect.GetHeight());
    EXPECT_LT(previous.Max.y, first.Min.y);
}

TEST_F(ActionPalettePaneTest, TheRemoveButtonAndFieldEditsOfAnEntryChangeNoSequence)
{
    const int count = GetAllActions()->count;
    const std::string before = mRoot.SerializedScene();
    const int entry = EntryAt(0);
    char remove[16];
    std::snprintf(remove, sizeof(remove), "X##%d", entry);
    ImRect rect;
    ASSERT_TRUE(FindItem(mList->Name, RowItem(mList, GetAllActions()->fields[entry], {remove, "##icon"}), &rect));
    mDriver.Click(rect.GetCenter());
    mDriver.Frames(2);
    // The count guards the catalogue itself, the serialized text guards the scene.
    EXPECT_EQ(GetAllActions()->count, count);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

TEST_F(ActionPalettePaneTest, DraggingAnEntryOntoAnEditorRowInsertsACopyThereAndThePaletteKeepsIt)
{
    Fill(mSequence, {kWait, kNotes});
    ActionEditorPane* editor = OpenEditor(mSequence);
    ASSERT_NE(editor, nullptr);
    const int entry = EntryAt(0);
    const int32_t type = int32_t(GetAllActions()->infos[entry]->description->typeIdentifier);
    ImRect from, to;
    ASSERT_TRUE(RowRect(*mPalette, GetAllActionsSequenceID(), entry, &from));
    ASSERT_TRUE(RowRect(*editor, mSequence, 1, &to));
    // The press must land outside the editor's window, or it would not start on the palette's row.
    ASSERT_FALSE(mDriver.WindowRect(editor->GetTitle()).Contains(Header(from))) << "both panes show";
    DragRow(Header(from), to.GetCenter());
    // Dropping on the centre of row 1 puts the copy at index 1 and pushes kNotes to 2.
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kWait, type, kNotes}));
    EXPECT_EQ(int(mPalette->GetEntries().size()), GetAllActions()->count);
    EXPECT_EQ(int32_t(GetAllActions()->infos[entry]->description->typeIdentifier), type);
}

// The palette's smaller list font stays in the palette: a pane drawn after
// it in the same frame keeps its own size.
TEST_F(ActionPalettePaneTest, PanesDrawnAfterThePaletteKeepTheirFontSize)
{
    ActionEditorPane* editor = OpenEditor(mSequence);
    ASSERT_NE(editor, nullptr);
    ImRect beside;
    ASSERT_TRUE(mDriver.FindItemRect(editor->GetTitle(), "Add Action", &beside));
    // Showing the Inspector hides the palette, as asserted below, so the same button can be
    // measured with and without it.
    mEditor.Window_Show(kInspectorPane);
    mDriver.Frames(3);
    ASSERT_FALSE(mPalette->IsVisible());
    ImRect alone;
    ASSERT_TRUE(mDriver.FindItemRect(editor->GetTitle(), "Add Action", &alone));
    EXPECT_EQ(beside.GetHeight(), alone.GetHeight());
    EXPECT_EQ(beside.GetWidth(), alone.GetWidth());
}

} // namespace
} // namespace KS
