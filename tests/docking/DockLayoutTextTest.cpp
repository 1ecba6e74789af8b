/*
 * Checks the cleaning of saved layout text before ImGui's ini reader gets it. One test runs pairs
 * of input and expected output through Sanitize as plain text; the other hands a cleaned layout to
 * ImGui and draws a frame, to see that the entry after the dropped one still applies.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <string>

#include "shell/DockLayoutText.h"
#include "support/UITestDriver.h"

namespace KS {
namespace {

using Dock::DockLayoutText;

struct SanitizeCase {
    const char* name;
    // A std::string, since one case holds a NUL that would end a C string; the length given there,
    // 26, takes in everything but the last newline.
    std::string text;
    std::string kept;
};

// A table header's second number is its column count: 1 and 64 stay, while -5, 0 and 65 go, along
// with the lines up to the next header.
const SanitizeCase kCases[] = {
    {"sound entries kept", "[Docking][Data]\nNode ID=0x1 Parent=0x0\n[Window][Stage]\nPos=1,2\n",
     "[Docking][Data]\nNode ID=0x1 Parent=0x0\n[Window][Stage]\nPos=1,2\n"},
    {"negative columns dropped with their lines", "[Table][0x00000001,-5]\nColumn 0 Width=5\n[Window][Stage]\nPos=1,2\n",
     "[Window][Stage]\nPos=1,2\n"},
    {"no columns", "[Table][0x00000001,0]\nColumn 0 Width=5\n", ""},
    {"more columns than a table has", "[Table][0x00000001,65]\n[Table][0x00000002,100000000]\n", ""},
    {"columns within bounds", "[Table][0x00000001,1]\n[Table][0x00000002,64]\nColumn 63 Width=5\n",
     "[Table][0x00000001,1]\n[Table][0x00000002,64]\nColumn 63 Width=5\n"},
    {"a name the reader ignores", "[Table][garbage]\n", "[Table][garbage]\n"},
    {"split at carriage returns as the reader splits", "a\r[Table][0x1,-1]\rColumn 0\r\n[Window][X]\r",
     "a\n[Window][X]\n"},
    {"a type cut by a NUL is still a table", std::string("[Table\0x][0x1,-1]\nColumn 0\n", 26), ""},
    {"an unfinished header is a plain line", "[Table][0x1,-1\n", "[Table][0x1,-1\n"},
};

TEST(DockLayoutTextTest, LeavesOutWhatTheReaderCannotTake)
{
    for (const SanitizeCase& test : kCases) {
        EXPECT_EQ(DockLayoutText::Sanitize(test.text), test.kept) << test.name;
    }
}

// Without the sanitizer this ImGui's table reader writes through a null pointer.
TEST(DockLayoutTextTest, ADamagedTableEntryLoadsAsNone)
{
    UITestDriver driver;
    const std::string layout = DockLayoutText::Sanitize("[Table][0x00000001,-5]\nColumn 0 Width=5\n[Window][Stage]\nPos=10,20\n");
    // Loaded before Stage is first begun, because ImGui gives a window its saved place when it
    // creates it.
    ImGui::LoadIniSettingsFromMemory(layout.data(), layout.size());
    driver.SetUI([] {
        ImGui::Begin("Stage");
        ImGui::End();
    });
    driver.Frame();
    ASSERT_NE(driver.FindWindow("Stage"), nullptr);
    EXPECT_EQ(driver.FindWindow("Stage")->Pos.x, 10.0f);
}

} // namespace
} // namespace KS
