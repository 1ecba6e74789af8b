#include <gtest/gtest.h>

#include <algorithm>

#include "actions/TriggerTestSupport.h"
#include "actions/WaitForTrigger.h"
#include "core/ByteOrder.h"
#include "data/VariableDatabase.h"

// Send trigger and wait for trigger, run as a game runs them.
namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionSequence;
using KS::EventComponent;
using KS::GameObject;
using KS::Handle;
using KS::SendTriggerAction;
using KS::ValueReference;
using KS::WaitForTrigger;
using TriggerTest::AddCommand;
using TriggerTest::AddReceiver;
using TriggerTest::AddSend;
using Log = std::vector<std::string>;

// A sender object whose Start receiver runs one send trigger action.
struct Sender {
    Handle<GameObject> object;
    Handle<ActionSequence> sequence;
};

Sender MakeSender(ActionScene& scene)
{
    Sender sender;
    sender.object = scene.AddObject("Sender");
    sender.sequence = scene.MakeSequence();
    return sender;
}

void Start(ActionScene& scene, const Sender& sender)
{
    scene.Monitor().RunAction(sender.sequence, "", sender.object, KS::kDebugTagClick);
}

size_t CountLinesWith(const std::vector<std::string>& lines, const char* text)
{
    size_t count = 0;
    for (const std::string& line : lines) {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Parameters reach the command as its "Parameters/Parameter N"; what it
// writes to "Return Value" lands in the caller's variable.
TEST(SendTriggerTest, ANamedCommandGetsTheValuesAndHandsBackItsReturnValue)
{
    ActionScene scene;
    const int32_t pool = scene.Pool();
    KS::VariableDatabase& variables = *scene.GetScene().GetSceneVariables();
    const uint64_t result = variables.Create("Result", 0.0);
    const uint64_t input = variables.Create("Input", 4.0);

    Handle<GameObject> door = scene.AddObject("Door");
    Handle<CountingAction> body = scene.AddCounting(AddCommand(*door, "Door"), "Open", 0, false, nullptr);
    KS::ActionMonitor* monitor = &scene.Monitor();
    uint64_t owner = 0;
    body->mOnRun = [monitor, pool, &owner] {
        owner = monitor->GetTopContext()->ownerObjectID;
        Handle<KS::VariableDatabase> database;
        ValueReference::FindVariable("Return Value", Handle<GameObject>(), pool, database)
            .Set(monitor->GetParameter(0) * 10.0 + monitor->GetParameter(1), pool);
    };

    Sender sender = MakeSender(scene);
    Handle<SendTriggerAction> send = AddSend(*sender.sequence, *door, "DOOR");
    send->SetSendValues(true);
    ValueReference bound;
    bound.LinkToVariable(input, Handle<KS::GameObjectReference>());
    send->SetParameters({bound, ValueReference(2.0)});
    ValueReference returned;
    returned.LinkToVariable(result, Handle<KS::GameObjectReference>());
    send->SetReturnVariable(returned);
    Start(scene, sender);
    EXPECT_EQ(body->mRuns, 1);
    EXPECT_EQ(variables.Get(result), 42.0);
    EXPECT_EQ(owner, door->GetIdentifier());
    body->mOnRun = nullptr;
}

// Each scope on a parent, the target and two children (the first with a
// child of its own): receivers run target first, then parents, then the
// descendants depth first.
TEST(SendTriggerTest, EveryScopeReachesItsObjectsInOrder)
{
    struct Case {
        int32_t scope;
        const char* order;
    };
    const Case cases[] = {
        {SendTriggerAction::kTargetOnly, "Target"},
        {SendTriggerAction::kParents, "Target Parent"},
        {SendTriggerAction::kChildren, "Target First Grandchild Second"},
        {SendTriggerAction::kParentsAndChildren, "Target Parent First Grandchild Second"},
        {SendTriggerAction::kNetworkBroadcast, "Target"},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Log log;
        std::vector<Handle<GameObject>> objects;
        for (const char* name : {"Parent", "Target", "First", "Grandchild", "Second", "Other"}) {
            objects.push_back(scene.AddObject(name));
            scene.AddCounting(AddCommand(*objects.back(), "Go"), name, 0, false, &log);
        }
        objects[1]->SetParent(objects[0], 0);
        objects[2]->SetParent(objects[1], 0);
        objects[3]->SetParent(objects[2], 0);
        objects[4]->SetParent(objects[1], 1);
        Sender sender = MakeSender(scene);
        AddSend(*sender.sequence, *objects[1], "go", c.scope);
        Start(scene, sender);
        std::string order;
        for (const std::string& line : log) {
            order += (order.empty() ? "" : " ") + line.substr(line.find(' ') + 1);
        }
        EXPECT_EQ(order, c.order) << c.scope;
    }
}

// Plain triggers run only the Trigger receivers of the target.
TEST(SendTriggerTest, APlainTriggerRunsTheTargetsTriggerReceivers)
{
    ActionScene scene;
    Log log;
    Handle<GameObject> target = scene.AddObject("Target");
    scene.AddCounting(AddReceiver(*target, EventComponent::kTrigger), "T1", 0, false, &log);
    scene.AddCounting(AddReceiver(*target, EventComponent::kIdle), "Idle", 0, false, &log);
    scene.AddCounting(AddReceiver(*target, EventComponent::kTrigger), "T2", 0, false, &log);
    scene.AddCounting(AddCommand(*target, ""), "Library", 0, false, &log);
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *target, nullptr);
    Start(scene, sender);
    EXPECT_EQ(log, (Log{"Run T1", "Run T2"}));
}

// A trigger that reaches a sequence still running is dropped and said so; a
// command that triggers itself, directly or through another object, ends.
TEST(SendTriggerTest, ABusySequenceDropsTheTriggerSoSelfTriggeringEnds)
{
    ActionScene scene;
    scene.GiveDebugLog("busy");
    Handle<GameObject> a = scene.AddObject("A");
    Handle<GameObject> b = scene.AddObject("B");
    Handle<ActionSequence> ping = AddCommand(*a, "Ping");
    Handle<CountingAction> pingCount = scene.AddCounting(ping, "A", 0, false, nullptr);
    AddSend(*ping, *b, "Pong");
    AddSend(*ping, *a, "Ping");  // itself
    Handle<ActionSequence> pong = AddCommand(*b, "Pong");
    Handle<CountingAction> pongCount = scene.AddCounting(pong, "B", 0, false, nullptr);
    AddSend(*pong, *a, "Ping");  // back to the first
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *a, "Ping");
    Start(scene, sender);
    scene.RunFrames(3);
    EXPECT_EQ(pingCount->mRuns, 1);
    EXPECT_EQ(pongCount->mRuns, 1);
    EXPECT_TRUE(ping->IsIdle());
    EXPECT_EQ(CountLinesWith(scene.LogLines(), "** Action 'Ping' triggered on A from B is already running, skipped!"),
              1u);
    EXPECT_EQ(CountLinesWith(scene.LogLines(), "** Action 'Ping' triggered on A from A is already running, skipped!"),
              1u);

    // A long-running receiver is skipped by a second trigger in a later frame.
    Handle<CountingAction> slow = scene.AddCounting(AddCommand(*b, "Slow"), "Slow", 3, true, nullptr);
    Sender again = MakeSender(scene);
    AddSend(*again.sequence, *b, "Slow");
    Start(scene, again);
    scene.RunFrame();
    Start(scene, again);
    EXPECT_EQ(slow->mRuns, 1);
}

// A chain of objects each triggering the next is cut after a bounded depth of
// nested starts, said once; the stack never grows with the chain.
TEST(SendTriggerTest, ALongChainOfNestedTriggersIsBoundedWithOneLine)
{
    ActionScene scene;
    scene.GiveDebugLog("chain");
    constexpr int kLength = 500;
    std::vector<Handle<GameObject>> chain;
    std::vector<Handle<ActionSequence>> commands;
    int runs = 0;
    for (int i = 0; i < kLength; ++i) {
        chain.push_back(scene.AddObject("Link"));
        commands.push_back(AddCommand(*chain.back(), "Next"));
        scene.AddCounting(commands.back(), "L", 0, false, nullptr)->mOnRun = [&runs] { ++runs; };
    }
    for (int i = 0; i + 1 < kLength; ++i) {
        AddSend(*commands[size_t(i)], *chain[size_t(i) + 1], "Next");
    }
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *chain[0], "Next");
    Start(scene, sender);
    EXPECT_EQ(runs, SendTriggerAction::kMaxTriggerDepth);
    EXPECT_EQ(CountLinesWith(scene.LogLines(), "deep"), 1u);
    for (const Handle<ActionSequence>& command : commands) {
        EXPECT_TRUE(command->IsIdle());
    }
    // The next chain from the top is cut again and said again.
    runs = 0;
    Start(scene, sender);
    EXPECT_EQ(runs, SendTriggerAction::kMaxTriggerDepth);
    EXPECT_EQ(CountLinesWith(scene.LogLines(), "deep"), 2u);
    for (const Handle<ActionSequence>& command : commands) {
        command->GetAction(0).Get();
        KS::HandleCast<CountingAction>(command->GetAction(0))->mOnRun = nullptr;
    }
}

// Parent and child scopes walk a 50,000-deep chain without recursion.
TEST(SendTriggerTest, ScopesWalkAVeryDeepChain)
{
    ActionScene scene;
    constexpr int kDepth = 50000;
    std::vector<Handle<GameObject>> chain;
    for (int i = 0; i < kDepth; ++i) {
        chain.push_back(scene.AddObject("Node"));
    }
    // Bottom up, so each re-parenting finds both ends at the top of their trees.
    for (int i = kDepth - 1; i > 0; --i) {
        chain[size_t(i)]->SetParent(chain[size_t(i) - 1], 0);
    }
    Handle<CountingAction> top = scene.AddCounting(AddCommand(*chain.front(), "Go"), "Top", 0, false, nullptr);
    Handle<CountingAction> bottom = scene.AddCounting(AddCommand(*chain.back(), "Go"), "Bottom", 0, false, nullptr);
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *chain.back(), "Go", SendTriggerAction::kParents);
    AddSend(*sender.sequence, *chain.front(), "Go", SendTriggerAction::kChildren);
    Start(scene, sender);
    EXPECT_EQ(top->mRuns, 2);
    EXPECT_EQ(bottom->mRuns, 2);
}

// A command that takes the libraries off its own object and off receivers
// further along the same trigger: those start nothing, the rest each start
// once, and nothing reads a library that went (the sanitized build checks).
TEST(SendTriggerTest, LibrariesTakenOffLaterReceiversMidTriggerStartNothing)
{
    ActionScene scene;
    Handle<GameObject> top = scene.AddObject("Top");
    std::vector<Handle<GameObject>> children;
    std::vector<Handle<CountingAction>> bodies;
    for (int i = 0; i < 16; ++i) {
        children.push_back(scene.AddObject("Child"));
        children.back()->SetParent(top, i);
        bodies.push_back(scene.AddCounting(AddCommand(*children.back(), "Go"), "Child", 0, false, nullptr));
    }
    const size_t taken[] = {0, 1, 2, 5, 15};
    bodies[0]->mOnRun = [&children, &taken] {
        for (size_t index : taken) {
            children[index]->DestroyComponent(children[index]->GetComponentCount() - 1);
        }
    };
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *top, "Go", SendTriggerAction::kChildren);
    Start(scene, sender);
    for (size_t i = 0; i < children.size(); ++i) {
        const bool gone = std::find(std::begin(taken), std::end(taken), i) != std::end(taken);
        EXPECT_EQ(bodies[i]->mRuns, gone && i != 0 ? 0 : 1) << i;
    }
    bodies[0]->mOnRun = nullptr;
}

// A target that is gone, and a name no command has, start nothing and say so once.
TEST(SendTriggerTest, MissingTargetsAndCommandsAreReportedOnce)
{
    ActionScene scene;
    scene.GiveDebugLog("missing");
    Handle<GameObject> target = scene.AddObject("Target");
    Sender sender = MakeSender(scene);
    Handle<SendTriggerAction> gone = AddSend(*sender.sequence, *target, "Open");
    gone->GetTarget()->SetValue(123456789);
    AddSend(*sender.sequence, *target, "Open");
    AddSend(*sender.sequence, *target, nullptr);
    Handle<SendTriggerAction> unset = AddSend(*sender.sequence, *target, nullptr);
    unset->GetTarget()->SetValue(0);
    Start(scene, sender);
    const std::vector<std::string> lines = scene.LogLines();
    EXPECT_EQ(CountLinesWith(lines, "** Action 'Open' triggered from Sender doesn't have a valid target, skipped!"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "** Action 'Open' triggered on Target from Sender not found, skipped!"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "** Action triggered on Target from Sender not found, skipped!"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "** Action triggered from Sender doesn't have a valid target, skipped!"), 1u);
    // The gone target is also named by the reference's own line.
    EXPECT_EQ(CountLinesWith(lines, "requires an object reference that has not been set"), 1u);
    EXPECT_EQ(CountLinesWith(lines, "Error"), 5u);
}

// A receiver destroyed while the sender waits for it stops its sequence at
// the next frame, and the sender goes on.
TEST(SendTriggerTest, ADestroyedReceiverStopsAndTheWaitEnds)
{
    ActionScene scene;
    Handle<GameObject> target = scene.AddObject("Target");
    Handle<CountingAction> forever = scene.AddCounting(AddCommand(*target, "Open"), "Forever", -1, true, nullptr);
    Sender sender = MakeSender(scene);
    AddSend(*sender.sequence, *target, "Open")->SetWait(true);
    Handle<CountingAction> after = scene.AddCounting(sender.sequence, "After", 0, false, nullptr);
    Start(scene, sender);
    scene.RunFrame();
    ASSERT_EQ(forever->mTotalUpdates, 1);
    scene.GetScene().RemoveObject(target);
    target.Clear();
    scene.RunFrames(2);
    EXPECT_EQ(forever->mTotalUpdates, 1) << "the destroyed receiver's sequence runs no more";
    EXPECT_EQ(after->mRuns, 1);
    EXPECT_TRUE(scene.Monitor().GetRunningActions().empty());
}

// With wait on the action holds its sequence until the receivers it started
// end; wait for trigger holds until none of the watched sequences runs.
TEST(SendTriggerTest, WaitingEndsWhenTheTriggeredSequencesEnd)
{
    ActionScene scene;
    Handle<GameObject> target = scene.AddObject("Target");
    Handle<GameObject> child = scene.AddObject("Child");
    Handle<GameObject> grandchild = scene.AddObject("Grandchild");
    child->SetParent(target, 0);
    grandchild->SetParent(child, 0);
    scene.AddCounting(AddCommand(*target, "OPEN"), "Open", 2, true, nullptr);
    scene.AddCounting(AddReceiver(*grandchild, EventComponent::kTrigger), "Deep", 4, true, nullptr);
    scene.AddCounting(AddReceiver(*target, EventComponent::kIdle), "Idle", -1, true, nullptr);

    Sender sender = MakeSender(scene);
    Handle<SendTriggerAction> send = AddSend(*sender.sequence, *target, "Open");
    send->SetWait(true);
    Handle<CountingAction> after = scene.AddCounting(sender.sequence, "After", 0, false, nullptr);
    Start(scene, sender);
    EXPECT_EQ(after->mRuns, 0);
    scene.RunFrame();
    EXPECT_EQ(after->mRuns, 0);
    scene.RunFrame();  // the command's second update ends it, and the wait with it
    EXPECT_EQ(after->mRuns, 1);

    // Wait for trigger, named and plain, with and without the children.
    struct Case {
        int32_t mode;
        const char* name;
        bool children;
        int frames;  // until it ends; -1 ended at once
    };
    const Case cases[] = {
        {WaitForTrigger::kNamedTriggers, "open", false, 2},
        {WaitForTrigger::kNamedTriggers, "Close", false, -1},
        {WaitForTrigger::kNamedTriggers, nullptr, false, -1},
        {WaitForTrigger::kTriggers, nullptr, true, 4},
        {WaitForTrigger::kTriggers, nullptr, false, -1},  // the Idle receiver does not count
    };
    for (const Case& c : cases) {
        Sender trigger = MakeSender(scene);
        AddSend(*trigger.sequence, *target, "Open");
        AddSend(*trigger.sequence, *grandchild, nullptr);
        Handle<WaitForTrigger> wait = KS::HandleCast<WaitForTrigger>(trigger.sequence->AddAction('ATTR'));
        wait->GetTarget()->SetValue(target->GetIdentifier());
        wait->SetMode(c.mode);
        wait->SetName(c.name);
        wait->SetIncludeChildren(c.children);
        Handle<CountingAction> done = scene.AddCounting(trigger.sequence, "Done", 0, false, nullptr);
        Start(scene, trigger);
        int frames = done->mRuns > 0 ? -1 : 0;
        while (frames >= 0 && done->mRuns == 0 && frames < 10) {
            scene.RunFrame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << c.mode << " " << (c.name != nullptr ? c.name : "null") << " " << c.children;
        scene.RunFrames(6);  // every receiver idle again
    }
}

TEST(SendTriggerTest, TheStoredFormKeepsEverySettingAndReadsOlderEntries)
{
    ActionScene scene;
    Handle<GameObject> target = scene.AddObject("Target");
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<SendTriggerAction> send = AddSend(*sequence, *target, "Open", SendTriggerAction::kChildren);
    send->SetWait(true);
    send->SetSendValues(true);
    send->SetLogErrors(false);
    send->SetParameters({ValueReference(1.5), ValueReference(-2.0)});
    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const int32_t entry = send->Serialize(archive, -1, false);
    const int32_t expected[] = {'TARG', 'WAIT', 'CNTX', 'VALS', 'STAN', 'SRCH', 'RTRN', 'EROR', 'PARM', 'TGNM'};
    ASSERT_EQ(archive->GetChildCount(entry), 10);
    for (int32_t n = 0; n < 10; ++n) {
        EXPECT_EQ(archive->GetChildType(entry, n), expected[n]) << n;
    }
    Handle<SendTriggerAction> loaded = KS::HandleCast<SendTriggerAction>(scene.MakeSequence()->AddAction('SDTG'));
    loaded->Deserialize(archive, entry);
    EXPECT_EQ(loaded->GetTarget()->GetValue(), target->GetIdentifier());
    EXPECT_TRUE(loaded->GetWait());
    EXPECT_TRUE(loaded->GetSendValues());
    EXPECT_FALSE(loaded->GetSendContext());
    EXPECT_FALSE(loaded->GetLogErrors());
    EXPECT_EQ(loaded->GetSearchScope(), SendTriggerAction::kChildren);
    EXPECT_STREQ(loaded->GetTriggerName()->CString(), "Open");
    ASSERT_EQ(loaded->GetParameterCount(), 2);
    EXPECT_EQ(loaded->GetParameter(1).Get(scene.Pool()), -2.0);

    // A damaged count of 12 with 12 parameters reads ten.
    const int32_t damaged = KS::ActionArchive::AddEntry(archive, 'SDTG', -1);
    KS::ActionArchive::WriteObject(*archive, 'TARG', damaged, send->GetTarget());
    uint8_t count[4];
    KS::StoreLittleEndian32(count, 12);
    const int32_t parameters = archive->Add('PARM', damaged, count, sizeof(count), true);
    for (int i = 0; i < 12; ++i) {
        KS::ActionArchive::WriteNumber(*archive, 'PARA', parameters, ValueReference(double(i)));
    }
    loaded->Deserialize(archive, damaged);
    EXPECT_EQ(loaded->GetParameterCount(), 10);
    EXPECT_EQ(loaded->GetParameter(9).Get(scene.Pool()), 9.0);
    EXPECT_TRUE(loaded->GetLogErrors());  // missing: on

    // The older form: the target in the entry's own payload, all else default.
    uint8_t payload[8];
    KS::StoreLittleEndian64(payload, 777);
    const int32_t older = archive->Add('SDTG', -1, payload, sizeof(payload), true);
    Handle<SendTriggerAction> old = KS::HandleCast<SendTriggerAction>(scene.MakeSequence()->AddAction('SDTG'));
    old->Deserialize(archive, older);
    EXPECT_EQ(old->GetTarget()->GetValue(), 777u);
    EXPECT_EQ(old->GetTriggerType(), SendTriggerAction::kSendTrigger);
    EXPECT_EQ(old->GetParameterCount(), 0);
}

TEST(SendTriggerTest, SummariesNameTheTargetScopeAndName)
{
    ActionScene scene;
    Handle<GameObject> target = scene.AddObject("Gate");
    Handle<ActionSequence> sequence = scene.MakeSequence();
    Handle<SendTriggerAction> plain = AddSend(*sequence, *target, nullptr);
    EXPECT_STREQ(plain->GetSummary()->CString(), "Trigger Gate");
    Handle<SendTriggerAction> named = AddSend(*sequence, *target, "Open", SendTriggerAction::kParentsAndChildren);
    EXPECT_STREQ(named->GetSummary()->CString(), "Trigger Gate (and parents + children) with 'Open'");
    Handle<WaitForTrigger> wait = KS::HandleCast<WaitForTrigger>(sequence->AddAction('ATTR'));
    wait->GetTarget()->SetValue(target->GetIdentifier());
    wait->SetMode(WaitForTrigger::kNamedTriggers);
    wait->SetName("Open");
    wait->SetIncludeChildren(true);
    EXPECT_STREQ(wait->GetSummary()->CString(), "Wait for trigger named 'Open' in Gate and children to complete.");
}

} // namespace
