/*
 * Draws small player scenes, with particle emitters, a clipped view and a flipbook's image, and
 * compares chosen pixels and the whole picture with what is expected. Each test first calls
 * UseRoot with the scene's pool and the image size, then builds its objects, runs a fixed number
 * of frames and only after that reads the image. Where a test needs extra shapes, it registers a
 * processor in the draw phase whose step sends meshes to the scene's render context. Those meshes
 * share one unit square, which is written to the vertex array once and then placed, scaled and
 * tinted by each draw record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "components/ClipViewComponent.h"
#include "components/ComponentScene.h"
#include "components/FlipbookComponent.h"
#include "components/FlipbookTestSupport.h"
#include "components/ParticleComponent.h"
#include "components/RenderImageComponent.h"
#include "project/Project.h"
#include "support/SceneScreenshotFixture.h"

namespace {

using KS::GameObject;
using KS::Handle;

// The size serves the stage and the image alike, so a stage point (x, y) falls in column x and row
// 47 - y: rows count down from the top while the stage counts up from the bottom.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A player scene whose stage is the image: one stage unit a pixel, the origin
// at the bottom left. Hand-made squares stand in for the scene's other visuals.
class VisualComponentScreenshotTest : public SceneScreenshotFixture {
protected:
    VisualComponentScreenshotTest() : mScene(KS::AppRoot::kModePlayer)
    {
        // The size and origin are written before SyncViewportToDevice, so that the call works from
        // the new values.
        KS::Project& project = *mScene.Root().Get<KS::Project>();
        project.mStageWidth = kWidth;
        project.mStageHeight = kHeight;
        project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
        project.SyncViewportToDevice();
    }

    // Squares of the colours at the points, drawn every frame at layer 0.
    struct Square {
        float x, y, size;
        std::vector<float> colour;
    };
    // The list is captured by value because the step runs in later frames, when the caller's list
    // is gone. Meshes are sent in list order.
    void DrawSquares(std::vector<Square> squares)
    {
        DrawEveryFrame([this, squares] {
            KS::RenderContext& context = mScene.Context();
            const int32_t texture = context.GetTextureHandle(context.GetWhiteImage());
            for (const Square& square : squares) {
                context.DrawMesh(Record(UnitSquare(), texture, square.x, square.y, square.size, square.size,
                                        square.colour));
            }
        });
    }
    // The phase and step are set before the processor is registered, and the sort comes last so
    // that the new processor is included in it.
    void DrawEveryFrame(std::function<void()> draw)
    {
        Handle<SceneTest::RecordingProcessor> processor = mScene.Make<SceneTest::RecordingProcessor>();
        processor->mPhase = KS::ComponentProcessor::kPhaseDraw;
        processor->mStep = std::move(draw);
        mScene.Scene().RegisterProcessor(processor);
        mScene.Scene().SortProcessors();
    }
    // A unit square centred on its origin, written once into the context's array.
    int32_t UnitSquare()
    {
        KS::RenderContext& context = mScene.Context();
        // A negative offset means that no mesh has this id yet. The first call then allocates and
        // registers the six vertices, and later calls return the same offset without using more of
        // the array.
        int32_t offset = context.GetVertexOffsetForMesh(kSquareMesh);
        if (offset < 0) {
            offset = context.AllocateVerts(6);
            const float h = 0.5f;
            // Two triangles that share the diagonal from lower left to upper right. The sides are
            // 1 long, so a scale of 8 gives a square 8 units wide. The fourth number is 1 along
            // the bottom and 0 along the top, which puts a texture's first row uppermost.
            const KS::RenderContext::Vertex square[6] = {{-h, -h, 0, 1, 1, 1, 1, 1}, {h, -h, 1, 1, 1, 1, 1, 1},
                                                         {h, h, 1, 0, 1, 1, 1, 1},   {-h, -h, 0, 1, 1, 1, 1, 1},
                                                         {h, h, 1, 0, 1, 1, 1, 1},   {-h, h, 0, 0, 1, 1, 1, 1}};
            std::copy(square, square + 6, context.GetVertices() + offset);
            context.RegisterMesh(kSquareMesh, offset, 6);
        }
        return offset;
    }
    // The point is the centre of the result, as the source square is centred on its origin. The
    // width and height can serve directly as scales because that square is 1 by 1.
    static Mesh Record(int32_t offset, int32_t texture, float x, float y, float width, float height,
                       const std::vector<float>& tint)
    {
        Mesh mesh;
        mesh.vertexOffset = offset;
        mesh.vertexCount = 6;
        mesh.textureId = texture;
        mesh.x = x;
        mesh.y = y;
        mesh.scaleX = width;
        mesh.scaleY = height;
        // The copy takes its length from the tint and not from the array, so a tint must not be
        // longer than tintColor. The callers here pass four numbers.
        std::copy(tint.begin(), tint.end(), mesh.tintColor);
        mesh.uvOffsetScale[2] = 1.0f;
        mesh.uvOffsetScale[3] = 1.0f;
        mesh.blendMode = 1;
        return mesh;
    }

    // The id under which UnitSquare stores and finds its vertices. It must differ from any other
    // id registered with the same context, or the lookup would return another mesh's vertices.
    static constexpr uint64_t kSquareMesh = 1;
    ComponentScene mScene;
};

// A looping fountain and splashes that spawn where its particles die, with
// fixed random seeds: the same picture on every run.
TEST_F(VisualComponentScreenshotTest, ParticleEmitters)
{
    UseRoot(mScene.Pool(), kWidth, kHeight);
    Handle<KS::ParticleComponent> fountain;
    Handle<GameObject> source = mScene.AddObjectWith<KS::ParticleComponent>({32.0f, 6.0f}, &fountain);
    fountain->SeedRandom(7);
    fountain->SetMaxParticles(60);
    fountain->SetActiveParticles(KS::ValueReference(60.0));
    fountain->SetValue(KS::ParticleComponent::kVelocityY, KS::ValueReference(60.0));
    fountain->SetValue(KS::ParticleComponent::kVelocityRangeX, KS::ValueReference(20.0));
    fountain->SetValue(KS::ParticleComponent::kForceY, KS::ValueReference(-40.0));
    fountain->SetValue(KS::ParticleComponent::kScale, KS::ValueReference(0.12));
    fountain->SetValue(KS::ParticleComponent::kScaleRange, KS::ValueReference(0.0));
    fountain->SetValue(KS::ParticleComponent::kLifetime, KS::ValueReference(1.0));
    fountain->SetStartColor(KS::Color{1.0f, 0.9f, 0.2f, 1.0f});
    // The end alpha is 0, so a particle fades out as it reddens instead of vanishing at full
    // strength.
    fountain->SetEndColor(KS::Color{1.0f, 0.1f, 0.0f, 0.0f});
    Handle<KS::ParticleComponent> splashes;
    mScene.AddObjectWith<KS::ParticleComponent>({32.0f, 6.0f}, &splashes);
    splashes->SeedRandom(11);
    splashes->SetBlendMode(KS::ParticleComponent::kBlendAdditive);
    splashes->SetMaxParticles(30);
    splashes->SetActiveParticles(KS::ValueReference(30.0));
    splashes->SetValue(KS::ParticleComponent::kVelocityY, KS::ValueReference(0.0));
    splashes->SetValue(KS::ParticleComponent::kForceY, KS::ValueReference(0.0));
    splashes->SetValue(KS::ParticleComponent::kScale, KS::ValueReference(0.08));
    splashes->SetValue(KS::ParticleComponent::kScaleRange, KS::ValueReference(0.0));
    splashes->SetStartColor(KS::Color{0.3f, 0.6f, 1.0f, 1.0f});
    // The link takes the identifier of the fountain's object, not of its component. Nothing else
    // ties the two emitters together.
    splashes->GetLinkReference()->SetValue(source->GetIdentifier());
    // The run must be long enough for some of the fountain's particles to die, since the splash
    // count checked below depends on it.
    RunFrames(40);

    std::vector<uint8_t> image = Image();
    ASSERT_EQ(ImageWidth(), kWidth);
    EXPECT_GT(fountain->GetLiveCount(), 0);
    EXPECT_GT(splashes->GetLiveCount(), 0) << "the splashes spawned where the fountain's particles died";
    EXPECT_EQ(Pixel(image, 2, 2), (std::vector<int>{0, 0, 0, 255})) << "a corner stays empty";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "particle_emitters.png")));
}

// The view at the lower right shows the red and green squares around the
// focal object at the upper left, through a feathered edge.
TEST_F(VisualComponentScreenshotTest, ClippedView)
{
    UseRoot(mScene.Pool(), kWidth, kHeight);
    // The red and green squares meet corner to corner at (16, 32), where the focal object stands.
    // The third square spans x 31 to 61 and y 1 to 31, a backdrop that the view is drawn over.
    DrawSquares({{12, 36, 8, {1, 0, 0, 1}}, {20, 28, 8, {0, 1, 0, 1}}, {46, 16, 30, {0.2f, 0.2f, 0.6f, 1}}});
    Handle<GameObject> focal = mScene.Make<GameObject>();
    focal->SetLocalPosition({16.0f, 32.0f});
    mScene.Scene().AddObject(focal);
    Handle<KS::ClipViewComponent> view;
    Handle<GameObject> window = mScene.AddObjectWith<KS::ClipViewComponent>({46.0f, 16.0f}, &view);
    // The corners lie around the object's position, so the window spans x 34 to 58 and y 4 to 28
    // on the stage.
    window->SetBounds(KS::Region{{{-12, -12}, {-12, 12}, {12, 12}, {12, -12}}});
    // The squares are drawn at layer 0, so a higher layer puts the view on top of its backdrop.
    window->SetLayer(5);
    view->GetFocalPoint()->SetValue(focal->GetIdentifier());
    view->SetFeather(3.0f);
    RunFrames(2);

    std::vector<uint8_t> image = Image();
    // Rows count from the top: stage y 16 is row 31.
    EXPECT_EQ(Pixel(image, 42, 27)[0], 255) << "the red square, up and left of the view's centre";
    // Row 35 is stage y 12, so this pixel lies 4 right of and 4 below the view's centre (46, 16).
    // The green square's centre (20, 28) has the same offset from the focal point (16, 32).
    EXPECT_EQ(Pixel(image, 50, 35)[1], 255) << "the green square, down and right";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "clipped_view.png")));
}

// A flipbook's frame image, drawn as a picture: the frame the clock reached.
TEST_F(VisualComponentScreenshotTest, FlipbookFrame)
{
    UseRoot(mScene.Pool(), kWidth, kHeight);
    Handle<KS::FlipbookComponent> flipbook;
    Handle<GameObject> object = mScene.AddObjectWith<KS::FlipbookComponent>({}, &flipbook);
    object->AddComponent<KS::RenderImageComponent>();
    flipbook->SetAsset(FlipbookTest::MakeFlipbook(mScene.Pool(), 10, 10.0f, true));
    flipbook->Play(0.0f);
    // The image is fetched anew in each frame because playing the flipbook changes it. A frame in
    // which the component has no image yet draws nothing.
    DrawEveryFrame([this, object] {
        Handle<KS::ImageAsset> frame = object->GetComponent<KS::RenderImageComponent>()->GetImage();
        if (frame.Valid()) {
            KS::RenderContext& context = mScene.Context();
            // The picture covers x 8 to 56 and y 12 to 36, so the pixel checked below lies well
            // inside it. The white tint leaves the image's own values unchanged, which lets that
            // pixel be compared with the frame's mark.
            context.DrawMesh(Record(UnitSquare(), context.GetTextureHandle(frame), 32, 24, 48, 24, {1, 1, 1, 1}));
        }
    });
    RunFrames(22);

    std::vector<uint8_t> image = Image();
    EXPECT_EQ(flipbook->GetFrameIndex(), 3);
    EXPECT_EQ(Pixel(image, 32, 24)[0], FlipbookTest::MarkOf(3));
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "flipbook_frame.png")));
}

} // namespace
