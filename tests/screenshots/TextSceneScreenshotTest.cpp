#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KSBuildPaths.h"
#include "components/InteractionScene.h"
#include "actions/DialogFlowComponent.h"
#include "components/TextComponent.h"
#include "data/VariableDatabase.h"
#include "data/TextDatabaseManager.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The sample's text scene in a player's root, drawn headless, its font loaded
// and the passage typing.
class TextSceneScreenshotTest : public SceneScreenshotFixture {
protected:
    void Load()
    {
        const std::string folder = std::string(KS_SAMPLE_PROJECT) + "/";
        mScene = std::make_unique<InteractionScene>(KS::AppRoot::kModePlayer, kWidth, kHeight, folder);
        // The player's root reads the sample's "Text Database.txt".
        mScene->Add<KS::TextDatabaseManager>();
        UseRoot(mScene->Pool(), kWidth, kHeight);
        ASSERT_TRUE(mScene->LoadSceneFile(folder + "Text.sne"));
        mPassage = mScene->Find("Passage");
        mArrow = mScene->Find("Next Arrow");
        ASSERT_TRUE(mPassage.Valid() && mArrow.Valid());
        mBox = mPassage->GetComponent<KS::TextComponent>();
        ASSERT_TRUE(mBox.Valid());
        // The font loads in the background; typing starts once it is there.
        for (int frame = 0; frame < 600 && mBox->GetRevealedCount() == 0; ++frame) {
            RunFrames(1);
        }
        ASSERT_GT(mBox->GetRevealedCount(), 0);
    }
    // A press and, a frame later, its release where the mouse is, each followed by a frame.
    void Click()
    {
        mScene->Press();
        RunFrames(1);
        mScene->Release();
        RunFrames(1);
    }

    std::unique_ptr<InteractionScene> mScene;
    Handle<GameObject> mPassage;
    Handle<GameObject> mArrow;
    Handle<KS::TextComponent> mBox;
};

// The sample's text scene played as a player plays it: the passage from the
// text database types out, a click shows the rest of the page with the arrow,
// the next click turns to the second page, which types out afresh.
TEST_F(TextSceneScreenshotTest, ThePassageTypesOutAndAClickFinishesThenTurnsThePage)
{
    Load();
    ASSERT_FALSE(HasFatalFailure());
    InteractionScene& scene = *mScene;
    Handle<GameObject> passage = mPassage;
    Handle<GameObject> arrow = mArrow;
    Handle<KS::TextComponent> box = mBox;
    EXPECT_EQ(box->GetText().rfind("The lamp by the window", 0), 0u) << box->GetText();
    EXPECT_EQ(box->GetPageCount(), 2);
    EXPECT_TRUE(box->GetKeySound().Valid());

    // Typing by the clock: a few characters more after a while, the page not done.
    const int early = box->GetRevealedCount();
    RunFrames(30);
    EXPECT_GT(box->GetRevealedCount(), early);
    EXPECT_FALSE(box->CurrentPageComplete());
    EXPECT_FALSE(arrow->GetEnabledFlag());

    // The first click shows the rest of the page and the arrow.
    scene.MoveTo(passage->GetPosition());
    RunFrames(1);
    scene.Press();
    RunFrames(1);
    scene.Release();
    RunFrames(1);
    EXPECT_TRUE(box->CurrentPageComplete());
    EXPECT_EQ(box->GetCurrentPage(), 0);
    EXPECT_TRUE(arrow->GetEnabledFlag());
    const int wholePage = box->GetRevealedCount();

    // The second turns the page, which types from its start.
    scene.Press();
    RunFrames(1);
    scene.Release();
    RunFrames(1);
    EXPECT_EQ(box->GetCurrentPage(), 1);
    EXPECT_FALSE(arrow->GetEnabledFlag());
    EXPECT_LT(box->GetRevealedCount(), wholePage);
    RunFrames(20);
    EXPECT_FALSE(box->CurrentPageComplete());
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_scene.png")));
}

// After the passage the conversation plays in the same box: its question
// types out, and once it is clicked through, the two choices show above the
// panel and the dialog waits. Each choice is then picked with a click, and
// its branch leaves its variables on the Conversation object.
class TextSceneConversationTest : public TextSceneScreenshotTest {
protected:
    void PlayToTheChoices()
    {
        Load();
        ASSERT_FALSE(HasFatalFailure());
        mConversation = mScene->Find("Conversation");
        mChoices[0] = mScene->Find("Choice 1");
        mChoices[1] = mScene->Find("Choice 2");
        ASSERT_TRUE(mConversation.Valid() && mChoices[0].Valid() && mChoices[1].Valid());
        mFlow = mConversation->GetComponent<KS::DialogFlowComponent>();
        ASSERT_TRUE(mFlow.Valid());
        // Two pages, each finished and then turned (the last turn ends the passage).
        mScene->MoveTo(mPassage->GetPosition());
        RunFrames(1);
        for (int i = 0; i < 4; ++i) {
            Click();
        }
        // The script loaded in the background behind the font, and was parsed when it arrived.
        ASSERT_EQ(mFlow->GetBlocks().size(), 3u);
        EXPECT_EQ(mBox->GetText().rfind("A stranger at the door", 0), 0u) << mBox->GetText();
        EXPECT_EQ(ChoiceText(0), "");
        EXPECT_TRUE(mFlow->IsRunning());
        Click();
        EXPECT_TRUE(mBox->CurrentPageComplete());
        EXPECT_TRUE(mArrow->GetEnabledFlag());
        Click();
        EXPECT_EQ(ChoiceText(0), "Take the lantern");
        EXPECT_EQ(ChoiceText(1), "Stay by the fire");
        EXPECT_FALSE(mFlow->IsRunning()) << "the dialog waits for a choice";
        EXPECT_EQ(Variable("choice"), 0.0);
        RunFrames(2);
        EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_scene_choices.png")));
    }
    void Choose(int index)
    {
        mScene->MoveTo(mChoices[index]->GetPosition());
        RunFrames(1);
        Click();
        EXPECT_EQ(ChoiceText(0), "") << "a click empties the choices";
        EXPECT_EQ(ChoiceText(1), "");
    }
    // The branch's page clicked through ends the dialog.
    void FinishTheBranch()
    {
        mScene->MoveTo(mPassage->GetPosition());
        RunFrames(1);
        Click();
        Click();
        EXPECT_EQ(mFlow->GetCurrentBlockIndex(), -1);
        EXPECT_FALSE(mFlow->IsRunning());
    }
    std::string ChoiceText(int index) const { return mChoices[index]->GetComponent<KS::TextComponent>()->GetText(); }
    double Variable(const char* name) const { return mConversation->GetVariables()->Get(name); }

    Handle<GameObject> mConversation;
    Handle<GameObject> mChoices[2];
    Handle<KS::DialogFlowComponent> mFlow;
};

// Each branch: the choice clicked, how its answer begins, and what it leaves.
struct Branch {
    const char* name;
    int choice;
    const char* answer;
    double choiceVariable;
    double courage;
};

class TextSceneBranchTest : public TextSceneConversationTest, public ::testing::WithParamInterface<Branch> {};

TEST_P(TextSceneBranchTest, TheChosenBranchPlaysAndLeavesItsVariables)
{
    const Branch& branch = GetParam();
    PlayToTheChoices();
    ASSERT_FALSE(HasFatalFailure());
    Choose(branch.choice);
    EXPECT_EQ(mBox->GetText().rfind(branch.answer, 0), 0u) << mBox->GetText();
    EXPECT_EQ(Variable("choice"), branch.choiceVariable);
    EXPECT_EQ(Variable("courage"), branch.courage);
    FinishTheBranch();
    EXPECT_EQ(Variable("choice"), branch.choiceVariable);
}

INSTANTIATE_TEST_SUITE_P(Choices, TextSceneBranchTest,
                         ::testing::Values(Branch{"TakeTheLantern", 0, "You take the lantern", 1.0, 1.0},
                                           Branch{"StayByTheFire", 1, "You shake your head", 2.0, 0.0}),
                         [](const ::testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

} // namespace
