/*
 * Checks the arithmetic behind a timeline view by passing plain numbers to the SequencerGeometry
 * functions, with no window or UI frame. Zoom is in pixels per second and pan is a pixel offset,
 * so a time sits at pan + time * zoom. The ruler from RulerFor feeds VisibleTicks, and the limit
 * from MinZoom feeds WheelZoom, which changes zoom and pan in place.
 */
#include "panes/SequencerGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KS;

namespace {

TEST(SequencerGeometry, RulerSteps) {
    struct Row {
        float zoom;
        double step;
        int decimals;
    } rows[] = {{114, 1, 0}, {2000, 0.05, 2}, {10, 10, 0}, {90, 1, 0}, {4000, 0.05, 2}, {2, 50, 0}, {0, 1e8, 0}}; // a zoom of 0 still gives a finite step
    for (const Row& r : rows) {
        const SequencerGeometry::Ruler ruler = SequencerGeometry::RulerFor(r.zoom);
        EXPECT_NEAR(ruler.step, r.step, r.step * 1e-9) << r.zoom;
        EXPECT_EQ(ruler.decimals, r.decimals) << r.zoom;
        // At zoom 0 each tick falls on the same pixel, so the spacing rule can hold only for
        // positive zooms.
        if (r.zoom > 0)
            EXPECT_GE(ruler.step * r.zoom, SequencerGeometry::kTickSpacing - 1e-3) << r.zoom;
    }
}

TEST(SequencerGeometry, VisibleTicksStayBoundedWhateverThePan) {
    const SequencerGeometry::Ruler ruler = SequencerGeometry::RulerFor(114);
    SequencerGeometry::Ticks ticks = SequencerGeometry::VisibleTicks(ruler, 114, 0, 500);
    EXPECT_EQ(ticks.first, 0.0);
    EXPECT_EQ(ticks.count, 6); // 0 s to 5 s
    ticks = SequencerGeometry::VisibleTicks(ruler, 114, -114.0f * 1e30f, 500); // a damaged file's holds
    EXPECT_LE(ticks.count, 10);
    EXPECT_TRUE(std::isfinite(ticks.first));
    // A NaN pan must give no ticks, so a loop over the count draws nothing.
    ticks = SequencerGeometry::VisibleTicks(ruler, 114, NAN, 500);
    EXPECT_EQ(ticks.count, 0);
}

TEST(SequencerGeometry, HeaderWheelKeepsTheTimeUnderTheMouse) {
    const float minZoom = SequencerGeometry::MinZoom(800, 2);
    EXPECT_FLOAT_EQ(minZoom, 200);
    float zoom = 300, pan = -50;
    const float mouse = 400;
    // The mouse is over (400 + 50) / 300 = 1.5 s. One notch multiplies the zoom by 1.15, giving
    // 345, so the pan has to become 400 - 1.5 * 345 = -117.5.
    const float timeBefore = (mouse - pan) / zoom;
    SequencerGeometry::WheelZoom(1, mouse, minZoom, zoom, pan);
    EXPECT_FLOAT_EQ(zoom, 345);
    EXPECT_NEAR((mouse - pan) / zoom, timeBefore, 1e-5f);
    for (int i = 0; i < 10; ++i)
        SequencerGeometry::WheelZoom(-1, mouse, minZoom, zoom, pan);
    EXPECT_FLOAT_EQ(zoom, minZoom);
    for (int i = 0; i < 100; ++i)
        SequencerGeometry::WheelZoom(1, mouse, minZoom, zoom, pan);
    EXPECT_FLOAT_EQ(zoom, SequencerGeometry::kMaxZoom);
}

TEST(SequencerGeometry, RangeEndZeroCapsTheLeastZoom) {
    // 800 / 0.0001 / 2 would be 4 million, past the most.
    EXPECT_FLOAT_EQ(SequencerGeometry::MinZoom(800, 0), SequencerGeometry::kMaxZoom);
    // A view of no width would give a least zoom of 0, so the floor of 2 applies.
    EXPECT_FLOAT_EQ(SequencerGeometry::MinZoom(0, 100), 2);
    float zoom = 50, pan = 0;
    SequencerGeometry::WheelZoom(1, 100, SequencerGeometry::MinZoom(800, 0), zoom, pan);
    EXPECT_FLOAT_EQ(zoom, SequencerGeometry::kMaxZoom);
    EXPECT_TRUE(std::isfinite(pan));
}

// Pan stays between visible - content - 20 and 20: 800 - 2000 - 20 = -1220 in the second row.
// Content narrower than the view is pinned at 0, while content of equal width still gets the 20
// pixel margin.
TEST(SequencerGeometry, PanLimits) {
    struct Row {
        float pan, visible, content, expected;
    } rows[] = {{100, 800, 2000, 20}, {-5000, 800, 2000, -1220}, {-50, 800, 100, 0}, {-50, 300, 300, -20}};
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(SequencerGeometry::ClampPan(r.pan, r.visible, r.content), r.expected) << r.pan;
}

} // namespace
