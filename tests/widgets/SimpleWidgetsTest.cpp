/*
 * Draws small widgets in a test window, sends them simulated clicks and checks what they return,
 * draw or leave in the caller's variables. A test hands its content to Show as a lambda that runs
 * again on later frames, so results come back through captured locals, which must outlive the last
 * frame run. The positions to click come from rectangles recorded while drawing. The rename tests
 * share one row and differ in the timing and kind of the clicks they send.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/SimpleWidgets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "widgets/WidgetWindowTest.h"
#include "widgets/imgui_kestrine.h"

namespace {

using KS::SimpleWidgets;

class SimpleWidgetsTest : public WidgetWindowTest {
protected:
    SimpleWidgetsTest() : WidgetWindowTest("Widgets", ImVec2(20, 20), ImVec2(400, 300)) {}
    ImRect LastItem() const { return mLast; }
};

TEST_F(SimpleWidgetsTest, PlusMinusGivesPlusAndADisabledMinusGivesNothing)
{
    int result = 0;
    int last = 0;
    ImRect plus, minus;
    Show([&] {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        result = SimpleWidgets::PlusMinusButton("pm", true, false);
        // The return value is replaced on each frame, so a press would be lost if a later frame
        // without one followed it; last keeps the latest nonzero value.
        if (result != 0)
            last = result;
        const float h = ImGui::GetFrameHeight();
        plus = ImRect(start, start + ImVec2(10, h));
        minus = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    });
    mDriver.Click(ImVec2(plus.Min.x + 5, plus.GetCenter().y));
    EXPECT_EQ(last, 1);
    last = 0;
    mDriver.Click(ImVec2(minus.Max.x - 5, minus.GetCenter().y));
    EXPECT_EQ(last, 0) << "the disabled minus was pressed";
}

TEST_F(SimpleWidgetsTest, QuickFilterClearsOnlyAFilterThatHoldsText)
{
    std::string filter;
    int changes = 0;
    ImRect clear;
    Show([&] {
        if (SimpleWidgets::QuickFilter("f", filter, "Filter", false))
            ++changes;
        KeepLast();
    });
    clear = LastItem();
    mDriver.Click(clear.GetCenter());
    EXPECT_EQ(changes, 0);
    // The content reads the string by reference, so filling it here is enough. The same click that
    // changed nothing on an empty filter now empties it and reports one change.
    filter = "bo";
    mDriver.Click(clear.GetCenter());
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(filter.empty());
}

TEST_F(SimpleWidgetsTest, AHeaderWithoutItsCloseButtonNeverReportsAClose)
{
    bool closed = false;
    ImRect bar;
    Show([&] {
        // The |= still calls the widget once closed is true, which || would not, and keeps a close
        // reported on any frame.
        closed |= SimpleWidgets::SectionHeader("Physics", false);
        KeepLast();
    });
    bar = LastItem();
    mDriver.Click(ImVec2(bar.Max.x - 10, bar.GetCenter().y));
    EXPECT_FALSE(closed);

    Show([&] {
        closed |= SimpleWidgets::SectionHeader("Physics", true);
        KeepLast();
    });
    // With the button switched on, the last item is the close button, so its own centre is clicked
    // instead of a point near the bar's right end.
    mDriver.Click(LastItem().GetCenter());
    EXPECT_TRUE(closed);
}

// A header scrolled below the window draws nothing outside it.
TEST_F(SimpleWidgetsTest, AHeaderOutsideTheWindowDrawsNothingOverWhatIsAround)
{
    ImRect window;
    std::vector<ImRect> clips;
    Show([&] {
        window = ImGui::GetCurrentWindow()->ClipRect;
        ImGui::SetCursorPosY(ImGui::GetWindowHeight() + 200.0f);
        const ImDrawList* drawList = ImGui::GetWindowDrawList();
        // The header may add to the command that is already open or start new ones. So the open
        // command's index and element count are noted first; it counts as the header's only if it
        // has grown, and later ones only if they hold elements.
        const int first = drawList->CmdBuffer.Size - 1;
        const unsigned drawn = drawList->CmdBuffer.back().ElemCount;
        SimpleWidgets::SectionHeader("Below", false);
        clips.clear();
        for (int i = first; i < drawList->CmdBuffer.Size; ++i) {
            const ImDrawCmd& command = drawList->CmdBuffer[i];
            if (command.ElemCount > (i == first ? drawn : 0u))
                clips.emplace_back(command.ClipRect.x, command.ClipRect.y, command.ClipRect.z, command.ClipRect.w);
        }
    });
    for (const ImRect& clip : clips) {
        EXPECT_GE(clip.Min.y, window.Min.y);
        EXPECT_LE(clip.Max.y, window.Max.y);
    }
}

TEST_F(SimpleWidgetsTest, AStoredArrowStateBeatsTheDefault)
{
    bool open = false;
    bool first = true;
    Show([&] {
        // Stored on the first frame only: storing it on each frame would reopen the arrow after
        // the click that closes it.
        if (first)
            SimpleWidgets::SetArrowOpen("arrow", true);
        first = false;
        open = SimpleWidgets::CollapsingArrow("arrow", false);
        KeepLast();
    });
    EXPECT_TRUE(open);
    mDriver.Click(LastItem().GetCenter());
    EXPECT_FALSE(open);
}

TEST_F(SimpleWidgetsTest, ASpinnerOfRadiusTenTakesTwentyByTwentySix)
{
    Show([&] {
        ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(4, 3));
        EXPECT_TRUE(SimpleWidgets::Spinner("spin", 10.0f, 2, IM_COL32_WHITE));
        ImGui::PopStyleVar();
        KeepLast();
    });
    // The width is the diameter, 2 * 10 = 20. The height adds the vertical padding of 3 above and
    // below, 2 * (10 + 3) = 26; the horizontal padding of 4 does not count.
    EXPECT_FLOAT_EQ(LastItem().GetWidth(), 20.0f);
    EXPECT_FLOAT_EQ(LastItem().GetHeight(), 26.0f);
}

// Rename mode 2 over one row: what starts renaming and what does not.
class RenameTest : public SimpleWidgetsTest {
protected:
    void SetUp() override
    {
        Show([this] {
            if (SimpleWidgets::SelectableInput("row", &mSelected, mFlags, SimpleWidgets::kRenameOnSecondClick, mName,
                                               sizeof(mName))) {
                if (ImGui::GetActiveID() != ImGui::GetID("row"))
                    mSelected = true;
            }
            // Worked out anew on each frame: the row holding the active ID means it is being
            // pressed, while its nested text input holding it means a rename is under way.
            mRenaming = ImGui::GetActiveID() == ImGui::GetCurrentWindow()->GetID("row")
                            ? false
                            : GImGui->ActiveId != 0 && GImGui->ActiveId == InputID();
            KeepLast();
        });
        mRow = LastItem();
    }
    // Rebuilds the text input's ID by hashing its label with the row's ID as the seed. The window
    // must already exist, which holds when the content calls this.
    ImGuiID InputID() const
    {
        ImGuiWindow* window = ImGui::FindWindowByName("Widgets");
        const ImGuiID row = window->GetID("row");
        return ImHashStr("##Input", 0, row);
    }
    // Counts in frames of 1/60 s plus one to get past the mark: 0.5 s gives 31 frames.
    void Wait(float seconds) { mDriver.Frames(int(seconds * 60.0f) + 1); }

    bool mSelected = false;
    bool mRenaming = false;
    ImGuiSelectableFlags mFlags = 0;
    char mName[32] = "Goblin";
    ImRect mRow;
};

TEST_F(RenameTest, ASlowSecondClickStartsRenaming)
{
    mDriver.Click(mRow.GetCenter());
    EXPECT_FALSE(mRenaming);
    // Longer than ImGui's default double-click time of 0.3 s, so the next click counts as a second
    // single click.
    Wait(0.5f);
    mDriver.Click(mRow.GetCenter());
    Wait(0.4f);
    EXPECT_TRUE(mRenaming);
}

TEST_F(RenameTest, ADoubleClickDoesNotRename)
{
    mFlags = ImGuiSelectableFlags_AllowDoubleClick;
    mDriver.Click(mRow.GetCenter());
    Wait(0.5f);
    mDriver.Click(mRow.GetCenter());
    // The click before this one would start a rename if left alone, as in the slow case; this one
    // turns the pair into a double click.
    mDriver.Click(mRow.GetCenter());
    Wait(0.4f);
    EXPECT_FALSE(mRenaming);
}

TEST_F(RenameTest, DraggingTheRowDoesNotRename)
{
    mDriver.Click(mRow.GetCenter());
    Wait(0.5f);
    mDriver.Drag(mRow.GetCenter(), mRow.GetCenter() + ImVec2(0, 60));
    Wait(0.4f);
    EXPECT_FALSE(mRenaming);
}

TEST_F(RenameTest, AFirstClickOnlySelects)
{
    mDriver.Click(mRow.GetCenter());
    // The same wait as after the second click in the slow case, so a rename begun by one click
    // would show.
    Wait(0.4f);
    EXPECT_FALSE(mRenaming);
    EXPECT_TRUE(mSelected);
}

} // namespace
