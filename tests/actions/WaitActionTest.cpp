#include <gtest/gtest.h>

#include "actions/ActionTestSupport.h"
#include "actions/WaitAction.h"
#include "core/ByteOrder.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::ActionSequence;
using KS::Handle;
using KS::ValueReference;
using KS::WaitAction;

// Frames until [wait, marker] runs the marker, on an owner whose parent runs
// a clock of the given scale; -1 when it has not after 40 frames.
int FramesUntilTheWaitEnds(double seconds, float scale)
{
    ActionScene scene;
    Handle<KS::GameObject> parent = scene.AddObject("Parent");
    Handle<KS::GameObject> owner = scene.AddObject("Owner");
    owner->SetParent(parent, 0);
    parent->SetClockIdentifier(77);
    scene.Time().RegisterClock(77);
    scene.Time().SetTimeScale(77, scale);

    Handle<ActionSequence> sequence = scene.MakeSequence();
    KS::HandleCast<WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(ValueReference(seconds));
    Handle<CountingAction> marker = scene.AddCounting(sequence, "M", 0, false, nullptr);
    scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick);
    for (int frame = 0; frame <= 40; ++frame) {
        if (marker->mRuns > 0) {
            return frame;
        }
        scene.RunFrame();
    }
    return -1;
}

// Frames are 0.25 s: a 1 s wait on a 0.5 clock lasts 2 s; a stopped clock never ends it.
TEST(WaitActionTest, AWaitLastsItsSecondsOnTheOwnersClock)
{
    struct Case {
        const char* name;
        double seconds;
        float scale;
        int frames;
    };
    const Case cases[] = {
        {"1 s at scale 1", 1.0, 1.0f, 4},
        {"1 s at scale 0.5", 1.0, 0.5f, 8},
        {"1 s at scale 2", 1.0, 2.0f, 2},
        {"stopped clock", 1.0, 0.0f, -1},
        {"0 s ends inside the start", 0.0, 1.0f, 0},
        {"negative seconds end inside the start", -3.0, 1.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FramesUntilTheWaitEnds(c.seconds, c.scale), c.frames) << c.name;
    }
}

// A linked seconds variable is read at every poll.
TEST(WaitActionTest, ChangingALinkedSecondsVariableDuringTheWaitCounts)
{
    ActionScene scene;
    KS::VariableDatabase& variables = *scene.GetScene().GetSceneVariables();
    const uint64_t id = variables.Create("Delay", 2.0);
    ValueReference seconds;
    seconds.LinkToVariable(id, Handle<KS::GameObjectReference>());

    Handle<ActionSequence> sequence = scene.MakeSequence();
    KS::HandleCast<WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(seconds);
    Handle<CountingAction> marker = scene.AddCounting(sequence, "M", 0, false, nullptr);
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    scene.RunFrames(4);
    variables.UpdateValue(id, 3.0);
    scene.RunFrames(7);
    EXPECT_EQ(marker->mRuns, 0);
    scene.RunFrame();
    EXPECT_EQ(marker->mRuns, 1);
    EXPECT_STREQ(sequence->GetAction(0)->GetSummary()->CString(), "Wait 3 seconds");
}

TEST(WaitActionTest, TheEntryIsThePackedSecondsRecord)
{
    ActionScene scene;
    Handle<WaitAction> wait = KS::HandleCast<WaitAction>(Handle<KS::Action>(scene.MakeSequence()->AddAction('ATWT')));
    wait->SetSeconds(ValueReference(1.5));
    Handle<KS::Archive> archive = scene.Make<KS::Archive>();
    const int32_t entry = wait->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(archive->GetChildCount(entry), 0);
    ASSERT_EQ(archive->GetLength(entry), 16u);
    const auto* bytes = static_cast<const uint8_t*>(archive->Get(entry));
    EXPECT_EQ(KS::LoadLittleEndian64(bytes), 0u);
    double constant = 0.0;
    const uint64_t bits = KS::LoadLittleEndian64(bytes + 8);
    std::memcpy(&constant, &bits, sizeof(constant));
    EXPECT_EQ(constant, 1.5);

    Handle<WaitAction> loaded = KS::HandleCast<WaitAction>(Handle<KS::Action>(scene.MakeSequence()->AddAction('ATWT')));
    loaded->Deserialize(archive, entry);
    EXPECT_EQ(loaded->GetSeconds().Get(scene.Pool()), 1.5);

    // An entry without a whole record keeps what the wait had.
    for (size_t length : {size_t(0), size_t(1), size_t(15)}) {
        Handle<KS::Archive> shortArchive = scene.Make<KS::Archive>();
        const uint8_t zeros[16] = {};
        const int32_t shortEntry = shortArchive->Add('ATWT', -1, length > 0 ? zeros : nullptr, length, true);
        loaded->Deserialize(shortArchive, shortEntry);
        EXPECT_EQ(loaded->GetSeconds().Get(scene.Pool()), 1.5) << length;
    }
}

// A 2 s wait sleeps while nothing else is pending; whatever changes its run or
// its seconds during the wait must still count at the next frame. The edit
// comes after 2 frames (0.5 s) on the owner's clock 77.
TEST(WaitActionTest, ASleepingWaitFollowsEveryEditOfItsRun)
{
    using Edit = std::function<void(ActionScene&, ActionSequence&, WaitAction&)>;
    struct Case {
        const char* name;
        Edit edit;
        int frames;            // until the marker after the wait runs; -1 not in 40
        size_t runningAfter;   // entries of the monitor one frame after the edit
    };
    const auto shortenInCells = [](ActionScene&, ActionSequence& sequence, WaitAction&) {
        const KS::ActionList* list = sequence.GetInfo();
        list->fields[0][0].value.floatValue = 1.0f;
        list->fields[0][0].modified = 1;
        sequence.UpdateInfo(list);
    };
    const auto shortenFromFile = [](ActionScene& scene, ActionSequence&, WaitAction& wait) {
        Handle<KS::Archive> archive = scene.Make<KS::Archive>();
        Handle<WaitAction> shorter = KS::HandleCast<WaitAction>(Handle<KS::Action>(scene.MakeSequence()->AddAction('ATWT')));
        shorter->SetSeconds(ValueReference(1.0));
        wait.Deserialize(archive, shorter->Serialize(archive, -1, false));
    };
    const Case cases[] = {
        {"no edit", [](ActionScene&, ActionSequence&, WaitAction&) {}, 8, 1},
        {"seconds shortened", [](ActionScene&, ActionSequence&, WaitAction& wait) { wait.SetSeconds(ValueReference(1.0)); }, 4, 1},
        {"seconds shortened in the inspector's cells", shortenInCells, 4, 1},
        {"seconds read again from a file", shortenFromFile, 4, 1},
        {"clock sped up", [](ActionScene& scene, ActionSequence&, WaitAction&) { scene.Time().SetTimeScale(77, 3.0f); }, 4, 1},
        {"clock removed", [](ActionScene& scene, ActionSequence&, WaitAction&) { scene.Time().RemoveClock(77); }, 8, 1},
        {"waited action removed", [](ActionScene&, ActionSequence& sequence, WaitAction&) { sequence.RemoveAction(0); }, 3, 0},
        {"record inserted before it",
         [](ActionScene& scene, ActionSequence& sequence, WaitAction&) {
             sequence.InsertAction(scene.MakeSequence()->AddAction(CountingAction::kType), 0);
         },
         8, 1},
        {"sequence reset", [](ActionScene&, ActionSequence& sequence, WaitAction&) { sequence.Reset(); }, -1, 0},
    };
    for (const Case& c : cases) {
        ActionScene scene;
        Handle<KS::GameObject> owner = scene.AddObject("Owner");
        owner->SetClockIdentifier(77);
        scene.Time().RegisterClock(77);
        Handle<ActionSequence> sequence = scene.MakeSequence();
        Handle<WaitAction> wait = KS::HandleCast<WaitAction>(sequence->AddAction('ATWT'));
        wait->SetSeconds(ValueReference(2.0));
        Handle<CountingAction> marker = scene.AddCounting(sequence, "M", 0, false, nullptr);
        scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick);
        scene.RunFrames(2);
        c.edit(scene, *sequence, *wait);
        int frames = -1;
        for (int frame = 2; frame <= 40 && frames < 0; ++frame) {
            if (marker->mRuns > 0) {
                frames = frame;
            }
            scene.RunFrame();
            if (frame == 2) {
                EXPECT_EQ(scene.Monitor().GetRunningActions().size(), c.runningAfter) << c.name;
            }
        }
        EXPECT_EQ(frames, c.frames) << c.name;
    }
}

// A sleeping [wait, marker] on the owner's clock, started now.
struct Sleeper {
    Sleeper(ActionScene& scene, uint64_t clock, double seconds)
    {
        Handle<KS::GameObject> owner = scene.AddObject("Owner");
        owner->SetClockIdentifier(clock);
        sequence = scene.MakeSequence();
        KS::HandleCast<WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(ValueReference(seconds));
        marker = scene.AddCounting(sequence, "M", 0, false, nullptr);
        scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagClick);
    }
    Handle<ActionSequence> sequence;
    Handle<CountingAction> marker;
};

// Sleepers on more clocks than a frame's walk keeps at hand, the clocks taking
// turns down the running list, each wake by their own: a 3 s wait on a clock
// of scale k lasts 12 / k frames of 0.25 s, rounded up.
TEST(WaitActionTest, SleepersOnManyClocksEachWakeByTheirOwn)
{
    constexpr int kClocks = 12;
    ActionScene scene;
    for (int k = 1; k <= kClocks; ++k) {
        scene.Time().RegisterClock(uint64_t(100 + k));
        scene.Time().SetTimeScale(uint64_t(100 + k), float(k));
    }
    std::vector<Sleeper> sleepers;
    for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= kClocks; ++k) {
            sleepers.emplace_back(scene, uint64_t(100 + k), 3.0);
        }
    }
    std::vector<int> woke(sleepers.size(), -1);
    for (int frame = 1; frame <= 13; ++frame) {
        scene.RunFrame();
        for (size_t i = 0; i < sleepers.size(); ++i) {
            if (woke[i] < 0 && sleepers[i].marker->mRuns > 0) {
                woke[i] = frame;
            }
        }
    }
    for (size_t i = 0; i < sleepers.size(); ++i) {
        const int k = int(i % kClocks) + 1;
        EXPECT_EQ(woke[i], (12 + k - 1) / k) << "clock of scale " << k;
    }
}

// A sequence updated during the walk removes the clock that sleepers before
// and after it wait on, so the clock reads as clock 0, 2 s ahead: the sleeper
// after it whose wait that ends wakes in the same frame, not one later.
TEST(WaitActionTest, ASleeperReadsAClockAsTheSequencesUpdatedBeforeItLeftIt)
{
    ActionScene scene;
    scene.RunFrames(8);
    scene.Time().RegisterClock(77);
    Sleeper before(scene, 77, 100.0);
    Handle<ActionSequence> remover = scene.MakeSequence();
    Handle<CountingAction> removing = scene.AddCounting(remover, "R", -1, true, nullptr);
    removing->mOnUpdate = [&scene, &removing] {
        if (removing->mUpdates == 2) {
            scene.Time().RemoveClock(77);
        }
    };
    scene.Monitor().RunAction(remover, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    Sleeper after(scene, 77, 1.0);

    scene.RunFrame();
    ASSERT_EQ(after.marker->mRuns, 0);
    scene.RunFrame();
    EXPECT_EQ(after.marker->mRuns, 1);
    EXPECT_EQ(before.marker->mRuns, 0);
}

// Asleep or not, a wait whose holder goes is dropped at the next frame, and
// its sequence with it.
TEST(WaitActionTest, ASleepingWaitWhoseHolderIsDestroyedIsDroppedAtTheNextFrame)
{
    ActionScene scene;
    Handle<KS::GameObject> owner = scene.AddObject("Owner");
    Handle<ActionTest::SequenceHolder> holder = owner->AddComponent<ActionTest::SequenceHolder>();
    KS::HandleCast<WaitAction>(holder->mSequence->AddAction('ATWT'))->SetSeconds(ValueReference(100.0));
    scene.Monitor().RunAction(holder->mSequence, "", owner, KS::kDebugTagClick);
    scene.RunFrames(3);
    ASSERT_EQ(scene.Monitor().GetRunningActions().size(), 1u);
    const uint64_t sequenceID = holder->mSequence.GetUniqueID();

    holder.Clear();
    owner->DestroyComponent(0);
    scene.RunFrame();
    EXPECT_TRUE(scene.Monitor().GetRunningActions().empty());
    EXPECT_FALSE(KS::ObjectTracker::GetInstance()->IsValid(sequenceID));
}

// The editor shows a wait as active in every frame it waits through.
TEST(WaitActionTest, AWaitingRecordStaysActiveInTheEditorsView)
{
    ActionScene scene;
    Handle<ActionSequence> sequence = scene.MakeSequence();
    KS::HandleCast<WaitAction>(sequence->AddAction('ATWT'))->SetSeconds(ValueReference(5.0));
    scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick);
    for (int frame = 1; frame <= 3; ++frame) {
        scene.RunFrame();
        const KS::ActionList* list = sequence->GetInfo();
        EXPECT_EQ(list->states[0].pending, 1) << frame;
        EXPECT_EQ(list->states[0].lastActiveTime, scene.Time().SecondsSinceStart()) << frame;
        EXPECT_GT(list->states[0].lastActiveTime, 0.0f) << frame;
    }
}

} // namespace
