/*
 * Checks two scripted actions against a small object tree: one counts an object's children into
 * the script variable "Children", the other assigns an object to the current object or to a
 * channel. A test builds a sequence, sets targets on the appended actions, calls Start with or
 * without an owner, then reads the variable, the channel, the log or the summary text. What an
 * action ought to leave alone is given a known value first, so that an untouched result can be
 * told from a stored one. Saving and loading are covered by round trips and by an entry built by
 * hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/CountChildrenAction.h"
#include "actions/LogicActionScene.h"
#include "actions/SetCurrentObjectAction.h"
#include "actions/WaitAction.h"
#include "core/FieldInstance.h"
#include "data/GameObjectReference.h"

namespace {

using KS::ActionSequence;
using KS::CountChildrenAction;
using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::SetCurrentObjectAction;
using KS::ValueReference;

// GoogleTest builds a fresh fixture for each test, so the tree and "Children" never carry over
// from one test to the next. Box has the direct children Lid, Gem and Coin, and the two Hinges sit
// one level deeper, so a count that went down the tree would give 5 instead of 3. Pouch has no
// children and gives the count of 0.
class ObjectActionsTest : public ::testing::Test {
protected:
    // Box with three children, the first of which has two of its own.
    void SetUp() override
    {
        mBox = mGame.AddObject("Box");
        Handle<GameObject> first = mGame.AddObject("Lid", mBox);
        mGame.AddObject("Hinge", first);
        mGame.AddObject("Hinge", first);
        mGame.AddObject("Gem", mBox);
        mGame.AddObject("Coin", mBox);
        mEmpty = mGame.AddObject("Pouch");
    }

    // Appends a count action that stores into "Children". The first call in a test creates the
    // variable at -1, a number no count can give; later calls bind to the existing one, so the
    // value it holds is kept and several scripts share one result.
    Handle<CountChildrenAction> AppendCount(const Handle<ActionSequence>& script, uint64_t target)
    {
        Handle<CountChildrenAction> count = LogicActionScene::Append<CountChildrenAction>(script);
        count->GetTarget()->SetValue(target);
        count->SetResult(mGame.Globals().Exists("Children") ? mGame.Bound("Children") : mGame.Global("Children", -1.0));
        return count;
    }

    LogicActionScene mGame{KS::AppRoot::kModePlayer, true};
    Handle<GameObject> mBox;
    Handle<GameObject> mEmpty;
};

TEST_F(ObjectActionsTest, CountChildrenCountsDirectChildrenOnly)
{
    // Target is the reference given to the action, owner is the object passed to Start, and stored
    // is what "Children" should hold afterwards. The last two rows use the same kThisObject target
    // with different owners, giving 3 for Box and 0 for Pouch.
    struct Case {
        uint64_t target;
        Handle<GameObject> owner;
        double stored;
    };
    const Case cases[] = {
        {0, mBox, 99.0},  // unset: nothing stored
        {mBox->GetIdentifier(), Handle<GameObject>(), 3.0},
        {GameObjectReference::kThisObject, mBox, 3.0},
        {GameObjectReference::kThisObject, mEmpty, 0.0},
    };
    for (const Case& c : cases) {
        Handle<ActionSequence> script = mGame.NewSequence();
        AppendCount(script, c.target);
        // Has to follow AppendCount, which creates the variable on the first pass. Writing 99
        // before each run means a leftover 3 from the row before cannot pass for a new result, and
        // that the unset target shows as 99 still in place.
        mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Children"), 99.0);
        mGame.Start(script, c.owner);
        EXPECT_EQ(mGame.ValueOf("Children"), c.stored) << c.target;
    }
}

TEST_F(ObjectActionsTest, CountChildrenOfAGoneObjectStoresNothingAndTellsTheDesigner)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<CountChildrenAction> count = AppendCount(script, 0);
    // Empties the log, so that the check below sees only lines written by this run.
    mGame.TakeLog();
    mGame.Start(script);
    for (const std::string& line : mGame.TakeLog()) {
        EXPECT_EQ(line.find("**"), std::string::npos) << "an unset target logs nothing: " << line;
    }
    count->GetTarget()->SetValue(0x7777777777ull);  // an object that is not there
    mGame.Start(script);
    const std::vector<std::string> log = mGame.TakeLog();
    const std::string wanted = "** Action 'Count Children' requires an object reference that has not been set.";
    bool found = false;
    for (const std::string& line : log) {
        found = found || line.find(wanted) != std::string::npos;
    }
    EXPECT_TRUE(found) << wanted;
    EXPECT_EQ(mGame.ValueOf("Children"), -1.0);
    // The summary shows the value the result variable holds now, still -1, and puts question marks
    // where the target names no object.
    EXPECT_STREQ(count->GetSummary()->CString(), "???? has -1 children (saved to Children)");

    count->GetTarget()->SetValue(mBox->GetIdentifier());
    Handle<CountChildrenAction> copy = mGame.RoundTrip(count);
    EXPECT_EQ(copy->GetTarget()->GetValue(), mBox->GetIdentifier());
    EXPECT_EQ(copy->GetResult().GetVariableIdentifier(), count->GetResult().GetVariableIdentifier());
    // A plain number is not a variable, so the summary can show its value, 0, but no name to save
    // to. The escaped question marks in the expected text keep the compiler from reading two of
    // them and the closing bracket as a trigraph.
    copy->SetResult(ValueReference(0.0));
    EXPECT_STREQ(copy->GetSummary()->CString(), "Box has 0 children (saved to ?\?\?\?)");
}

// The current object set here is seen by the later actions of the
// invocation, also by a branch of it that is already running.
TEST_F(ObjectActionsTest, AssignObjectToTheCurrentObjectReachesTheWholeInvocation)
{
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<SetCurrentObjectAction> assign = LogicActionScene::Append<SetCurrentObjectAction>(script);
    EXPECT_EQ(assign->GetChannel(), int32_t(GameObjectReference::kCurrentObject));
    assign->GetTarget()->SetValue(GameObjectReference::kThisObject);
    // The wait splits the script over frames: the assignment runs in Start, the count only in the
    // RunFrame that follows. Without it the test would not show that the current object outlives a
    // frame.
    LogicActionScene::Append<KS::WaitAction>(script)->SetSeconds(ValueReference(0.25));
    AppendCount(script, GameObjectReference::kCurrentObject);
    // Asked for before Start, when there is no owner for kThisObject to stand for, so the text is
    // the one for clearing.
    EXPECT_STREQ(assign->GetSummary()->CString(), "Clear current object.");
    mGame.Start(script, mBox);
    mGame.RunFrame();
    EXPECT_EQ(mGame.ValueOf("Children"), 3.0) << "the owner, kept as current object across frames";

    // An unset target clears it again: the count then finds nothing.
    assign->GetTarget()->SetValue(0);
    // Puts back -1, since the 3 left by the first run would hide whether the second one stored
    // anything.
    mGame.Globals().UpdateValue(mGame.Globals().GetIdentifier("Children"), -1.0);
    mGame.Start(script, mBox);
    mGame.RunFrame();
    EXPECT_EQ(mGame.ValueOf("Children"), -1.0);
}

// One script is run over and over while its action is changed in place. Red is filled by the first
// Start, emptied by the first row, refilled by hand for the row with channel 0, and emptied again
// by the last row.
TEST_F(ObjectActionsTest, AssignObjectFillsAndClearsColourChannels)
{
    struct Case {
        int32_t channel;
        uint64_t target;
        bool redHolds;
        const char* summary;
    };
    const int32_t red = int32_t(GameObjectReference::kFirstColorChannel);
    const Case cases[] = {
        {red, 0, false, "Clear the Red channel."},
        {0, 0, true, nullptr},  // not a channel: nothing changes
        {red, 0, false, "Clear the Red channel."},
    };
    Handle<ActionSequence> script = mGame.NewSequence();
    Handle<SetCurrentObjectAction> assign = LogicActionScene::Append<SetCurrentObjectAction>(script);
    assign->SetChannel(red);
    assign->GetTarget()->SetValue(mBox->GetIdentifier());
    EXPECT_STREQ(assign->GetSummary()->CString(), "Assign Box to Red Channel");
    mGame.Start(script);
    EXPECT_TRUE(mGame.GetScene().GetColorChannel(red).Equal(mBox));
    for (const Case& c : cases) {
        if (c.channel == 0) {
            // Red is empty after the row before, so it is filled here; only then does a still
            // valid channel prove that channel 0 changed nothing.
            mGame.GetScene().SetColorChannel(red, mBox);
        }
        assign->SetChannel(c.channel);
        assign->GetTarget()->SetValue(c.target);
        mGame.Start(script);
        EXPECT_EQ(mGame.GetScene().GetColorChannel(red).Valid(), c.redHolds) << c.channel;
        if (c.summary != nullptr) {
            EXPECT_STREQ(assign->GetSummary()->CString(), c.summary);
        }
    }
}

TEST_F(ObjectActionsTest, AssignObjectCellsAndArchive)
{
    Handle<SetCurrentObjectAction> assign = LogicActionScene::Append<SetCurrentObjectAction>(mGame.NewSequence());
    assign->SetChannel(int32_t(GameObjectReference::kFirstColorChannel) + 2);
    assign->GetTarget()->SetValue(mBox->GetIdentifier());
    KS::FieldInstance* cells = assign->GetInfo(true);
    // A special value travels in the object cell as its bitwise complement, which is negative for
    // a non-negative value: 5 would become -6. A positive cell such as 12345 therefore cannot be a
    // channel, and UpdateInfo turns it into channel 0.
    EXPECT_EQ(cells[0].value.objectID, ~int64_t(GameObjectReference::kFirstColorChannel + 2));
    cells[0].value.objectID = 12345;  // not a complemented special value
    assign->UpdateInfo(cells);
    // The cells from GetInfo are released here by the caller, with the field description of the
    // same action, and must not be read after this.
    KS::DestroyFields(cells, assign->Describe());
    EXPECT_EQ(assign->GetChannel(), 0);

    assign->SetChannel(int32_t(GameObjectReference::kFirstProjectChannel));
    Handle<SetCurrentObjectAction> copy = mGame.RoundTrip(assign);
    EXPECT_EQ(copy->GetChannel(), int32_t(GameObjectReference::kFirstProjectChannel));
    EXPECT_EQ(copy->GetTarget()->GetValue(), mBox->GetIdentifier());
    Handle<KS::Archive> archive = mGame.Make<KS::Archive>();
    const int32_t entry = assign->Serialize(archive, -1, false);
    EXPECT_GE(archive->FindChildIDByType(SetCurrentObjectAction::kTargetTag, entry), 0) << "stored under 'TARG'";
    Handle<KS::Archive> old = mGame.Make<KS::Archive>();
    // A hand-made entry whose channel data is one byte long. The reader should fall back to the
    // default channel, kCurrentObject, and not take the 5 as a channel.
    const int32_t bare = old->AddMarker('STCO', -1);
    old->Add('CHAN', bare, "\x05", 1, true);  // too short for an i32
    EXPECT_EQ(mGame.ReadBack<SetCurrentObjectAction>(old, bare)->GetChannel(),
              int32_t(GameObjectReference::kCurrentObject));
}

} // namespace
