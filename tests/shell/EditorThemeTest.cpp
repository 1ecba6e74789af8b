/*
 * Checks the editor's own colour table and the theme that fills both it and ImGui's style. The
 * table is shared by the whole process and starts out light; switching the mode refills it, and
 * EditorTheme::Apply also copies some of ImGui's colours into it. Because of that sharing, tests
 * that switch to dark go back to light at their end, and the test of the untouched table runs in a
 * process of its own.
 */
#include "shell/EditorTheme.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "shell/EditorColors.h"
#include "support/UITestDriver.h"
#include "ui/StyleExtras.h"

namespace KS {
namespace {

void ExpectColour(const ImVec4& actual, const ImVec4& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
    EXPECT_FLOAT_EQ(actual.w, expected.w);
}

TEST(EditorColorsTest, TheFirstLookUpSeesTheLightPalette)
{
    // A fresh process: the shared table has not been touched by another test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style runs the test binary anew for the child, so its table is untouched. The
    // child reports through its exit code, which is 0 only if the mode is light and both colours
    // already have their light values.
    EXPECT_EXIT(
        {
            const ImVec4 text = EditorColors::Get(EditorColors::DebugLogInfo);
            const ImVec4 canvas = EditorColors::Get(59);
            std::exit(!EditorColors::IsDarkMode() && text.x == 0.0f && canvas.x == 0.5f ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(EditorColorsTest, ActionCategoriesOutsideOneToEightUseTheNoneSlot)
{
    // Categories 1 to 8 map to 44 plus the category, so 8 gives 52. Without the upper bound 9
    // would give 53; it falls back to 44 like 0 and the negative one.
    const std::pair<int, int> cases[] = {{0, 44}, {9, 44}, {-1, 44}, {1, 45}, {8, 52}, {1000, 44}};
    for (const auto& [category, slot] : cases) {
        EXPECT_EQ(EditorColors::ActionCategoryToActionColor(category), slot) << category;
    }
}

TEST(EditorColorsTest, ForegroundAndBackgroundSwapWithTheMode)
{
    ImVec4 foreground, background;
    EditorColors::SetLightMode();
    EditorColors::MakeFgBgColors(ImVec4(1, 0, 0.4f, 1), foreground, background);
    // In light mode the foreground is half the colour, so 0.4 becomes 0.2, and the background lies
    // halfway to white, so 0.4 becomes 0.7. Alpha stays 1.
    ExpectColour(foreground, ImVec4(0.5f, 0, 0.2f, 1));
    ExpectColour(background, ImVec4(1.0f, 0.5f, 0.7f, 1));
    EditorColors::SetDarkMode();
    // The overload taking three floats has to agree with the one taking a vector.
    EditorColors::MakeFgBgColors(1, 0, 0.4f, foreground, background);
    ExpectColour(foreground, ImVec4(1.0f, 0.5f, 0.7f, 1));
    ExpectColour(background, ImVec4(0.5f, 0, 0.2f, 1));
    EditorColors::SetLightMode();
}

TEST(EditorColorsTest, SlotsOutsideTheTableAreIgnored)
{
    EditorColors::SetLightMode();
    EditorColors::Set(-1, ImVec4(1, 1, 1, 1));
    // kCount is the first index past the end, so this write has to be dropped, and reading the
    // same index gives all zeros.
    EditorColors::Set(EditorColors::kCount, ImVec4(1, 1, 1, 1));
    ExpectColour(EditorColors::Get(EditorColors::kCount), ImVec4(0, 0, 0, 0));
    EditorColors::Set(17, ImVec4(0.1f, 0.2f, 0.3f, 1));
    ExpectColour(EditorColors::Get(17), ImVec4(0.1f, 0.2f, 0.3f, 1));
    // Setting the mode again refills the table, and the colour put into slot 17 by hand is lost.
    EditorColors::SetLightMode();
    ExpectColour(EditorColors::Get(17), ImVec4(0.933f, 0, 0, 1));
}

TEST(EditorThemeTest, DarkBrightensTheDebugLogTagsAndMirrorsImGuiColours)
{
    // Apply writes into ImGui's style, which exists only within a context, so the driver has to be
    // created first.
    UITestDriver driver;
    EditorTheme::Apply(true);
    // A reference, so after the second Apply the same name shows the light values.
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_TRUE(EditorColors::IsDarkMode());
    // The light value is 0.5, 0, 0. Only channels above 0 are raised, so the red becomes 1 and the
    // zeros stay, which keeps the tag a pure red.
    ExpectColour(EditorColors::Get(EditorColors::DebugLogError), ImVec4(1.0f, 0, 0, 1));
    // Trigger's channels are all above 0: each gains 0.5, capped at 1.
    ExpectColour(EditorColors::Get(34), ImVec4(1.0f, 1.0f, 1.0f, 1));
    ExpectColour(EditorColors::Get(EditorColors::DebugLogStart), ImVec4(0.627f, 0.627f, 0.627f, 1));
    // Compared with the style instead of with numbers, because the point is that the two tables
    // agree.
    ExpectColour(EditorColors::Get(EditorColors::SelectableText), style.Colors[ImGuiCol_Text]);
    ExpectColour(EditorColors::Get(EditorColors::FocusedSelection), style.Colors[ImGuiCol_HeaderActive]);
    ExpectColour(EditorColors::Get(EditorColors::LinkText), ImVec4(0.25f, 0.61f, 1, 1));
    // Named otherwise in this ImGui, or kept in the extra table.
    ExpectColour(style.Colors[ImGuiCol_TabActive], ImVec4(0.12f, 0.12f, 0.12f, 1));
    ExpectColour(style.Colors[ImGuiCol_NavHighlight], ImVec4(0.1f, 0.66f, 1, 0.5f));
    ExpectColour(StyleExtras::GetColor(StyleExtras::DockingEmptyBg), ImVec4(0.16f, 0.16f, 0.16f, 1));
    EXPECT_FLOAT_EQ(StyleExtras::GetDockingSeparatorSize(), 1.0f);
    EXPECT_FLOAT_EQ(style.WindowRounding, 4.0f);
    EXPECT_FLOAT_EQ(style.FramePadding.x, 8.0f);
    EXPECT_EQ(style.WindowMenuButtonPosition, ImGuiDir_None);
    // Dark: the border is lighter than the window; light: darker.
    EXPECT_GT(style.Colors[ImGuiCol_Border].x, style.Colors[ImGuiCol_WindowBg].x);
    // Besides testing the light side, this leaves the shared table light for the tests that
    // follow.
    EditorTheme::Apply(false);
    EXPECT_LT(style.Colors[ImGuiCol_Border].x, style.Colors[ImGuiCol_WindowBg].x);
    ExpectColour(EditorColors::Get(EditorColors::DebugLogError), ImVec4(0.5f, 0, 0, 1));
    ExpectColour(StyleExtras::GetColor(StyleExtras::DockingPreview), ImVec4(0, 0.48f, 1, 0.35f));
}

TEST(EditorThemeTest, EveryThemeColourIsFound)
{
    const char* names[] = {"Text", "CheckboxSelectedBg", "TabDimmedSelectedOverline", "UnsavedMarker",
                           "ModalWindowDimBg"};
    for (const char* name : names) {
        ImVec4 colour;
        EXPECT_TRUE(EditorTheme::Find(name, false, colour)) << name;
    }
    ImVec4 colour;
    // An unknown name is reported through the return value, so a misspelt one can be noticed.
    EXPECT_FALSE(EditorTheme::Find("NoSuchColour", false, colour));
}

} // namespace
} // namespace KS
