/*
 * Draws the fields of a test record in an ImGui window and checks what simulated clicks, typing
 * and drags write into their cells. The base fixture owns the cells, draws them through a pane and
 * remembers the last edit result; derived fixtures add drag sources, captured text or a loaded
 * project with lists. Variable names come from small static listings installed in the shared list
 * cache, which the fixture's destructor resets. Tests that install an editor or an opener in the
 * widget services withdraw it at their end. The merge, show-if and indirect option rules are
 * checked by direct calls without the fixture.
 */
#define IMGUI_DEFINE_MATH_OPERATORS
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/ListCommands.h"
#include "core/FieldInstance.h"
#include "shell/ConnectionOverlay.h"
#include "shell/EditorUI.h"
#include "shell/Pane.h"
#include "support/EditorTestRoot.h"
#include "support/FieldTestRecord.h"
#include "ui/ImGui_BgFX.h"
#include "widgets/DragDrop.h"
#include "widgets/DragPayloads.h"
#include "widgets/EditField.h"
#include "widgets/ReferenceFields.h"
#include "widgets/VariableField.h"
#include "widgets/VariableListCache.h"
#include "widgets/WidgetServices.h"
#include "widgets/WidgetWindowTest.h"

namespace {

using KS::FieldEditResult;
using KS::FieldInfo;
using KS::FieldInstance;
using KS::FieldType;
using KS::VariableField;

using namespace FieldTestRecord;
uint32_t Code(const char* t) { return KS::StringToFieldID(t); }
const int kCount = FieldCount();

class TestPane : public KS::Pane {
public:
    TestPane() : Pane("Props", 1, true) {}
};

class PropertyEditorTest : public WidgetWindowTest {
protected:
    // Making the cells here and not in SetUp lets a derived fixture override SetUp without calling
    // the base one, as ListFieldTest does.
    PropertyEditorTest() : WidgetWindowTest("Props", ImVec2(0, 0), ImVec2(600, 700))
    {
        mCells = KS::InitializeFields(&kRecord);
    }
    // Runs after a failed assertion too, so a listing installed by one test does not reach the
    // next.
    ~PropertyEditorTest() override
    {
        KS::DestroyFields(mCells, &kRecord);
        KS::VariableListCache::SetSource(nullptr, nullptr);
    }

    // Draws the fields without a header each frame, merging into mResult.
    void ShowFields(int frames = 1)
    {
        // Later driver frames draw this content again, so mResult is overwritten frame by frame. A
        // click spans several frames, which is why tests read mLastResult: it keeps the last
        // result that was not NONE.
        Show([this] {
            mResult = mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, 0, kCount);
            if (mResult != KS::FIELD_EDIT_NONE)
                mLastResult = mResult;
            // ImGui applies a requested scroll at the next frame's start, so the fields need more
            // than one frame to reach their final place.
            if (mScrollToEnd)
                ImGui::SetScrollY(ImGui::GetScrollMaxY());
        }, frames);
    }
    bool FindId(ImGuiID id, ImRect* rect) { return mDriver.FindItemRect("Props", id, rect); }
    // Replaces a text field's contents: a click gives it focus, Ctrl+A selects the old text, the
    // typed text takes its place and Enter commits it. The ASSERT leaves just this helper when the
    // label is not found; the calling test carries on.
    void Type(const char* label, const char* text)
    {
        mDriver.Frame();
        ImRect field;
        ASSERT_TRUE(FindLabel(label, &field)) << label;
        mDriver.Click(field.GetCenter());
        mDriver.KeyDown(ImGuiKey_A);
        mDriver.Modifiers(true, false, false, false);
        mDriver.Frame();
        mDriver.KeyUp(ImGuiKey_A);
        mDriver.Modifiers(false, false, false, false);
        mDriver.Text(text);
        mDriver.Frame();
        Press(ImGuiKey_Enter);
    }

    TestPane mPane;
    FieldInstance* mCells = nullptr;
    FieldEditResult mResult = KS::FIELD_EDIT_NONE;
    // ShowFields does not reset this, so a test that expects NONE after an earlier edit must set
    // it back itself.
    FieldEditResult mLastResult = KS::FIELD_EDIT_NONE;
    bool mScrollToEnd = false;
};

TEST(PropertyEditorRules, MergeKeepsACommitAndTheFirstChange)
{
    using R = FieldEditResult;
    struct Case {
        std::vector<R> results;
        R merged;
    } cases[] = {
        {{KS::FIELD_EDIT_CHANGED, KS::FIELD_EDIT_COMMITTED, KS::FIELD_EDIT_CHANGED}, KS::FIELD_EDIT_COMMITTED},
        {{KS::FIELD_EDIT_CHANGED, KS::FIELD_EDIT_NONE}, KS::FIELD_EDIT_CHANGED},
        {{KS::FIELD_EDIT_COMMITTED, KS::FIELD_EDIT_CHANGED}, KS::FIELD_EDIT_COMMITTED},
        {{KS::FIELD_EDIT_NONE, KS::FIELD_EDIT_NONE}, KS::FIELD_EDIT_NONE},
    };
    for (const Case& c : cases) {
        // Folding starts from NONE. In the first case the result goes to CHANGED, then to
        // COMMITTED, and the last CHANGED does not lower it again.
        R merged = KS::FIELD_EDIT_NONE;
        for (R r : c.results)
            merged = KS::Pane::MergeFieldResult(merged, r);
        EXPECT_EQ(merged, c.merged);
    }
}

TEST(PropertyEditorRules, ShowIfReadsTheControllingValueByItsType)
{
    const int32_t one[] = {1};
    const int32_t none[] = {-1};
    const FieldInfo floatField{Code("a"), "A", FieldType::kFloat};
    const FieldInfo stringField{Code("b"), "B", FieldType::kString};
    // The last three values name the controlling field, the values that show this one, and how
    // many of them there are. Here field C is shown while A reads as 1.
    const FieldInfo showOne{Code("c"), "C", FieldType::kInteger, nullptr, 0, Code("a"), one, 1};
    const FieldInfo showNone{Code("d"), "D", FieldType::kInteger, nullptr, 0, Code("b"), none, 1};
    FieldInstance controller{};
    FieldInstance cell{};
    // The cell points at its controller's cell and at that field's description; the description's
    // type decides how the value is read.
    cell.showIfCell = &controller;
    cell.showIfField = &floatField;
    controller.value.floatValue = 1.9f;
    EXPECT_FALSE(KS::Pane::FieldHiddenByDependencies(showOne, cell)) << "1.9 truncates to 1";
    controller.value.floatValue = 2.0f;
    EXPECT_TRUE(KS::Pane::FieldHiddenByDependencies(showOne, cell));

    cell.showIfField = &stringField;
    // The text is not parsed: although it spells 1, it does not match the list that holds 1, while
    // the list that holds -1 accepts it.
    controller.value.text = "1";
    EXPECT_TRUE(KS::Pane::FieldHiddenByDependencies(showOne, cell)) << "a text controls only as -1";
    EXPECT_FALSE(KS::Pane::FieldHiddenByDependencies(showNone, cell));

    // A controller that is itself hidden hides whatever its value.
    FieldInstance grand{};
    // 5.0 reads as 5, which is not in the list of the controller, so the controller is hidden.
    // Without that rule showNone would appear here, since its controller's text reads as -1.
    grand.value.floatValue = 5.0f;
    controller.showIfCell = &grand;
    controller.showIfField = &floatField;
    const FieldInfo hiddenController{Code("b"), "B", FieldType::kString, nullptr, 0, Code("a"), one, 1};
    cell.showIfField = &hiddenController;
    EXPECT_TRUE(KS::Pane::FieldHiddenByDependencies(showNone, cell));
}

TEST_F(PropertyEditorTest, EveryTypeDrawsAndEveryRowIsClosed)
{
    ShowFields(3);
    // An open row left over would mean that some field began a row without ending it.
    EXPECT_EQ(VariableField::OpenRowCount(), 0u);
    EXPECT_EQ(mResult, KS::FIELD_EDIT_NONE);
    ImRect rect;
    // The number in a widget's label is the field's index in the record, so this is field 0 and
    // the next lookup is field 19.
    EXPECT_TRUE(FindLabel("##_0_slider", &rect));
    EXPECT_FALSE(FindLabel("##_19_slider", &rect)) << "shown only in mode 1";
    // The list field controls field 19, so changing its value is enough to make the slider appear
    // in the next frame drawn.
    mCells[kList].value.intValue = 1;
    ShowFields();
    EXPECT_TRUE(FindLabel("##_19_slider", &rect));
}

TEST_F(PropertyEditorTest, FieldRangesStopAtTheTable)
{
    int last = -1;
    ImRect rect;
    struct Case {
        int first, last;
        bool drawsCount, drawsSpeed;
    } cases[] = {{0, 1000, true, true}, {kCount, kCount, false, false}, {1, 0, false, false}, {1, 1, false, true}};
    // Both ends of a range are inclusive: 1 to 1 draws the speed field alone, while 1 to 0 is
    // empty. ShowFields depends on the upper limit being cut, as it passes kCount, one past the
    // last index.
    for (const Case& c : cases) {
        Show([&] { mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, c.first, c.last); });
        EXPECT_EQ(FindLabel("##_0_slider", &rect), c.drawsCount) << c.first << ".." << c.last;
        EXPECT_EQ(FindLabel("##_1_slider", &rect), c.drawsSpeed) << c.first << ".." << c.last;
    }
    (void)last;
}

TEST_F(PropertyEditorTest, ArrayButtonsStopAtCapacityLessOneAndAtZero)
{
    ShowFields();
    const ImGuiID window = mDriver.FindWindow("Props")->ID;
    const int field = kArray;
    // The plus and minus labels do not tell which array they belong to, so their ids are built
    // under the field's index, hashed with the window's id as PushID does with a number.
    const ImGuiID buttons = ImHashData(&field, sizeof(field), window);
    struct Case {
        const char* button;
        int before, after;
        FieldEditResult result;
    } cases[] = {
        {"+", 254, 255, KS::FIELD_EDIT_COMMITTED},
        {"+", 255, 255, KS::FIELD_EDIT_NONE},
        {"-", 1, 0, KS::FIELD_EDIT_COMMITTED},
        {"-", 0, 0, KS::FIELD_EDIT_NONE},
    };
    for (const Case& c : cases) {
        // Each case sets the count directly, so the limits are reached without hundreds of clicks.
        // Resetting the result matters for the cases at a limit, which would otherwise still see
        // the commit of the case before.
        mCells[kArray].elementCount = c.before;
        mLastResult = KS::FIELD_EDIT_NONE;
        mScrollToEnd = true;
        ShowFields(3);
        ImRect rect;
        ASSERT_TRUE(FindId(ImHashStr(c.button, 0, buttons), &rect)) << c.button;
        mDriver.Click(rect.GetCenter());
        EXPECT_EQ(mCells[kArray].elementCount, c.after) << c.button << " at " << c.before;
        EXPECT_EQ(mLastResult, c.result) << c.button << " at " << c.before;
    }
}

TEST_F(PropertyEditorTest, AnElementTakesFieldTimes256PlusItsIndex)
{
    mCells[kArray].elementCount = 6;
    ShowFields(2);
    char table[64];
    std::snprintf(table, sizeof(table), "##_Items_%u_table", kRecord.fields[kArray].id);
    // The elements live inside a table whose id seeds theirs. The table is named by the field's
    // id, while the elements are numbered from the field's index.
    const ImGuiID tableID = mDriver.ItemId("Props", table);
    ImRect rect;
    // The array is field 3, and 3 times 256 is 768, so the sixth element, with index 5, is 773.
    // 774 would be index 6, one past the count.
    EXPECT_TRUE(FindId(ImHashStr("##_773_slider", 0, tableID), &rect));
    EXPECT_FALSE(FindId(ImHashStr("##_774_slider", 0, tableID), &rect)) << "only six elements";
}

TEST_F(PropertyEditorTest, AHostileElementCountDrawsAtMostTheCapacity)
{
    mCells[kArray].elementCount = 100000;
    ShowFields();
    // The rows must balance even though the count is far larger than what gets drawn.
    EXPECT_EQ(VariableField::OpenRowCount(), 0u);
    mCells[kList].value.intValue = 9;
    mCells[kDynamic].dynamicOptions = kChoices;
    mCells[kDynamic].dynamicOptionsSize = 13; // not a whole number of entries
    mCells[kDynamic].value.intValue = 2;
    ShowFields(2);
    EXPECT_EQ(mCells[kList].value.intValue, 9) << "an index outside the options is shown, not changed";
    // Puts a plain count back before the fixture's destructor hands the cells to DestroyFields.
    mCells[kArray].elementCount = 0;
}

TEST_F(PropertyEditorTest, TypedTextLandsInTheCellAndIsMarkedModified)
{
    ShowFields();
    Type("##_4_text", "hello");
    ASSERT_NE(mCells[kString].value.text, nullptr);
    EXPECT_STREQ(mCells[kString].value.text, "hello");
    // The flag belongs to the cell and is separate from the result, which tells the caller about
    // the edit just once.
    EXPECT_EQ(mCells[kString].modified, 1);
    EXPECT_EQ(mLastResult, KS::FIELD_EDIT_COMMITTED);
}

::VariableRecord sRecords[] = {{"Score", 7, 70, 0}, {"Folder/Lives", 8, 80, 0}};
// Counts the calls to ListTwo. Several tests install that listing, so a test that reads the count
// must set it to zero first.
int sListings = 0;
::VariableNames ListTwo(uint64_t, bool, bool)
{
    ++sListings;
    return {sRecords, 2};
}
// There is nothing to free, because the listings point into static arrays.
void ReleaseNone(::VariableNames) {}

TEST_F(PropertyEditorTest, TypingANumberIntoALinkedFieldUnlinksIt)
{
    KS::VariableListCache::SetSource(ListTwo, ReleaseNone);
    // Mode 0 gives the number field a text box, which is why the label typed into below ends in
    // text and not in slider. Id 8 links the cell to Folder/Lives in the listing.
    mCells[kInt].numericMode = 0;
    mCells[kInt].variableID = 8;
    ShowFields();
    Type("##_0_text", "12");
    // An id of 0 means no link, so the typed 12 stands as the cell's own value.
    EXPECT_EQ(mCells[kInt].variableID, 0u);
    EXPECT_EQ(mCells[kInt].value.intValue, 12);
}

// With right Alt held the fields that refer to something register where they are drawn, so the
// overlay's lines reach them.
TEST_F(PropertyEditorTest, ReferringFieldsAreTargetsOfTheConnectionOverlay)
{
    KS::EditorUI editor;
    KS::WidgetServices::SetEditorUI(&editor);
    KS::VariableListCache::SetSource(ListTwo, ReleaseNone);
    mCells[kInt].numericMode = 0;
    mCells[kInt].variableID = 8;
    mCells[kObject].value.objectID = 7;
    mCells[kAsset].value.text = "Images/hero.png";
    KS::ConnectionOverlay& overlay = editor.GetConnectionOverlay();
    bool process = true;
    Show([&] {
        mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, 0, kCount);
        // The first frame with the key down processes the overlay and makes it visible. The second
        // leaves out this call, because clearing would empty the collected targets before the test
        // can count them.
        if (process)
            overlay.ProcessAndClear();
    });
    // The key is set directly in the IO array by its scan code and stays down over both frames.
    mDriver.IO().KeysDown[KS::ImGui_BgFX::kRightAltScanCode] = true;
    mDriver.Frame();
    ASSERT_TRUE(overlay.IsVisible());
    process = false;
    mDriver.Frame();
    mDriver.IO().KeysDown[KS::ImGui_BgFX::kRightAltScanCode] = false;
    EXPECT_EQ(overlay.Variables().count(8), 1u) << "the linked number field";
    EXPECT_EQ(overlay.Objects().count(7), 1u) << "the object reference";
    EXPECT_EQ(overlay.Assets().count("Images/hero.png"), 1u) << "the asset reference";
    // The services hold a pointer to the local editor, so it is withdrawn before the editor goes
    // out of scope.
    KS::WidgetServices::SetEditorUI(nullptr);
}

TEST_F(PropertyEditorTest, TypedNumbersAreClampedOrRefused)
{
    KS::VariableListCache::SetSource(ListTwo, ReleaseNone);
    // Integers beyond 32 bits stop at the nearest limit. A lone minus sign is no number, so the
    // float keeps its 2.5, while -4.5 is taken as typed.
    struct Case {
        int field;
        const char* typed;
        int32_t integer;
        float number;
    } cases[] = {
        {kInt, "99999999999", INT32_MAX, 0.0f},
        {kInt, "-99999999999", INT32_MIN, 0.0f},
        {kFloatField, "-", 0, 2.5f},
        {kFloatField, "-4.5", 0, -4.5f},
    };
    for (const Case& c : cases) {
        mCells[kInt].value.intValue = 0;
        mCells[kFloatField].value.floatValue = 2.5f;
        // Typing a number removes a cell's link, so both cells are linked again before each case.
        for (int f : {int(kInt), int(kFloatField)}) {
            mCells[f].numericMode = 0;
            mCells[f].variableID = 7;
        }
        ShowFields();
        char label[32];
        std::snprintf(label, sizeof(label), "##_%d_text", c.field);
        Type(label, c.typed);
        if (c.field == kInt)
            EXPECT_EQ(mCells[kInt].value.intValue, c.integer) << c.typed;
        else
            EXPECT_EQ(mCells[kFloatField].value.floatValue, c.number) << c.typed;
    }
}

TEST_F(PropertyEditorTest, VariablesAreListedOncePerFrameWhateverTheFieldCount)
{
    KS::VariableListCache::SetSource(ListTwo, ReleaseNone);
    mCells[kInt].numericMode = 0;
    mCells[kFloatField].numericMode = 0;
    sListings = 0;
    ShowFields(3);
    // Two number fields over three frames would give six listings if each field asked for its own;
    // three means that they share one per frame.
    EXPECT_EQ(sListings, 3);
}

TEST(IndirectOptions, ListsHoldTheReferencesThenTheChannels)
{
    UITestDriver driver;
    driver.MakeCurrent();
    const KS::IndirectOptionsBuilder builder;
    EXPECT_EQ(builder.List(0).size(), 15u);
    EXPECT_EQ(builder.List(1).size(), 16u);
    EXPECT_EQ(builder.List(2).size(), 13u);
    EXPECT_EQ(builder.List(3).size(), 14u);
    EXPECT_STREQ(builder.List(0)[0].name, "(none)");
    // The ids are small negative numbers held in an unsigned type, and -1 as a result means that
    // the list has no such row. List 3 lacks -3, while list 0 has -6 at row 5.
    EXPECT_EQ(KS::FindIndirectIndex(uint64_t(-3), builder.List(3).data(), int(builder.List(3).size())), -1);
    EXPECT_EQ(KS::FindIndirectIndex(uint64_t(-6), builder.List(0).data(), int(builder.List(0).size())), 5);
    EXPECT_EQ(KS::FindIndirectIndex(0, builder.List(2).data(), int(builder.List(2).size())), -1)
        << "a cell's 0 names no separator";
}

TEST_F(PropertyEditorTest, TheValueColumnFollowsTheWidestLabelOfTheLastFrame)
{
    // The expected indents keep the label column between 30 and 40 percent of the width. At 300
    // wide, a label of 50 is raised to 90 and one of 150 is cut to 120; at 100 wide the same 150
    // is cut to 40.
    struct Case {
        float available, learnt, indent;
    } cases[] = {{300, 50, 90}, {300, 150, 120}, {100, 150, 40}};
    for (const Case& c : cases) {
        float indent = -1.0f;
        Show([&] {
            ImGui::BeginChild("col", ImVec2(c.available, 200), false, ImGuiWindowFlags_NoScrollbar);
            // Stands in for the width learnt from the frame before, and must come before the
            // indent is read. The child window fixes the width that is available.
            VariableField::SetNextLabelWidth(c.learnt);
            indent = VariableField::FieldColumnIndent();
            ImGui::EndChild();
        }, 3);
        EXPECT_NEAR(indent, c.indent, 0.5f) << c.available << " " << c.learnt;
    }
}

} // namespace

namespace {

// Fields under a drag source.
class FieldDropTest : public PropertyEditorTest {};

TEST_F(FieldDropTest, ATextDatabaseRowGivesItsAddress)
{
    KS::DragDrop::DragDropData row;
    row.text = "intro.hello";
    std::string out;
    std::string stored;
    FieldEditResult last = KS::FIELD_EDIT_NONE;
    ShowWithSource(KS::DragPayloads::kTextDatabaseRow, row.Encode(), [&] {
        const FieldEditResult r = VariableField::StringField("Name", "old", VariableField::Context{}, out, true, 0);
        // Frames after the drop report NONE, so the result and the text are copied out in the
        // frame that reports the edit.
        if (r != KS::FIELD_EDIT_NONE) {
            last = r;
            stored = out;
        }
    });
    DropOn("##_0_text");
    // The row carries the bare key; the field adds the prefix that marks it as a text database
    // address.
    EXPECT_EQ(stored, "text:intro.hello");
    EXPECT_EQ(last, KS::FIELD_EDIT_COMMITTED);
}

TEST_F(FieldDropTest, ALayerFolderIsTakenOnlyWhereFoldersAreAllowed)
{
    KS::DragDrop::DragDropData row;
    row.number = 1;
    row.text = "Backgrounds/Far";
    // The same payload is dropped under both behaviors. The plain one must leave the reference
    // type alone, while the other turns the reference into a name that holds the folder's path.
    for (auto behavior : {KS::kObjectFromList, KS::kObjectOrLayerFolder}) {
        KS::ObjectReferenceFieldType type = KS::kObjectReferenceID;
        uint64_t id = uint64_t(-1);
        const char* text = nullptr;
        std::string kept;
        ShowWithSource(KS::DragPayloads::kFolderLayer, row.Encode(), [&] {
            if (VariableField::ObjectReferenceField("Target", nullptr, VariableField::Context{}, behavior, type, id,
                                                    &text, true, true, -1.0f) != KS::FIELD_EDIT_NONE &&
                text != nullptr)
                kept = text; // the pool copy lasts the frame
        });
        DropOn("##_0_text");
        if (behavior == KS::kObjectOrLayerFolder) {
            EXPECT_EQ(type, KS::kObjectReferenceName);
            EXPECT_EQ(kept, "Backgrounds/Far");
        } else {
            EXPECT_EQ(type, KS::kObjectReferenceID);
            EXPECT_TRUE(kept.empty());
        }
    }
}

TEST_F(PropertyEditorTest, ARelativeMissingFromItsListShowsTheGivenNameAndSelectsNothing)
{
    KS::ObjectReferenceFieldType type = KS::kObjectReferenceID;
    uint64_t id = uint64_t(-3);
    const char* text = nullptr;
    Show([&] {
        VariableField::ObjectReferenceField("Target", "????", VariableField::Context{}, KS::kObjectRelatives, type, id,
                                            &text, true, true, -1.0f);
    }, 2);
    ImRect combo;
    ASSERT_TRUE(FindLabel("##_0_text", &combo));
    // The combo has no row for -3, so nothing is selected when it opens. Opening it must not fall
    // back to another row and write that row's id.
    mDriver.Click(combo.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(id, uint64_t(-3)) << "opening chose nothing";
}

} // namespace

namespace {

TEST_F(PropertyEditorTest, ALabelTakesItsOwnLineWhenTooLittleWouldRemain)
{
    // Only the narrow row that allows wrapping moves its value below the label; with wrapping off,
    // the same 100 pixels keep both on one line.
    struct Case {
        float available;
        bool wrap;
        bool ownLine;
    } cases[] = {{300, true, false}, {100, true, true}, {100, false, false}};
    for (const Case& c : cases) {
        ImVec2 start, value;
        Show([&] {
            ImGui::BeginChild("row", ImVec2(c.available, 100), false, ImGuiWindowFlags_NoScrollbar);
            start = ImGui::GetCursorScreenPos();
            VariableField::BeginFieldRow("Speed", true, c.wrap);
            ImGui::Button("v", ImVec2(20, 20));
            value = ImGui::GetItemRectMin();
            VariableField::EndFieldRow();
            ImGui::EndChild();
        }, 3);
        // The button's top tells the layout: on the label's line it stays within 10 pixels of the
        // row's start, below the label it lies further down.
        EXPECT_EQ(value.y > start.y + 10.0f, c.ownLine) << c.available << (c.wrap ? " wrapped" : " plain");
        EXPECT_EQ(VariableField::OpenRowCount(), 0u);
    }
}

} // namespace

namespace {

// The texts the last frame's widgets rendered, read through ImGui's log.
class FieldTextTest : public PropertyEditorTest {
protected:
    // Takes the content by value, because later driver frames draw it again after this call has
    // returned.
    void ShowLogged(std::function<void()> content)
    {
        Show([this, content] {
            ImGui::LogToBuffer();
            content();
            // The text is copied before LogFinish, which empties the log buffer.
            mShown = ImGui::GetCurrentContext()->LogBuffer.c_str();
            ImGui::LogFinish();
        }, 2);
    }
    std::string mShown;
};

TEST_F(FieldTextTest, AStepSetsTheDragSpeedAndTheFormat)
{
    // The drag speed is a tenth of the step per pixel, so a step of 0.5 gives 5 over 100 pixels;
    // without a step it is 0.1 per pixel, or 10. A step also fixes the decimals, so 3 is shown as
    // 3.00, while without one just the needed digits appear.
    struct Case {
        float step, value;
        const char* shown;
        float perHundredPixels;
    } cases[] = {{0.5f, 3.0f, "3.00", 5.0f}, {0.0f, 3.0f, "3", 10.0f}, {0.0f, 3.25f, "3.25", 10.0f}};
    float value = 0.0f;
    for (const Case& c : cases) {
        mDriver.Frames(30); // no double click with the last case's drag
        value = c.value;
        // The value is captured by reference so that an edit made in one frame is the starting
        // point of the next. The field hands its new number back as text, hence the conversion
        // below.
        const auto field = [&value, c] {
            VariableField::NumberFieldData data;
            data.step = c.step;
            uint64_t id = 0, owner = 0;
            std::string out;
            if (VariableField::FloatField("Speed", value, VariableField::Context{}, id, owner, out, data) !=
                KS::FIELD_EDIT_NONE)
                value = std::strtof(out.c_str(), nullptr);
        };
        ShowLogged(field);
        EXPECT_NE(mShown.find(c.shown), std::string::npos) << c.shown << " in " << mShown;
        ImRect slider;
        ASSERT_TRUE(FindLabel("##_0_slider", &slider));
        mDriver.PressAndMove(slider.GetCenter(), slider.GetCenter() + ImVec2(100, 0), 10);
        mDriver.MouseUp();
        mDriver.Frame();
        // The first few pixels only start the drag.
        EXPECT_GT(value - c.value, 0.85f * c.perHundredPixels) << "step " << c.step;
        // For the step of 0.5 the gain must be above 4.25 and at most 5.05, which leaves room for
        // the drag's start and for rounding.
        EXPECT_LE(value - c.value, 1.01f * c.perHundredPixels) << "step " << c.step;
    }
}

::VariableRecord sNamed[] = {{"Score", 7, 70, 0}, {"Folder/Lives", 8, 80, 0}, {"Folder/Lives", 9, 90, 0}};
::VariableNames ListNamed(uint64_t, bool, bool) { return {sNamed, 3}; }

TEST_F(PropertyEditorTest, AStringNumberTakesANumberAnExactNameOrFreeText)
{
    KS::VariableListCache::SetSource(ListNamed, ReleaseNone);
    struct Case {
        const char* typed;
        int kind;
        uint64_t id, owner;
        float number;
        const char* text;
    } cases[] = {
        {"4.5", 1, 0, 0, 4.5f, ""},
        {"Folder/Lives", 0, 9, 90, 0.0f, ""}, // the last record of that name
        {"folder/lives", 2, 0, 0, 0.0f, "folder/lives"},
        {"Lives", 2, 0, 0, 0.0f, "Lives"}, // a short name is no full name
    };
    for (const Case& c : cases) {
        VariableField::StringNumberData data;
        // Kind 1 is a number, 0 a linked variable and 2 free text. Starting from 1 makes the
        // switch to either of the others visible.
        data.kind = 1;
        Show([&] { VariableField::StringNumberField("Amount", data, VariableField::Context{}, true, nullptr); }, 2);
        // Enter decides the kind: a number is tried against the text, then a variable's full name
        // with matching case, and what is left stays text. So folder/lives in lower case links
        // nothing.
        Type("##_0_strVal", c.typed);
        EXPECT_EQ(data.kind, c.kind) << c.typed;
        EXPECT_EQ(data.variableID, c.id) << c.typed;
        EXPECT_EQ(data.owner, c.owner) << c.typed;
        // The number and the text are compared just for the kind that uses them.
        if (c.kind == 1)
            EXPECT_EQ(data.number, c.number) << c.typed;
        if (c.kind == 2)
            EXPECT_EQ(data.text, c.text) << c.typed;
    }
}

TEST_F(PropertyEditorTest, OptionHeldAtOpeningListsTheChoicesAlphabetically)
{
    struct Case {
        bool alt;
        int chosen; // the first row's option
    } cases[] = {{true, 1}, {false, 0}};
    for (const Case& c : cases) {
        mDriver.Frames(30); // no double click with the last case's click
        // Option 2 is neither of the expected picks, so both cases must really change the cell.
        mCells[kList].value.intValue = 2;
        ShowFields(2);
        // The combo's id is its label hashed a second time, under the id that the same label gives
        // in the window.
        const ImGuiID combo = ImHashStr("##_7_combo", 0, mDriver.ItemId("Props", "##_7_combo"));
        ImRect field;
        ASSERT_TRUE(FindId(combo, &field));
        // Alt is held just for the click that opens the list and is released before a row is
        // picked, so the order is settled at opening.
        mDriver.Modifiers(false, false, c.alt, false);
        mDriver.Click(field.GetCenter());
        mDriver.Modifiers(false, false, false, false);
        mDriver.Frames(2);
        ImGuiWindow* popup = mDriver.FindWindow("##KSCombo_00");
        ASSERT_NE(popup, nullptr);
        // The first row starts where the popup's contents do.
        mDriver.Click(popup->DC.CursorStartPos + ImVec2(20.0f, ImGui::GetFontSize() * 0.5f));
        // The cell receives the option's place in the given order, not the row's place in the
        // popup. That is why the first row gives 1 when sorted and 0 otherwise.
        EXPECT_EQ(mCells[kList].value.intValue, c.chosen) << (c.alt ? "sorted" : "as given");
        EXPECT_EQ(mLastResult, KS::FIELD_EDIT_COMMITTED);
        mDriver.Frames(2);
    }
}

TEST_F(PropertyEditorTest, ALongLabelWrapsInItsColumnUnlessAWordIsWiderThanIt)
{
    struct Case {
        const char* label;
        bool ownLine, wrapped;
    } cases[] = {
        {"Speed", false, false},
        {"Shown In Mode One Here", false, true},
        {"Extraordinarilylongwordhere", true, false},
    };
    for (const Case& c : cases) {
        ImVec2 start, value, end;
        Show([&] {
            ImGui::BeginChild("row", ImVec2(300, 200), false, ImGuiWindowFlags_NoScrollbar);
            start = ImGui::GetCursorScreenPos();
            VariableField::BeginFieldRow(c.label, true, true);
            // The button is lower than a line of text, so the height of the row comes from the
            // label.
            ImGui::Button("v", ImVec2(20, 10));
            value = ImGui::GetItemRectMin();
            VariableField::EndFieldRow();
            end = ImGui::GetCursorScreenPos();
            ImGui::EndChild();
        }, 3);
        const float line = ImGui::GetTextLineHeightWithSpacing();
        EXPECT_EQ(value.y > start.y + line * 0.5f, c.ownLine) << c.label;
        // A label on its own line also makes the row taller, so height counts as wrapping just
        // when the value stayed beside the label.
        EXPECT_EQ(!c.ownLine && end.y - start.y > 2.0f * line, c.wrapped) << c.label;
    }
}

} // namespace

namespace {

// What the "Edit..." buttons asked the installed opener for.
struct OpenRequest {
    uint64_t sequence;
    uint64_t owner;
    std::string label;
};
// The opener below captures nothing, so it records its requests at namespace scope, and the test
// clears them first.
std::vector<OpenRequest> sOpenRequests;

TEST_F(PropertyEditorTest, EditAsksTheInstalledOpenerForTheCellsSequenceWithTheFieldLabel)
{
    sOpenRequests.clear();
    KS::WidgetServices::SetSequenceEditorOpener([](uint64_t sequence, uint64_t owner, const char* label) {
        // A std::string must not be built from a null pointer, so a missing label is stored as an
        // empty one.
        sOpenRequests.push_back({sequence, owner, label != nullptr ? label : ""});
    });
    // The field's index is also the number behind the button's label, which tells it from other
    // buttons with the same text.
    constexpr int kActions = 10;
    mCells[kActions].value.id = 4242;
    for (int press = 1; press <= 2; ++press) {
        mDriver.Frames(30); // no double click with the last press
        ShowFields(2);
        ImRect button;
        ASSERT_TRUE(FindLabel("Edit...##10", &button));
        mDriver.Click(button.GetCenter());
        EXPECT_EQ(mLastResult, KS::FIELD_EDIT_NONE) << "opening the editor edits nothing";
        // The count must follow the presses one for one: a single request per click, and the
        // second click works like the first.
        ASSERT_EQ(sOpenRequests.size(), size_t(press));
        EXPECT_EQ(sOpenRequests.back().sequence, 4242u);
        EXPECT_EQ(sOpenRequests.back().label, "Actions");
    }
    // Removes the opener so that later tests do not add to this list.
    KS::WidgetServices::SetSequenceEditorOpener(nullptr);
}

} // namespace

namespace {

// A list field over an editor root with lists of its own: chosen from its combo or dropped from a
// list row, and named by its list from then on.
class ListFieldTest : public PropertyEditorTest {
protected:
    // Makes one list in the project and one in the scene, so the tests can tell the two sources
    // apart. An id of 0 counts as a failed creation.
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.LoadProject(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp"));
        ASSERT_TRUE(mRoot.LoadScene(std::string(KS_SAMPLE_PROJECT) + "/Start.sne"));
        mProjectList = CreateNewList("Inventory", kProjectSource, kNoOwner);
        mSceneList = CreateNewList("Spawns", kSceneSource, kNoOwner);
        ASSERT_NE(mProjectList, 0u);
        ASSERT_NE(mSceneList, 0u);
    }
    // The texts the property editor drew in one frame.
    std::string DrawnText()
    {
        std::string drawn;
        Show([&] {
            ImGui::LogToBuffer();
            // First and last are the same index, so the text contains the list field alone.
            mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, kListReference, kListReference);
            drawn = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
        });
        return drawn;
    }
    FieldInstance& Cell() { return mCells[kListReference]; }

    static constexpr int kSceneSource = 0;
    static constexpr int kProjectSource = 1;
    // Marks a list that belongs to no object; the drop test expects the same value to arrive in
    // the cell.
    static constexpr uint64_t kNoOwner = ~0ull;
    EditorTestRoot mRoot;
    uint64_t mProjectList = 0;
    uint64_t mSceneList = 0;
};

TEST_F(ListFieldTest, TheComboOffersTheScenesThenTheProjectsListsAndAChoiceIsNamed)
{
    EXPECT_NE(DrawnText().find("(no list selected)"), std::string::npos);
    Show([&] { mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, kListReference, kListReference); }, 2);
    ImRect combo;
    ASSERT_TRUE(FindLabel("##_15_lists", &combo));
    mDriver.Click(combo.GetCenter());
    mDriver.Frames(2);
    // The rows are pushed by their place among the options, the scene's lists before the project's.
    ASSERT_FALSE(GImGui->OpenPopupStack.empty());
    // The popup is taken from the top of ImGui's open stack, and its name is then used to look up
    // the rows.
    const ImGuiWindow* popup = GImGui->OpenPopupStack.back().Window;
    ASSERT_NE(popup, nullptr);
    const std::string name = popup->Name;
    const auto rowOf = [&](int place, const char* list, ImRect* rect) {
        return mDriver.FindItemRect(name.c_str(), ImHashStr(list, 0, ImHashData(&place, sizeof place, popup->ID)),
                                    rect);
    };
    int spawns = -1, inventory = -1;
    ImRect row;
    // The places are not known beforehand, so 0 to 31 are tried until both rows are found. A row
    // once found keeps its place, and -1 means not found yet.
    for (int place = 0; place < 32 && (spawns < 0 || inventory < 0); ++place) {
        spawns = spawns < 0 && rowOf(place, "Spawns", &row) ? place : spawns;
        inventory = inventory < 0 && rowOf(place, "Inventory", &row) ? place : inventory;
    }
    ASSERT_GE(spawns, 0);
    ASSERT_GT(inventory, spawns) << "the scene's lists come first";
    ASSERT_TRUE(rowOf(inventory, "Inventory", &row));
    mDriver.Click(row.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Cell().value.id, mProjectList);
    // The choice must store the source beside the id, since the field needs both to find the list
    // again and show its name.
    EXPECT_EQ(Cell().listSource, uint32_t(kProjectSource));
    EXPECT_NE(DrawnText().find("Inventory"), std::string::npos);
}

TEST_F(ListFieldTest, AListRowDroppedOnTheFieldSetsItsListSourceAndOwner)
{
    KS::DragDrop::DragDropData row;
    // The payload carries the list's id, its source in the extra number and its owner in the extra
    // id; the checks below expect all three in the cell.
    row.id = mSceneList;
    row.extraNumber = kSceneSource;
    row.extraId = kNoOwner;
    ShowWithSource(KS::DragPayloads::kListReference, row.Encode(), [&] {
        mPane.DisplayFieldInstances(VariableField::Context{}, &kRecord, mCells, 0, kListReference, kListReference);
    });
    DropOn("##_15_lists");
    EXPECT_EQ(Cell().value.id, mSceneList);
    EXPECT_EQ(Cell().listSource, uint32_t(kSceneSource));
    EXPECT_EQ(Cell().listOwner, kNoOwner);
    EXPECT_NE(DrawnText().find("Spawns"), std::string::npos);
}

} // namespace
