#include "panes/Sequentity.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/UITestDriver.h"

namespace {

// The sequencer alone in a window, as the editor's Timeline child holds it:
// one track of frames held for the given times, with events at the given times.
class SequentityTest : public ::testing::Test {
protected:
    static constexpr ImU32 kEventColour = IM_COL32(10, 200, 30, 255);

    void Build(std::initializer_list<float> holds, std::initializer_list<float> events) {
        mRegistry = Sequentity::SeqRegistry();
        Sequentity::Track track;
        track.label = "Walk";
        track.badge = "B";
        Sequentity::Channel frames;
        float time = 0.0f;
        for (float hold : holds) {
            Sequentity::Event e;
            e.time = time;
            e.length = hold;
            frames.events.push_back(e);
            time += hold;
        }
        Sequentity::Channel marks;
        marks.kind = Sequentity::kEventsRow;
        for (float at : events) {
            Sequentity::Event e;
            e.time = at;
            e.color = ImGui::ColorConvertU32ToFloat4(kEventColour);
            marks.events.push_back(e);
        }
        Sequentity::PushChannel(track, 0, frames);
        Sequentity::PushChannel(track, 1, marks);
        mRegistry.tracks.push_back(std::move(track));
        mRegistry.rangeEnd = time;
        mRegistry.currentTrack = 0;
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(900.0f, 400.0f));
            ImGui::Begin("Timeline", nullptr, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
            Sequentity::EventEditor(mRegistry);
            ImGui::End();
        });
        mDriver.Frames(60);
    }
    ImVec2 OnFrame(int frame, float along) const {
        const auto& events = mRegistry.tracks[0].channels.at(0).events;
        const Sequentity::Event& e = events[size_t(frame)];
        return ImVec2(mRegistry.timelineOriginX + (e.time + along * e.length) * mRegistry.pixelsPerSecond,
                      mDriver.WindowRect("Timeline").Min.y + Sequentity::TimelineTheme.height + mRegistry.pan.y +
                          0.5f * mRegistry.zoom.y);
    }

    // The button held down over the point, the pointer there a frame first.
    void Press(const ImVec2& at) {
        mDriver.MouseMove(at);
        mDriver.Frame();
        mDriver.MouseDown();
        mDriver.Frame();
    }

    UITestDriver mDriver;
    Sequentity::SeqRegistry mRegistry;
};

// A block narrower than its two handles still has three hit areas inside
// it: a press at its middle takes the body, which selects and drags it.
TEST_F(SequentityTest, ABlockNarrowerThanItsHandlesStillTakesAPressOnItsBody)
{
    Build({1.0f, 0.01f, 1.0f}, {});
    const float width = 0.01f * mRegistry.pixelsPerSecond;
    ASSERT_LT(width, 2.0f * Sequentity::EditorTheme.handleMinimum);
    Press(OnFrame(1, 0.5f));
    EXPECT_EQ(mRegistry.dragStarted, 2);
    EXPECT_EQ(mRegistry.selectedIndex, 1);
    EXPECT_EQ(mRegistry.draggedFrameIndex, 1);
    mDriver.MouseUp();
    mDriver.Frames(2);
}

TEST_F(SequentityTest, ABlockDroppedPastItsNeighbourReportsOneMove)
{
    Build({0.5f, 0.5f, 0.5f}, {});
    mDriver.Drag(OnFrame(0, 0.5f), OnFrame(1, 0.8f), 8);
    mDriver.Frames(1);
    EXPECT_EQ(mRegistry.pendingMoveFromIndex, 0);
    EXPECT_EQ(mRegistry.pendingMoveToIndex, 1);
    const auto& events = mRegistry.tracks[0].channels.at(0).events;
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].index, int(i));
        EXPECT_FLOAT_EQ(events[i].time, 0.5f * float(i));
    }
}

TEST_F(SequentityTest, TheBadgeReportsItsClick)
{
    Build({0.5f, 0.5f}, {});
    const float s = mRegistry.zoom.y;
    const ImVec2 start = OnFrame(0, 0.0f);
    mDriver.Click(ImVec2(mRegistry.timelineOriginX + 1.0f * mRegistry.pixelsPerSecond + 8.0f + 0.5f * s, start.y));
    // Reported in the frame of the release, for the caller to read after it.
    EXPECT_EQ(mRegistry.badgeClick, 0);
    mDriver.Frame();
    EXPECT_EQ(mRegistry.badgeClick, -1) << "reset at the start of every frame";
}

// A block holding events shows a dot in the first event's colour; the same
// events past every block show none.
TEST_F(SequentityTest, ABlockHoldingEventsShowsTheirDot)
{
    Build({0.5f, 0.5f}, {0.1f, 0.2f});
    const int withDot = mDriver.CountVertices(kEventColour);
    Build({0.5f, 0.5f}, {1.5f, 1.6f});
    const int without = mDriver.CountVertices(kEventColour);
    EXPECT_GT(withDot, without);
}

// A selected marker publishes its rectangle, 12 points wide about its time
// and the events row high; a press there reports the marker and its drag.
TEST_F(SequentityTest, ASelectedMarkerPublishesItsRectangleAndAPressOnItIsReported)
{
    Build({0.5f, 0.5f}, {0.2f, 0.7f});
    EXPECT_FALSE(mRegistry.propertiesVisible);
    mRegistry.tracks[0].channels.at(1).events[1].selected = true;
    mDriver.Frame();
    ASSERT_TRUE(mRegistry.propertiesVisible);
    EXPECT_FLOAT_EQ(mRegistry.markerMin.x, mRegistry.timelineOriginX + 0.7f * mRegistry.pixelsPerSecond - 6.0f);
    EXPECT_FLOAT_EQ(mRegistry.markerMax.x - mRegistry.markerMin.x, 12.0f);
    EXPECT_FLOAT_EQ(mRegistry.markerMax.y - mRegistry.markerMin.y, 0.5f * mRegistry.zoom.y);

    const ImVec2 centre(0.5f * (mRegistry.markerMin.x + mRegistry.markerMax.x),
                        0.5f * (mRegistry.markerMin.y + mRegistry.markerMax.y));
    Press(centre);
    EXPECT_EQ(mRegistry.clickedMarkerTrack, 0);
    EXPECT_EQ(mRegistry.clickedMarkerIndex, 1);
    EXPECT_EQ(mRegistry.dragStarted, 3);
    mDriver.MouseUp();
    mDriver.Frame();
    mRegistry.tracks[0].channels.at(1).events[1].selected = false;
    mDriver.Frame();
    EXPECT_FALSE(mRegistry.propertiesVisible) << "reset when no marker is selected";
}

// A range end of 0, or a damaged hold of 1e30 s, neither hangs the ruler nor
// leaves the zoom outside its limits.
TEST_F(SequentityTest, AZeroRangeOrAHugeHoldKeepsTheViewBounded)
{
    for (float hold : {0.0f, 1e30f}) {
        Build({hold}, {});
        EXPECT_GE(mRegistry.targetZoom.x, 2.0f) << hold;
        EXPECT_LE(mRegistry.targetZoom.x, 4000.0f) << hold;
        EXPECT_TRUE(std::isfinite(mRegistry.targetPan.x)) << hold;
        mDriver.MouseMove(ImVec2(400.0f, 10.0f));
        mDriver.MouseWheel(-3.0f);
        mDriver.Frames(2);
        EXPECT_LE(mRegistry.targetZoom.x, 4000.0f) << hold;
        EXPECT_GE(mRegistry.targetZoom.x, 2.0f) << hold;
        mDriver.MouseWheel(0.0f);
    }
}

} // namespace
