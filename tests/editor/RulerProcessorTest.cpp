/*
 * Checks the meshes a scene's ruler processor builds: backgrounds, ticks, labels, grid lines and
 * the stage outline. Most tests put units, zoom and pan in through Show, which ends with one
 * frame, and then read the pieces' vertices back from the render context. Tick values are worked
 * out from pixels with the camera as it stands at the time of reading, so they must be read before
 * the camera moves again. Later tests follow the pieces through hiding, scene switches and texture
 * uploads, where the count the context holds under a piece's ID tells whether its mesh is still
 * there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "api/ProjectSettingsCommands.h"
#include "editor/RulerProcessor.h"
#include "render/RenderContext.h"
#include "render/RenderTestSupport.h"
#include "scene/Scene.h"
#include "StageFixture.h"

namespace {

using Piece = KS::RulerProcessor::PieceIndex;

class RulerProcessorTest : public StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        // A fixed window gives the counts below a scale: with ticks 10 units apart at zoom 1, 800
        // pixels hold about 80.
        SetWindowSize(800, 600);
    }

    // One tick: the stage value it marks and its length in pixels.
    struct Tick {
        int64_t value;
        float length;
    };

    // Looked up in the current scene on each call, so after a scene switch it is the new scene's
    // processor. Take a piece's ID before the switch to ask about the old one.
    KS::RulerProcessor& Processor() const
    {
        return SceneProcessor<KS::RulerProcessor>(KS::ComponentProcessor::kPhaseDraw, "RulerProcessor");
    }
    KS::RenderContext& Context() const { return *mRoot.Root().Get<KS::RenderContext>(); }
    // Asks the context rather than the piece, so it drops to 0 once the mesh has been given back.
    int32_t Registered(Piece piece) const { return Context().GetVertexCountForMesh(Processor().GetPieceID(piece)); }

    // The frame comes last because the pieces are read straight after this returns and must show
    // the new settings. It turns both the rulers and the grid on, so a test of hiding has to
    // switch them off afterwards.
    void Show(int32_t rulerUnits, int32_t gridUnits, float zoom, KS::Vector2 pan)
    {
        Project().mRulerUnits = rulerUnits;
        Project().mGridUnits = gridUnits;
        Camera().SetZoom(zoom);
        Camera().SetPan(pan);
        SetRulersVisible(1);
        SetGridVisible(1);
        mRoot.RunFrames(1);
    }

    // The ticks of the horizontal ruler, read back from its strokes.
    std::vector<Tick> HorizontalTicks() const
    {
        const Mesh& piece = Processor().GetPiece(Piece::kHorizontalTicks);
        std::vector<Tick> ticks;
        // Without vertices there are no strokes to read, so the offset is not used.
        if (piece.vertexCount <= 0) {
            return ticks;
        }
        const KS::RenderContext::Vertex* v = Context().GetVertices() + piece.vertexOffset;
        const float zoom = Camera().GetZoom();
        // The stage position of the window's origin. With it at -400 and zoom 0.5, a stroke
        // centred on pixel 100 marks 100 / 0.5 - 400 = -200.
        const KS::Vector2 offset = Camera().WindowSpaceToStageSpace(KS::Vector2::ZERO);
        // Six vertices make one stroke, as two triangles. Their mean x is the stroke's centre,
        // since the left and right sides occur three times each, and rounding to a whole unit
        // below takes off the float error.
        for (int32_t i = 0; i + 6 <= piece.vertexCount; i += 6) {
            float low = v[i].y, high = v[i].y, x = 0.0f;
            for (int32_t k = i; k < i + 6; ++k) {
                low = std::min(low, v[k].y);
                high = std::max(high, v[k].y);
                x += v[k].x / 6.0f;
            }
            ticks.push_back({std::llround(double(x) / zoom + offset.x), high - low});
        }
        return ticks;
    }
};

TEST_F(RulerProcessorTest, TicksAreTwentyTenAndFiveLongAtZoomOneForEveryValueOnScreen)
{
    Show(100, 0, 1.0f, ViewportCenter());
    const std::vector<Tick> ticks = HorizontalTicks();
    ASSERT_FALSE(ticks.empty());
    const KS::Vector2 window = mRoot.Root().Get<KS::Device>()->GetWindowSize();
    // One tick more or less is allowed, as it depends on where the window's edges fall between two
    // ticks.
    EXPECT_NEAR(window.x / 10.0f, float(ticks.size()), 1.0f) << "one tick every 10 units across the window";
    for (const Tick& tick : ticks) {
        SCOPED_TRACE(tick.value);
        EXPECT_EQ(0, tick.value % 10);
        // The coarsest match wins: 200 gets 20, 150 gets 10 and 130 gets 5. Negative values work
        // too, because the remainder of an exact multiple is 0 on either side of the origin.
        const float expected = tick.value % 100 == 0 ? 20.0f : tick.value % 50 == 0 ? 10.0f : 5.0f;
        EXPECT_NEAR(expected, tick.length, 0.01f);
    }
    EXPECT_GT(Processor().GetPiece(Piece::kHorizontalLabels).vertexCount, 0);
    EXPECT_GT(Processor().GetPiece(Piece::kVerticalLabels).vertexCount, 0);
}

TEST_F(RulerProcessorTest, FinerTicksAndLabelsGoAtTheirZoomThresholds)
{
    struct Case {
        float zoom;
        bool fives;
        bool tens;
        bool labels;
    };
    // Each limit is tried at its own value and just above it: the five pixel ticks are gone at
    // 0.5, the ten pixel ones at 0.25 and the labels at 0.1, so a limit itself belongs to the
    // coarser side.
    const Case cases[] = {{0.51f, true, true, true},  {0.5f, false, true, true}, {0.26f, false, true, true},
                          {0.25f, false, false, true}, {0.11f, false, false, true}, {0.1f, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Show(100, 0, c.zoom, ViewportCenter());
        bool fives = false;
        bool tens = false;
        for (const Tick& tick : HorizontalTicks()) {
            fives = fives || std::fabs(tick.length - 5.0f) < 0.01f;
            tens = tens || std::fabs(tick.length - 10.0f) < 0.01f;
        }
        EXPECT_EQ(c.fives, fives);
        EXPECT_EQ(c.tens, tens);
        EXPECT_EQ(c.labels, Processor().GetPiece(Piece::kHorizontalLabels).vertexCount > 0);
    }
}

TEST_F(RulerProcessorTest, UnitsThatCannotStepFinishTheirFrameAndTheRulersDrawWithTen)
{
    // A tenth of 0, 1 or 9 in whole numbers is 0 and a tenth of -100 is -10, so none of them gives
    // a step forward; a loop adding such a step would not reach the window's far edge.
    for (const int32_t units : {0, 1, 9, -100}) {
        SCOPED_TRACE(units);
        Show(units, units, 1.0f, ViewportCenter());
        EXPECT_EQ(units, Project().mRulerUnits) << "the project keeps what it stores";
        // Grid lines 9 units apart are drawn; 1 would lie under 2 pixels apart.
        EXPECT_EQ(units == 9, Processor().GetPiece(Piece::kGrid).vertexCount > 0);
        const std::vector<Tick> ticks = HorizontalTicks();
        ASSERT_FALSE(ticks.empty());
        for (const Tick& tick : ticks) {
            // The lengths for 10 units, whatever the project stores: 30 gets 20, 35 gets 10 and 33
            // gets 5.
            const float expected = tick.value % 10 == 0 ? 20.0f : tick.value % 5 == 0 ? 10.0f : 5.0f;
            EXPECT_NEAR(expected, tick.length, 0.01f) << tick.value;
        }
    }
}

TEST_F(RulerProcessorTest, WorkStaysBoundedByTheWindowAtAnyPanZoomOrStageSize)
{
    Project().mStageWidth = 2000000000;
    Project().mStageHeight = 2000000000;
    const KS::Vector2 window = mRoot.Root().Get<KS::Device>()->GetWindowSize();
    struct Case {
        float zoom;
        KS::Vector2 pan;
    };
    // Far pans, a zoom at which 800 pixels span 800 million units, a zoom that puts less than one
    // unit on screen, and a pan near the largest float.
    const Case cases[] = {{1.0f, {1.0e9f, -1.0e9f}}, {1.0e-6f, {0, 0}}, {1.0e6f, {12345.0f, 0}}, {1.0f, {3.0e38f, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Show(100, 10, c.zoom, c.pan);
        // At most about one tick for each pixel column, with two to spare for the edges.
        EXPECT_LE(HorizontalTicks().size(), size_t(window.x) + 2);
        // Six vertices a line and no more than one line for each pixel of width and height: 6 *
        // (800 + 600) = 8400.
        EXPECT_LE(Processor().GetPiece(Piece::kGrid).vertexCount, int32_t(6 * (window.x + window.y)));
    }
    // Panned far from the stage origin, the rulers still mark what is on screen.
    Show(100, 10, 1.0f, {1.0e6f, 1.0e6f});
    const std::vector<Tick> ticks = HorizontalTicks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_NEAR(1.0e6, double(ticks.front().value), double(window.x));
    EXPECT_GT(Processor().GetPiece(Piece::kGrid).vertexCount, 0);
    // At zoom 0.15 lines 10 units apart would lie under 2 pixels apart.
    Show(100, 10, 0.15f, {0, 0});
    EXPECT_EQ(0, Processor().GetPiece(Piece::kGrid).vertexCount);
}

TEST_F(RulerProcessorTest, HidingBothGivesTheRulerAndGridMeshesBackAndTheOutlineStays)
{
    Show(100, 50, 1.0f, ViewportCenter());
    // Relies on the outline coming after the ruler and grid pieces in the enumeration.
    for (int32_t piece = 0; piece < Piece::kOutline; ++piece) {
        if (piece != Piece::kGrid || Processor().GetPiece(Piece::kGrid).vertexCount > 0) {
            EXPECT_GT(Registered(Piece(piece)), 0) << piece;
        }
    }
    // The rulers go first, while the grid still shows, because either flag alone keeps the ruler
    // pieces built; only with both off are they given back.
    SetRulersVisible(0);
    mRoot.RunFrames(1);
    EXPECT_GT(Registered(Piece::kHorizontalTicks), 0) << "the grid alone still builds the rulers";
    SetGridVisible(0);
    mRoot.RunFrames(1);
    for (int32_t piece = 0; piece < Piece::kOutline; ++piece) {
        EXPECT_EQ(0, Registered(Piece(piece))) << piece;
    }
    EXPECT_GT(Registered(Piece::kOutline), 0);
    SetGridVisible(1);
    mRoot.RunFrames(1);
    EXPECT_GT(Registered(Piece::kHorizontalBackground), 0);
}

TEST_F(RulerProcessorTest, ASceneThatGoesGivesEveryPieceBack)
{
    Show(100, 50, 1.0f, ViewportCenter());
    // The IDs are kept here because Processor() finds another scene's processor once the scene has
    // changed.
    std::vector<uint64_t> ids;
    for (int32_t piece = 0; piece < Piece::kPieceCount; ++piece) {
        ids.push_back(Processor().GetPieceID(piece));
        EXPECT_GT(Context().GetVertexCountForMesh(ids.back()), 0) << piece;
    }
    const size_t vertices = Context().GetVertexArray().size();
    // Twenty switches with a frame each let ranges that were not given back add up, which the size
    // check at the end would show.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        mRoot.RunFrames(1);
    }
    for (const uint64_t id : ids) {
        EXPECT_EQ(0, Context().GetVertexCountForMesh(id));
    }
    EXPECT_LE(Context().GetVertexArray().size(), vertices) << "each scene's pieces reuse the ranges given back";
}

TEST_F(RulerProcessorTest, TheOutlineFollowsTheStageSizeAtOnceAndNotThePan)
{
    // The outline's extent, read back from its band two pixels wide about the viewport's edges.
    auto extent = [this] {
        const Mesh& piece = Processor().GetPiece(Piece::kOutline);
        // Starts below any real vertex, so an outline without vertices fails the comparisons
        // instead of passing as 0.
        KS::Vector2 high{-1e30f, -1e30f};
        const KS::RenderContext::Vertex* v = Context().GetVertices() + piece.vertexOffset;
        for (int32_t i = 0; i < piece.vertexCount; ++i) {
            high = {std::max(high.x, v[i].x), std::max(high.y, v[i].y)};
        }
        return high;
    };
    Show(100, 50, 1.0f, ViewportCenter());
    EXPECT_NEAR(512.0f + 1.0f, extent().x, 0.01f);
    SetViewportSize(200, 150);
    mRoot.RunFrames(1);
    // Half of 200 plus the outer pixel of the band, as the viewport lies centred on the stage
    // origin; the height gives 75 + 1 likewise.
    EXPECT_NEAR(100.0f + 1.0f, extent().x, 0.01f);
    EXPECT_NEAR(75.0f + 1.0f, extent().y, 0.01f);
    const int32_t offset = Processor().GetPiece(Piece::kOutline).vertexOffset;
    const std::vector<Tick> before = HorizontalTicks();
    // With ticks 10 units apart, a pan of 55 is sure to change the first one on screen.
    Show(100, 50, 1.0f, ViewportCenter() + KS::Vector2{55.0f, 0.0f});
    EXPECT_NE(before.front().value, HorizontalTicks().front().value) << "the rulers follow the pan";
    EXPECT_EQ(offset, Processor().GetPiece(Piece::kOutline).vertexOffset);
    EXPECT_NEAR(100.0f + 1.0f, extent().x, 0.01f) << "the outline is in stage space";
}

TEST_F(RulerProcessorTest, EveryPieceDrawsWithTheTextureTheContextHoldsAfterASceneSwitch)
{
    // A host that uploads: a scene switch gives the textures back, and the
    // next upload of the white image gets another id.
    struct Host {
        Host() { HostRecord::InstallAll(); }
        // Runs on a failed ASSERT too, which returns from the test early, so the host does not
        // stay installed for the next test.
        ~Host() { HostRecord::RemoveAll(); }
    } host;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(mRoot.SelectEmptyScene());
        Show(100, 50, 1.0f, ViewportCenter());
        // Read after Show's frame and again in each round, since an ID from before the switch may
        // no longer hold.
        const int32_t white = Context().GetTextureHandle(Context().GetWhiteImage());
        ASSERT_NE(-1, white);
        for (const Piece piece : {Piece::kHorizontalBackground, Piece::kVerticalBackground, Piece::kHorizontalTicks,
                                  Piece::kVerticalTicks, Piece::kGrid, Piece::kOutline}) {
            SCOPED_TRACE(piece);
            EXPECT_GT(Registered(piece), 0);
            EXPECT_EQ(white, Processor().GetPiece(piece).textureId);
        }
    }
}

} // namespace
