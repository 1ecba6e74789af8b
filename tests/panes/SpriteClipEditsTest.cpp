/*
 * Checks the edits made to an object's animation clips: adding, copying and deleting clips, adding
 * and removing frames, and changing hold times and play modes. The fixture gives each scene test a
 * new object with one clip; the test edits it through SpriteClipEdits and reads the result back
 * through the animation API. An edit that succeeds must record one undo step, while a rejected one
 * returns false or -1 and leaves the scene and the undo history as they were. The last tests need
 * no scene and run the static helpers for names and times.
 */
#include "panes/SpriteClipEdits.h"

#include "api/FrameAnimationCommands.h"
#include "api/UndoCommands.h"
#include "components/FrameAnimationComponent.h"
#include "editor/UndoChangeFrameAnimation.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace KS;

namespace {

// Cell i starts at x = 16 * i, so a frame's left edge tells which cell it came from.
const std::vector<ImImageSpriteCell> kCells = {{0, 0, 16, 16, 0}, {16, 0, 16, 16, 0}, {32, 0, 16, 16, 0},
                                               {48, 0, 16, 16, 0}};

// The Walker with a "Walk" clip of two frames holding 0.1 s and 0.2 s.
class SpriteClipEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        Handle<GameObject> walker = mRoot.AddObject("Walker", 0, 0);
        walker->AddComponent<FrameAnimationComponent>();
        mID = walker->GetUniqueID();
        // Clip and frames are made inside one step, so undoing a test's own edit returns to the
        // finished clip.
        BeginFrameAnimationUndo(mID, "Setup");
        const int walk = CreateSequence(mID, "Walk");
        for (int i = 0; i < 2; ++i) {
            // Frame 0 covers x 0 to 16 and frame 1 covers 16 to 32. Their edges and holds differ
            // so that tests can tell them apart.
            const FrameRectInfo rect{0, 0, float(16 * i), 0, float(16 * i + 16), 16};
            AddFrameAnimationFrame(mID, walk, AddFrameAnimationRect(mID, &rect), 0.1f * float(i + 1));
        }
        CommitFrameAnimationUndo();
    }
    int Clips() const {
        FrameAnimationInfo info;
        return GetFrameAnimationInfo(&info, mID)->sequenceCount;
    }
    // A snapshot of the animation taken from the live object, compared alongside the serialized
    // scene.
    UndoChangeFrameAnimation::State Capture() const {
        UndoChangeFrameAnimation::State state;
        state.CaptureFromObject(mID);
        return state;
    }
    std::string ClipName(int clip) const {
        AnimationSequenceInfo info{};
        GetAnimationSequenceInfo(&info, mID, clip);
        // A std::string must not be built from null, which is what the zeroed info holds if the
        // lookup writes nothing.
        return info.name ? info.name : "";
    }

    EditorTestRoot mRoot;
    uint64_t mID = 0;
};

// One edit and the name its undo step must carry. Edits that make a clip count as done only if
// they return index 1, the place after "Walk".
struct EditRow {
    const char* undoName;
    std::function<bool(const SpriteClipEdits&)> edit;
};

TEST_F(SpriteClipEditsTest, EveryEditIsOneStepThatUndoesAndRedoes) {
    const EditRow rows[] = {
        {"Add Clip", [](const SpriteClipEdits& e) { return e.AddClip("Run") == 1; }},
        {"Duplicate Clip", [](const SpriteClipEdits& e) { return e.DuplicateClip(0) == 1; }},
        {"Delete Clip", [](const SpriteClipEdits& e) { return e.DeleteClip(0); }},
        {"Add Frames", [](const SpriteClipEdits& e) { return e.AddCells(0, kCells, {2, 3}, 1, 0.06f); }},
        {"Change Loop Type", [](const SpriteClipEdits& e) { return e.SetPlayMode(0, 2); }},
        {"Change Frame Length", [](const SpriteClipEdits& e) { return e.SetFrameHold(0, 1, 0.25f); }},
        {"Change Frame Lengths", [](const SpriteClipEdits& e) { return e.ApplyHoldToAllFrames(0, 0); }},
        {"Delete Frame", [](const SpriteClipEdits& e) { return e.DeleteFrame(0, 0); }},
    };
    const SpriteClipEdits edits(mID);
    for (const EditRow& row : rows) {
        SCOPED_TRACE(row.undoName);
        const std::string before = mRoot.SerializedScene();
        const UndoChangeFrameAnimation::State stateBefore = Capture();
        ASSERT_TRUE(row.edit(edits));
        EXPECT_STREQ(GetLastUndoOperation(), row.undoName);
        const std::string after = mRoot.SerializedScene();
        const UndoChangeFrameAnimation::State stateAfter = Capture();
        // Without this check, an edit that did nothing would pass the undo and redo comparisons
        // below.
        EXPECT_FALSE(stateAfter.Equals(stateBefore));
        Undo();
        EXPECT_TRUE(Capture().Equals(stateBefore));
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
        Redo();
        EXPECT_TRUE(Capture().Equals(stateAfter));
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot.SerializedScene()), "");
        // The redo left the edit in place. Undoing it again gives the next row the fixture's clip,
        // which the fixed indexes in the table rely on.
        Undo();
    }
}

TEST_F(SpriteClipEditsTest, BadIndexesChangeNothingAndRecordNoStep) {
    const SpriteClipEdits edits(mID);
    const std::string before = mRoot.SerializedScene();
    const char* last = GetLastUndoOperation();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only clip 0 exists, with frames 0 and 1, so clip 1 and frame 2 are the first ones past the
    // end.
    EXPECT_EQ(edits.DuplicateClip(1), -1);
    EXPECT_FALSE(edits.DeleteClip(-1));
    EXPECT_FALSE(edits.AddCells(5, kCells, {0}, -1, 0.06f));
    EXPECT_FALSE(edits.AddCells(0, kCells, {-1, 4, 99}, -1, 0.06f)); // invalid sprites only
    EXPECT_FALSE(edits.SetPlayMode(0, 4));
    EXPECT_FALSE(edits.SetFrameHold(0, 2, 0.1f));
    // A hold that is not finite is refused, whereas a finite one that is too small is raised to
    // kMinHoldTime.
    EXPECT_FALSE(edits.SetFrameHold(0, 0, nan));
    EXPECT_FALSE(edits.SetFrameHold(0, 0, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(edits.DeleteFrame(0, -1));
    EXPECT_FALSE(edits.ApplyHoldToAllFrames(1, 0));
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot.SerializedScene()), "");
    EXPECT_STREQ(GetLastUndoOperation(), last);
    EXPECT_EQ(SpriteClipEdits(mID + 12345).AddClip("Run"), -1);
}

TEST_F(SpriteClipEditsTest, DroppedSpritesGoInAtTheSlotSkippingInvalidOnes) {
    const SpriteClipEdits edits(mID);
    ASSERT_TRUE(edits.AddCells(0, kCells, {3, -7, 2}, 1, 0.06f));
    ASSERT_EQ(GetNumFramesInSequence(mID, 0), 4);
    // The new frames stand between the two old ones in the order they were given: cell 3 at x 48,
    // then cell 2 at x 32. The -7 takes up no slot.
    const float expectedX[] = {0, 48, 32, 16};
    for (int f = 0; f < 4; ++f) {
        FrameRectInfo rect{};
        GetSequenceFrameRect(&rect, mID, 0, f);
        EXPECT_EQ(rect.topLeftX, expectedX[f]) << f;
    }
    // The 0.06 passed in is not used here, because the clip already has frames to take a hold
    // from.
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mID, 0, 1), 0.2f) << "the last frame's hold";
}

TEST_F(SpriteClipEditsTest, HoldsNeverReachTheComponentBelowTheFloor) {
    const SpriteClipEdits edits(mID);
    ASSERT_TRUE(edits.SetFrameHold(0, 0, -3.0f)); // a handle dragged past 0
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mID, 0, 0), SpriteClipEdits::kMinHoldTime);
    ASSERT_TRUE(edits.SetFrameHold(0, 1, 0.0f));
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mID, 0, 1), SpriteClipEdits::kMinHoldTime);
    // An empty clip has no hold to copy, so the 0 passed in is used and raised to the floor.
    const int empty = edits.AddClip("Empty");
    ASSERT_TRUE(edits.AddCells(empty, kCells, {0}, -1, 0.0f));
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mID, empty, 0), SpriteClipEdits::kMinHoldTime);
}

TEST_F(SpriteClipEditsTest, AddedClipPlaysOnceAndTheOnlyClipDeletedEmptiesTheAnimation) {
    const SpriteClipEdits edits(mID);
    const int run = edits.AddClip("Run");
    AnimationSequenceInfo info{};
    GetAnimationSequenceInfo(&info, mID, run);
    EXPECT_EQ(info.mode, 0);
    FrameAnimationInfo playing;
    GetFrameAnimationInfo(&playing, mID);
    // Adding a clip also makes it the current one.
    EXPECT_EQ(playing.currentSequence, run);
    // The later clip goes first, so that index 0 still means "Walk" in the next call.
    ASSERT_TRUE(edits.DeleteClip(run));
    ASSERT_TRUE(edits.DeleteClip(0));
    EXPECT_EQ(Clips(), 0);
    // The frame rectangles go along with the last clip.
    EXPECT_EQ(GetFrameRectCount(mID), 0);
    // Each deletion is its own step, so one undo brings back "Walk" and leaves "Run" deleted.
    Undo();
    EXPECT_EQ(Clips(), 1);
    EXPECT_EQ(ClipName(0), "Walk");
}

TEST(SpriteClipNames, DuplicateNames) {
    // A number at the end is counted up until the name is free, with the spacing kept: "Jump9"
    // gives "Jump10". A name without one gets a space and 2. A number too big for an int is
    // capped, and the result is 2147483647 + 1, which needs a wider type.
    struct Row {
        const char* name;
        std::vector<std::string> existing;
        const char* expected;
    } rows[] = {
        {"Walk", {"Walk"}, "Walk 2"},
        {"Walk", {"Walk", "Walk 2"}, "Walk 3"},
        {"Walk 2", {"Walk", "Walk 2"}, "Walk 3"},
        {"Jump9", {"Jump9"}, "Jump10"},
        {"Run3", {"Run3"}, "Run4"},
        {"", {""}, " 2"},
        {"Clip12345678901234567890", {"Clip12345678901234567890"}, "Clip2147483648"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SpriteClipEdits::NextClipName(r.name, r.existing), r.expected) << r.name;
}

TEST(SpriteClipTimes, PlayheadStaysFinite) {
    // Mode 2 plays forth and back without repeating the end frames, so its period is 2 * 0.3 - 0.1
    // - 0.1 = 0.4. At 0.35 it is on the way back, at 0.6 - 0.1 - 0.35 = 0.15. Mode 1 wraps: 0.35 -
    // 0.3 = 0.05. A length or period of 0 must give 0, as a remainder by zero would be NaN.
    struct Row {
        float t, length;
        int mode;
        float first, last, expected;
    } rows[] = {
        {0.35f, 0.3f, 2, 0.1f, 0.1f, 0.15f}, // period 0.4
        {0.25f, 0.3f, 2, 0.1f, 0.1f, 0.25f},
        {0.35f, 0.1f, 2, 0.1f, 0.1f, 0.0f},  // one frame: period 0
        {0.35f, 0.0f, 1, 0.0f, 0.0f, 0.0f},  // empty clip
        {0.35f, 0.3f, 1, 0.1f, 0.1f, 0.05f},
        {0.35f, 0.3f, 3, 0.1f, 0.1f, 0.3f},  // Clamp stays in [0, L]
        {-1.0f, 0.3f, 3, 0.1f, 0.1f, 0.0f},
        {std::numeric_limits<float>::infinity(), 0.3f, 0, 0.1f, 0.1f, 0.0f},
    };
    for (const Row& r : rows) {
        const float time = SpriteClipEdits::PlayheadTime(r.t, r.length, r.mode, r.first, r.last);
        EXPECT_TRUE(std::isfinite(time));
        EXPECT_NEAR(time, r.expected, 1e-5f) << r.t << " of " << r.length << " in mode " << r.mode;
    }
}

TEST(SpriteClipTimes, FramesPerSecondStayInRange) {
    float seconds = -1.0f;
    // The rate is held between 0.01 and 1000 frames a second, which gives 100 s and 0.001 s; a
    // rate of 0 would otherwise divide by zero.
    EXPECT_TRUE(SpriteClipEdits::FrameTimeFromFramesPerSecond(0.0f, seconds));
    EXPECT_FLOAT_EQ(seconds, 100.0f);
    EXPECT_TRUE(SpriteClipEdits::FrameTimeFromFramesPerSecond(1e9f, seconds));
    EXPECT_FLOAT_EQ(seconds, 0.001f);
    EXPECT_TRUE(SpriteClipEdits::FrameTimeFromFramesPerSecond(25.0f, seconds));
    EXPECT_FLOAT_EQ(seconds, 0.04f);
    EXPECT_FALSE(SpriteClipEdits::FrameTimeFromFramesPerSecond(std::numeric_limits<float>::quiet_NaN(), seconds));
    // A refused rate leaves the output at the last good value.
    EXPECT_FLOAT_EQ(seconds, 0.04f);
}

} // namespace
