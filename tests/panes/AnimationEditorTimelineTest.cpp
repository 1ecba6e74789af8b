#include "AnimationEditorFixture.h"

#include <cmath>

namespace KS {
namespace {

// The Walker's editor on its Animate tab, the "Walk" clip current.
class AnimationEditorTimelineTest : public AnimationEditorFixture {
protected:
    void SetUp() override {
        if (!SetUpOpened())
            return;
        ClickTab("Animate");
        // The zoom and pan glide to their targets.
        mDriver.Frames(30);
        ASSERT_GE(Clips(), 1);
        ASSERT_EQ(mPane->GetSequencer().tracks.size(), size_t(Clips()));
    }
    // A library sprite dragged to the point and let go there.
    void DropSprite(int cell, const ImVec2& at) {
        mDriver.DragAndHold(LibraryTile(cell), at);
        mDriver.MouseUp();
        mDriver.Frames(3);
    }
    void TypeIntoFocused(const char* text) {
        mDriver.Text(text);
        mDriver.Frames(2);
    }
    // A double-click on the first clip's events row; where it clicked.
    ImVec2 DoubleClickEventsRow(float seconds) {
        const ImVec2 at = OnEventsRow(0, seconds);
        mDriver.Click(at);
        mDriver.Click(at);
        mDriver.Frames(2);
        return at;
    }
};

TEST_F(AnimationEditorTimelineTest, ASpriteDroppedOnATrackInsertsAFrameUnderTheMouseAsOneStep)
{
    const std::string before = Rewound();
    const int frames = Clip(0).frameCount;
    ASSERT_GE(frames, 2);
    const float hold = GetSequenceHoldTime(mWalker, 0, 0);
    // Just right of the first block's middle: the new frame goes second.
    DropSprite(2, OnFrame(0, 0, 0.75f));
    ASSERT_EQ(Clip(0).frameCount, frames + 1);
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mWalker, 0, 1), GetSequenceHoldTime(mWalker, 0, frames));
    FrameRectInfo added;
    GetSequenceFrameRect(&added, mWalker, 0, 1);
    const ImImageSpriteCell& cell = mPane->GetCells().cells[2];
    EXPECT_EQ(added.topLeftX, float(cell.x));
    EXPECT_EQ(added.bottomRightY, float(cell.y + cell.height));
    (void)hold;
    ExpectOneUndoStep(before, "Add Frames");
}

// A selected sprite dropped brings the whole selection, in the order it was picked.
TEST_F(AnimationEditorTimelineTest, ASelectedSpriteDroppedAddsTheSelectionInPickOrder)
{
    mDriver.Click(LibraryTile(3));
    mDriver.Modifiers(true, false, false, false);
    mDriver.Click(LibraryTile(1));
    mDriver.Modifiers(false, false, false, false);
    mDriver.Frames(1);
    ASSERT_EQ(mPane->GetCells().selection, (std::vector<int>{3, 1}));
    const int frames = Clip(0).frameCount;
    const std::string before = Rewound();
    DropSprite(1, OnFrame(0, frames - 1, 0.9f));
    ASSERT_EQ(Clip(0).frameCount, frames + 2);
    for (int k = 0; k < 2; ++k) {
        FrameRectInfo rect;
        GetSequenceFrameRect(&rect, mWalker, 0, frames + k);
        EXPECT_EQ(rect.topLeftX, float(mPane->GetCells().cells[k == 0 ? 3 : 1].x)) << k;
    }
    ExpectOneUndoStep(before, "Add Frames");
}

TEST_F(AnimationEditorTimelineTest, ASpriteDroppedBelowTheTracksAsksForANewClip)
{
    const int clips = Clips();
    const ImRect area = TimelineArea();
    const ImVec2 below(area.GetCenter().x, area.Max.y - 20.0f);
    // Cancel forgets the sprite.
    DropSprite(0, below);
    ASSERT_EQ(mEditor.GetModalDialog().GetMessage(), "Add Clip");
    mDriver.Click(DialogButton("Cancel"));
    mDriver.Frames(2);
    EXPECT_EQ(Clips(), clips);

    const std::string before = Rewound();
    DropSprite(1, below);
    ASSERT_TRUE(mEditor.GetModalDialog().IsOpen());
    ImRect name;
    ASSERT_TRUE(mDriver.FindItemRect(mEditor.GetModalDialog().GetTitle(), "##_animName", &name));
    mDriver.Click(name.GetCenter());
    mDriver.Frames(1);
    TypeIntoFocused("Run");
    mDriver.Click(DialogButton("OK"));
    mDriver.Frames(3);
    ASSERT_EQ(Clips(), clips + 1);
    const AnimationSequenceInfo run = Clip(clips);
    EXPECT_EQ(ClipName(clips), "Run");
    EXPECT_EQ(run.mode, 0) << "a new clip plays Once";
    EXPECT_EQ(run.frameCount, 1);
    EXPECT_NEAR(GetSequenceHoldTime(mWalker, clips, 0), mPane->GetDefaultFrameTime(), 1e-6f);
    EXPECT_EQ(mPane->GetCurrentClip(), clips);
    ExpectOneUndoStep(before, "Add Clip");
}

TEST_F(AnimationEditorTimelineTest, TheBadgeChoosesThePlayMode)
{
    const std::string before = Rewound();
    const float length = Clip(0).length;
    const ImVec2 badge(TimeX(length) + 8.0f + 0.5f * mPane->GetSequencer().zoom.y,
                       TrackTop(0) + 0.5f * mPane->GetSequencer().zoom.y);
    mDriver.Click(badge);
    mDriver.Frames(2);
    ImGuiWindow* popup = nullptr;
    mDriver.MakeCurrent();
    for (ImGuiPopupData& open : GImGui->OpenPopupStack)
        popup = open.Window;
    ASSERT_NE(popup, nullptr) << "the badge opens the Play Mode popup";
    ImRect item;
    ASSERT_TRUE(mDriver.FindItemRect(popup->Name, "\xef\x8d\xa2  Ping Pong", &item));
    mDriver.Click(item.GetCenter());
    mDriver.Frames(2);
    EXPECT_EQ(Clip(0).mode, 2);
    EXPECT_EQ(mPane->GetSequencer().tracks[0].badge, "\xef\x8d\xa2");
    ExpectOneUndoStep(before, "Change Loop Type");
}

// The tail handle dragged past the block's start: the hold stops at 1 ms,
// and the whole drag is one step.
TEST_F(AnimationEditorTimelineTest, AHandleDraggedPastZeroLeavesTheShortestHold)
{
    const std::string before = Rewound();
    const ImVec2 tail = OnFrame(0, 0, 0.97f);
    mDriver.Drag(tail, ImVec2(tail.x - 400.0f, tail.y), 10);
    mDriver.Frames(2);
    const float hold = GetSequenceHoldTime(mWalker, 0, 0);
    EXPECT_TRUE(std::isfinite(hold));
    EXPECT_FLOAT_EQ(hold, SpriteClipEdits::kMinHoldTime);
    ExpectOneUndoStep(before, "Change Frame Length");
}

TEST_F(AnimationEditorTimelineTest, DeletingTheOnlyClipLeavesAnEmptyTimeline)
{
    while (Clips() > 1)
        DestroySequence(mWalker, Clips() - 1);
    mDriver.Frames(3);
    const std::string before = Rewound();
    ImRect button;
    ASSERT_TRUE(mDriver.FindItemRect(mPane->TimelineWindow().c_str(), "Delete Clip", &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(3);
    EXPECT_EQ(Clips(), 0);
    EXPECT_EQ(GetFrameRectCount(mWalker), 0);
    EXPECT_TRUE(mPane->GetSequencer().tracks.empty());
    EXPECT_EQ(mPane->GetSequencer().rangeEnd, 0.0f);
    EXPECT_EQ(mPane->GetCurrentClip(), -1);
    ExpectOneUndoStep(before, "Delete Clip");
}

// A double-click on a clip's events row adds a trigger there and selects
// it; Delete then takes the event, not the frame block.
TEST_F(AnimationEditorTimelineTest, ADoubleClickAddsAnEventThatDeleteRemoves)
{
    const int events = GetNumEventsInSequence(mWalker, 0);
    const std::string before = Rewound();
    const ImVec2 at = DoubleClickEventsRow(0.05f);
    ASSERT_EQ(GetNumEventsInSequence(mWalker, 0), events + 1);
    SequenceFrameEventInfo added{};
    GetSequenceFrameEvent(&added, mWalker, 0, events);
    EXPECT_NEAR(added.time, 0.05f, 0.01f);
    EXPECT_EQ(added.type, 0);
    EXPECT_EQ(mPane->GetEventSelection(), std::vector<int>{events});
    ExpectOneUndoStep(before, "Add Event");

    const int frames = Clip(0).frameCount;
    mDriver.Click(at);
    mDriver.Frames(1);
    ASSERT_EQ(mPane->GetEventSelection(), std::vector<int>{events});
    mDriver.KeyDown(ImGuiKey_Delete);
    mDriver.Frames(1);
    mDriver.KeyUp(ImGuiKey_Delete);
    mDriver.Frames(2);
    EXPECT_EQ(GetNumEventsInSequence(mWalker, 0), events);
    EXPECT_EQ(Clip(0).frameCount, frames);
    EXPECT_EQ(LastUndo(), "Delete Events");
}

// A selected event's box: its type, then with "Named Trigger" its name, each
// one "Change Event" step. The fields keep the keyboard after a change, so
// Edit > Undo and Redo go a frame apart, as from the menu.
TEST_F(AnimationEditorTimelineTest, AnEventsTypeAndNameChangeAsOneStepEach)
{
    const int events = GetNumEventsInSequence(mWalker, 0);
    const ImVec2 at = DoubleClickEventsRow(0.05f);
    ASSERT_EQ(GetNumEventsInSequence(mWalker, 0), events + 1);
    const std::string box = ChildName(ChildName(mPane->TimelineWindow(), "TimeLine_Child"), "##_eventProperties");
    const auto expectOneStep = [this](const std::string& before) {
        EXPECT_EQ(LastUndo(), "Change Event");
        const std::string after = Rewound();
        EXPECT_NE(before, after);
        mEditor.Edit_UndoLocal();
        mDriver.Frames(2);
        EXPECT_EQ(EditorTestRoot::Difference(before, Rewound()), "");
        mEditor.Edit_Redo();
        mDriver.Frames(2);
        EXPECT_EQ(EditorTestRoot::Difference(after, Rewound()), "");
    };

    std::string before = Rewound();
    ClickCombo(box, "##_0_combo");
    PressKey(ImGuiKey_DownArrow);
    PressKey(ImGuiKey_Enter);
    SequenceFrameEventInfo changed{};
    GetSequenceFrameEvent(&changed, mWalker, 0, events);
    EXPECT_EQ(changed.type, 1);
    expectOneStep(before);

    mDriver.Click(at);
    mDriver.Frames(2);
    before = Rewound();
    ClickItem(box, "##_2_text");
    mDriver.Text("Footstep");
    mDriver.Frames(1);
    PressKey(ImGuiKey_Enter);
    GetSequenceFrameEvent(&changed, mWalker, 0, events);
    ASSERT_NE(changed.text, nullptr);
    EXPECT_STREQ(changed.text, "Footstep");
    expectOneStep(before);
}

// An event marker dragged along its row keeps its place in the list and
// moves in time, the whole drag one step.
TEST_F(AnimationEditorTimelineTest, AnEventMarkerDraggedAlongItsRowMovesAsOneStep)
{
    const int events = GetNumEventsInSequence(mWalker, 0);
    const ImVec2 at = DoubleClickEventsRow(0.05f);
    ASSERT_EQ(GetNumEventsInSequence(mWalker, 0), events + 1);
    const std::string before = Rewound();
    mDriver.Drag(at, OnEventsRow(0, 0.25f), 8);
    mDriver.Frames(2);
    ASSERT_EQ(GetNumEventsInSequence(mWalker, 0), events + 1);
    SequenceFrameEventInfo moved{};
    GetSequenceFrameEvent(&moved, mWalker, 0, events);
    EXPECT_NEAR(moved.time, 0.25f, 0.02f);
    ExpectOneUndoStep(before, "Move Event");
}

// Undo from the menu reloads the pane in the next frame, keeping its view.
TEST_F(AnimationEditorTimelineTest, AnUndoElsewhereReloadsTheTimelineKeepingItsView)
{
    const ImVec2 tail = OnFrame(0, 0, 0.97f);
    mDriver.Drag(tail, ImVec2(tail.x + 30.0f, tail.y), 6);
    mDriver.Frames(2);
    const float zoom = mPane->GetSequencer().targetZoom.x;
    const float longer = GetSequenceHoldTime(mWalker, 0, 0);
    mEditor.Edit_UndoLocal();
    mDriver.Frames(2);
    const float hold = GetSequenceHoldTime(mWalker, 0, 0);
    EXPECT_LT(hold, longer);
    EXPECT_FLOAT_EQ(mPane->GetSequencer().tracks[0].channels.at(0).events[0].length, hold);
    EXPECT_FLOAT_EQ(mPane->GetSequencer().targetZoom.x, zoom);
}

TEST_F(AnimationEditorTimelineTest, AFrameBlockDraggedAlongItsTrackMovesTheFrameAsOneStep)
{
    const int frames = Clip(0).frameCount;
    ASSERT_GE(frames, 3);
    FrameRectInfo first;
    GetSequenceFrameRect(&first, mWalker, 0, 0);
    const std::string before = Rewound();
    // From the first block's middle to past the second's: it goes second.
    mDriver.Drag(OnFrame(0, 0), OnFrame(0, 1, 0.8f), 8);
    mDriver.Frames(2);
    FrameRectInfo moved;
    GetSequenceFrameRect(&moved, mWalker, 0, 1);
    EXPECT_EQ(moved.topLeftX, first.topLeftX);
    EXPECT_EQ(Clip(0).frameCount, frames);
    ExpectOneUndoStep(before, "Move Frame");
    // Dropped back where it started, nothing changes.
    const std::string same = Rewound();
    mDriver.Drag(OnFrame(0, 1), OnFrame(0, 1, 0.6f), 6);
    mDriver.Frames(2);
    EXPECT_EQ(EditorTestRoot::Difference(same, Rewound()), "");
}

// "Duplicate Clip" copies Walk as "Walk 2"; a block dragged onto its track
// leaves Walk for Walk 2.
TEST_F(AnimationEditorTimelineTest, AFrameBlockDraggedOntoAnotherClipMovesThereAsOneStep)
{
    const int clips = Clips();
    const std::string name = ClipName(0);
    ClickItem(mPane->TimelineWindow(), "Duplicate Clip");
    mDriver.Frames(30);
    ASSERT_EQ(Clips(), clips + 1);
    EXPECT_EQ(ClipName(clips), name + " 2");
    ASSERT_EQ(mPane->GetSequencer().tracks.size(), size_t(clips + 1));
    const int frames = Clip(0).frameCount;
    const std::string before = Rewound();
    mDriver.Drag(OnFrame(0, 0), OnFrame(clips, 0, 0.2f), 8);
    mDriver.Frames(2);
    EXPECT_EQ(Clip(0).frameCount, frames - 1);
    EXPECT_EQ(Clip(clips).frameCount, frames + 1);
    ExpectOneUndoStep(before, "Move Frame");
}

TEST_F(AnimationEditorTimelineTest, ApplyToAllFramesGivesEveryFrameTheBlocksHold)
{
    BeginFrameAnimationUndo(mWalker, "Setup");
    SetSequenceHoldTime(mWalker, 0, 1, 0.2f);
    CommitFrameAnimationUndo();
    mDriver.Frames(30);
    const std::string before = Rewound();
    mDriver.MouseMove(OnFrame(0, 1));
    mDriver.Frames(1);
    mDriver.MouseDown(1);
    mDriver.Frames(1);
    mDriver.MouseUp(1);
    mDriver.Frames(2);
    ImGuiWindow* popup = nullptr;
    mDriver.MakeCurrent();
    for (ImGuiPopupData& open : GImGui->OpenPopupStack)
        popup = open.Window;
    ASSERT_NE(popup, nullptr) << "a right-click opens the Frame popup";
    ClickItem(popup->Name, "Apply to All Frames");
    const AnimationSequenceInfo clip = Clip(0);
    const float hold = GetSequenceHoldTime(mWalker, 0, 1);
    EXPECT_FLOAT_EQ(hold, 0.2f);
    for (int frame = 0; frame < clip.frameCount; ++frame)
        EXPECT_FLOAT_EQ(GetSequenceHoldTime(mWalker, 0, frame), hold) << frame;
    EXPECT_NEAR(clip.length, hold * float(clip.frameCount), 1e-5f);
    ExpectOneUndoStep(before, "Change Frame Lengths");
}

// With Alt held a handle moves nothing.
TEST_F(AnimationEditorTimelineTest, AnAltDragOfAHandleChangesNoHold)
{
    const float hold = GetSequenceHoldTime(mWalker, 0, 0);
    mDriver.Modifiers(false, false, true, false);
    const ImVec2 tail = OnFrame(0, 0, 0.97f);
    mDriver.Drag(tail, ImVec2(tail.x + 60.0f, tail.y), 6);
    mDriver.Modifiers(false, false, false, false);
    mDriver.Frames(2);
    EXPECT_FLOAT_EQ(GetSequenceHoldTime(mWalker, 0, 0), hold);
}

struct WheelRow {
    const char* where;
    float wheel;
    float zoomX; // factor of the target zoom x
    float zoomYStep; // added to the target zoom y
};

// The header's wheel zooms time by 1.15 a notch, the lister's the rows by
// 10 points, the events' scrolls; the targets stay within their limits.
TEST_F(AnimationEditorTimelineTest, TheWheelZoomsOverTheHeaderAndListerAndPansOverTheEvents)
{
    const ImRect area = TimelineArea();
    const ImVec2 header(area.Min.x + 200.0f, area.Min.y + 10.0f);
    const ImVec2 lister(area.Min.x + 50.0f, TrackTop(0) + 10.0f);
    const ImVec2 events(area.Min.x + 300.0f, TrackTop(0) + 10.0f);
    const float zoomX = mPane->GetSequencer().targetZoom.x, zoomY = mPane->GetSequencer().targetZoom.y;
    mDriver.MouseMove(header);
    mDriver.Frames(1);
    mDriver.MouseWheel(1.0f);
    mDriver.Frames(1);
    mDriver.MouseWheel(0.0f);
    mDriver.Frames(1);
    EXPECT_NEAR(mPane->GetSequencer().targetZoom.x, std::min(zoomX * 1.15f, 4000.0f), 0.01f);
    mDriver.MouseMove(lister);
    mDriver.Frames(1);
    mDriver.MouseWheel(1.0f);
    mDriver.Frames(1);
    mDriver.MouseWheel(0.0f);
    mDriver.Frames(1);
    EXPECT_FLOAT_EQ(mPane->GetSequencer().targetZoom.y, zoomY + 10.0f);
    // Far down and far out: the pan stops at its limits.
    mDriver.MouseMove(events);
    for (int turn = 0; turn < 40; ++turn) {
        mDriver.MouseWheel(turn < 20 ? -5.0f : 5.0f, turn < 20 ? 5.0f : -5.0f);
        mDriver.Frames(1);
        if (turn == 19) {
            EXPECT_LE(mPane->GetSequencer().targetPan.y, 20.0f);
            EXPECT_GE(mPane->GetSequencer().targetPan.x, -area.GetWidth());
        }
    }
    mDriver.MouseWheel(0.0f);
    mDriver.Frames(1);
    EXPECT_LE(mPane->GetSequencer().targetPan.y, 20.0f);
    EXPECT_LE(mPane->GetSequencer().targetPan.x, 20.0f);
}

// One drag of the preview's sprite is one "Move Pivot" step, the pivot moved
// by the mouse's travel in sheet pixels.
TEST_F(AnimationEditorTimelineTest, DraggingThePreviewMovesThePivotAsOneStep)
{
    const std::string before = Rewound();
    const ImRect preview = ChildRect(mPane->PreviewWindow(), "Preview_Child");
    const ImVec2 from = preview.GetCenter();
    mDriver.Drag(from, ImVec2(from.x + 40.0f, from.y + 20.0f), 8);
    mDriver.Frames(2);
    const int frame = GetCurrentFrameIndexInSequence(mWalker);
    FrameRectInfo rect;
    GetSequenceFrameRect(&rect, mWalker, 0, frame);
    EXPECT_GT(rect.pivotX, 0.0f);
    EXPECT_GT(rect.pivotY, 0.0f);
    EXPECT_NEAR(rect.pivotX / rect.pivotY, 2.0f, 0.3f);
    ExpectOneUndoStep(before, "Move Pivot");
}

// A double-click on a clip's name renames it with what is typed; an empty
// name is ignored.
TEST_F(AnimationEditorTimelineTest, ADoubleClickedClipNameIsRenamedAsOneStep)
{
    const ImVec2 label(TimelineArea().Min.x + 50.0f, TrackTop(0) + 10.0f);
    const std::string before = Rewound();
    mDriver.Click(label);
    mDriver.Click(label);
    mDriver.Frames(2);
    ASSERT_EQ(mPane->GetSequencer().renameTrack, 0);
    for (int i = 0; i < 8; ++i)
        PressKey(ImGuiKey_Backspace);
    mDriver.Text("Stride");
    mDriver.Frames(1);
    PressKey(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(ClipName(0), "Stride");
    ExpectOneUndoStep(before, "Rename Clip");

    mDriver.Click(label);
    mDriver.Click(label);
    mDriver.Frames(2);
    for (int i = 0; i < 8; ++i)
        PressKey(ImGuiKey_Backspace);
    PressKey(ImGuiKey_Enter);
    mDriver.Frames(2);
    EXPECT_EQ(ClipName(0), "Stride");
    EXPECT_EQ(mPane->GetSequencer().tracks[0].label, "Stride");
}

// "Reset Position" puts a dragged pivot back, and hides while the clip plays.
TEST_F(AnimationEditorTimelineTest, ResetPositionPutsThePivotBackAndHidesWhilePlaying)
{
    const ImRect preview = ChildRect(mPane->PreviewWindow(), "Preview_Child");
    mDriver.Drag(preview.GetCenter(), ImVec2(preview.GetCenter().x + 30.0f, preview.GetCenter().y), 6);
    mDriver.Frames(2);
    const std::string child = ChildName(mPane->PreviewWindow(), "Preview_Child");
    ImRect button;
    PlaySequence(mWalker, 0);
    mDriver.Frames(2);
    EXPECT_FALSE(mDriver.FindItemRect(child.c_str(), "Reset Position", &button));
    StopFrameAnimation(mWalker);
    mDriver.Frames(2);
    const std::string before = Rewound();
    mDriver.Frames(2);
    ASSERT_TRUE(mDriver.FindItemRect(child.c_str(), "Reset Position", &button));
    mDriver.Click(button.GetCenter());
    mDriver.Frames(2);
    FrameRectInfo rect;
    GetSequenceFrameRect(&rect, mWalker, 0, GetCurrentFrameIndexInSequence(mWalker));
    EXPECT_EQ(rect.pivotX, 0.0f);
    EXPECT_EQ(rect.pivotY, 0.0f);
    ExpectOneUndoStep(before, "Reset Pivot");
}

// Closed while a clip plays, the editor leaves it stopped at its first frame.
TEST_F(AnimationEditorTimelineTest, ClosingWhilePlayingStopsTheClipAtItsStart)
{
    PlaySequence(mWalker, 0);
    mDriver.Frames(10);
    FrameAnimationInfo info;
    ASSERT_TRUE(GetFrameAnimationInfo(&info, mWalker)->playing);
    mPane->SetOpen(false);
    mDriver.Frames(2);
    EXPECT_TRUE(mEditor.GetPopupPanes().empty());
    EXPECT_FALSE(GetFrameAnimationInfo(&info, mWalker)->playing);
    EXPECT_EQ(GetCurrentFrameIndexInSequence(mWalker), 0);
}

} // namespace
} // namespace KS
