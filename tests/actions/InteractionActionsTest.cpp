/*
 * Exercises the actions that deal with player input (key checks, controller axes, click waits,
 * click blocking, cursor visibility) against a simulated game. A test feeds host events to the
 * scene, starts an action sequence through the action monitor or by clicking an object, and then
 * runs frames. Results are read from the lines the scripts log, the consumed marks on keys and the
 * input manager's list of exclusive mouse receivers, which waits and blocks share. Order matters:
 * an event counts as new until a frame has passed, so sequences are started between the events and
 * the next frame. Other tests write an action to an archive and read it back, or compare its
 * inspector cells with the project's buttons and axes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actions/BlockClicksAction.h"
#include "actions/CheckKeyAction.h"
#include "actions/ControllerAxisAction.h"
#include "actions/SetMouseVisibilityAction.h"
#include "actions/WaitForClickAction.h"
#include "components/ClickableComponent.h"
#include "components/InteractionScene.h"
#include "core/Archive.h"
#include "core/StructDescription.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"

namespace {

using KS::ActionSequence;
using KS::GameObject;
using KS::Handle;
using KS::Vector2;

// Receivers() probes this identifier before A's, so a block would stand first in the vector it
// returns.
constexpr uint64_t kSentinel = KS::BlockClicksAction::kBlockSentinel;

class InteractionActionsTest : public ::testing::Test {
protected:
    KS::ActionMonitor& Monitor() const { return *KS::RootServices(mScene.Pool()).Get<KS::ActionMonitor>(); }
    Handle<ActionSequence> NewSequence() const { return mScene.Make<ActionSequence>(); }
    template <typename T>
    Handle<T> Append(const Handle<ActionSequence>& sequence) const
    {
        // The cast relies on kTypeIdentifier making AddAction create exactly a T.
        return KS::HandleCast<T>(sequence->AddAction(T::kTypeIdentifier));
    }
    // Starts the sequence for owner now, between the host's events and its next frame.
    void Start(const Handle<ActionSequence>& sequence, const Handle<GameObject>& owner = Handle<GameObject>()) const
    {
        Monitor().RunAction(sequence, "Test", owner, KS::kDebugTagTrigger);
    }
    // The exclusive receivers among the block sentinel and A, each as often as it is listed.
    std::vector<uint64_t> Receivers() const
    {
        // The list is read through a yes-or-no question per identifier, so entries are counted by
        // taking them off until the answer turns to no. With A listed twice, two removals give {A,
        // A}, and both are put back below. An object other than A, such as B, is not reported even
        // when it is listed.
        KS::InputManager& input = mScene.Input();
        std::vector<uint64_t> listed;
        // An empty mA becomes identifier 0, which the loop below skips, so the helper also works
        // once a test has cleared A.
        for (uint64_t id : {kSentinel, mA.Valid() ? mA->GetIdentifier() : 0}) {
            while (id != 0 && input.IsExclusiveReceiver(id)) {
                listed.push_back(id);
                input.RemoveExclusiveMouseReceiver(id);
            }
        }
        // Without putting the entries back, a mere look at the list would unblock the mouse for
        // the rest of the test.
        for (uint64_t id : listed) {
            input.AddExclusiveMouseReceiver(id);
        }
        return listed;
    }
    template <typename T>
    Handle<T> RoundTrip(const Handle<T>& action) const
    {
        // The copy begins with the defaults of a new action, so a round trip proves something only
        // for values that were first changed away from them. The -1 writes the action as an entry
        // without a parent.
        Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
        const int32_t entry = action->Serialize(archive, -1, false);
        Handle<T> copy = KS::HandleCast<T>(NewSequence()->AddAction(T::kTypeIdentifier));
        copy->Deserialize(archive, entry);
        return copy;
    }

    // Declared before the handles so that it is destroyed after them; members go in reverse order.
    InteractionScene mScene;
    // Stays empty in this fixture and is filled by ClickWaitTest; Receivers() copes with both.
    Handle<GameObject> mA;
};

// ---------------------------------------------------------------------------
// Check key

TEST_F(InteractionActionsTest, CheckKeyTestsTheKeyByMethodOnceAsItRuns)
{
    struct Case {
        int32_t method;
        const char* state;  // "down": pressed this frame, "held": since an earlier frame, "up": let go this frame
        bool passes;
    };
    // The last row holds a method that matches nothing: the key has just gone down, where both
    // kPressed and kTriggered would pass, and still the branch must not run.
    const Case cases[] = {
        {KS::CheckKeyAction::kPressed, "down", true},    {KS::CheckKeyAction::kPressed, "held", true},
        {KS::CheckKeyAction::kPressed, "up", false},     {KS::CheckKeyAction::kTriggered, "down", true},
        {KS::CheckKeyAction::kTriggered, "held", false}, {KS::CheckKeyAction::kReleased, "up", true},
        {KS::CheckKeyAction::kReleased, "held", false},  {7, "down", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.state);
        // A fresh scene per case keeps key states and consumed marks from leaking into the next
        // one. The fixture's Append and Start work on mScene, so the steps are written out below
        // for this local scene.
        InteractionScene scene;
        const std::string state = c.state;
        scene.KeyDown(KS::kKeyQ);
        // A frame turns a new press into a held key. For "up" the order is press, frame, release,
        // with no frame after the release, so that the release still belongs to the current frame
        // when the check runs.
        if (state != "down") {
            scene.Frame();
        }
        if (state == "up") {
            scene.KeyUp(KS::kKeyQ);
        }
        Handle<ActionSequence> sequence = scene.Make<ActionSequence>();
        Handle<KS::CheckKeyAction> check = KS::HandleCast<KS::CheckKeyAction>(sequence->AddAction('ATCK'));
        check->SetKey(KS::kKeyQ);
        check->SetMethod(c.method);
        scene.Script(check->GetActions(), "then");
        KS::RootServices(scene.Pool()).Get<KS::ActionMonitor>()->RunAction(sequence, "Test", Handle<GameObject>(),
                                                                          KS::kDebugTagTrigger);
        // The script in the branch logs one line if it runs, so the size of the log tells whether
        // the check passed.
        EXPECT_EQ(scene.TakeLog().size(), c.passes ? 1u : 0u);
        // A check that fails must leave the key unconsumed, so that later checks in the same frame
        // can still use it.
        EXPECT_EQ(scene.Input().GetKeyConsumed(KS::kKeyQ), c.passes);
    }
}

TEST_F(InteractionActionsTest, AKeyHandledOnceIsConsumedForTheRestOfTheFrame)
{
    Handle<ActionSequence> sequence = NewSequence();
    Handle<KS::CheckKeyAction> first = Append<KS::CheckKeyAction>(sequence);
    Handle<KS::CheckKeyAction> second = Append<KS::CheckKeyAction>(sequence);
    mScene.Script(first->GetActions(), "first", 1);
    mScene.Script(second->GetActions(), "second");
    mScene.KeyDown(KS::kKeySpace);
    Start(sequence);
    // The branch runs under the check's own name in place of "Test" but keeps the Trigger tag of
    // the run that started it.
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"first: Check Key or Button (Trigger)"}));
    EXPECT_FALSE(sequence->IsIdle()) << "the first check waits for its own branch";
    // The first branch is still unfinished when Start returns, so the second check is reached
    // during a frame. Space is still held and the default method is kPressed, which leaves the
    // consumed mark as the reason why "second" is not logged. The mark set before a frame must
    // therefore last through that frame's update.
    mScene.Frames(2);
    EXPECT_TRUE(sequence->IsIdle());
    EXPECT_TRUE(mScene.TakeLog().empty()) << "the second check found Space consumed and ran nothing";
    // The mark lasts one frame: the next run of the sequence sees the held key again.
    Start(sequence);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"first: Check Key or Button (Trigger)"}));
}

TEST_F(InteractionActionsTest, CheckKeyReadsVirtualButtonsAndIgnoresOnesThatWereDeleted)
{
    KS::InputManager::VirtualButton jump;
    jump.name = KS::StringObject::CreateFromCString("Jump", mScene.Pool());
    // The keys form a mask with one bit per key code. The 1 is widened before the shift, because
    // shifting a plain int would fail for codes of 32 and above.
    jump.keys = uint64_t(1) << KS::kKeyW;
    const uint64_t id = mScene.Input().RegisterVirtualButton(jump);
    Handle<ActionSequence> sequence = NewSequence();
    Handle<KS::CheckKeyAction> check = Append<KS::CheckKeyAction>(sequence);
    check->SetSource(KS::CheckKeyAction::kVirtualButton);
    check->SetVirtualButton(id);
    check->SetMethod(KS::CheckKeyAction::kTriggered);
    mScene.Script(check->GetActions(), "jump");
    mScene.KeyDown(KS::kKeyW);
    Start(sequence);
    EXPECT_EQ(mScene.TakeLog().size(), 1u);
    EXPECT_TRUE(mScene.Input().GetKeyConsumed(KS::kKeyW)) << "the button's keys are consumed";
    EXPECT_STREQ(check->GetSummary()->CString(), "If Space is Triggered...") << "the summary names the stored key";

    // W is let go and pressed anew, with frames between, so that kTriggered could pass again and
    // no consumed mark is left. The removed button is then what keeps the branch from running.
    mScene.Frame();
    mScene.KeyUp(KS::kKeyW);
    mScene.Frame();
    mScene.Input().RemoveVirtualButton(id);
    mScene.KeyDown(KS::kKeyW);
    Start(sequence);
    EXPECT_TRUE(mScene.TakeLog().empty());
}

TEST_F(InteractionActionsTest, CheckKeyIsStoredAsChildrenAndReadsTheOlderPackedRecord)
{
    Handle<KS::CheckKeyAction> check = Append<KS::CheckKeyAction>(NewSequence());
    EXPECT_STREQ(check->GetSummary()->CString(), "If Space is Pressed...");
    check->SetKey(KS::kKeyReturn);
    check->SetMethod(KS::CheckKeyAction::kReleased);
    check->SetSource(KS::CheckKeyAction::kVirtualButton);
    // No button with this identifier is registered; the action stores it without checking, and the
    // inspector part at the end of the test depends on that.
    check->SetVirtualButton(0xABCDEF);
    // An action inside the branch shows that the nested sequence is written and read along with
    // the settings.
    check->GetActions()->AddAction(ActionTest::CountingAction::kType);
    Handle<KS::CheckKeyAction> copy = RoundTrip(check);
    EXPECT_EQ(copy->GetKey(), KS::kKeyReturn);
    EXPECT_EQ(copy->GetMethod(), KS::CheckKeyAction::kReleased);
    EXPECT_EQ(copy->GetSource(), KS::CheckKeyAction::kVirtualButton);
    EXPECT_EQ(copy->GetVirtualButton(), 0xABCDEFu);
    EXPECT_EQ(copy->GetActions()->GetActionCount(), 1);

    Handle<KS::Archive> old = mScene.Make<KS::Archive>();
    // The older layout is nine bytes without padding: key in bytes 0 to 3, method in 4 to 7, wait
    // flag in 8. It is filled with memcpy since a struct of two ints and a byte would normally be
    // padded to twelve.
    uint8_t record[9] = {};
    const int32_t key = KS::kKeyE;
    const int32_t method = KS::CheckKeyAction::kTriggered;
    std::memcpy(record, &key, 4);
    std::memcpy(record + 4, &method, 4);
    record[8] = 1;
    const int32_t entry = old->Add('ATCK', -1, record, sizeof(record), true);
    Handle<KS::CheckKeyAction> fromOld = Append<KS::CheckKeyAction>(NewSequence());
    fromOld->Deserialize(old, entry);
    EXPECT_EQ(fromOld->GetKey(), KS::kKeyE);
    EXPECT_EQ(fromOld->GetMethod(), KS::CheckKeyAction::kTriggered);
    EXPECT_TRUE(fromOld->GetWait());
    // The packed record has no place for a source, so the action must end up with the keyboard.
    EXPECT_EQ(fromOld->GetSource(), KS::CheckKeyAction::kKeyboard);

    // The inspector shows the wait flag as set whatever is stored, and the buttons of the project.
    KS::FieldInstance* cells = check->GetInfo(false);
    EXPECT_EQ(cells[0].value.boolValue, 1);
    // The field is looked up by its identifier, so the test does not depend on its position among
    // the fields.
    const KS::FieldInfo& buttons = check->Describe()->fields[KS::GetFieldIndex(check->Describe(), 'CVVB')];
    EXPECT_EQ(buttons.optionCount, 0);
    EXPECT_EQ(cells[KS::GetFieldIndex(check->Describe(), 'CVVB')].value.intValue, -1) << "a button no longer there";
}

// ---------------------------------------------------------------------------
// Controller axis

TEST_F(InteractionActionsTest, ControllerAxisStoresTheAxisInTheVariable)
{
    KS::VariableDatabase& globals = *KS::RootServices(mScene.Pool()).Get<KS::Project>()->mVariables;
    // The start value 9.0 differs from the 0.75 sent later and from a resting axis at 0, so a
    // write that should not happen would show.
    globals.CreateExplicit(5000, "Steer", 9.0);
    KS::InputManager::VirtualAxis stick;
    stick.name = KS::StringObject::CreateFromCString("Steer X", mScene.Pool());
    stick.axes = uint64_t(1) << KS::kAxisLeftStickX;
    const uint64_t id = mScene.Input().RegisterVirtualAxis(stick);
    Handle<KS::ControllerAxisAction> read = Append<KS::ControllerAxisAction>(NewSequence());
    KS::ValueReference steer;
    // Linked with an empty object reference, since the variable belongs to the project's globals
    // and not to an object.
    steer.LinkToVariable(5000, Handle<KS::GameObjectReference>());
    read->SetStoreInVariable(steer);
    EXPECT_STREQ(read->GetSummary()->CString(), "Read ???? into Steer...");

    ::ControllerAxisMoved(0, KS::kAxisLeftStickX, 0.75f);
    // Run is called directly, with no monitor and no frame, so the action must read the axis as
    // the event above left it.
    read->Run();
    EXPECT_EQ(globals.Get(5000), 9.0) << "no axis chosen: the variable stays";
    read->SetAxis(id);
    read->Run();
    EXPECT_FLOAT_EQ(float(globals.Get(5000)), 0.75f);
    EXPECT_STREQ(read->GetSummary()->CString(), "Read Steer X into Steer...");

    Handle<KS::ControllerAxisAction> copy = RoundTrip(read);
    EXPECT_EQ(copy->GetAxis(), id);
    EXPECT_EQ(copy->GetStoreInVariable().GetVariableIdentifier(), 5000u);
}

TEST_F(InteractionActionsTest, TheAxisCellFollowsTheProjectsAxesWhileTheIdStays)
{
    uint64_t ids[3];
    const char* names[3] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) {
        KS::InputManager::VirtualAxis axis;
        axis.name = KS::StringObject::CreateFromCString(names[i], mScene.Pool());
        ids[i] = mScene.Input().RegisterVirtualAxis(axis);
    }
    Handle<KS::ControllerAxisAction> read = Append<KS::ControllerAxisAction>(NewSequence());
    read->SetAxis(ids[2]);
    // The cell holds a position in the project's list of axes, while the action stores an
    // identifier. "Three" stands at position 2, and once "Two" is removed the same identifier
    // shows as position 1.
    EXPECT_EQ(read->GetInfo(false)[0].value.intValue, 2);
    // This pointer is kept on purpose past later GetInfo calls and past the action itself: the
    // reads below expect the same row to show the shortened list.
    const KS::FieldInfo* axisRow = &read->Describe()->fields[0];
    ASSERT_EQ(axisRow->optionCount, 3);
    EXPECT_STREQ(axisRow->options[2], "Three");
    mScene.Input().RemoveVirtualAxis(ids[1]);
    EXPECT_EQ(read->GetInfo(false)[0].value.intValue, 1);
    EXPECT_EQ(read->GetAxis(), ids[2]);
    read.Clear();  // the option list outlives the action that built it
    EXPECT_STREQ(axisRow->options[1], "Three");

    Handle<KS::ControllerAxisAction> other = Append<KS::ControllerAxisAction>(NewSequence());
    KS::FieldInstance* cells = other->GetInfo(false);
    EXPECT_EQ(cells[1].numericMode, 2u) << "the field names the variable the action writes";
    // Position 0 is "One" in the list that is left, so UpdateInfo has to translate it back to
    // ids[0].
    cells[0].value.intValue = 0;
    other->UpdateInfo(cells);
    EXPECT_EQ(other->GetAxis(), ids[0]);
}

// ---------------------------------------------------------------------------
// Wait for click, block clicks, cursor visibility

class ClickWaitTest : public InteractionActionsTest {
protected:
    // Clicking A starts a wait followed by a script, so "A clicked" is logged only once the wait
    // has ended, whereas B logs as soon as its click arrives. The boxes stand 200 apart, so a
    // click on one does not touch the other.
    ClickWaitTest()
    {
        mA = mScene.AddBox({100, 100}, 20);
        mB = mScene.AddBox({300, 100}, 20);
        mAClick = mA->AddComponent<KS::ClickableComponent>();
        mWait = Append<KS::WaitForClickAction>(mAClick->GetActions());
        mScene.Script(mAClick->GetActions(), "A clicked");
        mScene.Script(mB->AddComponent<KS::ClickableComponent>()->GetActions(), "B clicked");
    }
    void ClickOn(const Handle<GameObject>& object)
    {
        // Moving, pressing and releasing take a frame apiece, so the game sees them as separate
        // steps. A call holds exactly one release, which is what a running wait looks for,
        // wherever the cursor is.
        mScene.MoveAndFrame(object->GetPosition());
        mScene.PressAndFrame();
        mScene.ReleaseAndFrame();
    }

    Handle<GameObject> mB;
    // This handle and mWait keep their objects alive, so tests about a wait that goes away clear
    // them before running the next frame.
    Handle<KS::ClickableComponent> mAClick;
    Handle<KS::WaitForClickAction> mWait;
};

TEST_F(ClickWaitTest, TheClickThatStartsTheWaitDoesNotEndItAndOthersDoNotReachAnyone)
{
    ClickOn(mA);
    EXPECT_TRUE(mScene.TakeLog().empty());
    // A blocking wait lists its owner, not the block sentinel. A's identifier standing here after
    // the click also shows that the starting release did not end the wait.
    EXPECT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier()}));
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"A clicked: Click (Click)"}))
        << "the release ends A's wait; B, blocked, hears nothing";
    EXPECT_TRUE(Receivers().empty());
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"B clicked: Click (Click)"}));
}

TEST_F(ClickWaitTest, WithoutBlockingTheWaitEndsOnlyWhenItsOwnerMayReceive)
{
    mWait->SetBlockClicks(false);
    ClickOn(mA);
    // A is not listed, because its wait does not block, so naming B alone shuts A out.
    mScene.Input().AddExclusiveMouseReceiver(mB->GetIdentifier());
    ClickOn(mB);
    EXPECT_TRUE(mScene.TakeLog().empty()) << "B is the receiver, so A's wait does not see the release";
    // B is still listed as well; it is enough for A's wait that A is among the receivers.
    mScene.Input().AddExclusiveMouseReceiver(mA->GetIdentifier());
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"A clicked: Click (Click)"}));
}

TEST_F(ClickWaitTest, TwoWaitsOfOneOwnerListItTwiceAndEachEndTakesOneOff)
{
    Handle<ActionSequence> other = NewSequence();
    Append<KS::WaitForClickAction>(other);
    // Both waits are started by the monitor for the same owner, so no click is involved that would
    // need to be told apart from the one ending them.
    Start(mAClick->GetActions(), mA);
    Start(other, mA);
    EXPECT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier(), mA->GetIdentifier()}));
    mScene.Frame();
    mScene.PressAndFrame();
    mScene.ReleaseAndFrame();
    // One release ends both waits, and the list goes from {A, A} to empty because each takes off
    // one entry.
    EXPECT_TRUE(Receivers().empty());
    // The second sequence has no script to log its end, so being idle is the sign that its wait is
    // over.
    EXPECT_TRUE(other->IsIdle());
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"A clicked: Test (Trigger)"}));
}

TEST_F(ClickWaitTest, OutsideAnyInvocationNothingIsListed)
{
    Handle<ActionSequence> sequence = NewSequence();
    Append<KS::WaitForClickAction>(sequence);
    mScene.Script(sequence, "after");
    // Started without an owner, the wait has no object to list, yet it must still hold the
    // sequence until a release.
    Start(sequence);
    EXPECT_TRUE(Receivers().empty());
    mScene.Frame();
    mScene.PressAndFrame();
    mScene.ReleaseAndFrame();
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"after: Test (Trigger)"}));
}

// A wait that goes away while it blocks must not leave the game unable to click.
TEST_F(ClickWaitTest, AWaitWhoseObjectGoesTakesItsOwnerOffTheList)
{
    ClickOn(mA);
    ASSERT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier()}));
    mScene.Scene().RemoveObject(mA);
    // With mA cleared, Receivers() can no longer ask about A, so the proof is that B's click gets
    // through. Had A stayed on the list, B would log nothing.
    mA.Clear();
    mAClick.Clear();
    mWait.Clear();
    mScene.Frame();
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"B clicked: Click (Click)"}));
}

TEST_F(ClickWaitTest, AWaitWhoseComponentGoesTakesItsOwnerOffTheList)
{
    ClickOn(mA);
    // Relies on the clickable being component 0. A itself lives on here, so its place on the list
    // can be checked directly.
    mA->DestroyComponent(0);
    mAClick.Clear();
    mWait.Clear();
    mScene.Frame();
    EXPECT_TRUE(Receivers().empty());
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"B clicked: Click (Click)"}));
}

// After a scene selection emptied the list, a wait that goes takes back nothing another listed since.
TEST_F(ClickWaitTest, AWaitGoneAfterTheListWasClearedLeavesNewerEntries)
{
    ClickOn(mA);
    mScene.Input().ClearAllExclusiveReceivers();
    Handle<ActionSequence> other = NewSequence();
    Append<KS::WaitForClickAction>(other);
    // Lists A a second time after the clearing. Both waits share one owner identifier, so if the
    // first took off an entry for A when destroyed, it would end the block of this newer wait.
    Start(other, mA);
    mA->DestroyComponent(0);
    mAClick.Clear();
    mWait.Clear();
    mScene.Frame();
    EXPECT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier()}));
}

// Only a destroyed wait takes its owner back: one whose run was merely reset leaves it, as files expect.
TEST_F(ClickWaitTest, AWaitWhoseRunIsResetLeavesItsOwnerListed)
{
    ClickOn(mA);
    // The wait still exists in A's sequence after the reset. The frames that follow show that no
    // later update takes A off either.
    mAClick->GetActions()->Reset();
    mScene.Frames(2);
    EXPECT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier()}));
}

TEST_F(ClickWaitTest, BlocksNestAndAllowTakesOneBack)
{
    Handle<ActionSequence> block = NewSequence();
    Append<KS::BlockClicksAction>(block);
    Handle<ActionSequence> allow = NewSequence();
    Append<KS::BlockClicksAction>(allow)->SetBlock(false);

    Start(allow);
    EXPECT_TRUE(Receivers().empty()) << "allowing with nothing blocked changes nothing";
    // The count of blocks goes 1, 2 and then 1 after one allow, so B stays silent; the next allow
    // brings it to 0 and B's click is heard.
    Start(block);
    Start(block);
    Start(allow);
    ClickOn(mB);
    EXPECT_TRUE(mScene.TakeLog().empty()) << "one block is left";
    Start(allow);
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"B clicked: Click (Click)"}));

    // Blocking while a wait holds the mouse adds nothing; its end lets clicks flow.
    ClickOn(mA);
    Start(block);
    EXPECT_EQ(Receivers(), (std::vector<uint64_t>{mA->GetIdentifier()}));
    // The first click on B ends A's wait and the second reaches B, which gives the two lines
    // below. If the block had added the sentinel, it would still be listed and B would stay
    // silent.
    ClickOn(mB);
    ClickOn(mB);
    EXPECT_EQ(mScene.TakeLog(), (std::vector<std::string>{"A clicked: Click (Click)", "B clicked: Click (Click)"}));
}

TEST_F(InteractionActionsTest, TheFlagActionsKeepTheirFlagInOneByteAndSayIt)
{
    Handle<KS::BlockClicksAction> block = Append<KS::BlockClicksAction>(NewSequence());
    Handle<KS::SetMouseVisibilityAction> cursor = Append<KS::SetMouseVisibilityAction>(NewSequence());
    Handle<KS::WaitForClickAction> wait = Append<KS::WaitForClickAction>(NewSequence());
    EXPECT_STREQ(block->GetSummary()->CString(), "Start Blocking Clicks");
    EXPECT_STREQ(cursor->GetSummary()->CString(), "Show Mouse");
    EXPECT_STREQ(wait->GetSummary()->CString(), "Wait for click (block clicks)");
    // The summaries above show that the three flags start out set, so clearing them makes the
    // round trips below meaningful: a copy that read nothing would report true.
    block->SetBlock(false);
    cursor->SetVisible(false);
    wait->SetBlockClicks(false);
    EXPECT_STREQ(block->GetSummary()->CString(), "Allow Clicks");
    EXPECT_STREQ(cursor->GetSummary()->CString(), "Hide Mouse");
    EXPECT_STREQ(wait->GetSummary()->CString(), "Wait for click");
    EXPECT_FALSE(RoundTrip(block)->GetBlock());
    EXPECT_FALSE(RoundTrip(cursor)->GetVisible());
    EXPECT_FALSE(RoundTrip(wait)->GetBlockClicks());

    Handle<KS::Archive> archive = mScene.Make<KS::Archive>();
    const int32_t entry = cursor->Serialize(archive, -1, false);
    // The flag must take exactly one byte and no child entries, unlike the key check, whose
    // settings are stored as children.
    EXPECT_EQ(archive->GetLength(entry), 1u);
    EXPECT_EQ(archive->GetChildCount(entry), 0);

    // The choice cells: 0 sets the flag, 1 clears it.
    KS::FieldInstance* cells = block->GetInfo(false);
    // The flag was cleared above, so the cell starts at 1, and writing 0 must set it again.
    EXPECT_EQ(cells[0].value.intValue, 1);
    cells[0].value.intValue = 0;
    block->UpdateInfo(cells);
    EXPECT_TRUE(block->GetBlock());
}

TEST_F(InteractionActionsTest, CursorVisibilityReachesTheHost)
{
    Handle<ActionSequence> hide = NewSequence();
    Append<KS::SetMouseVisibilityAction>(hide)->SetVisible(false);
    Handle<ActionSequence> show = NewSequence();
    // Appended without setting anything, because showing the cursor is the action's default.
    Append<KS::SetMouseVisibilityAction>(show);
    Start(show);
    EXPECT_TRUE(::GetMouseVisibilityInStage());
    Start(hide);
    // The hidden state is read only after a frame has run, while the shown state above is read
    // straight after its sequence started.
    mScene.Frame();
    EXPECT_FALSE(::GetMouseVisibilityInStage());
}

} // namespace
