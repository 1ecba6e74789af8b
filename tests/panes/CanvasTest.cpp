/*
 * Runs a Canvas inside an ImGui window under a simulated mouse and checks its zooming, panning,
 * dragging, point conversion and grid. The constructor registers a UI callback that reads mCanvas
 * and mGridStep again on each frame. A test therefore changes a field or the mouse, runs a frame,
 * and only then looks at the canvas or counts drawn vertices.
 */
#include "panes/Canvas.h"

#include "shell/EditorColors.h"
#include "support/UITestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KS;

namespace {

constexpr ImU32 kBackground = IM_COL32(10, 20, 30, 255);

// A canvas filling a window at a fixed place, run a frame at a time as the pane runs it.
class CanvasTest : public ::testing::Test {
protected:
    CanvasTest() {
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(100, 100));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("Canvas Window", nullptr, ImGuiWindowFlags_NoMove);
            mCanvas.UpdateInput();
            mCanvas.BeginCanvas();
            mCanvas.Draw(mGridStep, kBackground, IM_COL32_WHITE);
            mCanvas.DrawTooling(IM_COL32(0, 0, 255, 80), IM_COL32(0, 0, 255, 255), true);
            mCanvas.EndCanvas();
            ImGui::End();
        });
        // The window spans (100, 100) to (500, 400), so the mouse rests inside it before a test
        // turns the wheel.
        mDriver.MouseMove(ImVec2(300, 250));
        mDriver.Frames(2);
    }
    // The second frame runs with the wheel back at zero, so a call stands for one turn and nothing
    // carries over into the next.
    void Wheel(float notches) {
        mDriver.MouseWheel(notches);
        mDriver.Frame();
        mDriver.MouseWheel(0.0f);
        mDriver.Frame();
    }
    // Finds grid lines by their colour alone. GetColorU32 reads the style of the current ImGui
    // context, hence MakeCurrent first.
    int GridVertices() {
        mDriver.MakeCurrent();
        return mDriver.CountVertices(ImGui::GetColorU32(EditorColors::Get(57)));
    }

    UITestDriver mDriver;
    Canvas mCanvas;
    // Zero draws no grid, so tests that leave it alone have none.
    float mGridStep = 0.0f;
};

TEST_F(CanvasTest, WheelZoomsAboutTheMouseAndStopsAtItsLimits) {
    const ImVec2 mouse(300, 250);
    const ImVec2 under = mCanvas.ScreenToCanvas(mouse);
    Wheel(1.0f);
    EXPECT_FLOAT_EQ(mCanvas.zoom, 1.22f);
    const ImVec2 still = mCanvas.ScreenToCanvas(mouse);
    EXPECT_NEAR(still.x, under.x, 1e-3f);
    EXPECT_NEAR(still.y, under.y, 1e-3f);
    Wheel(-1.0f);
    EXPECT_NEAR(mCanvas.zoom, 1.0f, 1e-6f);
    // The loop counts only need to be large enough to run into the limits; 1.22 to the 30th power
    // is already several hundred.
    for (int i = 0; i < 30; ++i)
        Wheel(-1.0f);
    EXPECT_FLOAT_EQ(mCanvas.zoom, Canvas::kMinZoom);
    for (int i = 0; i < 100; ++i)
        Wheel(1.0f);
    EXPECT_FLOAT_EQ(mCanvas.zoom, Canvas::kMaxZoom);
    EXPECT_TRUE(std::isfinite(mCanvas.pan.x) && std::isfinite(mCanvas.pan.y));
}

TEST_F(CanvasTest, MiddleButtonPans) {
    mDriver.MouseDown(2);
    mDriver.Frame();
    // The mouse goes from (300, 250) to (310, 245), so the pan must become (10, -5).
    mDriver.MouseMove(ImVec2(310, 245));
    mDriver.Frame();
    mDriver.MouseUp(2);
    mDriver.Frame();
    EXPECT_FLOAT_EQ(mCanvas.pan.x, 10.0f);
    EXPECT_FLOAT_EQ(mCanvas.pan.y, -5.0f);
    EXPECT_FLOAT_EQ(mCanvas.zoom, 1.0f);
}

TEST_F(CanvasTest, LeftDragMakesTheDragRectangle) {
    mDriver.PressAndMove(ImVec2(150, 150), ImVec2(250, 200), 6);
    EXPECT_TRUE(mCanvas.dragging);
    EXPECT_FLOAT_EQ(mCanvas.dragEnd.x, 250.0f);
    EXPECT_FLOAT_EQ(mCanvas.dragEnd.y, 200.0f);
    EXPECT_GT(mCanvas.dragStart.x, 150.0f); // taken once past the drag threshold
    EXPECT_LT(mCanvas.dragStart.x, 250.0f);
    mDriver.MouseUp(0);
    mDriver.Frame();
    EXPECT_FALSE(mCanvas.dragging);
    EXPECT_TRUE(mCanvas.wasDragging);
}

TEST_F(CanvasTest, ScreenAndCanvasPointsRoundTripAndZeroZoomCountsAsOne) {
    mCanvas.pan = ImVec2(7, -3);
    mCanvas.zoom = 2.0f;
    const ImVec2 screen = mCanvas.CanvasToScreen(ImVec2(10, 20));
    const ImVec2 back = mCanvas.ScreenToCanvas(screen);
    EXPECT_FLOAT_EQ(back.x, 10.0f);
    EXPECT_FLOAT_EQ(back.y, 20.0f);
    mCanvas.zoom = 0.0f;
    // Pan is in screen units and is taken off before dividing by zoom. With pan (7, -3), x is 17 -
    // 7 = 10 and y is 1 + 3 = 4, both divided by one.
    const ImVec2 p = mCanvas.ScreenToCanvas(ImVec2(mCanvas.origin.x + 17, mCanvas.origin.y + 1));
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 4.0f);
}

TEST_F(CanvasTest, GridLinesNeverCloserThanTwoPoints) {
    // The gap on screen is step times zoom: 16 * 0.125 = 2 is still drawn, 16 * 0.1 = 1.6 is not.
    // Zero and negative steps draw nothing.
    struct Row {
        float step, zoom;
        bool drawn;
    } rows[] = {{16, 1, true}, {16, 0.125f, true}, {16, 0.1f, false}, {1, 1, false}, {0, 1, false}, {-4, 1, false}};
    for (const Row& r : rows) {
        mGridStep = r.step;
        mCanvas.zoom = r.zoom;
        mCanvas.pan = ImVec2(0, 0);
        mDriver.Frame();
        EXPECT_EQ(GridVertices() > 0, r.drawn) << r.step << " at " << r.zoom;
    }
}

} // namespace
