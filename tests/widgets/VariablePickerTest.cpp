/*
 * Feeds a fixed list of variables to a number field and checks linking by mouse, keyboard, typed
 * letters and drag and drop. The fixture installs the list as the cache's source and takes it out
 * again when the test ends. Field draws the widget with mID and mOwner, which the widget changes
 * when a variable is picked and reads again on the next frame. Tests draw the field, open the
 * picker and then find rows in the popup of a given level. Setting mID before opening stands for a
 * variable that is already linked.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/VariableField.h"
#include "widgets/VariableListCache.h"
#include "widgets/WidgetWindowTest.h"
#include "widgets/imgui_kestrine.h"

namespace {

using KS::VariableField;

constexpr uint64_t kDeep = 0x100000009ull; // wider than 32 bits; its low half is the decoy's id
constexpr uint64_t kDecoy = 9;

// Top level in this order: Score, Folder, Decoy, Apple, apricot, a separator.
::VariableRecord sRecords[] = {
    {"Score", 7, 70, 0},           {"Folder/Lives", 8, 80, 0}, {"Folder/Inner/Deep", kDeep, 90, 1},
    {"Decoy", kDecoy, 99, 0},      {"Apple", 11, 110, 0},      {"apricot", 12, 120, 0},
    {"-", 0, 0, 0},
};
::VariableNames ListAll(uint64_t, bool, bool) { return {sRecords, int32_t(std::size(sRecords))}; }
// There is nothing to free, since ListAll hands out a pointer to the static records.
void ReleaseNone(::VariableNames) {}

class VariablePickerTest : public WidgetWindowTest {
protected:
    VariablePickerTest() : WidgetWindowTest("Picker", ImVec2(0, 0), ImVec2(400, 500))
    {
        KS::VariableListCache::SetSource(ListAll, ReleaseNone);
        // These settings are static and outlast a test, so a path left by an earlier one could
        // open folders here.
        VariableField::sCurrentPathSettings.clear();
        ResetTypeahead();
    }
    ~VariablePickerTest() override { KS::VariableListCache::SetSource(nullptr, nullptr); }

    void Field()
    {
        VariableField::NumberFieldData data;
        data.variableMode = 0;
        // The text result is not used; the link comes back through mID and mOwner.
        std::string out;
        mResult = VariableField::FloatField("Speed", 1.0f, VariableField::Context{5, 0}, mID, mOwner, out, data);
        // mResult is replaced on each frame, so the last result other than none is kept apart for
        // checks made some frames after the edit.
        if (mResult != KS::FIELD_EDIT_NONE)
            mLastResult = mResult;
    }
    void ShowField(int frames = 2) { Show([this] { Field(); }, frames); }
    void OpenPicker()
    {
        ImRect button;
        // A failed assertion here leaves this helper only; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(FindLabel("##_0_0_combo", &button));
        mDriver.Click(button.GetCenter());
        mDriver.Frames(2);
    }
    // The row of that name and index in the picker level's popup.
    bool FindRow(int level, int index, const char* name, ImRect* rect)
    {
        char popup[16];
        std::snprintf(popup, sizeof(popup), "##KSCombo_%02d", level);
        ImGuiWindow* window = mDriver.FindWindow(popup);
        // ImGui keeps a popup's window object after it closes, so finding the name is not enough:
        // the window must also be active.
        if (window == nullptr || !window->Active)
            return false;
        // Follows the way ImGui nests IDs: the index is hashed onto the window's ID and the name
        // onto that result. Both must match, so a right name with a wrong index finds nothing.
        const ImGuiID row = ImHashStr(name, 0, ImHashData(&index, sizeof(index), window->ID));
        return mDriver.FindItemRect(popup, row, rect);
    }
    int OpenPopups() const { return mDriver.Context()->OpenPopupStack.Size; }

    uint64_t mID = 0;
    uint64_t mOwner = 0;
    KS::FieldEditResult mResult = KS::FIELD_EDIT_NONE;
    KS::FieldEditResult mLastResult = KS::FIELD_EDIT_NONE;
};

TEST_F(VariablePickerTest, AVariableClickedAtAnyDepthLinksAndClosesEveryLevel)
{
    // The index counts within one level, not within sRecords: Folder is 1 because Score is 0,
    // Inner is 1 after Lives, and Deep is 0 inside Inner.
    struct Row {
        const char* name;
        int index;
    };
    struct Case {
        std::vector<Row> rows;
        uint64_t id, owner;
    } cases[] = {
        {{{"Score", 0}}, 7, 70},
        {{{"Folder", 1}, {"Lives", 0}}, 8, 80},
        {{{"Folder", 1}, {"Inner", 1}, {"Deep", 0}}, kDeep, 90},
    };
    for (const Case& c : cases) {
        // Without this the link from the previous case would still be set, and the picker would
        // open on that variable's folder.
        mID = 0;
        mOwner = 0;
        mLastResult = KS::FIELD_EDIT_NONE;
        ShowField();
        OpenPicker();
        for (size_t level = 0; level < c.rows.size(); ++level) {
            ImRect row;
            ASSERT_TRUE(FindRow(int(level), c.rows[level].index, c.rows[level].name, &row))
                << c.rows[level].name << " at level " << level << " of " << c.rows.back().name;
            EXPECT_EQ(mID, 0u) << "opening folders links nothing";
            mDriver.Click(row.GetCenter());
            mDriver.Frame(); // a new popup takes its first row as the keyboard's

        }
        EXPECT_EQ(mID, c.id) << c.rows.back().name;
        EXPECT_EQ(mOwner, c.owner) << c.rows.back().name;
        EXPECT_EQ(mLastResult, KS::FIELD_EDIT_COMMITTED) << c.rows.back().name;
        mDriver.Frame();
        EXPECT_EQ(OpenPopups(), 0) << c.rows.back().name;
        EXPECT_TRUE(VariableField::sCurrentPathSettings["##_0_path"].openPath.empty());
    }
}

TEST_F(VariablePickerTest, AWideLinkedIdOpensOnItsFolderNotOnItsLowHalf)
{
    mID = kDeep;
    mOwner = 90;
    ShowField();
    OpenPicker();
    // The three popups are the top level, Folder and Inner. The path also has three entries, but
    // its last one is the variable itself, which opens no popup.
    EXPECT_EQ(OpenPopups(), 3) << "the folders on the way to the linked variable are open";
    const auto& path = VariableField::sCurrentPathSettings["##_0_path"].openPath;
    EXPECT_EQ(path, (std::vector<std::string>{"Folder", "Inner", "Deep"}));
    Press(ImGuiKey_Enter);
    EXPECT_EQ(OpenPopups(), 0) << "Enter on the highlighted variable closes the picker";
    // An id cut to 32 bits would have become 9 and linked Decoy.
    EXPECT_EQ(mID, kDeep);
    EXPECT_EQ(mOwner, 90u);
}

TEST_F(VariablePickerTest, EscapeClosesEveryLevelAndForgetsThePath)
{
    ShowField();
    OpenPicker();
    ImRect folder;
    ASSERT_TRUE(FindRow(0, 1, "Folder", &folder));
    mDriver.Click(folder.GetCenter());
    EXPECT_EQ(OpenPopups(), 2);
    // One press has to close both the folder and the top level, and link nothing on the way.
    Press(ImGuiKey_Escape);
    EXPECT_EQ(OpenPopups(), 0);
    EXPECT_TRUE(VariableField::sCurrentPathSettings["##_0_path"].openPath.empty());
    EXPECT_EQ(mID, 0u);
}

TEST_F(VariablePickerTest, TypedLettersPickTheLongestCaseInsensitiveStartAndAPauseStartsAWord)
{
    ShowField();
    OpenPicker();
    struct Step {
        const char* typed;
        int pauseFrames;
        uint64_t id;
    } steps[] = {
        {"AP", 0, 11},  // Apple and apricot share two letters: the first wins
        {"r", 0, 12},   // "apr"
        {"s", 40, 7},   // after more than half a second: "s"
    };
    for (const Step& s : steps) {
        // With no frames in between, "r" joins "AP" and the search moves from Apple to apricot.
        // Forty frames at 60 a second are about 0.67 s, so "s" starts afresh and finds Score.
        mDriver.Frames(s.pauseFrames);
        mDriver.Text(s.typed);
        mDriver.Frame();
        // The match is linked as soon as it is typed, with no Enter needed.
        EXPECT_EQ(mID, s.id) << s.typed;
    }
}

// Adds nothing to its base; it groups the drop tests under a suite name of their own.
class VariableDropTest : public VariablePickerTest {};

TEST_F(VariableDropTest, ADroppedRowLinksOnlyARecordOfItsIdAndSourceAndTakesItsOwner)
{
    struct Case {
        uint64_t rowID;
        int32_t source;
        uint64_t id, owner;
    } cases[] = {
        {8, 0, 8, 80},
        {kDeep, 1, kDeep, 90},     // all 64 bits, owner from our own record
        {8, 1, 0, 0},              // no variable 8 in that source
        {uint64_t(-1), 0, 0, 0},   // a folder row
        {0, 0, 0, 0},
        {12345, 0, 0, 0},          // not visible from this object
    };
    for (const Case& c : cases) {
        mID = 0;
        mOwner = 0;
        KS::DragDrop::DragDropData row;
        row.id = c.rowID;
        row.number = c.source;
        // The same text goes with each id, so a link made by name would show up as variable 8. No
        // owner is put in the row either, so the expected one has to come from the list.
        row.text = "Folder/Lives";
        // The content keeps its own copy of the encoded row, so each case has to install it again.
        ShowWithSource(KS::DragPayloads::kVariableRow, row.Encode(), [this] { Field(); });
        DropOn("##_0_slider");
        EXPECT_EQ(mID, c.id) << c.rowID << " from " << c.source;
        EXPECT_EQ(mOwner, c.owner) << c.rowID << " from " << c.source;
    }
}

} // namespace
