/*
 * Tests the frame animation commands through their public calls: an object with an animation
 * component is set up in an editor root, edited by its unique ID, and read back through commands,
 * the component or the serialized scene. The first tests cover timing, frames, rectangles, events,
 * preview playback and bad arguments. The later ones cover the undo bracket, in which a begin and
 * a commit enclose edits that become one step if the stored state differs between them. Tests with
 * an image also run root frames, because the cell shown and the bounds that follow from it are
 * part of the scene text they compare.
 */
#include "api/FrameAnimationCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "api/ComponentCommands.h"
#include "api/ObjectCommands.h"
#include "api/UndoCommands.h"
#include "app/AppRoot.h"
#include "components/FrameAnimationComponent.h"
#include "assets/ImageAsset.h"
#include "components/RenderImageComponent.h"
#include "core/EngineUtilities.h"
#include "data/GameObjectReference.h"
#include "editor/UndoChangeFrameAnimation.h"
#include "editor/UndoChangeTransform.h"
#include "editor/UndoManager.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::FrameAnimationComponent;
using KS::GameObject;
using KS::Handle;
using State = KS::UndoChangeFrameAnimation::State;

// Pivot (1, 2), then the top left and bottom right corners in pixels: 16 wide and 32 high, at the
// left edge of a sheet.
constexpr FrameRectInfo kCell{1, 2, 0, 0, 16, 32};
// Starts at x 16, right beside kCell, so a test can tell from the left edge alone which of the two
// is shown. Its pivot differs as well.
constexpr FrameRectInfo kOtherCell{3, 4, 16, 0, 32, 32};

// Most tests edit through mID, as callers of the commands do, and use mAnimation to look at stored
// fields that the commands don't return.
class FrameAnimationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once and the test body is not run, so no test works
        // with an empty mObject.
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mObject = mRoot.AddObject("Walker", 0, 0);
        mAnimation = mObject->AddComponent<FrameAnimationComponent>();
        mID = mObject->GetUniqueID();
    }
    // A sequence of frames on rectangle 0 with these holds, in mode.
    int Sequence(std::initializer_list<float> holds, int mode) const
    {
        // The rectangle is added only when there is none, so repeated calls share rectangle 0 and
        // tests that add their own rectangles first keep their indexes.
        if (GetFrameRectCount(mID) == 0) {
            AddFrameAnimationRect(mID, &kCell);
        }
        const int sequence = CreateSequence(mID, "Walk");
        for (float hold : holds) {
            AddFrameAnimationFrame(mID, sequence, 0, hold);
        }
        // A new sequence has mode 0, so the mode has to be set here for the looping and bouncing
        // cases.
        SetSequencePlayMode(mID, sequence, mode);
        return sequence;
    }
    int FrameAt(int sequence, float seconds) const
    {
        // Selecting comes first because the time and the frame index belong to whichever sequence
        // is current; neither call below names one.
        SelectSequence(mID, sequence);
        SetCurrentSequenceTime(mID, seconds);
        return GetCurrentFrameIndexInSequence(mID);
    }
    State Capture() const
    {
        // The same State type the undo step uses, so comparing two captures with Equals applies
        // the undo code's own idea of what is stored.
        State state;
        state.CaptureFromObject(mID);
        return state;
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }
    // A loaded sprite sheet of width by height pixels.
    Handle<KS::ImageAsset> Sheet(int32_t width, int32_t height) const
    {
        Handle<KS::ImageAsset> sheet(KS::ObjectTracker::GetInstance()->CreateObject<KS::ImageAsset>(mRoot.Pool()));
        // Zeroed pixels at 4 bytes each, so a 64 by 32 sheet takes 8192 bytes. The tests depend on
        // the sheet's size, not on its colours.
        sheet->SetRawData(new uint8_t[size_t(width * height * 4)](), width, height, 4);
        return sheet;
    }
    // The last count steps undone, a frame after each, give before; redone again, done.
    void ExpectUndoAndRedoGiveBack(int count, const std::string& before, const std::string& done) const
    {
        for (int i = 0; i < count; ++i) {
            Undo();
            // Each step gets a root frame of its own, so the image and bounds settle before the
            // next step is undone. Tests that need undo and redo back to back call them directly
            // instead.
            mRoot.RunFrames(1);
        }
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        for (int i = 0; i < count; ++i) {
            Redo();
            mRoot.RunFrames(1);
        }
        EXPECT_EQ(EditorTestRoot::Difference(done, mRoot.SerializedScene()), "");
    }

    // Declared before the handles: members are destroyed in reverse order, so the handles let go
    // of their objects while the root still exists.
    EditorTestRoot mRoot;
    Handle<GameObject> mObject;
    Handle<FrameAnimationComponent> mAnimation;
    // Kept apart from mObject because it is still needed after the handle is cleared, to show that
    // commands and undo cope with an object that is gone.
    uint64_t mID = 0;
};

// Three holds of 0.1 s make a length of 0.3 s. A time on a boundary belongs to the later frame, so
// 0.1 gives frame 1, and a time below 0 gives frame 0.
TEST_F(FrameAnimationCommandsTest, TheTimeFindsTheFrameItsHoldsSay)
{
    struct Case {
        int mode;
        float seconds;
        int frame;
    };
    // At 0.35 s the modes part. Mode 1 wraps to 0.05 and shows frame 0. Mode 2 runs 0, 1, 2, 1, so
    // the fourth slot is frame 1: the end frame is not shown twice in a row. Modes 0 and 3 stay on
    // the last frame, 2.
    const Case cases[] = {
        {1, 0.05f, 0}, {1, 0.1f, 1}, {1, 0.15f, 1}, {1, 0.35f, 0},
        {2, 0.05f, 0}, {2, 0.1f, 1}, {2, 0.15f, 1}, {2, 0.35f, 1},
        {0, 0.05f, 0}, {0, 0.1f, 1}, {0, 0.15f, 1}, {0, 0.35f, 2},
        {3, 0.35f, 2}, {1, 0.0f, 0}, {1, -4.0f, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << test.mode << " at " << test.seconds);
        mAnimation->ClearAll();
        EXPECT_EQ(FrameAt(Sequence({0.1f, 0.1f, 0.1f}, test.mode), test.seconds), test.frame);
    }
}

// Guards against a search that never returns as much as against a wrong index. The exact frame is
// left open; the result must be -1 or an index the sequence has.
TEST_F(FrameAnimationCommandsTest, TheFrameSearchEndsOnEveryInput)
{
    struct Case {
        const char* what;
        bool sequence;  // false: none is current
        std::initializer_list<float> holds;
        int mode;
        float seconds;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The long times rule out walking hold by hold: 1e9 s over 1 ms holds would be about 1e12
    // steps. Holds adding to 0 or less matter because a wrap by the length would then divide by
    // zero or never come closer to its end.
    const Case cases[] = {
        {"no current sequence", false, {}, 1, 3.0f},
        {"an empty sequence", true, {}, 1, 3.0f},
        {"holds adding to 0", true, {0, 0, 0}, 1, 3.0f},
        {"holds below 0", true, {-1, -2}, 2, 3.0f},
        {"one frame in ping pong", true, {0.1f}, 2, 3.0f},
        {"a time that is no number", true, {0.1f, 0.2f}, 1, nan},
        {"an endless time", true, {0.1f, 0.2f}, 2, infinity},
        {"1e9 s over 1 ms holds, looping", true, {0.001f, 0.001f, 0.001f}, 1, 1e9f},
        {"1e9 s over 1 ms holds, bouncing", true, {0.001f, 0.001f, 0.001f}, 2, 1e9f},
        {"an unknown mode", true, {0.1f, 0.1f}, 77, 3.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        mAnimation->ClearAll();
        AddFrameAnimationRect(mID, &kCell);
        const int sequence = test.sequence ? Sequence(test.holds, test.mode) : -1;
        // With sequence -1 or no frames this is 0, so the check below leaves -1 as the one result
        // that passes.
        const int frames = GetNumFramesInSequence(mID, sequence);
        const int frame = sequence >= 0 ? FrameAt(sequence, test.seconds) : GetCurrentFrameIndexInSequence(mID);
        // Set once more for the case without a current sequence, where FrameAt was not called and
        // the time has not been passed in yet.
        SetCurrentSequenceTime(mID, test.seconds);
        EXPECT_TRUE(frame == -1 || (frame >= 0 && frame < frames)) << frame;
    }
}

TEST_F(FrameAnimationCommandsTest, FramesKeepTheLengthAsTheSumOfTheirHolds)
{
    // Three sequences with one name go first, so the index of the next is 3 and not 0. This also
    // shows that equal names are accepted and that the index, not the name, identifies a sequence.
    for (int i = 0; i < 3; ++i) {
        CreateSequence(mID, "Other");
    }
    const int walk = CreateSequence(mID, "Walk");
    EXPECT_EQ(walk, 3);
    AddFrameAnimationRect(mID, &kCell);
    AddFrameAnimationFrame(mID, walk, 0, 0.1f);
    AddFrameAnimationFrame(mID, walk, 0, 0.2f);
    AnimationSequenceInfo info;
    GetAnimationSequenceInfo(&info, mID, walk);
    EXPECT_STREQ(info.name, "Walk");
    // Compared exactly, not within a tolerance: the length must equal the plain float sum of the
    // holds. A length kept up by adding and subtracting differences could pick up rounding that
    // this sum doesn't have.
    EXPECT_EQ(info.length, 0.1f + 0.2f);
    EXPECT_EQ(info.mode, 0) << "a new sequence plays once";
    EXPECT_EQ(info.frameCount, 2);
    SetSequenceHoldTime(mID, walk, 0, 0.5f);
    GetAnimationSequenceInfo(&info, mID, walk);
    EXPECT_EQ(info.length, 0.5f + 0.2f);
    // A hold that is no number is stored as 0. Had it been kept, the length would turn into NaN
    // and stay so; instead, removing the 0.5 s frame below leaves exactly 0.
    SetSequenceHoldTime(mID, walk, 1, std::nanf(""));
    EXPECT_EQ(GetSequenceHoldTime(mID, walk, 1), 0.0f);
    RemoveSequenceFrame(mID, walk, 0);
    GetAnimationSequenceInfo(&info, mID, walk);
    EXPECT_EQ(info.length, 0.0f);
    EXPECT_EQ(mAnimation->GetSequence(walk)->transition, 0);
}

TEST_F(FrameAnimationCommandsTest, ACopiedSequenceEqualsItsSourceButForTheName)
{
    const int source = Sequence({0.1f, 0.2f}, 2);
    mAnimation->SetTransition(source, 4);
    AddSequenceFrameEvent(mID, source, 1, 0.15f);
    // The record names its target by unique ID, while the stored reference holds the object's
    // identifier. Both forms are checked on the copy below.
    SequenceFrameEventInfo event{0.15f, mObject->GetUniqueID(), "Wave", 1};
    SetSequenceFrameEvent(mID, source, 0, event);
    const int copy = CreateSequence(mID, "Copy");
    CopyFrameAnimationSequence(mID, copy, source);

    const FrameAnimationComponent::Sequence& a = *mAnimation->GetSequence(source);
    const FrameAnimationComponent::Sequence& b = *mAnimation->GetSequence(copy);
    // The fields are compared on the component because the commands don't return the reference
    // objects, and the test has to see that the copy owns a separate one. With a shared reference,
    // retargeting one sequence's event could change the other's.
    EXPECT_EQ(b.frames, a.frames);
    EXPECT_EQ(b.holdTimes, a.holdTimes);
    EXPECT_EQ(b.mode, 2);
    EXPECT_EQ(b.transition, 4);
    EXPECT_EQ(b.length, a.length);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_FALSE(b.events[0].target.Equal(a.events[0].target)) << "a reference of its own";
    EXPECT_EQ(b.events[0].target->GetValue(), mObject->GetIdentifier());
    SequenceFrameEventInfo read;
    GetSequenceFrameEvent(&read, mID, copy, 0);
    EXPECT_EQ(read.target, mObject->GetUniqueID());
    EXPECT_STREQ(read.text, "Wave");

    // Onto itself: the source is read whole first.
    CopyFrameAnimationSequence(mID, source, source);
    EXPECT_EQ(GetNumFramesInSequence(mID, source), 4);
    EXPECT_EQ(GetNumEventsInSequence(mID, source), 2);
}

// A frame stores an index into the component's rectangles, so an edit made through one frame
// reaches the others with the same index. Here frames 0 and 1 both name rectangle 0 and frame 2
// names index 5, which doesn't exist.
TEST_F(FrameAnimationCommandsTest, RectanglesAreSharedByIndexAndMissingOnesReadZeroed)
{
    AddFrameAnimationRect(mID, &kCell);
    const int walk = CreateSequence(mID, "Walk");
    AddFrameAnimationFrame(mID, walk, 0, 0.1f);
    AddFrameAnimationFrame(mID, walk, 0, 0.1f);
    AddFrameAnimationFrame(mID, walk, 5, 0.1f);  // names no rectangle
    // Written through frame 0 and read back through frame 1 to show the sharing.
    SetSequenceFrameRect(mID, walk, 0, &kOtherCell);
    FrameRectInfo rect;
    GetSequenceFrameRect(&rect, mID, walk, 1);
    EXPECT_EQ(rect.pivotX, kOtherCell.pivotX);
    EXPECT_EQ(rect.bottomRightX, kOtherCell.bottomRightX);

    GetSequenceFrameRect(&rect, mID, walk, 2);
    EXPECT_EQ(rect.bottomRightX, 0.0f);
    SetSequenceFrameRect(mID, walk, 2, &kCell);
    EXPECT_EQ(GetFrameRectCount(mID), 1) << "no rectangle is written for it";

    // A width of 0 leaves x in pixels, so the left edge stays 16, while y is divided by 64: the
    // bottom edge gives 32 / 64 = 0.5 and the pivot 4 / 64 = 0.0625.
    GetSequenceFrameRectUVs(&rect, mID, walk, 0, 0, 64);
    EXPECT_EQ(rect.topLeftX, kOtherCell.topLeftX);
    EXPECT_EQ(rect.bottomRightY, kOtherCell.bottomRightY / 64.0f);
    EXPECT_EQ(rect.pivotY, kOtherCell.pivotY / 64.0f);

    const FrameRectInfo authoring[] = {kCell, kOtherCell};
    SetAuthoringRects(mID, authoring, 2);
    // A negative count, or a null list with a count above 0, is ignored and the two rectangles
    // stay. A null list with count 0 is valid and clears them, as the end of the test shows.
    SetAuthoringRects(mID, authoring, -1);
    SetAuthoringRects(mID, nullptr, 2);
    EXPECT_EQ(GetAuthoringRectCount(mID), 2);
    GetAuthoringRect(&rect, mID, 1);
    EXPECT_EQ(rect.topLeftX, kOtherCell.topLeftX);
    SetAuthoringRects(mID, nullptr, 0);
    EXPECT_EQ(GetAuthoringRectCount(mID), 0);
}

TEST_F(FrameAnimationCommandsTest, PreviewPlayback)
{
    const int walk = Sequence({0.1f, 0.1f, 0.1f}, 1);
    PlaySequence(mID, walk);
    // 0.15 s lies in the second of three 0.1 s holds, so frame 1 is showing when the stop comes.
    SetCurrentSequenceTime(mID, 0.15f);
    StopFrameAnimation(mID);
    FrameAnimationInfo info;
    GetFrameAnimationInfo(&info, mID);
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(GetCurrentFrameIndexInSequence(mID), 1) << "a stop is a pause";
    PlaySequence(mID, walk);
    // Reset moves the time back to the start without ending playback, the reverse of a stop, which
    // ends playback and keeps the time.
    ResetFrameAnimation(mID);
    GetFrameAnimationInfo(&info, mID);
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(GetCurrentFrameIndexInSequence(mID), 0);
    FrameRectInfo rect;
    GetCurrentFrameRect(&rect, mID);
    EXPECT_EQ(rect.bottomRightY, kCell.bottomRightY);

    // Clearing also drops the current sequence. The frame index then reads -1 and the rectangle
    // reads zeroed, not left over from the last frame shown.
    ClearFrameAnimation(mID);
    GetFrameAnimationInfo(&info, mID);
    EXPECT_EQ(info.sequenceCount, 0);
    EXPECT_EQ(info.currentSequence, -1);
    EXPECT_FALSE(info.playing);
    EXPECT_EQ(GetCurrentFrameIndexInSequence(mID), -1);
    GetCurrentFrameRect(&rect, mID);
    EXPECT_EQ(rect.bottomRightY, 0.0f);
}

// Follows one event through three targets: none when it is new, none written explicitly together
// with null text, and an indirect reference to the parent.
TEST_F(FrameAnimationCommandsTest, EventsTakeTheirTargetFromTheRecord)
{
    const int walk = Sequence({0.1f}, 0);
    AddSequenceFrameEvent(mID, walk, 0, 0.05f);
    SequenceFrameEventInfo read;
    GetSequenceFrameEvent(&read, mID, walk, 0);
    EXPECT_EQ(read.target, KS::kNullObjectID);
    EXPECT_STREQ(read.text, "");
    SetSequenceFrameEvent(mID, walk, 0, SequenceFrameEventInfo{0.07f, KS::kNullObjectID, nullptr, 1});
    GetSequenceFrameEvent(&read, mID, walk, 0);
    EXPECT_EQ(read.target, KS::kNullObjectID);
    EXPECT_EQ(read.time, 0.07f);
    EXPECT_EQ(read.type, 1);
    // An indirect reference travels in the same 64-bit field as an object's ID and must come back
    // unchanged, not resolved to the actual parent object.
    const uint64_t parent = uint64_t(KS::IndirectReferenceToObjectID(KS::GameObjectReference::kParentObject));
    SetSequenceFrameEvent(mID, walk, 0, SequenceFrameEventInfo{0.07f, parent, "Jump", 1});
    // Changes the time alone; the target and text set just before must survive.
    SetSequenceFrameEventTime(mID, walk, 0, 0.02f);
    GetSequenceFrameEvent(&read, mID, walk, 0);
    EXPECT_EQ(read.target, parent);
    EXPECT_STREQ(read.text, "Jump");
    EXPECT_EQ(read.time, 0.02f);
    RemoveSequenceEvent(mID, walk, 0);
    EXPECT_EQ(GetNumEventsInSequence(mID, walk), 0);
}

// What an MCP tool may pass: stale ids, objects without the component, any
// index and count. Each call must read as neutral and touch nothing else.
TEST_F(FrameAnimationCommandsTest, BadIdsIndexesAndCountsChangeNothing)
{
    const int walk = Sequence({0.1f, 0.2f}, 1);
    AddSequenceFrameEvent(mID, walk, 0, 0.0f);
    Handle<GameObject> plain = mRoot.AddObject("Plain", 0, 0);
    const State before = Capture();
    // The first id is valid and is there to try bad indexes on a real animation. The others reach
    // no animation component, the last one being the ID of the component itself and not of its
    // object.
    const uint64_t ids[] = {mID, plain->GetUniqueID(), KS::kNullObjectID, 0, mAnimation->GetUniqueID()};
    // Index 2 is the first one past the sequence's two frames, where an off-by-one check would
    // slip. The integer limits catch arithmetic on an index before it is checked.
    const int indexes[] = {-1, 2, 99, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    for (uint64_t id : ids) {
        for (int bad : indexes) {
            SCOPED_TRACE(testing::Message() << "id " << id << " index " << bad);
            const bool own = id == mID;
            // Filled with 9 so that a getter which returns without writing is noticed: a failed
            // read must zero the record, not leave the caller's old values. The sequence and event
            // records below are filled for the same reason.
            FrameRectInfo rect{9, 9, 9, 9, 9, 9};
            GetFrameRect(&rect, id, bad);
            EXPECT_EQ(rect.pivotX, 0.0f);
            GetAuthoringRect(&rect, id, bad);
            GetSequenceFrameRect(&rect, id, bad, 0);
            GetSequenceFrameRect(&rect, id, walk, bad);
            GetSequenceFrameRectUVs(&rect, id, walk, bad, -5, 0);
            EXPECT_EQ(rect.bottomRightY, 0.0f);
            AnimationSequenceInfo info{"x", 1, 1, 1};
            GetAnimationSequenceInfo(&info, id, bad);
            EXPECT_EQ(info.name, nullptr);
            EXPECT_EQ(info.frameCount, 0);
            EXPECT_EQ(GetNumFramesInSequence(id, bad), 0);
            EXPECT_EQ(GetNumEventsInSequence(id, bad), 0);
            EXPECT_EQ(GetSequenceHoldTime(id, walk, bad), 0.0f);
            SequenceFrameEventInfo event{1, 1, "x", 1};
            GetSequenceFrameEvent(&event, id, walk, bad);
            EXPECT_EQ(event.target, KS::kNullObjectID);
            EXPECT_EQ(event.text, nullptr);
            RenameSequence(id, bad, "Renamed");
            DestroySequence(id, bad);
            SetSequencePlayMode(id, bad, 2);
            CopyFrameAnimationSequence(id, bad, walk);
            CopyFrameAnimationSequence(id, walk, bad);
            AddFrameAnimationFrame(id, bad, 0, 1.0f);
            RemoveSequenceFrame(id, walk, bad);
            RemoveSequenceFrame(id, bad, 0);
            MoveSequenceFrame(id, walk, bad, 0);
            MoveSequenceFrame(id, walk, 0, bad);
            MoveSequenceFrameToSequence(id, walk, bad, walk, 0);
            MoveSequenceFrameToSequence(id, walk, 0, bad, 0);
            SetSequenceFrameRect(id, walk, bad, &kOtherCell);
            SetSequenceFrameRect(id, bad, 0, &kOtherCell);
            SetSequenceHoldTime(id, walk, bad, 1.0f);
            AddSequenceFrameEvent(id, bad, 0, 1.0f);
            SetSequenceFrameEvent(id, walk, bad, SequenceFrameEventInfo{1, 1, "x", 1});
            SetSequenceFrameEventTime(id, walk, bad, 1.0f);
            RemoveSequenceEvent(id, walk, bad);
            // The count is kept negative because the pointer leads to a single rectangle. A large
            // positive count on the valid id would read past it.
            SetAuthoringRects(id, &kCell, bad < 0 ? bad : -1);
            if (!own) {
                // Without the component, calls that create something return -1 and counts return
                // 0. The two setters below record steps of their own on a real animation, so the
                // step count at the end also shows that they did nothing here.
                EXPECT_FALSE(ObjectHasFrameAnimation(id));
                EXPECT_EQ(CreateSequence(id, "New"), -1);
                EXPECT_EQ(AddFrameAnimationRect(id, &kCell), -1);
                EXPECT_EQ(GetFrameRectCount(id), 0);
                EXPECT_EQ(GetFrameAnimationEditRevision(id), 0);
                FrameAnimationInfo summary{};
                EXPECT_EQ(GetFrameAnimationInfo(&summary, id), &summary);
                EXPECT_EQ(summary.currentSequence, -1);
                ClearFrameAnimation(id);
                SetPlayOnStartSequenceIndex(id, 0);
                SetRewindWhenDisabled(id, true);
                SetCurrentSequenceTime(id, 1.0f);
                EXPECT_EQ(GetCurrentFrameIndexInSequence(id), -1);
            }
            PlaySequence(id, bad);
            SelectSequence(id, bad);
        }
    }
    // Null records.
    EXPECT_EQ(GetFrameAnimationInfo(nullptr, mID), nullptr);
    GetFrameRect(nullptr, mID, 0);
    GetAnimationSequenceInfo(nullptr, mID, walk);
    GetSequenceFrameEvent(nullptr, mID, walk, 0);
    GetSequenceFrameRectUVs(nullptr, mID, walk, 0, 1, 1);
    GetCurrentFrameRect(nullptr, mID);
    EXPECT_EQ(AddFrameAnimationRect(mID, nullptr), -1);
    SetSequenceFrameRect(mID, walk, 0, nullptr);
    // One comparison covers the whole loop: the valid animation must be unchanged after all the
    // bad calls together, whichever id they were made with.
    EXPECT_TRUE(Capture().Equals(before));
    EXPECT_EQ(Steps(), 0);
}

// ---- The undo bracket ----

TEST_F(FrameAnimationCommandsTest, ABracketIsOneStepBetweenTwoCaptures)
{
    const int walk = Sequence({0.1f}, 1);
    AddSequenceFrameEvent(mID, walk, 0, 0.0f);  // no target
    SetSequenceFrameEvent(mID, walk, 0,
                          SequenceFrameEventInfo{0.0f, uint64_t(KS::IndirectReferenceToObjectID(7)), "", 0});
    AddSequenceFrameEvent(mID, walk, 1, 0.05f);
    const State before = Capture();
    const std::string sceneBefore = mRoot.SerializedScene();

    BeginFrameAnimationUndo(mID, "Add Frame");
    // A begin inside an open bracket is ignored: it neither starts a second step nor replaces the
    // name, so the step is still called "Add Frame".
    BeginFrameAnimationUndo(mID, "Nested");
    AddFrameAnimationFrame(mID, walk, 0, 0.2f);
    // This command records its own change, so it ends the open bracket and its change goes into
    // that step. The count below is therefore 1, not 2.
    SetPlayOnStartSequenceIndex(mID, walk);  // closes the caller's bracket under its name
    AddFrameAnimationFrame(mID, walk, 0, 0.3f);  // outside any bracket now
    const State after = Capture();
    ASSERT_EQ(Steps(), 1);
    EXPECT_STREQ(GetLastUndoOperation(), "Add Frame");

    SelectSequence(mID, walk);
    // Read after the edits, so that undo, redo and the last command can each be seen to raise it
    // by exactly one.
    const int32_t revision = GetFrameAnimationEditRevision(mID);
    // Undo puts back the whole captured state, so the frame with hold 0.3 goes as well, though it
    // was added after the bracket closed. Redo then gives holds 0.1 and 0.2, and adding 0.3 again
    // reaches the state captured in after.
    Undo();
    EXPECT_TRUE(Capture().Equals(before));
    EXPECT_EQ(GetFrameAnimationEditRevision(mID), revision + 1);
    EXPECT_EQ(mAnimation->GetCurrentSequence(), -1) << "the preview stops";
    EXPECT_EQ(EditorTestRoot::Difference(sceneBefore, mRoot.SerializedScene()), "");
    EXPECT_EQ(mAnimation->GetSequence(walk)->events[1].target.Get(), nullptr) << "no reference gained";
    EXPECT_EQ(mAnimation->GetSequence(walk)->events[0].target->GetValue(), 7u);
    Redo();
    EXPECT_EQ(GetFrameAnimationEditRevision(mID), revision + 2);
    EXPECT_FALSE(Capture().Equals(after)) << "the frame added outside the bracket is not in its step";
    AddFrameAnimationFrame(mID, walk, 0, 0.3f);
    EXPECT_TRUE(Capture().Equals(after));
    EXPECT_EQ(GetFrameAnimationEditRevision(mID), revision + 3) << "a command's change raises it too";
}

// The image's cell is saved with the scene and follows the frame shown, so
// undo shows the frame shown before again and the saved cell comes back.
TEST_F(FrameAnimationCommandsTest, UndoShowsTheFrameShownBeforeSoTheImageCellComesBack)
{
    Handle<KS::ImageAsset> sheet = Sheet(64, 32);
    mObject->AddComponent<KS::RenderImageComponent>()->SetImage(sheet);
    AddFrameAnimationRect(mID, &kCell);
    AddFrameAnimationRect(mID, &kOtherCell);
    const int walk = CreateSequence(mID, "Walk");
    // Frame 0 names rectangle 1 and frame 1 names rectangle 0, so removing frame 0 switches the
    // image from kOtherCell to kCell.
    AddFrameAnimationFrame(mID, walk, 1, 0.1f);
    AddFrameAnimationFrame(mID, walk, 0, 0.1f);
    SelectSequence(mID, walk);
    mRoot.RunFrames(1);
    const std::string before = mRoot.SerializedScene();

    BeginFrameAnimationUndo(mID, "Remove Frame");
    RemoveSequenceFrame(mID, walk, 0);
    CommitFrameAnimationUndo();
    mRoot.RunFrames(1);
    ASSERT_NE(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "") << "the image shows the other cell";
    Undo();
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    // A second round, because redo has to leave the step able to restore the image's cell again
    // and not just the first time.
    Redo();
    mRoot.RunFrames(1);
    Undo();
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
}

// Edits of the shown clip that change the cell it shows: the image takes the
// new cell at the next frame, and the step redone straight after its undo,
// with no frame between, shows the same.
TEST_F(FrameAnimationCommandsTest, EditsOfTheShownClipShowTheSameCellDoneAndRedone)
{
    Handle<KS::ImageAsset> sheet = Sheet(64, 32);
    // Walk shows rectangle 1; Run, shown, rectangles 0 and 1.
    struct Case {
        const char* name;
        void (*edit)(uint64_t id, int walk, int run);
    };
    // Run starts on rectangle 0 and each edit ends on rectangle 1: only Walk is left, Run's frames
    // swap to 1 and 0, Run keeps just its second frame, or rectangle 0 itself becomes kOtherCell.
    // One expected value therefore serves all the cases.
    const Case cases[] = {
        {"Delete Clip", [](uint64_t id, int, int run) { DestroySequence(id, run); }},
        {"Move Frame", [](uint64_t id, int, int run) { MoveSequenceFrame(id, run, 0, 1); }},
        {"Move Frame", [](uint64_t id, int walk, int run) { MoveSequenceFrameToSequence(id, run, 0, walk, 0); }},
        {"Change Rectangle", [](uint64_t id, int, int run) { SetSequenceFrameRect(id, run, 0, &kOtherCell); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Handle<GameObject> object = mRoot.AddObject("Shown", 0, 0);
        object->AddComponent<FrameAnimationComponent>();
        Handle<KS::RenderImageComponent> image = object->AddComponent<KS::RenderImageComponent>();
        image->SetImage(sheet);
        const uint64_t id = object->GetUniqueID();
        AddFrameAnimationRect(id, &kCell);
        AddFrameAnimationRect(id, &kOtherCell);
        const int walk = CreateSequence(id, "Walk");
        AddFrameAnimationFrame(id, walk, 1, 0.1f);
        const int run = CreateSequence(id, "Run");
        AddFrameAnimationFrame(id, run, 0, 0.1f);
        AddFrameAnimationFrame(id, run, 1, 0.1f);
        SelectSequence(id, run);
        mRoot.RunFrames(1);

        BeginFrameAnimationUndo(id, test.name);
        test.edit(id, walk, run);
        CommitFrameAnimationUndo();
        mRoot.RunFrames(1);
        float shown[4];
        image->GetUVOffsetScale(shown);
        // The left edge over the sheet's width, 16 / 64 = 0.25. Before the edit it was kCell's 0,
        // so this also shows that the edit reached the image.
        EXPECT_EQ(shown[0], 16.0f / 64.0f) << "rectangle 1's cell";
        const std::string done = mRoot.SerializedScene();
        Undo();
        // No frame runs between undo and redo, so the image has no chance to take the old cell in
        // between. The redo alone must leave it showing what the edit did.
        Redo();
        mRoot.RunFrames(1);
        EXPECT_EQ(EditorTestRoot::Difference(done, mRoot.SerializedScene()), "");
    }
}

// Whether a step is recorded depends on comparing the captures at begin and commit, not on whether
// commands ran in between. The cases share one animation, so each leaves it as it found it.
TEST_F(FrameAnimationCommandsTest, BracketsThatChangeNothingRecordNothing)
{
    const int walk = Sequence({0.1f}, 1);
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"an empty bracket", [&] { BeginFrameAnimationUndo(mID, "Empty"); CommitFrameAnimationUndo(); }},
        {"edits put back", [&] {
             BeginFrameAnimationUndo(mID, "Back");
             AddFrameAnimationFrame(mID, walk, 0, 0.4f);
             // The clip has one frame, so the added one is index 1. Removing it brings the state
             // back to the one captured at the begin, and no step results.
             RemoveSequenceFrame(mID, walk, 1);
             CommitFrameAnimationUndo();
         }},
        {"a cancelled bracket", [&] {
             BeginFrameAnimationUndo(mID, "Cancelled");
             SetSequencePlayMode(mID, walk, 2);
             CancelFrameAnimationUndo();
             // After the cancel no bracket is open, so this commit has nothing to record. The mode
             // is then set back to 1 by hand for the cases that follow.
             CommitFrameAnimationUndo();
             SetSequencePlayMode(mID, walk, 1);
         }},
        {"a commit without a begin", [&] { CommitFrameAnimationUndo(); }},
        {"the same play-on-start index", [&] { SetPlayOnStartSequenceIndex(mID, -1); }},
        {"the same rewind flag", [&] { SetRewindWhenDisabled(mID, false); }},
        {"an object without the component", [&] {
             Handle<GameObject> plain = mRoot.AddObject("Plain", 0, 0);
             // No bracket opens for an object without the component, so the edit of the other
             // object inside it must not be picked up as a step.
             BeginFrameAnimationUndo(plain->GetUniqueID(), "Plain");
             AddFrameAnimationFrame(mID, walk, 0, 0.4f);
             CommitFrameAnimationUndo();
             RemoveSequenceFrame(mID, walk, 1);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        test.run();
        EXPECT_EQ(Steps(), 0);
    }
    // Now the values differ from the defaults, -1 and false. Outside a bracket each of these
    // setters records a step of its own under its own name, the older one at checkpoint 0.
    SetPlayOnStartSequenceIndex(mID, walk);
    SetRewindWhenDisabled(mID, true);
    EXPECT_EQ(Steps(), 2);
    EXPECT_STREQ(mRoot.Undo().GetCheckpoint(0)->GetName(), "Set Play On Start");
    EXPECT_STREQ(GetLastUndoOperation(), "Set Rewind When Disabled");
}

// Calls that change nothing stored show no frame again: an animation with
// no clip shows no cell, so the image a new one was added to would have
// taken size 0, and its bounds with it, a change no step held.
TEST_F(FrameAnimationCommandsTest, CallsThatChangeNothingLeaveTheImageAsItShows)
{
    Handle<KS::ImageAsset> sheet = Sheet(32, 24);
    Handle<GameObject> object = mRoot.AddObject("Backdrop", 0, 0);
    object->AddComponent<KS::RenderImageComponent>()->SetImage(sheet);
    // A frame runs before the animation is added, so the image and its bounds already have the
    // sheet's full size when the animation joins them.
    mRoot.RunFrames(1);
    object->AddComponent<FrameAnimationComponent>();
    const uint64_t id = object->GetUniqueID();
    mRoot.RunFrames(1);
    const std::string shown = mRoot.SerializedScene();
    ASSERT_EQ(4u, object->GetBounds().points.size());
    // Half the image's width, 32 / 2 = 16, as the image is centred on its object. A collapsed
    // image would give 0.
    ASSERT_EQ(object->GetBounds().points[2].x, 16.0f);

    SequenceFrameEventInfo event{};
    BeginFrameAnimationUndo(id, "Change Event");
    // The calls name a sequence or event that doesn't exist, or clear an authoring list that is
    // already empty. They run inside a bracket, so both the edits and the commit must leave the
    // image alone.
    SetSequenceFrameEventTime(id, -1, -1, 0.5f);
    SetSequenceFrameEvent(id, -1, -1, event);
    SetSequenceFrameRect(id, -1, -1, &kCell);
    RemoveSequenceEvent(id, 0, 0);
    SetAuthoringRects(id, nullptr, 0);
    CommitFrameAnimationUndo();
    mRoot.RunFrames(1);
    EXPECT_EQ(EditorTestRoot::Difference(shown, mRoot.SerializedScene()), "");
    EXPECT_EQ(Steps(), 0);
}

// A clip's cells cut on an animation without a clip show its empty frame:
// the image takes size 0 and the bounds collapse with it. The step keeps
// what the image showed, so undo gives back the size no frame of the
// animation had set; and the frame is shown as the edit ends, so a drag
// straight after it, with no frame between, holds the collapsed bounds.
TEST_F(FrameAnimationCommandsTest, CellsCutWithoutAClipUndoneGiveBackTheImageAndItsBounds)
{
    Handle<KS::ImageAsset> sheet = Sheet(32, 24);
    for (const bool frameBetween : {true, false}) {
        SCOPED_TRACE(frameBetween ? "a frame before the drag" : "no frame before the drag");
        Handle<GameObject> object = mRoot.AddObject("Sheet", 0, 0);
        object->AddComponent<KS::RenderImageComponent>()->SetImage(sheet);
        object->AddComponent<FrameAnimationComponent>();
        const uint64_t id = object->GetUniqueID();
        mRoot.RunFrames(1);
        ASSERT_EQ(object->GetBounds().points[2].x, 16.0f);
        const std::string before = mRoot.SerializedScene();

        BeginFrameAnimationUndo(id, "Cut Sprites");
        SetAuthoringRects(id, &kCell, 1);
        CommitFrameAnimationUndo();
        if (frameBetween) {
            mRoot.RunFrames(1);
        }
        // As the stage's drag records one: the placement, bounds among it, around the move.
        Handle<KS::UndoChangeTransform> drag =
            KS::UndoManager::CreateCheckpoint<KS::UndoChangeTransform>("Drag", mRoot.Pool());
        KS::UndoChangeTransform::Transform from;
        // Taken right after the commit. Without a frame between, these bounds are already the
        // collapsed ones only if the commit showed the empty frame; otherwise undoing the drag
        // would put back bounds that don't fit the image.
        from.InitWithObject(object);
        SetObjectWorldTransform(id, 40.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        KS::UndoChangeTransform::Transform to;
        to.InitWithObject(object);
        drag->Add(from, to, object);
        mRoot.Undo().SetUndoCheckpoint(drag);
        mRoot.RunFrames(1);
        ASSERT_EQ(object->GetBounds().points[2].x, 0.0f) << "the empty frame shows no cell";
        // Two steps, the cut and the drag. The object stays in the scene for the second round,
        // whose before text is taken after it and so includes it.
        ExpectUndoAndRedoGiveBack(2, before, mRoot.SerializedScene());
    }
}

// Two sprite animations write into one image: a pasted one's first frame,
// not shown yet when an edit of the other ends with no frame between, is
// shown with the edit's, so the step holds the cell the scene then shows.
TEST_F(FrameAnimationCommandsTest, AnotherAnimationsFrameLeftToShowIsShownWithTheEdit)
{
    Handle<KS::ImageAsset> sheet = Sheet(64, 32);
    AddFrameAnimationRect(mID, &kOtherCell);
    AddFrameAnimationFrame(mID, CreateSequence(mID, "Walk"), 0, 0.1f);
    // The last component is the animation, as SetUp adds it to the object and nothing is added
    // after it. Its copy brings along Walk, which shows kOtherCell.
    CopyComponent(mID, mObject->GetComponentCount() - 1);
    Handle<GameObject> object = mRoot.AddObject("Sheet", 0, 0);
    object->AddComponent<KS::RenderImageComponent>()->SetImage(sheet);
    object->AddComponent<FrameAnimationComponent>();
    const uint64_t id = object->GetUniqueID();
    mRoot.RunFrames(1);
    const std::string before = mRoot.SerializedScene();

    // Pasting records a step of its own, which is why two steps are undone below. No frame runs
    // before the bracket opens, so the pasted animation has not been shown yet.
    PasteComponent(id);
    BeginFrameAnimationUndo(id, "Cut Sprites");
    SetAuthoringRects(id, &kCell, 1);
    CommitFrameAnimationUndo();
    mRoot.RunFrames(1);
    // Half of the 16 pixel cell. The object's own animation has no clip and would give 0, and the
    // whole sheet would give 32, so 8 shows that the pasted one set the image.
    ASSERT_EQ(object->GetBounds().points[2].x, 8.0f) << "the pasted animation's cell, 16 wide";
    ExpectUndoAndRedoGiveBack(2, before, mRoot.SerializedScene());
}

TEST_F(FrameAnimationCommandsTest, WhileAGameRunsNoBracketOpens)
{
    const int walk = Sequence({0.1f}, 1);
    TestRootBuilder player(KS::AppRoot::kModePlayer);
    // Makes the player root current, so the commands below see a running game although the object
    // belongs to the editor's scene. The push needs its matching pop before the editor root is
    // used again.
    KS::PushCurrentPool(player.Pool());
    BeginFrameAnimationUndo(mID, "Played");
    AddFrameAnimationFrame(mID, walk, 0, 0.2f);
    SetRewindWhenDisabled(mID, true);
    KS::PopCurrentPool();
    // Called with the editor root current again, where a bracket opened during play would now be
    // committed and raise the step count.
    CommitFrameAnimationUndo();
    EXPECT_EQ(Steps(), 0);
}

TEST_F(FrameAnimationCommandsTest, ABracketOpenWhenTheSceneChangesClosesWithoutAStep)
{
    const int walk = Sequence({0.1f}, 1);
    BeginFrameAnimationUndo(mID, "Left open");
    AddFrameAnimationFrame(mID, walk, 0, 0.2f);
    ASSERT_TRUE(mRoot.SelectEmptyScene());
    CommitFrameAnimationUndo();
    EXPECT_EQ(Steps(), 0);
    // The next bracket opens afresh.
    Handle<GameObject> next = mRoot.AddObject("Next", 0, 0);
    next->AddComponent<FrameAnimationComponent>();
    // If the old bracket were still open, this begin would count as nested and be ignored, and the
    // step would not be named "Fresh".
    BeginFrameAnimationUndo(next->GetUniqueID(), "Fresh");
    CreateSequence(next->GetUniqueID(), "Idle");
    CommitFrameAnimationUndo();
    EXPECT_STREQ(GetLastUndoOperation(), "Fresh");
}

// The length is stored, not worked out again on restore. The copy has holds 0.5, 0.1 and 0.2 but
// took over the source's length, and undoing the rename must keep that 0.3 instead of summing up
// to 0.8.
TEST_F(FrameAnimationCommandsTest, UndoOfAGoneObjectDoesNothingAndTheStoredLengthStays)
{
    const int walk = Sequence({0.1f, 0.2f}, 1);
    const int copy = Sequence({0.5f}, 1);
    CopyFrameAnimationSequence(mID, copy, walk);  // length 0.3 over holds adding to 0.8
    BeginFrameAnimationUndo(mID, "Rename");
    RenameSequence(mID, copy, "Run");
    CommitFrameAnimationUndo();
    Undo();
    EXPECT_EQ(mAnimation->GetSequence(copy)->length, 0.1f + 0.2f);
    EXPECT_STREQ(mAnimation->GetSequence(copy)->name->CString(), "Walk");
    // A handle of its own keeps the component readable after the object has left the scene and the
    // fixture's handles are cleared.
    const Handle<FrameAnimationComponent> animation = mAnimation;
    mRoot.Scene()->RemoveObject(mObject);
    mObject.Clear();
    mAnimation.Clear();
    mRoot.RunFrames(1);
    ASSERT_FALSE(ObjectHasFrameAnimation(mID));
    // The object can no longer be found by its ID, so the redo has nothing to write to. The name
    // stays "Walk" on the detached component instead of turning into "Run".
    Redo();
    EXPECT_STREQ(animation->GetSequence(copy)->name->CString(), "Walk");
}

} // namespace
