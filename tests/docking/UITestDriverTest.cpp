/*
 * Tries the UI test driver on a small window of its own. The fixture's UI callback draws the
 * window each frame and writes presses, text and scroll position into members; the tests send
 * mouse and key input through the driver, run frames, and read those members or the frame's draw
 * lists.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/UITestDriver.h"

namespace {

// A window with a button, a text field and a list that scrolls, driven as a user would.
class UITestDriverTest : public ::testing::Test {
protected:
    UITestDriverTest()
    {
        std::strcpy(mText, "Lantern");
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
            ImGui::SetNextWindowSize(ImVec2(300.0f, 300.0f));
            ImGui::Begin("Inspector");
            if (ImGui::Button("Add Component")) {
                ++mPresses;
            }
            ImGui::InputText("Name", mText, sizeof(mText));
            // Fifty rows do not fit into a height of 120, so the list has something to scroll.
            ImGui::BeginChild("Rows", ImVec2(0.0f, 120.0f), true);
            for (int row = 0; row < 50; ++row) {
                ImGui::Text("Row %d", row);
            }
            // Read before EndChild, as GetScrollY answers for the current window.
            mScroll = ImGui::GetScrollY();
            ImGui::EndChild();
            ImGui::End();
        });
        // Drawn before any test body starts, so items can be looked up by label at once.
        mDriver.Frames(2);
    }

    UITestDriver mDriver;
    int mPresses = 0;
    char mText[64] = {};
    float mScroll = 0.0f;
};

TEST_F(UITestDriverTest, ItemsAreFoundByLabelAndClickedWhereTheyAre)
{
    ImRect button;
    ASSERT_TRUE(mDriver.FindItemRect("Inspector", "Add Component", &button));
    EXPECT_TRUE(mDriver.WindowRect("Inspector").Contains(button));
    EXPECT_GT(button.GetWidth(), 0.0f);
    // The count is checked with no Frame call between, so Click has to run the frames a press
    // needs.
    mDriver.Click(button.GetCenter());
    EXPECT_EQ(mPresses, 1);
    // Beside the button, nothing is pressed.
    mDriver.Click(ImVec2(button.Max.x + 40.0f, button.GetCenter().y));
    EXPECT_EQ(mPresses, 1);
    ImRect missing;
    EXPECT_FALSE(mDriver.FindItemRect("Inspector", "Remove Component", &missing));
}

TEST_F(UITestDriverTest, TypedTextAndKeysReachTheFocusedField)
{
    ImRect field;
    ASSERT_TRUE(mDriver.FindItemRect("Inspector", "Name", &field));
    mDriver.Click(field.GetCenter());
    // The click leaves the caret somewhere inside "Lantern"; End moves it behind the text. Then "
    // Road" is added and Backspace takes the "d". Each key is held over a frame so that ImGui sees
    // it down.
    mDriver.KeyDown(ImGuiKey_End);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_End);
    mDriver.Text(" Road");
    mDriver.Frame();
    mDriver.KeyDown(ImGuiKey_Backspace);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_Backspace);
    mDriver.Frames(2);
    EXPECT_STREQ(mText, "Lantern Roa");
}

TEST_F(UITestDriverTest, TheWheelScrollsWhatIsUnderTheMouseOncePerTurn)
{
    const ImGuiWindow* rows = nullptr;
    for (ImGuiWindow* window : GImGui->Windows) {
        // ImGui builds a child window's full name from its parent's name and an ID, so "Rows" is
        // looked for as a part of it.
        if (window->ParentWindow != nullptr && std::strstr(window->Name, "Rows") != nullptr) {
            rows = window;
        }
    }
    ASSERT_NE(rows, nullptr);
    mDriver.MouseMove(rows->Rect().GetCenter());
    // Lets ImGui find the window under the mouse before the wheel turns.
    mDriver.Frame();
    mDriver.MouseWheel(-1.0f);
    mDriver.Frames(3);
    const float once = mScroll;
    EXPECT_GT(once, 0.0f);
    // More frames without a turn must not move the list again, as they would if the wheel value
    // were left set.
    mDriver.Frames(3);
    EXPECT_FLOAT_EQ(mScroll, once);
}

TEST_F(UITestDriverTest, EachFramesDrawListsHoldWhatItDrew)
{
    const ImDrawData* data = mDriver.DrawData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->Valid);
    EXPECT_FALSE(mDriver.DrawLists().empty());
    EXPECT_GT(mDriver.CountVertices(ImGui::GetColorU32(ImGuiCol_Button)), 0);
    // The focused window's title bar, a solid rectangle across its top.
    const ImRect window = mDriver.WindowRect("Inspector");
    // A title bar is as high as a framed item: the font size plus the vertical frame padding
    // twice.
    const ImRect title(window.Min, ImVec2(window.Max.x, window.Min.y + ImGui::GetFrameHeight()));
    EXPECT_TRUE(mDriver.HasFilledRect(title, ImGui::GetColorU32(ImGuiCol_TitleBgActive)));
    EXPECT_FALSE(mDriver.HasFilledRect(title, ImGui::GetColorU32(ImGuiCol_TitleBg)));
}

} // namespace
