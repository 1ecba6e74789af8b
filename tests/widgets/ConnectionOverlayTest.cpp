/*
 * Checks the lines the overlay draws between a listed object or asset and the fields that refer to
 * it while right Alt is held. A UI callback registers sources and targets just before drawing each
 * item, then calls ProcessAndClear once both windows are done. The tests set the key state, run
 * frames and look for the lines in the draw lists by colour, comparing their ends with the
 * positions the callback noted.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include "shell/ConnectionOverlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/EditorColors.h"
#include "support/UITestDriver.h"
#include "ui/ImGui_BgFX.h"

namespace {

using KS::ConnectionOverlay;

// An objects list with one row and a field window with three references to
// it, the third scrolled out of view; the overlay runs after both.
class ConnectionOverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(10, 10));
            ImGui::SetNextWindowSize(ImVec2(200, 200));
            ImGui::Begin("Objects");
            ImGui::Text("first row");
            mRow = ImGui::GetCursorScreenPos();
            // Registered at the cursor, before the row's text moves it on, so the overlay gets the
            // row's own position. Targets find their source by the same id or path.
            if (mRowShown)
                mOverlay.RegisterObjectSource(7);
            ImGui::Text("Hero");
            mFile = ImGui::GetCursorScreenPos();
            mOverlay.RegisterAssetSource("Images/hero.png");
            ImGui::Text("hero.png");
            ImGui::End();

            ImGui::SetNextWindowPos(ImVec2(300, 10));
            ImGui::SetNextWindowSize(ImVec2(200, 120));
            ImGui::Begin("Fields");
            mOverlay.RegisterAssetTarget("Images/hero.png");
            ImGui::Button("Image");
            mFields.clear();
            for (int i = 0; i < 3; ++i) {
                // Pushes the third button 400 pixels down in a window only 120 high, so it is
                // registered but out of view.
                if (i == 2)
                    ImGui::Dummy(ImVec2(10, 400));
                mFields.push_back(ImGui::GetCursorScreenPos());
                mOverlay.RegisterObjectTarget(7);
                ImGui::Button("Reference");
            }
            ImGui::End();
            mOverlay.ProcessAndClear();
        });
    }

    void RightAlt(bool down) { mDriver.IO().KeysDown[KS::ImGui_BgFX::kRightAltScanCode] = down; }

    // The foreground lines of a colour slot: each AddLine of 2 px is one quad.
    std::vector<std::pair<ImVec2, ImVec2>> Lines(int slot) const
    {
        const ImU32 colour = ImGui::GetColorU32(KS::EditorColors::Get(slot));
        std::vector<std::pair<ImVec2, ImVec2>> lines;
        for (const ImDrawList* drawn : mDriver.DrawLists()) {
            const ImVector<ImDrawVert>& v = drawn->VtxBuffer;
            for (int i = 0; i + 3 < v.Size; ++i)
                if (v[i].col == colour && v[i + 1].col == colour && v[i + 2].col == colour && v[i + 3].col == colour) {
                    // A line without smoothing is four vertices: 0 and 3 lie on either side of its
                    // start, 1 and 2 of its end. From (0,0) to (10,0) at 2 px they are (0,-1),
                    // (10,-1), (10,1) and (0,1), so the midpoints give back the two ends.
                    lines.emplace_back((v[i].pos + v[i + 3].pos) * 0.5f, (v[i + 1].pos + v[i + 2].pos) * 0.5f);
                    // With the loop's own step this moves on four vertices, so no quad is counted
                    // twice.
                    i += 3;
                }
        }
        return lines;
    }

    UITestDriver mDriver;
    ConnectionOverlay mOverlay;
    bool mRowShown = true;
    ImVec2 mRow, mFile;
    std::vector<ImVec2> mFields;
};

TEST_F(ConnectionOverlayTest, LinesAppearFromTheSecondFrameWithTheKeyAndGoWithIt)
{
    mDriver.MakeCurrent();
    // Lines() relies on plain quads, and smoothed lines have another vertex layout. The style
    // belongs to the current context, hence MakeCurrent first.
    ImGui::GetStyle().AntiAliasedLines = false;
    mDriver.Frame();
    RightAlt(true);
    mDriver.Frame();
    EXPECT_TRUE(Lines(54).empty()) << "the first frame with the key down draws nothing";
    mDriver.Frame();
    const auto lines = Lines(54);
    ASSERT_EQ(lines.size(), 2u) << "a field scrolled out of view draws no line";
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_NEAR(lines[i].first.x, mRow.x + 20, 1.0f);
        EXPECT_NEAR(lines[i].first.y, mRow.y + 10, 1.0f);
        // The lines come in the order the fields were registered, so line i ends at field i.
        EXPECT_NEAR(lines[i].second.y, mFields[i].y + 10, 1.0f);
    }
    const auto assets = Lines(56);
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_NEAR(assets[0].first.x, mFile.x + 70, 1.0f);
    EXPECT_NEAR(assets[0].first.y, mFile.y + 10, 1.0f);

    RightAlt(false);
    mDriver.Frame();
    EXPECT_TRUE(Lines(54).empty());
    EXPECT_FALSE(mOverlay.IsVisible());
}

TEST_F(ConnectionOverlayTest, ReferencesToARowNotDrawnDrawNothing)
{
    mRowShown = false;
    RightAlt(true);
    // Three frames, because the first one with the key down would draw nothing in any case.
    mDriver.Frames(3);
    EXPECT_TRUE(Lines(54).empty());
}

TEST(ConnectionOverlayEdges, AFieldAtTheWindowsVeryEdgeRegistersNothing)
{
    UITestDriver driver;
    ConnectionOverlay overlay;
    // Starts at a number the overlay would not give, so the 0 must come from the callback.
    size_t registered = 99;
    driver.SetUI([&] {
        // With no padding and no title bar the first item sits exactly on the window's corner, at
        // (100, 100).
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(100, 100));
        ImGui::Begin("Edge", nullptr, ImGuiWindowFlags_NoTitleBar);
        overlay.RegisterObjectSource(1);
        // Read before ProcessAndClear, which would empty the list and make the check pass for the
        // wrong reason.
        registered = overlay.Objects().size();
        ImGui::End();
        ImGui::PopStyleVar();
        overlay.ProcessAndClear();
    });
    // The key is held so that an empty list cannot be put down to the key being up.
    driver.IO().KeysDown[KS::ImGui_BgFX::kRightAltScanCode] = true;
    driver.Frames(3);
    EXPECT_EQ(registered, 0u);
}

} // namespace
