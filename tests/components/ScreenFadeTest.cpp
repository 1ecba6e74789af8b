/*
 * Drives the full-screen fade frame by frame and inspects the one quad it adds to the draw list. A
 * test starts a fade on ScreenEffects, RunFrame advances the scene by a fixed quarter second, and
 * the recording host receives the meshes, among which the fade is recognised by its layer. The
 * expected colours follow from the elapsed share of the duration. A null result from RunFrame
 * means that the frame drew no fade, and several tests rely on exactly that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "components/FadeScreenProcessor.h"
#include "components/ScreenEffects.h"
#include "components/VisualSceneRoot.h"
#include "core/Color.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"
#include "render/RenderTestSupport.h"

namespace {

using KS::Color;
using KS::FadeScreenProcessor;
using KS::Handle;
using KS::ImageAsset;
using KS::RenderContext;
using KS::Scene;
using KS::ScreenEffects;

// Seconds per frame. A quarter is exact in binary, so sums over several frames carry no rounding
// error: a fade of 2 seconds advances by 0.125 a frame and one of 1 second by 0.25.
constexpr float kDelta = 0.25f;

void ExpectTint(const Mesh& record, const Color& expected)
{
    EXPECT_NEAR(record.tintColor[0], expected.r, 1e-6f);
    EXPECT_NEAR(record.tintColor[1], expected.g, 1e-6f);
    EXPECT_NEAR(record.tintColor[2], expected.b, 1e-6f);
    EXPECT_NEAR(record.tintColor[3], expected.a, 1e-6f);
}

// Frames of a running scene whose draw records are handed to a recording host.
class ScreenFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recording host is in place before the first scene exists, so that it can receive the
        // frames; TearDown removes it again for the next test.
        HostRecord::InstallAll();
        mScene = mRoot.SelectNewScene();
        ASSERT_TRUE(mScene.Valid());
    }
    void TearDown() override { HostRecord::RemoveAll(); }

    ScreenEffects& Effects() const { return mRoot.Get<ScreenEffects>(); }
    RenderContext& Context() const { return mRoot.Get<RenderContext>(); }

    // The fade's record in the frame last handed to the host; null when it drew none.
    const Mesh* RunFrame()
    {
        mScene->RunFrame();
        const std::vector<HostRecord::Draw>& draws = HostRecord::Get().draws;
        if (draws.empty()) {
            // Separates a frame that never arrived from one that arrived without a fade. Both
            // return null, but only the first is a failure by itself.
            ADD_FAILURE() << "the frame reached no host";
            return nullptr;
        }
        for (const Mesh& record : draws.back().meshes) {
            if (record.layer == FadeScreenProcessor::kLayer) {
                // The copy keeps the record usable after the host's list changes. The returned
                // pointer refers to mLast, so the next frame that finds a fade overwrites it, and
                // a frame without one leaves the older record in place.
                mLast = record;
                return &mLast;
            }
        }
        return nullptr;
    }

    int32_t WhiteTexture() { return Context().GetTextureHandle(Context().GetWhiteImage()); }

    // The render context files the quad's vertices under the processor's unique id, so tests need
    // this id to look up the offset. It is 0 when no simulation processor has the name.
    uint64_t ProcessorID() const
    {
        for (const Handle<KS::ComponentProcessor>& processor :
             *mScene->GetProcessorsForPhase(KS::ComponentProcessor::kPhaseSimulation)) {
            if (std::strcmp(processor->GetName(), "FadeScreenProcessor") == 0) {
                return processor.GetUniqueID();
            }
        }
        return 0;
    }

    // A 2 x 2 image that loads at once.
    Handle<ImageAsset> MakeMask() const
    {
        Handle<ImageAsset> mask = mRoot.Get<KS::AssetDatabase>().GetOrCreateAsset<ImageAsset>("Mask");
        // Two by two pixels of four channels make 16 bytes.
        uint8_t* pixels = new uint8_t[16];
        std::fill(pixels, pixels + 16, uint8_t(128));
        mask->SetRawData(pixels, 2, 2, 4);
        return mask;
    }

    // The quad's corners: the stage size around the record's origin.
    void ExpectStageQuad(const Mesh& record) const
    {
        ASSERT_EQ(record.vertexCount, 6);
        const std::vector<RenderContext::Vertex>& vertices = Context().GetVertexArray();
        ASSERT_LE(size_t(record.vertexOffset + 6), vertices.size());
        // Starting at zero works because the quad spans the origin, so each edge lies beyond zero
        // on its side.
        float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
        for (int32_t i = 0; i < 6; ++i) {
            const RenderContext::Vertex& v = vertices[size_t(record.vertexOffset + i)];
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            bottom = std::min(bottom, v.y);
            top = std::max(top, v.y);
        }
        // Half of a stage of 1280 by 720 on each side.
        EXPECT_FLOAT_EQ(left, -640.0f);
        EXPECT_FLOAT_EQ(right, 640.0f);
        EXPECT_FLOAT_EQ(bottom, -360.0f);
        EXPECT_FLOAT_EQ(top, 360.0f);
    }

    // Declared before the scene handle and therefore destroyed after it.
    VisualSceneRoot mRoot{KS::AppRoot::kModePlayer, kDelta};
    Handle<Scene> mScene;
    Mesh mLast;
};

TEST_F(ScreenFadeTest, AFadeInFromAClearScreenRaisesOnlyTheAlphaAndStaysAtTheEnd)
{
    EXPECT_EQ(RunFrame(), nullptr);

    Effects().StartScreenFade(Color::BLACK, 2.0f, Handle<ImageAsset>(), false, false);
    // Each frame adds 0.25 / 2 = 0.125. The first frame already shows one step, not zero, and the
    // ninth and tenth stay at 1 because a finished fade keeps covering the screen.
    const float alphas[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f, 1.0f, 1.0f};
    for (float alpha : alphas) {
        SCOPED_TRACE(alpha);
        const Mesh* record = RunFrame();
        ASSERT_NE(record, nullptr);
        ExpectTint(*record, {0.0f, 0.0f, 0.0f, alpha});
        EXPECT_FALSE(record->masked);
        EXPECT_EQ(record->textureId, WhiteTexture());
        EXPECT_GE(record->textureId, 0);
    }
    // One screen-space quad over the stage, above everything.
    const Mesh& record = mLast;
    // The record sits at the centre of the stage, so corners at plus and minus 640 by 360 around
    // it cover 0 to 1280 and 0 to 720.
    EXPECT_FLOAT_EQ(record.x, 640.0f);
    EXPECT_FLOAT_EQ(record.y, 360.0f);
    EXPECT_FLOAT_EQ(record.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(record.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(record.rotation, 0.0f);
    EXPECT_TRUE(record.ignoreCameraZoom);
    EXPECT_TRUE(record.ignoreCameraPan);
    EXPECT_EQ(record.blendMode, 1);
    EXPECT_EQ(record.filterMode, 0);
    EXPECT_EQ(record.objectId, 0u);
    const float identity[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    EXPECT_EQ(std::memcmp(record.uvOffsetScale, identity, sizeof(identity)), 0);
    ExpectStageQuad(record);
    EXPECT_EQ(Context().GetVertexOffsetForMesh(ProcessorID()), record.vertexOffset);
}

// From a clear screen a fade to a clear colour covers the stage at once and
// clears it; from a covered screen a fade to clear starts where it stands.
// Once the alpha is gone nothing is drawn at all.
TEST_F(ScreenFadeTest, FadesToAClearColourStartCoveredAndDrawNothingOnceClear)
{
    struct Case {
        const char* name;
        Color covered;  // the screen before the fade out; clear for none
        Color to;
        Color start;  // the colour the fade out starts from
    };
    // In the first case the target is red with no alpha and the screen is clear, so the fade
    // starts from opaque red; otherwise there would be nothing to see. The other two start from
    // the colour already shown, so half white goes through alphas 0.375, 0.25 and 0.125.
    const Case cases[] = {
        {"from a clear screen", Color::TRANSPARENT, {1.0f, 0.0f, 0.0f, 0.0f}, Color::RED},
        {"from black", Color::BLACK, Color::TRANSPARENT, Color::BLACK},
        {"from half white", {1.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that each starts from the screen it names.
        Effects().Reset();
        if (c.covered.a > 0.0f) {
            // A fade of no duration puts the covering colour up at once, and the frame after it
            // confirms that it is on screen before the fade out begins.
            Effects().StartScreenFade(c.covered, 0.0f, Handle<ImageAsset>(), false, false);
            ASSERT_NE(RunFrame(), nullptr);
        }
        Effects().StartScreenFade(c.to, 1.0f, Handle<ImageAsset>(), false, false);
        for (int frame = 1; frame <= 3; ++frame) {
            const Mesh* record = RunFrame();
            ASSERT_NE(record, nullptr);
            ExpectTint(*record, Color::Lerp(c.start, c.to, float(frame) * kDelta));
        }
        // The fourth quarter brings the alpha to zero, and from then on no record is expected.
        EXPECT_EQ(RunFrame(), nullptr);
        EXPECT_EQ(RunFrame(), nullptr);
    }
}

TEST_F(ScreenFadeTest, AZeroOrNegativeDurationShowsTheTargetAtOnce)
{
    for (float duration : {0.0f, -2.0f}) {
        SCOPED_TRACE(duration);
        Effects().Reset();
        Effects().StartScreenFade(Color::BLUE, duration, Handle<ImageAsset>(), false, false);
        // No frame has run since the start, so no time has passed, yet the fade already counts as
        // complete.
        const float now = mRoot.Get<KS::TimeManager>().SecondsSinceStart();
        EXPECT_FLOAT_EQ(Effects().GetPercentComplete(now), 1.0f);
        const Mesh* record = RunFrame();
        ASSERT_NE(record, nullptr);
        ExpectTint(*record, Color::BLUE);
    }
    // Within 1e-5 s of the end counts as the end.
    Effects().StartScreenFade(Color::TRANSPARENT, Color::WHITE, 2.0f, Handle<ImageAsset>(), false, false);
    const float start = mRoot.Get<KS::TimeManager>().SecondsSinceStart();
    EXPECT_FLOAT_EQ(Effects().GetPercentComplete(start + 1.0f), 0.5f);
    // The remaining 0.000005 seconds are below the tolerance, so the result is exactly 1 and not
    // slightly less. Times past the end stay at 1 too.
    EXPECT_FLOAT_EQ(Effects().GetPercentComplete(start + 1.999995f), 1.0f);
    EXPECT_FLOAT_EQ(Effects().GetPercentComplete(start + 5.0f), 1.0f);
}

TEST_F(ScreenFadeTest, ANewFadeHalfwayContinuesFromTheColourReached)
{
    Effects().StartScreenFade(Color::WHITE, 2.0f, Handle<ImageAsset>(), false, false);
    for (int frame = 0; frame < 4; ++frame) {
        RunFrame();
    }
    // Four frames make 1 second of 2, so white has reached half alpha.
    ExpectTint(mLast, {1.0f, 1.0f, 1.0f, 0.5f});

    Effects().StartScreenFade(Color::RED, 1.0f, Handle<ImageAsset>(), false, false);
    const Mesh* record = RunFrame();
    ASSERT_NE(record, nullptr);
    // A quarter of the way from half white to red: green and blue fall from 1 to 0.75, and alpha
    // rises from 0.5 to 0.625. A fade that began from a clear screen or from full white would give
    // other values.
    ExpectTint(*record, {1.0f, 0.75f, 0.75f, 0.625f});
    EXPECT_EQ(Effects().GetTargetFadeColor(), Color::RED);
}

// Through a mask the progress travels in the alpha, falling when reversed;
// the colour stays the target's unless the tint is animated.
TEST_F(ScreenFadeTest, AMaskedFadeCarriesItsProgressInTheAlpha)
{
    struct Case {
        bool reversed;
        bool animateTint;
    };
    const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    const Handle<ImageAsset> mask = MakeMask();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reversed " << c.reversed << " animated " << c.animateTint);
        Effects().StartScreenFade(Color::RED, Color::BLUE, 1.0f, mask, c.reversed, c.animateTint);
        for (int frame = 1; frame <= 5; ++frame) {
            // The fifth frame lies past the end, at 1.25, and is held at 1.
            const float progress = std::min(1.0f, float(frame) * kDelta);
            const Mesh* record = RunFrame();
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->masked);
            EXPECT_EQ(record->textureId, Context().GetTextureHandle(mask));
            EXPECT_NE(record->textureId, WhiteTexture());
            Color expected = c.animateTint ? Color::Lerp(Color::RED, Color::BLUE, progress) : Color::BLUE;
            // The progress replaces whatever alpha the blend gave. In frame 1 an animated,
            // reversed fade shows (0.75, 0, 0.25) with alpha 0.75. Reversed fades end at alpha 0
            // and still need a record, unlike plain fades, which stop drawing once clear.
            expected.a = c.reversed ? 1.0f - progress : progress;
            ExpectTint(*record, expected);
        }
    }
    // A plain fade afterwards samples the white image again.
    Effects().StartScreenFade(Color::BLACK, 0.0f, Handle<ImageAsset>(), false, false);
    const Mesh* record = RunFrame();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(record->masked);
    EXPECT_EQ(record->textureId, WhiteTexture());
    ExpectTint(*record, Color::BLACK);
}

// The quad is rebuilt only when the window changes size, recentred on the
// viewport, or when the context forgot it. A resize right after the frame
// that built the quad carries that frame's number and still counts.
TEST_F(ScreenFadeTest, TheQuadIsRebuiltOnceAfterAResizeOrAReset)
{
    Effects().StartScreenFade(Color::BLACK, 0.0f, Handle<ImageAsset>(), false, false);
    ASSERT_NE(RunFrame(), nullptr);
    EXPECT_TRUE(mLast.verticesChanged);

    // The size changes between two frames, so the next one has to notice it. Only the record's
    // position follows the window, to 800 / 2 and 600 / 2; the corners keep the stage size.
    mRoot.Get<KS::Device>().SetWindowSize({800.0f, 600.0f});
    ASSERT_NE(RunFrame(), nullptr);
    EXPECT_TRUE(mLast.verticesChanged);
    EXPECT_FLOAT_EQ(mLast.x, 400.0f);
    EXPECT_FLOAT_EQ(mLast.y, 300.0f);
    ExpectStageQuad(mLast);
    ASSERT_NE(RunFrame(), nullptr);
    // With no further resize the vertices from the last frame are used again.
    EXPECT_FALSE(mLast.verticesChanged);

    Context().Reset();
    // An offset of -1 means that the context holds no vertices for this id, which makes the next
    // frame build the quad anew.
    EXPECT_EQ(Context().GetVertexOffsetForMesh(ProcessorID()), -1);
    ASSERT_NE(RunFrame(), nullptr);
    EXPECT_TRUE(mLast.verticesChanged);
    EXPECT_EQ(Context().GetVertexOffsetForMesh(ProcessorID()), mLast.vertexOffset);
    ExpectStageQuad(mLast);
}

TEST_F(ScreenFadeTest, SelectingASceneEndsTheFade)
{
    // Mask, reversal and animated tint are all switched on, so each of the checks below sees a
    // value that had to be put back.
    Effects().StartScreenFade(Color::BLACK, 0.0f, MakeMask(), true, true);
    ASSERT_NE(RunFrame(), nullptr);

    // The fixture's handle has to follow the new scene, because RunFrame runs whichever scene it
    // holds.
    mScene = mRoot.SelectNewScene();
    ASSERT_TRUE(mScene.Valid());
    EXPECT_EQ(Effects().GetTargetFadeColor(), Color::TRANSPARENT);
    EXPECT_FALSE(Effects().GetCurrentFadeMask().Valid());
    EXPECT_FALSE(Effects().GetReversed());
    EXPECT_FALSE(Effects().GetAnimateTint());
    EXPECT_EQ(RunFrame(), nullptr);
}

} // namespace
