#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "components/FrameAnimationComponent.h"
#include "components/VisualSceneFixture.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"

namespace {

using KS::FrameAnimationComponent;
using KS::Handle;
using Rect = FrameAnimationComponent::FrameRect;

constexpr int32_t kOnce = KS::FrameAnimationTarget::kOnce;
constexpr int32_t kLoop = KS::FrameAnimationTarget::kLoop;
constexpr int32_t kPingPong = KS::FrameAnimationTarget::kPingPong;
constexpr int32_t kClamp = KS::FrameAnimationTarget::kClamp;

class FrameAnimationComponentTest : public ::testing::Test {
protected:
    // Four 16 x 16 cells in a row and one sequence of frames holding the given times.
    Handle<FrameAnimationComponent> MakeAnimation(int32_t mode, const std::vector<float>& holds,
                                                  const VisualScene& scene) const
    {
        Handle<FrameAnimationComponent> animation = scene.Make<FrameAnimationComponent>();
        for (int i = 0; i < 4; ++i) {
            animation->AddRect(Rect{0, 0, float(16 * i), 0, float(16 * i + 16), 16});
        }
        const int32_t sequence = animation->CreateSequence("Walk");
        for (size_t i = 0; i < holds.size(); ++i) {
            animation->AddFrame(sequence, int32_t(i % 4), holds[i]);
        }
        animation->SetMode(sequence, mode);
        return animation;
    }
    Handle<FrameAnimationComponent> MakeAnimation(int32_t mode, const std::vector<float>& holds) const
    {
        return MakeAnimation(mode, holds, mEditor);
    }

    VisualScene mEditor{KS::AppRoot::kModeEditor};
};

// Each new frame lasts its hold time from the step that reached it.
TEST_F(FrameAnimationComponentTest, LoopEndTimesCountFromTheStepThatReachedTheFrame)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kLoop, {0.5f, 0.5f, 0.5f});
    animation->Play(0);
    EXPECT_TRUE(animation->AdvanceFrame(1.05f, false));
    EXPECT_EQ(animation->GetCurrentFrame(), 2);
    EXPECT_FLOAT_EQ(animation->GetFrameEndTime(), 1.55f);
    EXPECT_FALSE(animation->AdvanceFrame(0.4f, false));
    EXPECT_TRUE(animation->AdvanceFrame(0.11f, false));
    EXPECT_EQ(animation->GetCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(animation->GetFrameEndTime(), 2.06f);
}

// The frames shown step by step through each mode.
TEST_F(FrameAnimationComponentTest, ModesWalkTheirFrames)
{
    struct Case {
        const char* name;
        int32_t mode;
        std::vector<int32_t> frames;  // after each step of 1.05 s over frames of 1 s
        std::vector<bool> playing;
    };
    const Case cases[] = {
        {"once", kOnce, {1, 2, 2, 2}, {true, true, false, false}},
        {"loop", kLoop, {1, 2, 0, 1, 2, 0}, {true, true, true, true, true, true}},
        {"ping pong", kPingPong, {1, 2, 1, 0, 1, 2}, {true, true, true, true, true, true}},
        {"clamp", kClamp, {1, 2, 2, 2}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<FrameAnimationComponent> animation = MakeAnimation(c.mode, {1.0f, 1.0f, 1.0f});
        animation->Play(0);
        animation->AdvanceFrame(0.5f, false);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            animation->AdvanceFrame(1.05f, false);
            EXPECT_EQ(animation->GetCurrentFrame(), c.frames[i]) << "step " << i;
            EXPECT_EQ(animation->IsPlaying(), c.playing[i]) << "step " << i;
        }
    }
}

// "Once" ends on its last frame: the step past its end stops playback and
// rewinds the time, keeping the frame shown.
TEST_F(FrameAnimationComponentTest, OnceStopsOnItsLastFrame)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kOnce, {0.5f, 0.5f});
    animation->Play(0);
    EXPECT_TRUE(animation->AdvanceFrame(0.75f, false));
    EXPECT_EQ(animation->GetCurrentFrame(), 1);
    EXPECT_FALSE(animation->AdvanceFrame(0.6f, false));
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_EQ(animation->GetCurrentFrame(), 1);
    EXPECT_EQ(animation->GetTime(), 0.0f);
}

// Frames that hold no time, and a single frame bouncing, end the walk
// instead of looping for ever.
TEST_F(FrameAnimationComponentTest, SequencesThatCannotPassTheTimeStillEnd)
{
    for (int32_t mode : {kLoop, kPingPong}) {
        SCOPED_TRACE(mode);
        Handle<FrameAnimationComponent> zero = MakeAnimation(mode, {0.0f, 0.0f, 0.0f});
        EXPECT_EQ(zero->SeekToFrame(0, 5.0f), 2);
        zero->Play(0);
        zero->AdvanceFrame(0.25f, false);
        EXPECT_EQ(zero->GetCurrentFrame(), 2);
        Handle<FrameAnimationComponent> single = MakeAnimation(mode, {0.5f});
        EXPECT_EQ(single->SeekToFrame(0, 7.3f), 0);
    }
    // A long play time costs no more than a short one's walk.
    Handle<FrameAnimationComponent> loop = MakeAnimation(kLoop, {0.5f, 0.5f, 0.5f});
    EXPECT_EQ(loop->SeekToFrame(0, 1.5e6f + 1.2f), 2);
    Handle<FrameAnimationComponent> bounce = MakeAnimation(kPingPong, {1.0f, 1.0f, 1.0f});
    EXPECT_EQ(bounce->SeekToFrame(0, 4.0e5f + 3.5f), 1);  // a period of 4 s; 3.5 s is on the way back
}

// Hold times come from files: a negative one reads as no time, so a bounce
// of {10, -5, 0} has a period of 10 s (0, 1, 2 and back) and every walk ends.
TEST_F(FrameAnimationComponentTest, NegativeHoldTimesFromAFileHoldNoTime)
{
    // Written with a stand-in hold, then the file's bytes hold -5 in its place.
    Handle<FrameAnimationComponent> source = MakeAnimation(kPingPong, {10.0f, 1.5f, 0.0f});
    Handle<KS::Archive> written = mEditor.Make<KS::Archive>();
    source->Serialize(written, -1, false);
    KS::ByteBuffer bytes = written->Encode();
    uint8_t holds[12];
    KS::StoreLittleEndian32(holds, std::bit_cast<uint32_t>(10.0f));
    KS::StoreLittleEndian32(holds + 4, std::bit_cast<uint32_t>(1.5f));
    KS::StoreLittleEndian32(holds + 8, std::bit_cast<uint32_t>(0.0f));
    uint8_t* end = bytes.Data() + bytes.Size();
    uint8_t* found = std::search(bytes.Data(), end, holds, holds + sizeof(holds));
    ASSERT_NE(found, end);
    KS::StoreLittleEndian32(found + 4, std::bit_cast<uint32_t>(-5.0f));
    Handle<KS::Archive> read = mEditor.Make<KS::Archive>();
    ASSERT_TRUE(read->DecodeBuffer(std::move(bytes)));
    Handle<FrameAnimationComponent> loaded = mEditor.Make<FrameAnimationComponent>();
    loaded->Deserialize(read, read->GetID('FRAN', 0));
    ASSERT_EQ(loaded->GetSequenceCount(), 1);
    EXPECT_EQ(loaded->GetSequence(0)->holdTimes, (std::vector<float>{10.0f, 0.0f, 0.0f}));
    EXPECT_FLOAT_EQ(loaded->GetSequence(0)->length, 10.0f);

    EXPECT_EQ(loaded->SeekToFrame(0, 1.0e4f + 2.0f), 0);
    loaded->SetCurrentSequenceTime(25.0f);
    EXPECT_EQ(loaded->GetCurrentFrame(), 0);
    loaded->Play(0);
    EXPECT_TRUE(loaded->AdvanceFrame(10.5f, false));
    EXPECT_EQ(loaded->GetCurrentFrame(), 0);  // the bounce passed frames 1, 2 and 1 at once

    // Values an editor hands in read the same way: {1, 0, 2, 3} bounces in 8 s.
    Handle<FrameAnimationComponent> edited = MakeAnimation(kPingPong, {1.0f, -5.0f, 2.0f, 3.0f});
    EXPECT_FLOAT_EQ(edited->GetSequence(0)->length, 6.0f);
    struct Case {
        float time;
        int32_t frame;
    };
    for (const Case& c : {Case{0.5f, 0}, Case{2.0f, 2}, Case{4.0f, 3}, Case{7.0f, 2}, Case{8.5f, 0},
                          Case{8.0e4f + 4.0f, 3}}) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(edited->SeekToFrame(0, c.time), c.frame);
    }
    Handle<FrameAnimationComponent> unreadable = MakeAnimation(kLoop, {std::nanf(""), 1.0f});
    EXPECT_FLOAT_EQ(unreadable->GetSequence(0)->length, 1.0f);
}

TEST_F(FrameAnimationComponentTest, NextFrameFollowsTheMode)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kPingPong, {1.0f, 1.0f, 1.0f});
    animation->Play(0);
    animation->AdvanceFrame(2.5f, false);  // frame 2 at the end, first pass
    EXPECT_EQ(animation->GetCurrentFrame(), 2);
    EXPECT_EQ(animation->GetNextFrameIndex(), 1);
    animation->AdvanceFrame(1.1f, false);  // 3.6 s: on the way back
    EXPECT_EQ(animation->GetCurrentFrame(), 1);
    EXPECT_EQ(animation->GetNextFrameIndex(), 0);
    Handle<FrameAnimationComponent> loop = MakeAnimation(kLoop, {1.0f, 1.0f});
    loop->SetCurrentFrameIndex(1);
    EXPECT_EQ(loop->GetNextFrameIndex(), 0);
    Handle<FrameAnimationComponent> once = MakeAnimation(kOnce, {1.0f, 1.0f});
    once->SetCurrentFrameIndex(1);
    EXPECT_EQ(once->GetNextFrameIndex(), 1);
}

// Removing a sequence keeps the current and queued indices on the same sequences.
TEST_F(FrameAnimationComponentTest, DestroyingASequenceKeepsTheCurrentIndexValid)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kLoop, {1.0f});
    animation->AddFrame(animation->CreateSequence("Run"), 1, 1.0f);
    animation->AddFrame(animation->CreateSequence("Jump"), 2, 1.0f);
    animation->Play(2);
    animation->SetQueuedSequence(1);
    animation->DestroySequence(0);
    EXPECT_EQ(animation->GetCurrentSequence(), 1);
    EXPECT_STREQ(animation->GetCurrent()->name->CString(), "Jump");
    EXPECT_EQ(animation->GetQueuedSequence(), 0);
    animation->DestroySequence(1);
    EXPECT_EQ(animation->GetCurrentSequence(), -1);
    EXPECT_FALSE(animation->IsPlaying());
    EXPECT_FALSE(animation->AdvanceFrame(1.0f, true));
    animation->DestroySequence(5);
    EXPECT_EQ(animation->GetSequenceCount(), 1);
}

TEST_F(FrameAnimationComponentTest, EditsOutsideTheListsChangeNothing)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kLoop, {0.5f});
    animation->AddFrame(-1, 0, 1.0f);
    animation->AddFrame(1, 0, 1.0f);
    animation->MoveFrame(0, 0, 3);
    animation->RemoveFrame(0, 1);
    animation->AddEvent(2, FrameAnimationComponent::kTrigger, 0.1f, 1, "");
    ASSERT_EQ(animation->GetSequenceCount(), 1);
    EXPECT_EQ(animation->GetSequence(0)->frames.size(), 1u);
    EXPECT_FLOAT_EQ(animation->GetSequence(0)->length, 0.5f);
    EXPECT_TRUE(animation->GetSequence(0)->events.empty());
    EXPECT_EQ(animation->GetSequenceIndex("Walk"), 0);
    EXPECT_EQ(animation->GetSequenceIndex(nullptr), -1);
    EXPECT_EQ(animation->GetSequenceIndex("walk"), -1);
}

// Moving frame 0 of one sequence to the front of another appends it there and
// then moves it; both lengths follow.
TEST_F(FrameAnimationComponentTest, MoveFrameToSequenceCarriesRectAndHold)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kLoop, {0.25f, 0.5f});
    const int32_t other = animation->CreateSequence("Other");
    for (int32_t rect : {1, 2, 3}) {
        animation->AddFrame(other, rect, 1.0f);
    }
    animation->MoveFrameToSequence(0, 0, other, 0);
    EXPECT_EQ(animation->GetSequence(0)->frames, (std::vector<int32_t>{1}));
    EXPECT_FLOAT_EQ(animation->GetSequence(0)->length, 0.5f);
    EXPECT_EQ(animation->GetSequence(other)->frames, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(animation->GetSequence(other)->holdTimes.front(), 0.25f);
    EXPECT_FLOAT_EQ(animation->GetSequence(other)->length, 3.25f);
}

TEST_F(FrameAnimationComponentTest, FrameRectanglesAreDividedByTheImageSize)
{
    Handle<FrameAnimationComponent> animation = MakeAnimation(kLoop, {1.0f, 1.0f});
    animation->SetCurrentFrameIndex(1);
    const Rect frame = animation->GetFrame(1, {64.0f, 16.0f});
    EXPECT_FLOAT_EQ(frame.left, 0.25f);
    EXPECT_FLOAT_EQ(frame.right, 0.5f);
    EXPECT_FLOAT_EQ(frame.bottom, 1.0f);
    EXPECT_FLOAT_EQ(frame.offsetX, 0.0f);
    // A frame outside the sequence falls back on the first frame of sequence 0.
    EXPECT_FLOAT_EQ(animation->GetFrame(7, {64.0f, 16.0f}).right, 0.25f);
    EXPECT_EQ(animation->GetFrameRectSize(0, 1), (KS::Vector2{16.0f, 16.0f}));
    EXPECT_EQ(animation->GetFrameRectSize(0, 2), KS::Vector2::ZERO);
    // A frame naming a rectangle that does not exist gives the unit rectangle.
    Handle<FrameAnimationComponent> broken = mEditor.Make<FrameAnimationComponent>();
    broken->AddFrame(broken->CreateSequence("Broken"), 9, 1.0f);
    const Rect unit = broken->GetFrame(0, {64.0f, 16.0f});
    EXPECT_FLOAT_EQ(unit.offsetX, 0.5f);
    EXPECT_FLOAT_EQ(unit.right, 1.0f);
    EXPECT_EQ(broken->GetFrameRectSize(0, 0), KS::Vector2::ZERO);
}

// Saving drops sequences without frames; events, modes and the sheet come
// back. An editor root loads with sequence 0 shown and stopped, a player
// root starts the stored sequence; for export no authoring rectangles are written.
TEST_F(FrameAnimationComponentTest, ArchiveRoundTripAndLoadingPerRoot)
{
    Handle<FrameAnimationComponent> source = MakeAnimation(kPingPong, {0.5f, 0.25f});
    source->CreateSequence("Empty");
    const int32_t run = source->CreateSequence("Run");
    source->AddFrame(run, 3, 0.75f);
    source->SetTransition(run, 2);
    source->AddEvent(run, FrameAnimationComponent::kActionLibrary, 0.5f, 1, "Step");
    source->AddEvent(run, FrameAnimationComponent::kTrigger, 0.25f, FrameAnimationComponent::kNoTarget, "");
    source->AddAuthoringRect(Rect{1, 2, 3, 4, 5, 6});
    source->SetPlayOnStart(1);
    source->SetRewindWhenDisabled(true);
    source->SetAuthoredImageSize({64.0f, 16.0f});

    for (int32_t mode : {KS::AppRoot::kModeEditor, KS::AppRoot::kModePlayer}) {
        SCOPED_TRACE(mode);
        VisualScene scene(mode);
        Handle<KS::Archive> archive = scene.Make<KS::Archive>();
        const int32_t entry = source->Serialize(archive, -1, false);
        Handle<FrameAnimationComponent> copy = scene.Make<FrameAnimationComponent>();
        copy->Deserialize(archive, entry);
        ASSERT_EQ(copy->GetSequenceCount(), 2);
        EXPECT_EQ(copy->GetRects().size(), 4u);
        EXPECT_EQ(copy->GetAuthoringRects().size(), 1u);
        EXPECT_FLOAT_EQ(copy->GetRects()[2].right, 48.0f);
        EXPECT_EQ(copy->GetSequence(0)->mode, kPingPong);
        EXPECT_FLOAT_EQ(copy->GetSequence(0)->length, 0.75f);
        const FrameAnimationComponent::Sequence& loaded = *copy->GetSequence(1);
        EXPECT_STREQ(loaded.name->CString(), "Run");
        EXPECT_EQ(loaded.transition, 2);
        EXPECT_EQ(loaded.frames, (std::vector<int32_t>{3}));
        ASSERT_EQ(loaded.events.size(), 2u);
        EXPECT_EQ(loaded.events[0].type, FrameAnimationComponent::kActionLibrary);
        EXPECT_STREQ(loaded.events[0].text->CString(), "Step");
        EXPECT_EQ(loaded.events[0].targetId, 1u);
        EXPECT_TRUE(loaded.events[0].target.Valid());
        EXPECT_FALSE(loaded.events[1].target.Valid());
        EXPECT_FLOAT_EQ(loaded.events[1].time, 0.25f);
        EXPECT_TRUE(copy->GetRewindWhenDisabled());
        EXPECT_EQ(copy->GetAuthoredImageSize(), (KS::Vector2{64.0f, 16.0f}));
        const bool player = mode == KS::AppRoot::kModePlayer;
        EXPECT_EQ(copy->IsPlaying(), player);
        EXPECT_EQ(copy->GetCurrentSequence(), player ? 1 : 0);

        const int32_t exported = source->Serialize(archive, -1, true);
        EXPECT_EQ(KS::LoadLittleEndian32(KS::GetArchivePayload(*archive, archive->FindChildIDByType('ARCT', exported), 4)), 0u);
        EXPECT_LT(archive->FindChildIDByType('FRAR', exported), 0);
    }
}

// An entry without the rectangle count child keeps the count and the
// sequence to start in its own payload.
TEST_F(FrameAnimationComponentTest, LegacyEntryReadsItsPayload)
{
    Handle<FrameAnimationComponent> source = MakeAnimation(kLoop, {0.5f});
    Handle<KS::Archive> archive = mEditor.Make<KS::Archive>();
    const int32_t tagged = source->Serialize(archive, -1, false);
    uint8_t payload[8];
    KS::StoreLittleEndian32(payload, 2);
    KS::StoreLittleEndian32(payload + 4, 0);
    const int32_t legacy = archive->Add('FRAN', -1, payload, sizeof(payload), true);
    for (int32_t tag : {int32_t('FRRI'), int32_t('FRSQ')}) {
        const int32_t child = archive->FindChildIDByType(tag, tagged);
        const int32_t copy = archive->Add(tag, legacy, archive->Get(child), archive->GetLength(child), true);
        for (int32_t n = 0; n < archive->GetChildCount(child); ++n) {
            const int32_t grandchild = archive->GetChildID(child, n);
            archive->Add(archive->GetChildType(child, n), copy, archive->Get(grandchild),
                         archive->GetLength(grandchild), true);
        }
    }
    Handle<FrameAnimationComponent> copy = mEditor.Make<FrameAnimationComponent>();
    copy->Deserialize(archive, legacy);
    EXPECT_EQ(copy->GetRects().size(), 2u);
    EXPECT_EQ(copy->GetPlayOnStart(), 0);
    EXPECT_EQ(copy->GetSequenceCount(), 1);
    EXPECT_EQ(copy->GetCurrentSequence(), 0);
}

} // namespace
