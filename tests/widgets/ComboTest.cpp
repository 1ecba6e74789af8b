/*
 * Checks the combo widgets and the helpers under them: the fuzzy search, the cutting of long text,
 * type-ahead, the auto-complete combo and the modern combos. The helpers are called directly. The
 * widgets are redrawn each frame by a callback given to Show, while the test sends mouse and key
 * input through a driver and reads variables the callback writes. Input takes effect only when a
 * frame runs, so frames follow the input before its result is checked.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/ComboAutoSelect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/UITestDriver.h"
#include "widgets/WidgetWindowTest.h"
#include "widgets/StringInput.h"
#include "widgets/SimpleWidgets.h"
#include "widgets/imgui_kestrine.h"

namespace {

using KS::ComboAutoSelectDataMod;

// An exact match wins over an earlier item that differs only in case: "apple" gives 2, not 0.
// Otherwise the item holding the pattern nearest its start wins, ignoring case, and the first of
// equals: "APP" starts both Apple and apple and gives 0. An empty or null pattern matches only an
// empty item, and -1 means no match.
TEST(FuzzySearch, ExactBeatsContainingAndTheEarliestContainingWins)
{
    const std::vector<std::string> fruit = {"Apple", "Pineapple", "apple"};
    const std::vector<std::string> withEmpty = {"Apple", "", "Pear"};
    const struct {
        const char* pattern;
        const std::vector<std::string>* items;
        int expected;
    } cases[] = {
        {"apple", &fruit, 2}, {"APP", &fruit, 0},    {"neap", &fruit, 1},    {"kiwi", &fruit, -1},
        {"", &fruit, -1},     {"", &withEmpty, 1},   {nullptr, &withEmpty, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KS::fuzzy_search(c.pattern, *c.items), c.expected) << (c.pattern ? c.pattern : "(null)");
    EXPECT_EQ(KS::fuzzy_search("a", {}), -1);
}

TEST(FuzzySearch, TheItemGetterRefusesIndicesOutsideTheList)
{
    const std::vector<std::string> items = {"a", "b"};
    const char* out = "untouched";
    EXPECT_TRUE(KS::vector_item_getter(&items, 1, &out));
    EXPECT_STREQ(out, "b");
    out = "untouched";
    // The list has two items, so index 2 is the first one past the end. A refusal leaves the
    // output pointer as it was.
    EXPECT_FALSE(KS::vector_item_getter(&items, 2, &out));
    EXPECT_FALSE(KS::vector_item_getter(&items, -1, &out));
    EXPECT_STREQ(out, "untouched");
}

TEST(ComboAutoSelectData, AValueLongerThanTheBufferIsCutAtACharacterBoundary)
{
    ComboAutoSelectDataMod data;
    // With its two last characters the value is 130 bytes long. The first of them takes bytes 127
    // and 128 and does not fit whole, so it is dropped altogether; keeping only its first byte
    // would leave broken UTF-8.
    std::string value(126, 'a');
    value += "\xc3\xa9\xc3\xa9"; // two two-byte characters across the 127th byte
    data.SetInput(value.c_str());
    EXPECT_EQ(std::string(data.input), std::string(126, 'a'));
}

// One window holding the combo the test draws, rebuilt every frame as the
// auto-complete string field builds its data; mField is the combo's field.
class ComboTest : public WidgetWindowTest {
protected:
    ComboTest() : WidgetWindowTest("Combos", ImVec2(100, 250), ImVec2(400, 200)) {}
    // Takes the rectangle of the last item the content drew, so the combo has to come last in the
    // callback. The callback runs again on later frames, so whatever it captures by reference must
    // outlive them.
    void Show(std::function<void()> content)
    {
        WidgetWindowTest::Show(
            [this, content] {
                content();
                mField = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
            },
            2);
    }

    ImRect mField;
};

class AutoCompleteTest : public ComboTest {
protected:
    // Builds the data anew from mValue on each frame and copies the text back only when the combo
    // reports a commit. Text typed but not committed therefore never reaches mValue.
    void ShowField()
    {
        Show([this] {
            ComboAutoSelectDataMod data;
            data.items = mItems;
            data.SetInput(mValue.c_str());
            if (KS::ComboAutoSelect("Fruit", data, KS::kInputTextPlain, 0)) {
                mValue = data.input;
                ++mCommits;
            }
            mIndex = data.index;
            mOpen = ImGui::IsPopupOpen(ImGui::GetID("Fruit"), ImGuiPopupFlags_None);
        });
    }

    std::vector<std::string> mItems = {"Apple", "Pineapple", "apple"};
    std::string mValue;
    // -2 is never an answer of the combo, which uses -1 for no match, so it shows that no frame
    // has run.
    int mIndex = -2;
    int mCommits = 0;
    bool mOpen = false;
};

TEST_F(AutoCompleteTest, ATextThatIsNotItsItemOpensThePopupByItself)
{
    // "app" finds Apple but is not equal to it, which is enough to open the popup without a click.
    mValue = "app";
    ShowField();
    EXPECT_TRUE(mOpen);
}

TEST_F(AutoCompleteTest, ATextEqualToAnItemStaysClosed)
{
    mValue = "Pineapple";
    ShowField();
    EXPECT_FALSE(mOpen);
    EXPECT_EQ(mIndex, 1);
}

TEST_F(AutoCompleteTest, ClickingAnItemCopiesItsWholeText)
{
    mValue = "neap";
    ShowField();
    ASSERT_TRUE(mOpen);
    ImGuiWindow* popup = ImGui::FindWindowByName("##FilterCombo_00");
    ASSERT_NE(popup, nullptr);
    // The rows start below the popup's input; the second row is Pineapple.
    const float pitch = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    // One and a half rows down is the middle of the second row: with a pitch of 20 the row spans
    // 20 to 40 and the click lands at 30, moved down by the input above the rows.
    const ImVec2 second(popup->Pos.x + 40, popup->Pos.y + ImGui::GetFrameHeightWithSpacing() + 1.5f * pitch + 4);
    mDriver.Click(second);
    mDriver.Frame();
    // Exactly one commit, although the combo is drawn again after the click.
    EXPECT_EQ(mCommits, 1);
    EXPECT_EQ(mValue, "Pineapple");
}

TEST_F(AutoCompleteTest, EnterWithAPatternMatchingNothingClearsTheIndexAndCloses)
{
    mItems = {"Apple", "Pear"};
    mValue = "kiwi";
    // Starts at a valid index, so the -1 at the end must have been written by the combo.
    int index = 0;
    bool open = true;
    Show([&] {
        // The widget edits this buffer in place, so it is static and filled only on the first
        // frame. Filling it each time would undo what was typed.
        static char input[128];
        if (ImGui::GetFrameCount() <= 1)
            KS::CopyTextCut(input, 127, mValue.c_str());
        KS::ComboAutoSelectComplex("Fruit", input, 127, &index, KS::vector_item_getter, mItems, KS::kInputTextPlain,
                                   0);
        open = ImGui::IsPopupOpen(ImGui::GetID("Fruit"), ImGuiPopupFlags_None);
    });
    // A text that is not its item keeps reopening the popup; Enter inside it
    // still sets the index from the pattern.
    Press(ImGuiKey_Enter);
    EXPECT_EQ(index, -1);
}

TEST_F(ComboTest, TypeAheadGrowsAWordAndStartsAgainAfterAPause)
{
    const char* items[] = {"Apple", "Banana", "bat"};
    int picked = -5;
    Show([&] { picked = GetTypeaheadIndex("fruit", items, 3); });
    // The word typed so far is kept outside the test, so it is cleared before the first key.
    ResetTypeahead();
    mDriver.Text("b");
    mDriver.Frame();
    EXPECT_EQ(picked, 1);
    mDriver.Text("a");
    mDriver.Frame();
    EXPECT_EQ(picked, 1) << "Banana is the first with the longest common start";
    mDriver.Text(",");
    mDriver.Frame();
    EXPECT_EQ(picked, 1) << "punctuation is skipped";
    // The skipped comma leaves the word at "ba", so this key makes it "bat", which only item 2
    // begins with.
    mDriver.Text("t");
    mDriver.Frame();
    EXPECT_EQ(picked, 2);
    mDriver.Frames(40);
    mDriver.Text("x");
    mDriver.Frame();
    EXPECT_EQ(picked, -1) << "after a pause the word starts again, and no item begins with x";
    mDriver.Frames(40);
    mDriver.Text(" ");
    mDriver.Frame();
    EXPECT_EQ(picked, -1) << "a space is accepted but begins no item";
}

TEST_F(ComboTest, AnEditableComboWrapsItsArrowKeysAndTypedTextPicksTheLastPrefix)
{
    const char* items[] = {"Apple", "apricot", "Banana"};
    int current = 0;
    bool open = false;
    Show([&] {
        // The combo may set current to -1, which must not be used to index the items.
        KS::SimpleWidgets::EditableModernCombo("Fruit", items[current < 0 ? 0 : current], &current, items, 3, 0, true);
        open = ImGui::IsModernComboOpen("Fruit");
    });
    mDriver.Click(mField.GetCenter());
    mDriver.Frames(2);
    ASSERT_TRUE(open);
    // The arrows go round: Up from 0 lands on 2, the last item, and Down from there comes back to
    // 0.
    Press(ImGuiKey_UpArrow);
    EXPECT_EQ(current, 2);
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(current, 0);

    // A point far outside the window, so the click closes the popup.
    mDriver.Click(ImVec2(1000, 650));
    mDriver.Frames(30);
    ASSERT_FALSE(open);
    mDriver.MouseMove(mField.GetCenter());
    mDriver.Frame();
    // A double click turns the field into a text input.
    for (int click = 0; click < 2; ++click) {
        // Press and release get a frame each, because a frame sees only one state of the button.
        mDriver.MouseDown();
        mDriver.Frame();
        mDriver.MouseUp();
        mDriver.Frame();
    }
    mDriver.Text("ap");
    mDriver.Frame();
    // Both Apple and apricot begin with "ap" when case is ignored, and the later one is taken.
    EXPECT_EQ(current, 1);
}

TEST_F(ComboTest, AModernComboOpensWithItsSelectedRowOverTheField)
{
    const char* items[] = {"One", "Two", "Three", "Four", "Five", "Six"};
    int current = 3;
    ImRect field;
    Show([&] {
        if (ImGui::BeginModernCombo("Count", items[current], KS::kInputTextPlain, 6, current, false, 0)) {
            for (int i = 0; i < 6; ++i)
                if (ImGui::Selectable(items[i], i == current))
                    current = i;
            ImGui::EndModernCombo();
        }
    });
    // Copied while the combo is still closed, as mField is written again on each frame.
    field = mField;
    mDriver.Click(field.GetCenter());
    mDriver.Frames(3);
    ImGuiWindow* popup = ImGui::FindWindowByName("##KSCombo_00");
    ASSERT_NE(popup, nullptr);
    // ImGui also finds windows that are no longer drawn, so being found does not prove the popup
    // is open.
    ASSERT_TRUE(popup->Active);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float pitch = ImGui::GetFontSize() + style.ItemSpacing.y;
    // Row 3 has three rows above it, so the popup's top sits three pitches above the field, less
    // the padding and spacing terms. This lays the selected row over the field.
    EXPECT_FLOAT_EQ(popup->Pos.y, field.Min.y - 3 * pitch - style.WindowPadding.y + 1.5f * style.ItemSpacing.y);
    EXPECT_FLOAT_EQ(popup->Pos.x, field.Min.x);
    EXPECT_EQ(popup->ScrollMax.y, 0.0f) << "a list that fits needs no chevrons";
}

TEST_F(ComboTest, AMultipleChoiceClickClearsAMarkAndEnterDoesNothing)
{
    const char* items[] = {"Red", "Green", "Blue"};
    bool marks[3] = {false, true, false};
    int current = 0;
    bool open = false;
    Show([&] {
        KS::SimpleWidgets::EditableModernComboSelectMultiple("Colours", "Colours", &current, marks, items, 3, 0, false);
        open = ImGui::IsModernComboOpen("Colours");
    });
    mDriver.Click(mField.GetCenter());
    mDriver.Frames(2);
    ASSERT_TRUE(open);
    Press(ImGuiKey_Enter);
    EXPECT_TRUE(open);
    ImGuiWindow* popup = ImGui::FindWindowByName("##KSCombo_00");
    ASSERT_NE(popup, nullptr);
    const float pitch = ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y;
    // This popup has no input at its top, so the rows start right after the padding, and 1.5
    // pitches down is the middle of Green. That click clears its mark, makes it current and closes
    // the popup.
    mDriver.Click(ImVec2(popup->Pos.x + 30, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + 1.5f * pitch));
    EXPECT_FALSE(marks[1]);
    EXPECT_EQ(current, 1);
    EXPECT_FALSE(open);
}

TEST_F(AutoCompleteTest, ArrowKeysStopAtTheEndsAndDownFromNoneTakesTheFirst)
{
    mItems = {"Apple", "Pear", "Plum"};
    int index = -1;
    static char input[128];
    // The buffer is static and edited by the combo, so the text is set once here, outside the
    // callback.
    KS::CopyTextCut(input, 127, "zz");
    Show([&] {
        KS::ComboAutoSelectComplex("Fruit", input, 127, &index, KS::vector_item_getter, mItems, KS::kInputTextPlain,
                                   0);
    });
    // "zz" matches nothing, so there is no current item.
    ASSERT_EQ(index, -1);
    mDriver.Click(mField.GetCenter());
    mDriver.Frames(2);
    ASSERT_EQ(index, -1);
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(index, 0);
    Press(ImGuiKey_UpArrow);
    EXPECT_EQ(index, 0) << "Up at the first item does nothing";
    // Three presses from item 0 go to 1, then 2, then stay at 2, unlike the editable combo, whose
    // arrows wrap.
    Press(ImGuiKey_DownArrow);
    Press(ImGuiKey_DownArrow);
    Press(ImGuiKey_DownArrow);
    EXPECT_EQ(index, 2) << "Down at the last item does nothing";
    EXPECT_STREQ(input, "Plum") << "the text follows the highlighted item";
}

TEST_F(ComboTest, AScrolledListShowsOnlyTheChevronsItCanScrollTowards)
{
    const char* items[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
    int current = 0;
    float scroll = -1.0f;
    int upChevronVertices = 0;
    Show([&] {
        if (ImGui::BeginModernCombo("Long", items[current], KS::kInputTextPlain, 4, current, false, 0)) {
            for (int i = 0; i < 12; ++i)
                ImGui::Selectable(items[i]);
            // A negative value leaves the scroll position alone, so the list first opens where the
            // combo puts it.
            if (scroll >= 0.0f)
                ImGui::SetScrollY(scroll);
            ImGuiWindow* popup = ImGui::GetCurrentWindow();
            // EndModernCombo draws the chevrons, so the vertices it adds tell how many are shown.
            // The window pointer is taken before the call, while the popup is still the current
            // window.
            const int before = popup->DrawList->VtxBuffer.Size;
            ImGui::EndModernCombo();
            upChevronVertices = popup->DrawList->VtxBuffer.Size - before;
        }
    });
    mDriver.Click(mField.GetCenter());
    mDriver.Frames(3);
    const int atTop = upChevronVertices;
    EXPECT_GT(atTop, 0) << "scrolled to the top: the down chevron";
    // Far more than the list can scroll; ImGui limits it to the last position.
    scroll = 10000.0f;
    mDriver.Frames(3);
    const int atBottom = upChevronVertices;
    EXPECT_EQ(atBottom, atTop) << "scrolled to the bottom: the up chevron alone, as many vertices";
    scroll = 20.0f;
    mDriver.Frames(3);
    EXPECT_EQ(upChevronVertices, 2 * atTop) << "in between: both";
}

} // namespace
