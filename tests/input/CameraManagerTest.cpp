/*
 * Checks a camera's zoom, pan and shake through its getters, its two coordinate conversions and
 * the reports it sends to the host. The fixture installs callbacks that append to sZooms and
 * sPans; a test builds a root, clears the reports that building it caused where they would be in
 * the way, changes the camera and compares. Taken together, the expected values follow window =
 * (stage + centre - pan) × zoom, where centre is the middle of the viewport.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/HostCallbacks.h"
#include "core/TestRoot.h"
#include "project/Project.h"

namespace {

using KS::CameraManager;
using KS::Device;
using KS::Vector2;

struct ZoomReport {
    int32_t pool;
    float zoom;
};
struct PanReport {
    int32_t pool;
    Vector2 offset;
};
// At file scope because the callbacks capture nothing. They outlive a test, so SetUp empties them.
std::vector<ZoomReport> sZooms;
std::vector<PanReport> sPans;

// Records what the host hears; the roots are built after the callbacks so Init's reports are caught.
class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sZooms.clear();
        sPans.clear();
        KS::HostCallbacks::Set(&KS::HostCallbacks::zoomChanged, [](int32_t pool, float zoom) { sZooms.push_back({pool, zoom}); });
        KS::HostCallbacks::Set(&KS::HostCallbacks::panCenterChanged, 
            [](int32_t pool, float x, float y) { sPans.push_back({pool, {x, y}}); });
    }
    void TearDown() override
    {
        // The callbacks belong to the process and not to the fixture, so they are removed again
        // for whatever runs next.
        KS::HostCallbacks::Set(&KS::HostCallbacks::zoomChanged, nullptr);
        KS::HostCallbacks::Set(&KS::HostCallbacks::panCenterChanged, nullptr);
    }

    // Compares with a small tolerance, because factors such as 1.1 have no exact float value.
    static void ExpectNear(const Vector2& actual, const Vector2& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 0.001f);
        EXPECT_NEAR(actual.y, expected.y, 0.001f);
    }
};

// Building a root must send exactly one report of each kind. The reported pan is an offset from
// the viewport centre, so a centred pan of (512, 384) is reported as zero.
TEST_F(CameraManagerTest, InitReportsZoomOneAndACentredPanWithItsPool)
{
    Device::ViewportSettings settings{KS::Project::kOriginBottomLeft, KS::Project::kDontResize, 1024, 768};
    TestRoot root(KS::AppRoot::kModeEditor, &settings);
    EXPECT_EQ(root.Camera().GetZoom(), 1.0f);
    EXPECT_EQ(root.Camera().GetPan(), (Vector2{512, 384}));
    EXPECT_EQ(root.Camera().GetZoomCenter(), root.Camera().GetPan());
    EXPECT_EQ(root.Camera().GetShakeOffset(), Vector2::ZERO);
    ASSERT_EQ(sZooms.size(), 1u);
    EXPECT_EQ(sZooms[0].pool, root.Pool());
    EXPECT_EQ(sZooms[0].zoom, 1.0f);
    ASSERT_EQ(sPans.size(), 1u);
    EXPECT_EQ(sPans[0].pool, root.Pool());
    EXPECT_EQ(sPans[0].offset, Vector2::ZERO);
    // At zoom 1 with the pan on the viewport centre, both conversions are the identity.
    EXPECT_EQ(root.Camera().StageSpaceToWindowSpace({37, -5}), (Vector2{37, -5}));
    EXPECT_EQ(root.Camera().WindowSpaceToStageSpace({37, -5}), (Vector2{37, -5}));
}

// Two roots live side by side. Changing the zoom of one and the pan of the other shows that a
// report carries the pool of the root that changed.
TEST_F(CameraManagerTest, ReportsNameTheRootTheyConcern)
{
    TestRoot first(KS::AppRoot::kModeEditor);
    TestRoot second(KS::AppRoot::kModePlayer);
    // Both roots have already reported while being built; only what follows is of interest.
    sZooms.clear();
    sPans.clear();
    second.Camera().SetZoom(3);
    first.Camera().SetPan({1, 2});
    ASSERT_EQ(sZooms.size(), 1u);
    EXPECT_EQ(sZooms[0].pool, second.Pool());
    EXPECT_EQ(sZooms[0].zoom, 3.0f);
    ASSERT_EQ(sPans.size(), 1u);
    EXPECT_EQ(sPans[0].pool, first.Pool());
    EXPECT_NE(first.Pool(), second.Pool());
}

// Checks each pair of points in both directions. For zoom 2 and pan (612, 384) with the centre at
// (512, 384), x is (100 + 512 - 612) × 2 = 0 and y is (50 + 384 - 384) × 2 = 100.
TEST_F(CameraManagerTest, ConversionsFollowPanZoomAndOrigin)
{
    struct Case {
        int32_t origin;
        float zoom;
        Vector2 pan;
        Vector2 stage;
        Vector2 window;
    };
    const Case cases[] = {
        // Bottom-left origin: the viewport centre is (512, 384).
        {KS::Project::kOriginBottomLeft, 1, {512, 384}, {100, 50}, {100, 50}},
        {KS::Project::kOriginBottomLeft, 1, {612, 384}, {100, 50}, {0, 50}},
        {KS::Project::kOriginBottomLeft, 2, {612, 384}, {100, 50}, {0, 100}},
        {KS::Project::kOriginBottomLeft, 0.5f, {512, 284}, {100, 50}, {50, 75}},
        // Centre origin: the viewport centre is (0, 0).
        {KS::Project::kOriginCenter, 2, {10, -10}, {0, 0}, {-20, 20}},
        {KS::Project::kOriginCenter, 4, {0, 0}, {-3, 7}, {-12, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " zoom " << c.zoom << " pan " << c.pan.x << ","
                                        << c.pan.y);
        Device::ViewportSettings settings{c.origin, KS::Project::kDontResize, 1024, 768};
        TestRoot root(KS::AppRoot::kModeEditor, &settings);
        root.Camera().SetZoom(c.zoom);
        root.Camera().SetPan(c.pan);
        ExpectNear(root.Camera().StageSpaceToWindowSpace(c.stage), c.window);
        ExpectNear(root.Camera().WindowSpaceToStageSpace(c.window), c.stage);
    }
}

// The report is shake - (pan - centre). A pan of (532, 374) is (20, -10) from the centre and gives
// (-20, 10); a shake of (3, 4) turns that into (-17, 14). ResetPan removes the pan but leaves the
// shake.
TEST_F(CameraManagerTest, PanReportIsShakeMinusPanFromCentre)
{
    Device::ViewportSettings settings{KS::Project::kOriginBottomLeft, KS::Project::kDontResize, 1024, 768};
    TestRoot root(KS::AppRoot::kModePlayer, &settings);
    sPans.clear();
    root.Camera().SetPan({532, 374});
    root.Camera().SetShakeOffset({3, 4});
    root.Camera().ResetPan();
    ASSERT_EQ(sPans.size(), 3u);
    EXPECT_EQ(sPans[0].offset, (Vector2{-20, 10}));
    EXPECT_EQ(sPans[1].offset, (Vector2{-17, 14}));
    EXPECT_EQ(sPans[2].offset, (Vector2{3, 4}));
    EXPECT_EQ(root.Camera().GetPan(), (Vector2{512, 384}));
}

// Under kMatchWindow the centre comes from the current window, 300 x 200, so the pan returns to
// (150, 100) and not to the middle of the 1024 x 768 set at the start.
TEST_F(CameraManagerTest, ResetPanFollowsTheWindowUnderMatchWindow)
{
    Device::ViewportSettings settings{KS::Project::kOriginBottomLeft, KS::Project::kMatchWindow, 1024, 768};
    TestRoot root(KS::AppRoot::kModePlayer, &settings);
    root.Device().SetWindowSize({300, 200});
    root.Camera().ResetPan();
    EXPECT_EQ(root.Camera().GetPan(), (Vector2{150, 100}));
}

// A stored zoom of zero would flatten the stage to one point, and turning window space back into
// stage space would divide by it. Both ways of setting it must leave the old zoom in place and
// send no zoom report.
TEST_F(CameraManagerTest, ZeroZoomIsNeverStored)
{
    TestRoot root(KS::AppRoot::kModeEditor);
    root.Camera().SetZoom(2);
    sZooms.clear();
    sPans.clear();

    root.Camera().SetZoom(0);
    EXPECT_EQ(root.Camera().GetZoom(), 2.0f);
    EXPECT_TRUE(sZooms.empty());
    EXPECT_TRUE(sPans.empty());

    root.Camera().IncrementZoom(0, {10, 10});
    EXPECT_EQ(root.Camera().GetZoom(), 2.0f);
    EXPECT_TRUE(sZooms.empty());
    EXPECT_EQ(sPans.size(), 1u);  // the pan is still reported

    root.Camera().ResetZoom();
    EXPECT_EQ(root.Camera().GetZoom(), 1.0f);
    ASSERT_EQ(sZooms.size(), 1u);
    EXPECT_EQ(sZooms[0].zoom, 1.0f);
}

// The factor multiplies the current zoom, 1.5 × 2 = 3, and the pan has to move so that the given
// stage point stays at the same place in the window.
TEST_F(CameraManagerTest, IncrementZoomKeepsItsPointInPlace)
{
    struct Case {
        float factor;
        Vector2 point;
    };
    const Case cases[] = {{2, {100, 50}}, {0.5f, {-300, 900}}, {1.1f, {512, 384}}, {0.9f, {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor);
        TestRoot root(KS::AppRoot::kModeEditor);
        root.Camera().SetZoom(1.5f);
        root.Camera().SetPan({200, 100});
        // Taken after the zoom and pan are set, so it is the position that IncrementZoom has to
        // preserve.
        Vector2 before = root.Camera().StageSpaceToWindowSpace(c.point);
        sZooms.clear();
        sPans.clear();
        root.Camera().IncrementZoom(c.factor, c.point);
        EXPECT_FLOAT_EQ(root.Camera().GetZoom(), 1.5f * c.factor);
        ExpectNear(root.Camera().StageSpaceToWindowSpace(c.point), before);
        ASSERT_EQ(sZooms.size(), 1u);
        EXPECT_FLOAT_EQ(sZooms[0].zoom, 1.5f * c.factor);
        // The zoom and the pan it corrects are reported once each, without reports of steps in
        // between.
        ASSERT_EQ(sPans.size(), 1u);
    }
}

} // namespace
