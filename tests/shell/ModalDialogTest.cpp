/*
 * Drives the editor's modal dialog with simulated frames and clicks and checks what reaches the
 * answer callback. Showing or setting up the dialog fills it and a frame draws it, after which a
 * test can look up a button's rectangle and click it. The callbacks append to a list, so a lost or
 * repeated answer shows as a wrong length.
 */
#include "shell/ModalDialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/EditorShellFixture.h"

namespace KS {
namespace {

class ModalDialogTest : public EditorShellFixture {
protected:
    void SetUp() override
    {
        StartEditor(false);
        mDriver.Frames(2);
    }

    ModalDialog& Alert() { return mEditor.GetModalDialog(); }

    ImRect ButtonRect(const char* label)
    {
        ImRect rect;
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. On a miss the test goes on with whatever the rectangle holds.
        EXPECT_TRUE(mDriver.FindItemRect("Alert", label, &rect)) << label;
        return rect;
    }

    std::vector<int> mAnswers;
};

TEST_F(ModalDialogTest, WithoutButtonsItOffersOKWhichAnswersZeroAndCloses)
{
    // This dialog is there to be replaced. Its callback writes to the same list, so the single 0
    // expected below also shows that Setup dropped it.
    mEditor.ShowModalDialog("Nothing to add", "OK", [this](const ModalDialog::ReturnValues& answer) {
        mAnswers.push_back(answer.button);
    });
    Alert().Setup("No buttons", [this](const ModalDialog::ReturnValues& answer) { mAnswers.push_back(answer.button); });
    Alert().SetOpen(true);
    mDriver.Frame();
    EXPECT_EQ(Alert().GetButtons(), std::vector<std::string>{"OK"});
    mDriver.Click(ButtonRect("OK").GetCenter());
    EXPECT_EQ(mAnswers, std::vector<int>{0});
    EXPECT_FALSE(Alert().IsOpen());
    // IsOpen turns false with the click, but ImGui's own popup stack is looked at only after
    // another frame has run.
    mDriver.Frame();
    EXPECT_EQ(ImGui::GetTopMostPopupModal(), nullptr);
}

TEST_F(ModalDialogTest, TheFirstButtonAddedIsTheRightmostAndAnswersZero)
{
    mEditor.ShowModalDialog("Delete it?", "Delete", [this](const ModalDialog::ReturnValues& answer) {
        mAnswers.push_back(answer.button);
    });
    Alert().AddButton("Keep");
    Alert().AddButton("Cancel");
    mDriver.Frame();
    const ImRect cancel = ButtonRect("Cancel"), keep = ButtonRect("Keep"), remove = ButtonRect("Delete");
    EXPECT_LT(cancel.Max.x, keep.Min.x);
    EXPECT_LT(keep.Max.x, remove.Min.x);
    mDriver.Click(remove.GetCenter());
    EXPECT_EQ(mAnswers, std::vector<int>{0});
}

TEST_F(ModalDialogTest, SetupEmptiesWhatWasAddedBefore)
{
    Alert().SetSubMessage("Lost");
    Alert().AddButton("Old");
    Alert().Setup("Fresh", nullptr);
    EXPECT_EQ(Alert().GetSubMessage(), "");
    EXPECT_TRUE(Alert().GetButtons().empty());
    EXPECT_FALSE(Alert().IsOpen()) << "Setup does not open";
}

TEST_F(ModalDialogTest, AQuestionAskedFromAnAnswerReplacesItAndStaysOpen)
{
    // The inner call replaces the callback that is still running. The added 10 marks the second
    // dialog: its button 0 gives 10.
    mEditor.ShowModalDialog("First", "Next", [this](const ModalDialog::ReturnValues&) {
        mEditor.ShowModalDialog("Second", "Done", [this](const ModalDialog::ReturnValues& answer) {
            mAnswers.push_back(10 + answer.button);
        });
    });
    mDriver.Frame();
    mDriver.Click(ButtonRect("Next").GetCenter());
    EXPECT_TRUE(Alert().IsOpen());
    EXPECT_EQ(Alert().GetMessage(), "Second");
    mDriver.Frame();
    mDriver.Click(ButtonRect("Done").GetCenter());
    EXPECT_EQ(mAnswers, std::vector<int>{10});
}

TEST_F(ModalDialogTest, AnswersCarryTheTogglesAndTexts)
{
    ModalDialog::ReturnValues got;
    mEditor.ShowModalDialog("Name it", "OK", [&got](const ModalDialog::ReturnValues& answer) { got = answer; });
    Alert().AddCheckbox("Also this");
    Alert().AddTextBox("Name");
    int data = 7;
    Alert().SetContent(nullptr, &data);
    mDriver.Frame();
    Alert().Answer(0);
    EXPECT_EQ(got.checkboxes, std::vector<bool>{false});
    EXPECT_EQ(got.textBoxes, std::vector<std::string>{""});
    EXPECT_EQ(got.userData, &data);
}

} // namespace
} // namespace KS
