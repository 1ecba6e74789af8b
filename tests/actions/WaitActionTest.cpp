#include <gtest/gtest.h>

#include "actions/ActionTestSupport.h"
#include "actions/WaitAction.h"
#include "core/ByteOrder.h"
#include "core/TimeManager.h"
#include "data/VariableDatabase.h"

#include <cstring>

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

} // namespace
