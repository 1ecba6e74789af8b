/*
 * Types and clicks through a one-window UI to check when an edited name is reported and how edits
 * are grouped into undo steps. Each report is written to the scene object at once, so the undo
 * history shows the result of the grouping. EditField remembers the field being edited in state
 * shared by all fields, and a check in a later frame closes the step once the user has left that
 * field, so the tests depend on how many frames are drawn.
 */
#include "widgets/EditField.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ObjectCommands.h"
#include "api/UndoCommands.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace {

using KS::EditField;

// A window with the object's name in a text field of the given mode, written
// to the engine whenever the field reports, and a button to click elsewhere.
class EditFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // EditField's state outlives the fixture, so a field left open by an earlier test has to
        // be cleared here.
        EditField::Reset();
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mID = mRoot.AddObject("Hero", 0, 0)->GetUniqueID();
        mDriver.SetUI([this] { DrawWindow(); });
        mDriver.Frame();
        ASSERT_TRUE(mDriver.FindItemRect("Fields", "Name", &mField));
        ASSERT_TRUE(mDriver.FindItemRect("Fields", "Elsewhere", &mElsewhere));
    }

    void DrawWindow()
    {
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("Fields");
        if (EditField::TextInput("Name", mMode, mText)) {
            ++mReports;
            ObjectInfo info;
            // The current properties are read first and the name replaced after, so the update
            // changes the name alone. info.name borrows mText's buffer.
            DescribeObject(&info, mID);
            info.name = mText.c_str();
            UpdateObjectInfo(mID, info);
        }
        if (mSecondField) {
            std::string other = "filter";
            EditField::TextInput("Filter", EditField::kImmediate, other);
        }
        ImGui::Button("Elsewhere");
        ImGui::End();
    }

    // Each character gets a frame of its own, so the field sees separate edits: "ine" makes three
    // reports in continuous mode.
    void TypeFrameByFrame(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c) {
            const char one[2] = {*c, '\0'};
            mDriver.Text(one);
            mDriver.Frame();
        }
    }

    std::string ObjectName() const
    {
        const char* name = GetObjectName(mID);
        return name != nullptr ? name : "";
    }

    EditorTestRoot mRoot;
    UITestDriver mDriver;
    uint64_t mID = 0;
    EditField::CommitMode mMode = EditField::kContinuous;
    std::string mText = "Hero";
    int mReports = 0;
    bool mSecondField = false;
    // Measured in SetUp without the second field. Turning that on moves the button down, and
    // mElsewhere no longer matches it.
    ImRect mField;
    ImRect mElsewhere;
};

TEST_F(EditFieldTest, ThreeTypedCharactersThenAClickElsewhereAreOneUndoStep)
{
    mDriver.Click(UITestDriver::Centre(mField));
    // The caret goes to the end, so the typed text gives Heroine wherever the click put it.
    mDriver.KeyDown(ImGuiKey_End);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_End);
    TypeFrameByFrame("ine");
    EXPECT_EQ(mReports, 3);
    EXPECT_EQ(ObjectName(), "Heroine");
    EXPECT_NE(EditField::ActiveID(), 0u);

    mDriver.Click(UITestDriver::Centre(mElsewhere));
    mDriver.Frame();
    EXPECT_EQ(EditField::ActiveID(), 0u);
    ASSERT_NE(GetLastUndoOperation(), nullptr);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Name");
    Undo();
    // One undo takes back all three characters, and nothing is left to undo after it.
    EXPECT_EQ(ObjectName(), "Hero");
    EXPECT_EQ(GetLastUndoOperation(), nullptr) << "the three edits made more than one step";
}

TEST_F(EditFieldTest, AnEditAfterLeavingTheFieldIsAStepOfItsOwn)
{
    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("a");
    mDriver.Click(UITestDriver::Centre(mElsewhere));
    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("b");
    mDriver.Click(UITestDriver::Centre(mElsewhere));
    // The first undo takes back the second edit alone, so a step remains for the next one.
    Undo();
    EXPECT_NE(GetLastUndoOperation(), nullptr);
    Undo();
    EXPECT_EQ(ObjectName(), "Hero");
}

TEST_F(EditFieldTest, OnCommitReportsOnceOnEnterAndOnceOnLeavingAfterAnEdit)
{
    mMode = EditField::kOnCommit;
    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("xy");
    EXPECT_EQ(mReports, 0);
    mDriver.KeyDown(ImGuiKey_Enter);
    mDriver.Frame();
    mDriver.KeyUp(ImGuiKey_Enter);
    // Enter also ends the editing, so this extra frame would show a second report for the same
    // edit.
    mDriver.Frame();
    EXPECT_EQ(mReports, 1);

    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("z");
    EXPECT_EQ(mReports, 1);
    mDriver.Click(UITestDriver::Centre(mElsewhere));
    mDriver.Frame();
    EXPECT_EQ(mReports, 2);
    EXPECT_EQ(ObjectName(), mText);
}

TEST_F(EditFieldTest, AnImmediateFieldIsNeverRememberedYetRunsTheClosureCheck)
{
    mMode = EditField::kImmediate;
    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("s");
    EXPECT_EQ(mReports, 1);
    EXPECT_EQ(EditField::ActiveID(), 0u);
}

TEST_F(EditFieldTest, TwoWrappersInAFrameCheckForClosureOnce)
{
    mSecondField = true;
    // The filter was absent from the frame drawn in SetUp, so it has no rectangle until now.
    mDriver.Frame();
    ImRect filter;
    ASSERT_TRUE(mDriver.FindItemRect("Fields", "Filter", &filter));
    mDriver.Click(UITestDriver::Centre(mField));
    TypeFrameByFrame("s");
    const ImGuiID remembered = EditField::ActiveID();
    ASSERT_NE(remembered, 0u);

    // The press activates the filter while it draws, after the name field's
    // wrapper made the frame's only check: the name stays remembered until
    // the next frame's check closes its step.
    mDriver.MouseMove(UITestDriver::Centre(filter));
    mDriver.Frame();
    mDriver.MouseDown();
    mDriver.Frame();
    EXPECT_EQ(EditField::ActiveID(), remembered);
    mDriver.MouseUp();
    mDriver.Frame();
    EXPECT_EQ(EditField::ActiveID(), 0u);
    EXPECT_STREQ(GetLastUndoOperation(), "Change Name");
}

TEST(EditFieldFlags, EnterReturnsTrueOnlyInCommitMode)
{
    // Commit mode adds the Enter flag even when the caller left it out, the other two strip it,
    // and the unrelated flag passes through.
    const ImGuiInputTextFlags asked = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CharsDecimal;
    EXPECT_EQ(EditField::FlagsForMode(EditField::kContinuous, asked), ImGuiInputTextFlags_CharsDecimal);
    EXPECT_EQ(EditField::FlagsForMode(EditField::kImmediate, asked), ImGuiInputTextFlags_CharsDecimal);
    EXPECT_EQ(EditField::FlagsForMode(EditField::kOnCommit, ImGuiInputTextFlags_CharsDecimal), asked);
}

} // namespace
