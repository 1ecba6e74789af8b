/*
 * Exercises the drawing and input helpers that extend the ImGui namespace. The tests draw through
 * the driver, then judge the outcome from the vertices that were added, from their colours and
 * positions, or from flags and text changed by simulated input. The arrow test needs no window: it
 * runs a driver of its own and draws on the foreground list.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "widgets/imgui_kestrine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/UITestDriver.h"
#include "widgets/WidgetWindowTest.h"

namespace {

class WidgetExtensionsTest : public WidgetWindowTest {
protected:
    WidgetExtensionsTest() : WidgetWindowTest("Extensions", ImVec2(20, 20), ImVec2(400, 300)) {}
};

TEST_F(WidgetExtensionsTest, ABubbleOfATextHiddenBehindItsIdDrawsNothing)
{
    // Starts at -1, so that a 0 below also proves the content ran.
    int added = -1;
    Show([&] {
        ImDrawList* list = ImGui::GetWindowDrawList();
        // The list already holds what the window has drawn, so the call is judged by the growth
        // from here.
        const int before = list->VtxBuffer.Size;
        ImGui::RenderBubbleText(ImVec2(40, 40), ImVec2(0, 0), "##only an id", ImColor(1.0f, 0.0f, 0.0f));
        added = list->VtxBuffer.Size - before;
    });
    EXPECT_EQ(added, 0);
}

TEST_F(WidgetExtensionsTest, AButtonRowSkipsItsDisabledButtonAndSelectsThePressedOne)
{
    int selected = 0;
    ImRect second;
    ImRect third;
    const char* labels[3] = {"Move", "Scale", "Rotate"};
    const bool enabled[3] = {true, false, true};
    Show([&] {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        ImGui::ButtonArray("tools", &selected, labels, 3, 0.0f, 0.0f, 0.0f, true, ImVec2(60, 20), 0, enabled);
        // The buttons are 60 by 20 and stand edge to edge, so the second covers x from 60 to 120
        // and the third from 120 to 180, counted from the row's start.
        second = ImRect(start + ImVec2(60, 0), start + ImVec2(120, 20));
        third = ImRect(start + ImVec2(120, 0), start + ImVec2(180, 20));
    });
    mDriver.Click(second.GetCenter());
    EXPECT_EQ(selected, 0);
    mDriver.Click(third.GetCenter());
    EXPECT_EQ(selected, 2);
}

TEST_F(WidgetExtensionsTest, ASelectedRowFillsWithTheSelectedBackgroundAndText)
{
    // No two of these colours are equal, so counting vertices by colour tells which were used.
    // Text and background are both black but differ in alpha.
    const ImColor text(0.0f, 0.0f, 0.0f);
    const ImColor hoveredText(0.2f, 0.2f, 0.2f);
    const ImColor selectedText(1.0f, 1.0f, 0.0f);
    const ImColor background(0.0f, 0.0f, 0.0f, 0.0f);
    const ImColor hoveredBackground(0.3f, 0.3f, 0.3f);
    const ImColor selectedBackground(0.0f, 0.5f, 1.0f);
    Show([&] {
        ImGui::SelectableColored("Row", KS::kInputTextPlain, true, 0, text, hoveredText, selectedText, background,
                                 hoveredBackground, selectedBackground);
    });
    EXPECT_GT(mDriver.CountVertices(ImU32(selectedBackground)), 0);
    EXPECT_GT(mDriver.CountVertices(ImU32(selectedText)), 0);
    EXPECT_EQ(mDriver.CountVertices(ImU32(hoveredBackground)), 0);
}

TEST_F(WidgetExtensionsTest, TheInputTextUndoQueriesFollowTheActiveField)
{
    char buffer[32] = "abc";
    // Both flags start true, so the first checks fail unless the queries answer false while no
    // field is active.
    bool canUndo = true;
    bool canRedo = true;
    Show([&] {
        ImGui::InputText("Text", buffer, sizeof(buffer));
        KeepLast();
        canUndo = ImGui::ActiveInputTextCanUndo();
        canRedo = ImGui::ActiveInputTextCanRedo();
    });
    EXPECT_FALSE(canUndo);
    EXPECT_FALSE(canRedo);
    mDriver.Click(mLast.GetCenter());
    EXPECT_FALSE(canRedo);
    mDriver.Text("d");
    mDriver.Frame();
    EXPECT_TRUE(canUndo);
    EXPECT_FALSE(canRedo);
    // The first modifier held with Z undoes the typed "d", and the undone edit is what can then be
    // redone.
    mDriver.Modifiers(true, false, false, false);
    mDriver.KeyDown(ImGuiKey_Z);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_Z);
    mDriver.Modifiers(false, false, false, false);
    mDriver.Frame();
    EXPECT_TRUE(canRedo);
}

TEST_F(WidgetExtensionsTest, AStyledFieldBecomesAnInputWhenClickedAndAStyleAgainWhenLeft)
{
    std::string text = "Gem";
    bool edited = false;
    ImRect field;
    Show([&] {
        // The edit is reported on some frame during the typing; |= keeps it for the check at the
        // end.
        edited |= ImGui::StyledInputText("##ref", &text, KS::kInputTextBubble, ImColor(1.0f, 1.0f, 1.0f),
                                         ImColor(0.0f, 0.0f, 0.5f), 0.0f);
        KeepLast();
        ImGui::Button("Elsewhere");
    });
    field = mLast;
    mDriver.Click(field.GetCenter());
    mDriver.Click(field.GetCenter());
    // Moves the caret to the end, wherever the click put it, so the typed letter turns "Gem" into
    // "Gems".
    mDriver.KeyDown(ImGuiKey_End);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_End);
    mDriver.Text("s");
    mDriver.Frame();
    EXPECT_TRUE(edited);
    EXPECT_EQ(text, "Gems");
}

TEST(ModernArrowTest, ARightChevronHasItsTipToTheRightOfTheCentre)
{
    UITestDriver driver;
    // The bounds start inside out, so the first vertex sets both; if nothing is drawn, the checks
    // fail.
    ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
    driver.SetUI([&] {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        const int before = list->VtxBuffer.Size;
        ImGui::RenderModernArrow(list, ImVec2(100, 100), IM_COL32_WHITE, ImGuiDir_Right, 1.0f);
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            min = ImMin(min, list->VtxBuffer[i].pos);
            max = ImMax(max, list->VtxBuffer[i].pos);
        }
    });
    driver.Frame();
    const float h = ImGui::GetFontSize();
    // The given position is the top left of a box one font size wide, and the centre lies half a
    // size in. For a size of 13, r is 5.2, the centre is at 106.5, the tip near x = 108.84 and the
    // open ends near 104.16, 4.16 above and below the centre.
    const float r = 0.4f * h;
    const ImVec2 c(100 + 0.5f * h, 100 + 0.5f * h);
    // Two lines 2 px thick meeting at the tip c + (0.45 r, 0), opening leftwards.
    EXPECT_NEAR(max.x, c.x + 0.45f * r, 2.5f);
    EXPECT_NEAR(min.x, c.x - 0.45f * r, 2.5f);
    EXPECT_NEAR(max.y, c.y + 0.8f * r, 2.5f);
    EXPECT_NEAR(min.y, c.y - 0.8f * r, 2.5f);
}

} // namespace
