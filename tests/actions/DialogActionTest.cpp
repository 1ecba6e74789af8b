/*
 * Checks the action by which a sequence controls a dialog: choosing, jumping to a label, starting
 * and pausing. Each test takes the action from a sequence built by the shared dialog scene, whose
 * dialog object is named Teller. The settings are followed through the archive, the summary text
 * and the editor cells. The label has three states that the tests keep apart: never set, empty,
 * and filled. The last test plays the action on targets that have no dialog.
 */
#include <gtest/gtest.h>

#include <string>

#include "actions/DialogFlowScene.h"
#include "core/Archive.h"
#include "core/FieldInstance.h"

namespace {

using KS::Archive;
using KS::DialogAction;
using KS::Handle;

class DialogActionTest : public ::testing::Test {
protected:
    // Each call builds a new control sequence and takes its first action, so two calls give
    // independent actions that both target Teller.
    Handle<DialogAction> Make() const
    {
        return KS::HandleCast<DialogAction>(mScene.Control(DialogAction::kSelectChoice)->GetAction(0));
    }
    std::string Summary(const Handle<DialogAction>& action) const { return action->GetSummary()->CString(); }

    DialogFlowScene mScene;
};

TEST_F(DialogActionTest, TheEntryKeepsEverySettingAndMissingOnesReadAsDefaults)
{
    Handle<DialogAction> action = Make();
    action->SetOperation(DialogAction::kJumpToLabel);
    action->GetChoice() = KS::ValueReference(2.0);
    action->SetLabel("fine");
    Handle<Archive> archive = mScene.Root().Make<Archive>();
    const int32_t entry = action->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    // The sizes pin the stored layout itself. A round trip alone would still pass if writer and
    // reader changed together, while existing files became unreadable.
    EXPECT_EQ(archive->GetLength(entry), 1u);
    EXPECT_EQ(archive->GetLength(archive->FindChildIDByType('BRCH', entry)), 16u);

    Handle<DialogAction> copy = Make();
    copy->Deserialize(archive, entry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mScene.Teller().GetIdentifier());
    EXPECT_EQ(copy->GetOperation(), DialogAction::kJumpToLabel);
    EXPECT_EQ(copy->GetChoice().Get(mScene.Root().Pool()), 2.0);
    ASSERT_TRUE(copy->GetLabel().has_value());
    EXPECT_EQ(*copy->GetLabel(), "fine");

    // An empty label is not written; a missing one leaves the label as it was.
    action->SetLabel("");
    Handle<Archive> bare = mScene.Root().Make<Archive>();
    const int32_t bareEntry = action->Serialize(bare, -1, false);
    EXPECT_LT(bare->FindChildIDByType('LABL', bareEntry), 0);
    Handle<Archive> empty = mScene.Root().Make<Archive>();
    const int32_t emptyEntry = empty->Add('DIAL', -1, "", 1, true);
    // The copy still holds the values read above, so this shows that missing children reset
    // target, operation and choice, and only the label survives.
    copy->Deserialize(empty, emptyEntry);
    EXPECT_EQ(copy->GetTarget()->GetValue(), 0u);
    EXPECT_EQ(copy->GetOperation(), DialogAction::kSelectChoice);
    EXPECT_EQ(copy->GetChoice().Get(mScene.Root().Pool()), 0.0);
    EXPECT_EQ(*copy->GetLabel(), "fine");
}

TEST_F(DialogActionTest, TheSummaryNamesTheOperationAndTheDialog)
{
    Handle<DialogAction> action = Make();
    struct Case {
        int32_t operation;
        const char* label;  // null: never set
        const char* summary;
    };
    // The order matters, because one action goes through all cases: the label set in the third
    // stays set, so the "(none)" case has to come before it. Operation 7 is outside the known ones
    // and is worded like a pause.
    const Case cases[] = {
        {DialogAction::kSelectChoice, nullptr, "Select choice 1 from dialog Teller."},
        {DialogAction::kJumpToLabel, nullptr, "Jump to label (none) in dialog Teller."},
        {DialogAction::kJumpToLabel, "fine", "Jump to label fine in dialog Teller."},
        {DialogAction::kStartDialog, nullptr, "Start dialog Teller."},
        {DialogAction::kPauseDialog, nullptr, "Pause dialog Teller."},
        {7, nullptr, "Pause dialog Teller."},
    };
    // The summary cuts the fraction off: 1.9 shows as choice 1, where rounding would show 2.
    action->GetChoice() = KS::ValueReference(1.9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        action->SetOperation(c.operation);
        if (c.label != nullptr) {
            action->SetLabel(c.label);
        }
        EXPECT_EQ(Summary(action), c.summary);
    }
}

TEST_F(DialogActionTest, ACellHoldingATextSetsTheLabelEvenWhenEmpty)
{
    Handle<DialogAction> action = Make();
    KS::FieldInstance* cells = action->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[1].value.intValue, DialogAction::kSelectChoice);
    cells[1].value.intValue = DialogAction::kJumpToLabel;
    action->UpdateInfo(cells);
    // The label's cell holds a null text here, which means "leave it alone", so the update changes
    // the operation without creating a label.
    EXPECT_FALSE(action->GetLabel().has_value());
    cells[3].value.text = "";
    action->UpdateInfo(cells);
    KS::DestroyFields(cells, action->Describe());
    ASSERT_TRUE(action->GetLabel().has_value());
    // Two spaces, because the label is set but empty. A label never set would read "(none)"
    // instead.
    EXPECT_EQ(Summary(action), "Jump to label  in dialog Teller.");
}

TEST_F(DialogActionTest, ATargetWithoutADialogFlowIsLeftAloneAndTheActionCompletes)
{
    Handle<KS::ActionSequence> sequence = mScene.Control(DialogAction::kStartDialog);
    Handle<DialogAction> action = KS::HandleCast<DialogAction>(sequence->GetAction(0));
    // An object without a dialog, no object at all, and an identifier that belongs to nothing in
    // the scene. In each case the sequence must finish and not wait for a dialog that cannot
    // answer.
    for (uint64_t target : {mScene.AddObject("Plain")->GetIdentifier(), uint64_t(0), uint64_t(0xABCDEF)}) {
        action->GetTarget()->SetValue(target);
        mScene.Run(sequence);
        EXPECT_TRUE(sequence->IsIdle()) << target;
    }
    EXPECT_FALSE(mScene.Flow().IsRunning());
    EXPECT_FALSE(action->Blocking());
}

} // namespace
