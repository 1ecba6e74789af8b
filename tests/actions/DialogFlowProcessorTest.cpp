/*
 * Runs whole dialogs in a live scene, so that parsing, variables, commands, text paging and player
 * clicks are checked together. Tests load a small script into a flow, start or steer it, mainly
 * with dialog actions run through the action monitor, and then advance frames. The result is read
 * from what the text box shows, which block is current or pending, whether the flow still runs and
 * what the designer log holds. Time passes only in Frame, and a click costs two frames, so the
 * number of frames between two checks is part of what is tested.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/DialogFlowScene.h"
#include "actions/EventComponent.h"
#include "core/DebugManager.h"
#include "data/VariableDatabase.h"

namespace {

using KS::DialogAction;
using KS::Handle;

// The fixture is built anew for each test, so each starts with a scene of its own and a flow that
// has not been started.
class DialogFlowProcessorTest : public ::testing::Test {
protected:
    // Starts the dialog as a script does and runs the frame that shows the first block.
    void Start()
    {
        mScene.Run(mScene.Control(DialogAction::kStartDialog));
        mScene.Frame();
    }
    // The designer log lines that contain text.
    int Logged(const std::string& text) const
    {
        // Precondition: the test has called GiveDebugManager, since the manager is looked up on
        // the root and dereferenced here.
        KS::DebugManager& debug = *mScene.Root().Root().Get<KS::DebugManager>();
        int count = 0;
        for (int32_t i = 0; i < debug.GetTotalLogCount(); ++i) {
            // An entry counts once however often it holds the text, so a result of 1 means one log
            // entry, not one match.
            count += std::string(debug.GetLogTextAbsolute(i)).find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    DialogFlowScene mScene;
};

TEST_F(DialogFlowProcessorTest, TextIsShownAndPagedAndThePassageEndsAfterItsLastBlock)
{
    // Start leads to Next by its link, while Next has no link and is followed by a header. The
    // third block is there to show that the flow does not slide into it.
    mScene.Load(":: Start\nFirst words.\n[-> Next]\n:: Next\nSecond words.\n:: Later\nNever shown.\n");
    EXPECT_EQ(mScene.Flow().GetInformation(), "3 blocks");
    mScene.Frames(3);
    EXPECT_EQ(mScene.Shown(), "") << "a new flow waits to be started";
    Start();
    EXPECT_EQ(mScene.Shown(), "First words.");
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0);
    mScene.Frames(10);
    EXPECT_EQ(mScene.Shown(), "First words.") << "the page waits for the player";
    // A click spends two frames, press and release, and the frame after it is when the next block
    // must be up at the latest.
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "Second words.");
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 1);
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), -1) << "a header ends the passage before it";
    EXPECT_FALSE(mScene.Flow().IsRunning());
    // Ending the passage does not clear the box: the last page stays.
    EXPECT_EQ(mScene.Shown(), "Second words.");
}

TEST_F(DialogFlowProcessorTest, LinksAreTakenByTheirConditions)
{
    struct Case {
        double score;
        const char* shown;
    };
    // 0.1 + 0.2 is not 0.3 in doubles, but is within the tolerance in single precision.
    const Case cases[] = {{5.0, "High."}, {3.0, "Exact."}, {1.0, "Low."}, {0.30000001, "Tenths."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // A scene for each score, so the variable is created once per scene and each run begins at
        // Start.
        DialogFlowScene scene;
        scene.Variables().Create("score", c.score);
        // Links are tried in script order and the first that holds is taken. Score 5 also
        // satisfies >= 3 but leaves by the first link, 3 fails > 3 and leaves by the second, and 1
        // fails all three tests and takes the link that has no condition.
        scene.Load(":: Start\nCounting.\n[score > 3 -> high]\n[score >= 3 -> exact]\n[score == 0.1 + 0.2 -> tenths]\n"
                   "[-> low]\n:: high\nHigh.\n:: exact\nExact.\n:: low\nLow.\n:: tenths\nTenths.\n");
        scene.Run(scene.Control(DialogAction::kStartDialog));
        scene.Frame();
        scene.Click();
        scene.Frame();
        EXPECT_EQ(scene.Shown(), c.shown);
    }
}

// Conditions read the variables of the flow's parents as they are now: a
// flow moved under another parent reads that parent's.
TEST_F(DialogFlowProcessorTest, AReparentedFlowReadsItsNewParentsVariables)
{
    Handle<KS::GameObject> camp = mScene.AddObject("Camp");
    Handle<KS::GameObject> town = mScene.AddObject("Town");
    camp->GetVariables()->Create("mood", 1.0);
    town->GetVariables()->Create("mood", 2.0);
    mScene.Teller().SetParent(camp, -1);
    // Both parents have a mood, 1 for Camp and 2 for Town, so the passage shown tells whose
    // variable was read. The camp block leads back to Start, which lets the same condition be
    // evaluated twice in one dialog.
    mScene.Load(":: Start\nHello.\n[mood == 2 -> town]\n[-> camp]\n:: camp\nCamp.\n[-> Start]\n:: town\nTown.\n");
    Start();
    ASSERT_EQ(mScene.Shown(), "Hello.");
    mScene.Click();
    mScene.Frame();
    ASSERT_EQ(mScene.Shown(), "Camp.");
    mScene.Click();
    mScene.Frame();
    ASSERT_EQ(mScene.Shown(), "Hello.");
    // The condition has already been evaluated under Camp, so a variable lookup kept from then
    // would still read 1 and lead to Camp again.
    mScene.Teller().SetParent(town, -1);
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "Town.");
}

TEST_F(DialogFlowProcessorTest, ALinkToAnUnknownLabelIsReportedAndSkipped)
{
    mScene.Root().GiveDebugManager();
    // A link does not close a block: the words after the two links still belong to Start, which
    // makes two blocks and not three.
    mScene.Load(":: Start\nHello.\n[-> nowhere]\n[-> End]\nFalls through.\n:: End\nThe end.\n");
    ASSERT_EQ(mScene.Flow().GetBlocks().size(), 2u);
    // Start's text closes with its header-made stop at end, so after a skipped link the dialog ends.
    Start();
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(Logged("Dialog Link 'nowhere' not found, skipping link!"), 1);
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), -1);
    EXPECT_FALSE(mScene.Flow().IsRunning());
    EXPECT_EQ(Logged("End"), 0) << "no later link is tried";
}

TEST_F(DialogFlowProcessorTest, ALinkWhoseConditionDoesNotCompileIsTakenAndReportedEachTime)
{
    mScene.Root().GiveDebugManager();
    mScene.Variables().Create("x", 1.0);
    // No library command is named wait, so that block just shows its text. The condition "x <" has
    // nothing on its right side and cannot compile; if that counted as false, the second link
    // would lead to Here instead.
    mScene.Load("[wait]\nAsk.\n[x < -> there]\n[-> here]\n:: here\nHere.\n:: there\nThere.\n[-> again]\n:: again\n"
                "[x < -> there]\n");
    Start();
    EXPECT_EQ(mScene.Shown(), "Ask.");
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "There.");
    const std::string message = "** Math expression error in a dialog branch condition on object 'Teller': ";
    EXPECT_EQ(Logged(message), 1);
    mScene.Click();
    // The block "again" has no text and needs no click, so these frames are enough to reach its
    // link, whose condition lacks its right side too.
    mScene.Frames(2);
    EXPECT_EQ(Logged(message), 2) << "a condition that failed is compiled, and reported, again";
}

TEST_F(DialogFlowProcessorTest, ChoicesShowInTheirSlotsAndASelectedChoiceJumpsAndAssigns)
{
    mScene.Variables().Create("picked", 0.0);
    mScene.Variables().Create("mood", 2.0);
    Handle<KS::GameObject> slotTexts[2];
    Handle<KS::TextComponent> slotBoxes[3];
    Handle<KS::GameObject> chooser[2];
    std::vector<std::string> triggered;
    // Three boxes but two slots: the third box is never handed to the flow and must keep its old
    // text. A slot pairs a text object with a chooser object, whose trigger event writes to the
    // log when the flow sets it off.
    for (int i = 0; i < 3; ++i) {
        Handle<KS::GameObject> object;
        slotBoxes[i] = mScene.Root().AddTextBox(mScene.Box().GetFont(), 16, {200.0f, 40.0f}, &object);
        slotBoxes[i]->SetTextDynamic("old");
        if (i < 2) {
            slotTexts[i] = object;
            chooser[i] = mScene.AddObject(i == 0 ? "First choice" : "Second choice");
            Handle<KS::EventComponent> receiver = chooser[i]->AddComponent<KS::EventComponent>();
            receiver->SetEventType(KS::EventComponent::kTrigger);
            Handle<ActionTest::CountingAction> note = KS::HandleCast<ActionTest::CountingAction>(
                receiver->GetSequence()->AddAction(ActionTest::CountingAction::kType));
            note->mLabel = i == 0 ? "first" : "second";
            note->mLog = &triggered;
            ASSERT_TRUE(mScene.Flow().AddChoiceSlot(object->GetIdentifier(), chooser[i]->GetIdentifier()));
        }
    }
    // mood starts at 2, so 20 means that the assignment ran once; a second run would have given
    // 200. Each direction gives picked a number of its own, so the test can tell that the chosen
    // block's assignment ran as well as its text.
    mScene.Load(":: Start\nWhich way?\n[mood = mood * 10]\n[[North|north]]\n[[South|south]]\n[[West|west]]\n"
                ":: north\n[picked = 1]\nCold.\n:: south\n[picked = 2]\nWarm.\n:: west\n[picked = 3]\nFar.\n");
    Start();
    EXPECT_EQ(mScene.Variables().Get("mood"), 20.0) << "assignments apply when the block becomes current";
    EXPECT_EQ(slotBoxes[0]->GetText(), "old") << "the choices wait for the text";
    mScene.Click();
    EXPECT_EQ(slotBoxes[0]->GetText(), "North");
    EXPECT_EQ(slotBoxes[1]->GetText(), "South");
    EXPECT_EQ(slotBoxes[2]->GetText(), "old") << "only two slots";
    // Choosers are triggered in slot order, one for each slot that got a choice.
    EXPECT_EQ(triggered, (std::vector<std::string>{"Run first", "Run second"}));
    // Showing the choices halts the flow until a selection or a jump sets it going again, so the
    // frames below leave the question in place.
    EXPECT_FALSE(mScene.Flow().IsRunning());
    mScene.Frames(5);
    EXPECT_EQ(mScene.Shown(), "Which way?");

    struct Case {
        double choice;
        const char* shown;
        double picked;
    };
    // Choice numbers are truncated toward zero; the third option has no slot but can still be chosen.
    const Case cases[] = {{1.9, "Warm.", 2.0}, {-0.5, "Cold.", 1.0}, {2.0, "Far.", 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        // The last choice's page is clicked away and its passage ends; then back to the question.
        mScene.Click();
        mScene.Frame();
        mScene.Run(mScene.Control(DialogAction::kJumpToLabel, 0.0, "Start"));
        mScene.Frame();
        mScene.Click();
        ASSERT_FALSE(mScene.Flow().IsRunning());
        // Selecting sets the halted flow running at once, but the chosen block appears only in the
        // next frame. For example 1.9 becomes 1, the second option, South, which shows "Warm." and
        // sets picked to 2.
        mScene.Run(mScene.Control(DialogAction::kSelectChoice, c.choice));
        EXPECT_TRUE(mScene.Flow().IsRunning());
        mScene.Frame();
        EXPECT_EQ(mScene.Shown(), c.shown);
        EXPECT_EQ(mScene.Variables().Get("picked"), c.picked);
    }
}

TEST_F(DialogFlowProcessorTest, SelectingWithoutSuchAChoiceChangesNothing)
{
    // Start has a link but no choices. Next has a single choice, number 0, so 1 is the first
    // number past the end.
    mScene.Load(":: Start\nPlain.\n[-> Next]\n:: Next\nNext.\n[[Only|Start]]\n");
    Start();
    // The flow is running here, so the pending index, not IsRunning, has to show that nothing was
    // selected.
    for (double choice : {0.0, 3.0}) {
        mScene.Run(mScene.Control(DialogAction::kSelectChoice, choice));
        EXPECT_EQ(mScene.Flow().GetPendingBlockIndex(), -1) << "the block has no choices";
    }
    mScene.Click();
    mScene.Frame();
    mScene.Click();
    ASSERT_EQ(mScene.Shown(), "Next.");
    ASSERT_FALSE(mScene.Flow().IsRunning());
    // -1 stays negative after truncation, unlike -0.5, which becomes 0. 1e12 does not fit in 32
    // bits, so it must be caught by its range and not by what a conversion makes of it.
    for (double choice : {1.0, -1.0, 1e12}) {
        mScene.Run(mScene.Control(DialogAction::kSelectChoice, choice));
        EXPECT_FALSE(mScene.Flow().IsRunning()) << choice;
    }
}

TEST_F(DialogFlowProcessorTest, ABlockCommandRunsAndTheFlowWaitsForIt)
{
    // The command ends after three updates. It still holds the flow after Start and two more
    // frames, and has let it go two frames later. The block has no text, so no click is needed.
    Handle<ActionTest::CountingAction> wave = mScene.AddCommand("Wave", 3);
    mScene.Load("[wave]\n[-> after]\n:: after\nDone waving.\n");
    Start();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"Run Wave"})) << "found ignoring case";
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0);
    EXPECT_EQ(mScene.Shown(), "") << "a block without text shows nothing";
    mScene.Frames(2);
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0) << "the command still runs";
    mScene.Frames(2);
    EXPECT_EQ(mScene.Shown(), "Done waving.");
    // One run over the whole wait: waiting must not start the command again.
    EXPECT_EQ(wave->mRuns, 1);
}

// A block whose command already runs (started elsewhere) does not start it
// again, but the flow still waits for it to end.
TEST_F(DialogFlowProcessorTest, TheFlowWaitsForABlockCommandThatWasAlreadyRunning)
{
    // Four updates are enough for the command, started before the dialog, to be still under way
    // one frame after the first block has become current.
    Handle<ActionTest::CountingAction> wave = mScene.AddCommand("Wave", 4);
    mScene.Load("[wave]\n[-> after]\n:: after\nDone waving.\n");
    mScene.Root().Monitor().RunAction(mScene.Library().GetAction("Wave"), "Wave", KS::Handle<KS::GameObject>(),
                                      KS::kDebugTagTrigger);
    ASSERT_EQ(wave->mRuns, 1);
    Start();
    EXPECT_EQ(wave->mRuns, 1) << "not started twice";
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0);
    mScene.Frames(1);
    EXPECT_EQ(mScene.Flow().GetCurrentBlockIndex(), 0) << "the command still runs";
    EXPECT_EQ(mScene.Shown(), "");
    mScene.Frames(3);
    EXPECT_EQ(mScene.Shown(), "Done waving.");
}

TEST_F(DialogFlowProcessorTest, AFlowWithoutAnActionLibraryNeverAdvances)
{
    // This scene's own Teller is never started, so text in the box they share could only come from
    // the second flow.
    DialogFlowScene scene;
    Handle<KS::GameObject> loner = scene.AddObject("Loner");
    Handle<KS::DialogFlowComponent> flow = loner->AddComponent<KS::DialogFlowComponent>();
    flow->GetTextBox()->SetValue(scene.Flow().GetTextBox()->GetValue());
    flow->AddActionLibrary(0x5eed);  // names no object
    Handle<KS::TextAsset> text = scene.Root().Make<KS::TextAsset>();
    text->SetText(KS::StringObject::CreateFromCString(":: Start\nAlone.\n", scene.Root().Pool()));
    flow->SetScript(text);
    // Set running directly, so nothing but the library that cannot be found is left to hold the
    // flow back.
    flow->SetRunning(true);
    scene.Frames(4);
    EXPECT_EQ(flow->GetCurrentBlockIndex(), -1);
    EXPECT_EQ(scene.Shown(), "");
}

TEST_F(DialogFlowProcessorTest, PauseStopsTheFlowAndStartResumesWhereItWas)
{
    mScene.Load(":: Start\nOne.\n[-> b]\n:: b\nTwo.\n[-> c]\n:: c\nThree.\n");
    Start();
    mScene.Run(mScene.Control(DialogAction::kPauseDialog));
    // The click counts for the page even during the pause, but the flow stays put. Once started
    // again it goes to "Two." without another click.
    mScene.Click();
    mScene.Frames(3);
    EXPECT_EQ(mScene.Shown(), "One.");
    EXPECT_FALSE(mScene.Flow().IsRunning());
    mScene.Run(mScene.Control(DialogAction::kStartDialog));
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "Two.") << "resumed after the paged block";

    mScene.Run(mScene.Control(DialogAction::kJumpToLabel, 0.0, "c"));
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "Three.");

    mScene.Run(mScene.Control(DialogAction::kJumpToLabel, 0.0, "missing"));
    EXPECT_FALSE(mScene.Flow().IsRunning()) << "a jump to an unknown label stops the dialog";

    // A jump that names no label starts from the first block.
    mScene.Run(mScene.Control(DialogAction::kJumpToLabel));
    mScene.Click();
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "One.");

    // An ended dialog starts again from its first block.
    mScene.Click();
    // Each of the three pages takes a click and a frame; after the third no block is left and the
    // index drops to -1.
    mScene.Frame();
    mScene.Click();
    mScene.Frame();
    mScene.Click();
    mScene.Frame();
    ASSERT_EQ(mScene.Flow().GetCurrentBlockIndex(), -1);
    Start();
    EXPECT_EQ(mScene.Shown(), "One.");
}

// Blocks that show nothing and link to each other take one block a frame, however long the loop goes.
TEST_F(DialogFlowProcessorTest, ALoopOfBlocksWithoutTextTakesOneBlockAFrame)
{
    mScene.Variables().Create("turns", 0.0);
    mScene.Load(":: A\n[turns = turns + 1]\n[-> B]\n:: B\n[-> A]\n");
    Start();
    // Start ran one frame and these are 99 more, 100 in all. A is current in frames 1, 3 and so on
    // to 99, so turns reaches 50. A flow that followed the links within one frame would never come
    // out of this loop.
    mScene.Frames(99);
    EXPECT_EQ(mScene.Variables().Get("turns"), 50.0);
    EXPECT_TRUE(mScene.Flow().IsRunning());
}

TEST_F(DialogFlowProcessorTest, AnAssignmentToAnUnknownVariableOrABadValueIsSkipped)
{
    mScene.Root().GiveDebugManager();
    mScene.Variables().Create("kept", 4.0);
    mScene.Variables().Create("set", 0.0);
    // The assignments are tried in order and a failed one does not stop the rest: nobody is no
    // variable, "1 +" does not compile, and set still becomes 4 * 2 = 8.
    mScene.Load(":: Start\n[nobody = 3]\n[kept = 1 +]\n[set = kept * 2]\nDone.\n");
    Start();
    EXPECT_EQ(mScene.Variables().Get("kept"), 4.0);
    EXPECT_EQ(mScene.Variables().Get("set"), 8.0);
    // Only the broken expression gives this message; the unknown variable adds none.
    EXPECT_EQ(Logged("** Math expression error in a dialog variable assignment on object 'Teller': "), 1);
}

TEST_F(DialogFlowProcessorTest, AJumpBeforeTheScriptLoadsIsMadeAfterTheParse)
{
    Handle<KS::TextAsset> pending = mScene.Root().Make<KS::TextAsset>();
    mScene.Flow().SetScript(pending);
    EXPECT_FALSE(mScene.Flow().ScriptReady());
    // The label cannot be turned into a block index yet, so the flow has to keep it and run
    // without showing anything.
    mScene.Run(mScene.Control(DialogAction::kJumpToLabel, 0.0, "Second"));
    EXPECT_TRUE(mScene.Flow().IsRunning());
    mScene.Frames(2);
    EXPECT_EQ(mScene.Shown(), "");
    pending->SetText(KS::StringObject::CreateFromCString(":: First\nA.\n:: Second\nB.\n", mScene.Root().Pool()));
    // The parse resolves the kept label: Second is block 1 and becomes the pending block, in place
    // of the first one, before a frame has run.
    mScene.Flow().ProcessText();
    EXPECT_EQ(mScene.Flow().GetPendingBlockIndex(), 1);
    mScene.Frame();
    EXPECT_EQ(mScene.Shown(), "B.");
}

} // namespace

namespace {

// Each line that goes wrong in a script is one designer line naming the
// script and line, however long the game runs: here a malformed assignment,
// and three choices where the flow has two slots to show them in.
TEST_F(DialogFlowProcessorTest, WhatGoesWrongInAScriptIsToldOnceByLine)
{
    mScene.Root().GiveDebugManager();
    // Only the number of slots matters for the message, so both are added with zero identifiers.
    mScene.Flow().AddChoiceSlot(0, 0);
    mScene.Flow().AddChoiceSlot(0, 0);
    mScene.Load(":: Start\n[choice = = 1]\nPick one.\n[[One|End]]\n[[Two|End]]\n[[Three|End]]\n:: End\nDone.\n");
    Start();
    mScene.Click();
    // Enough frames that a report made in each of them would show up as hundreds of entries.
    mScene.Frames(300);
    // Shown again, the block is not told about again.
    mScene.Run(mScene.Control(DialogAction::kJumpToLabel, 0.0, "Start"));
    mScene.Frame();
    // Paging the question away again makes its three choices meet the two slots a second time.
    mScene.Click();
    mScene.Frames(10);
    EXPECT_EQ(Logged(", line 2: an assignment that is not written"), 1);
    EXPECT_EQ(Logged(", line 4: 3 choices, but the dialog flow has 2 choice slots"), 1);
}

} // namespace
