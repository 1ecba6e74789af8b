/*
 * Decodes Aseprite files, built in memory or read from a folder of regression inputs, and checks
 * atlas pixels, animation sequences and decoding limits. Build turns a FileSpec into bytes, Decode
 * runs them through an AsepriteAsset, and At reads back single pixels; ApplyToFrameAnimation
 * reports the tags to a RecordingTarget. Cells fill the atlas row by row, so cell n lies at column
 * n % columns and row n / columns. Colour words hold red in the lowest byte and alpha in the
 * highest, so 0xFF0000FF is opaque red. Blending and the compositing budget are tested on the
 * compositor itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "assets/AsepriteAsset.h"
#include "assets/AsepriteCompositor.h"
#include "assets/AsepriteFileReader.h"
#include "assets/DecodeBudget.h"
#include "assets/AsepriteTestSupport.h"
#include "assets/AssetTestSupport.h"
#include "assets/FrameAnimationTarget.h"
#include "assets/LoadImageAsset.h"
#include "core/ByteOrder.h"
#include "core/ScratchRoot.h"
#include "core/TempFolder.h"

namespace {

using namespace AsepriteTest;
using KS::AsepriteAsset;
using KS::AsepriteCompositor;
using Pixel = AsepriteCompositor::Pixel;

// Records what an import tells the animation.
class RecordingTarget : public KS::FrameAnimationTarget {
public:
    // One recorded sequence. rects and seconds grow together in AddFrame, so entry i of both
    // describes the same frame; a mode of -1 means that SetMode was not called.
    struct Sequence {
        std::string name;
        std::vector<int32_t> rects;
        std::vector<float> seconds;
        int32_t mode = -1;
    };
    void ClearAll() override { ++clears; }
    void SetAuthoredImageSize(const KS::Vector2& size) override { authored = size; }
    // The returned index is the position in the vector, and AddFrame later receives it as the rect
    // number. With two groups of four frames the second group therefore refers to rects 4 to 7.
    int32_t AddRect(const Rect& rect) override
    {
        rects.push_back(rect);
        return int32_t(rects.size() - 1);
    }
    int32_t CreateSequence(const std::string& name) override
    {
        sequences.push_back({name, {}, {}, -1});
        return int32_t(sequences.size() - 1);
    }
    void AddFrame(int32_t sequence, int32_t rect, float seconds) override
    {
        // The index must be one that CreateSequence returned; there is no bounds check.
        sequences[size_t(sequence)].rects.push_back(rect);
        sequences[size_t(sequence)].seconds.push_back(seconds);
    }
    void SetMode(int32_t sequence, int32_t mode) override { sequences[size_t(sequence)].mode = mode; }
    void SetPlayOnStart(int32_t sequence) override { playOnStart = sequence; }

    int clears = 0;
    KS::Vector2 authored;
    std::vector<Rect> rects;
    std::vector<Sequence> sequences;
    // Stays at -1 until an import names a sequence, which keeps "none" apart from sequence 0.
    int32_t playOnStart = -1;
};

class AsepriteAssetTest : public ::testing::Test {
protected:
    // Runs a whole file through the asset as a load would, but from memory. It returns the asset
    // even when decoding fails, so callers check Loaded or IsLoadFailed themselves.
    KS::Handle<AsepriteAsset> Decode(const std::vector<uint8_t>& file, bool everyGroup = false) const
    {
        KS::Handle<AsepriteAsset> asset = AssetTest::Create<AsepriteAsset>(mScratch.Pool());
        // Has to come before DecodeRawData, because the choice decides how many cells the atlas
        // gets: one run of frames for each top-level group, or a single run for the flattened
        // image.
        asset->SetImportEveryTopLevelGroup(everyGroup);
        KS::ByteBuffer bytes = KS::ByteBuffer::Allocate(file.size());
        std::memcpy(bytes.Data(), file.data(), file.size());
        asset->DecodeRawData(bytes);
        return asset;
    }
    static uint32_t At(const AsepriteAsset& asset, int32_t x, int32_t y)
    {
        // Pixels are stored row after row at four bytes each. In an atlas 64 wide, (4, 64) is
        // pixel 64 * 64 + 4 = 4100 and starts at byte 16400. Loading as little endian gives the
        // same word on every platform.
        return KS::LoadLittleEndian32(asset.GetImage().pixels + (size_t(y) * size_t(asset.GetWidth()) + size_t(x)) * 4);
    }

    ScratchRoot mScratch{false};
};

TEST_F(AsepriteAssetTest, FramesFillTheMostNearlySquareAtlas)
{
    FileSpec spec;
    spec.width = spec.height = 32;
    for (uint32_t frame = 0; frame < 5; ++frame) {
        spec.frames.push_back({});
        if (frame == 0) {
            spec.frames[0].push_back(Layer("L"));
        }
        // Each frame draws one pixel at an x equal to its own number and with that number in its
        // colour, so a swapped or shifted cell cannot pass for the right one.
        spec.frames.back().push_back(Cel(0, int(frame), 0, 1, 1, Fill(1, 0xFF000000u | frame)));
    }
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec));
    ASSERT_TRUE(asset->Loaded());
    // With 2 columns the five cells need 3 rows, 64 x 96; with 3 columns they need 2 rows, 96 x
    // 64. Both have a ratio of 1.5, and the smaller column count wins.
    EXPECT_EQ(asset->GetColumns(), 2) << "ratios 5, 1.5, 1.5, 2, 5: the tie keeps 2";
    EXPECT_EQ(asset->GetWidth(), 64);
    EXPECT_EQ(asset->GetHeight(), 96);
    EXPECT_EQ(At(*asset, 0, 0), 0xFF000000u);
    EXPECT_EQ(At(*asset, 32 + 1, 0), 0xFF000001u) << "frame 1 in the second column at its own x";
    EXPECT_EQ(At(*asset, 4, 64), 0xFF000004u) << "frame 4 on the third row";
    EXPECT_EQ(asset->GetFrameDurations(), std::vector<float>(5, 0.1f));
    // Without frames the answer is still one column, so a division by the column count stays
    // valid.
    EXPECT_EQ(AsepriteCompositor::ComputeAtlasColumns(0, 32, 32), 1);
}

TEST_F(AsepriteAssetTest, OpacitiesLinksAndIndexedTransparency)
{
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is 64.25, rounded to 64, which is
    // 0x40 in the alpha byte below.
    EXPECT_EQ(AsepriteCompositor::MUL(128, 128), 64);
    FileSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.frames = {{Layer("Half", 1, 0, 0, 0, 128), Cel(0, 0, 0, 1, 1, Fill(1, 0xFFFFFFFF), false, 128)},
                   {LinkedCel(0, 0)}};
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec));
    EXPECT_EQ(At(*asset, 0, 0), 0x40FFFFFFu) << "opacity MUL(128, 128) = 64 over nothing";
    EXPECT_EQ(At(*asset, 2, 0), 0x40FFFFFFu) << "the linked cel draws the same pixels in its own frame";

    FileSpec indexed;
    indexed.depth = 8;
    indexed.width = 2;
    indexed.height = 1;
    indexed.transparentIndex = 1;
    // Both cels use palette index 1, which is green and also the transparent index. The flag 8 on
    // "Back" makes it a background layer, where that index is drawn as a colour; on "Top" it
    // leaves a hole.
    indexed.frames = {{Palette(3, 0, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000}), Layer("Back", 1 | 8), Layer("Top"),
                       Cel(0, 0, 0, 1, 1, {1}), Cel(1, 1, 0, 1, 1, {1})}};
    KS::Handle<AsepriteAsset> image = Decode(Build(indexed));
    EXPECT_EQ(At(*image, 0, 0), 0xFF00FF00u) << "opaque on a background layer";
    EXPECT_EQ(At(*image, 1, 0), 0u) << "transparent elsewhere";
}

TEST_F(AsepriteAssetTest, BlendModes)
{
    const Pixel backdrop{200, 100, 50, 255};
    const Pixel source{100, 100, 200, 255};
    struct Case {
        int32_t mode;
        Pixel expected;
    };
    // The channels can be worked out by hand. Multiply gives 200 * 100 / 255 = 78, and Screen
    // gives 200 + 100 - 78 = 222. Subtract stops at 0 for 50 - 200, Addition stops at 255, and
    // Divide cuts 50 * 255 / 200 = 63.75 down to 63. Luminosity moves all three backdrop channels
    // by the same -13. The unknown mode 99 behaves like kNormal.
    const Case cases[] = {
        {AsepriteCompositor::kNormal, {100, 100, 200, 255}},
        {AsepriteCompositor::kMultiply, {78, 39, 39, 255}},
        {AsepriteCompositor::kScreen, {222, 161, 211, 255}},
        {AsepriteCompositor::kDarken, {100, 100, 50, 255}},
        {AsepriteCompositor::kLighten, {200, 100, 200, 255}},
        {AsepriteCompositor::kDifference, {100, 0, 150, 255}},
        {AsepriteCompositor::kAddition, {255, 200, 250, 255}},
        {AsepriteCompositor::kSubtract, {100, 0, 0, 255}},
        {AsepriteCompositor::kDivide, {255, 255, 63, 255}},
        {AsepriteCompositor::kExclusion, {144, 122, 172, 255}},
        {AsepriteCompositor::kLuminosity, {187, 87, 37, 255}},
        {99, {100, 100, 200, 255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AsepriteCompositor::BlendPixel(backdrop, source, c.mode, 255), c.expected) << c.mode;
    }
    EXPECT_EQ(AsepriteCompositor::BlendNormal(backdrop, {0, 0, 0, 0}, 255), backdrop) << "nothing over";
    // Over a fully transparent backdrop the source colour is kept as it is, with no trace of 1, 2,
    // 3, and the alpha becomes 200 * 128 / 255 = 100.
    EXPECT_EQ(AsepriteCompositor::BlendNormal({1, 2, 3, 0}, {9, 9, 9, 200}, 128), (Pixel{9, 9, 9, 100}));
    EXPECT_EQ(AsepriteCompositor::BlendNormal({0, 0, 0, 255}, {255, 255, 255, 255}, 128), (Pixel{128, 128, 128, 255}));
}

TEST_F(AsepriteAssetTest, GroupsImportAsSequencesOfTheirOwn)
{
    FileSpec spec;
    spec.width = spec.height = 2;
    spec.flags = 3;
    spec.frames.resize(4);
    spec.frames[0] = {Layer("Front", 1, 1), Layer("F", 1, 0, 1), Layer("Back", 1, 1, 0, 0, 128),
                      Layer("B", 1, 0, 1), Tags({{"Walk", 0, 3, 0, 0}})};
    for (int frame = 0; frame < 4; ++frame) {
        // Cels name their layer by its place in the list, groups included: 1 is "F" inside Front
        // and 3 is "B" inside Back. Their pixels lie at x 0 and x 1, so each cell shows which
        // group was drawn.
        spec.frames[size_t(frame)].push_back(Cel(1, 0, 0, 1, 1, Fill(1, 0xFF0000FFu)));
        spec.frames[size_t(frame)].push_back(Cel(3, 1, 0, 1, 1, Fill(1, 0xFFFF0000u)));
    }
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec), true);
    EXPECT_EQ(asset->GetGroupNames(), (std::vector<std::string>{"Front", "Back"}));
    RecordingTarget target;
    asset->ApplyToFrameAnimation(target);
    ASSERT_EQ(target.rects.size(), 8u);
    ASSERT_EQ(target.sequences.size(), 2u);
    EXPECT_EQ(target.sequences[0].name, "Walk (Front)");
    EXPECT_EQ(target.sequences[1].name, "Walk (Back)");
    // Two groups of four frames make eight cells, Front in 0 to 3 and Back in 4 to 7. The tag is
    // therefore imported once for each group, with the group's name added to keep the sequences
    // apart.
    EXPECT_EQ(target.sequences[1].rects, (std::vector<int32_t>{4, 5, 6, 7}));
    EXPECT_EQ(target.sequences[0].mode, KS::FrameAnimationTarget::kLoop);
    EXPECT_EQ(target.playOnStart, 0);
    // Cell 0 shows only Front; cell 4 only Back, at the group's opacity.
    const int32_t columns = asset->GetColumns();
    EXPECT_EQ(At(*asset, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(*asset, 1, 0), 0u);
    // Eight cells of 2 x 2 fit a 6 x 6 atlas with 3 columns, so cell 4 is at column 1, row 1 and
    // its first pixel is (2, 2).
    const int32_t x = (4 % columns) * 2;
    const int32_t y = (4 / columns) * 2;
    EXPECT_EQ(At(*asset, x, y), 0u);
    EXPECT_EQ(At(*asset, x + 1, y), 0x80FF0000u);

    KS::Handle<AsepriteAsset> flat = Decode(Build(spec), false);
    EXPECT_TRUE(flat->GetGroupNames().empty());
    EXPECT_EQ(flat->GetWidth(), 4) << "four cells only, two by two";
    EXPECT_EQ(flat->GetHeight(), 4);
}

TEST_F(AsepriteAssetTest, TagsBecomeSequences)
{
    FileSpec spec;
    spec.frames.resize(4);
    // The tag fields are name, first frame, last frame, direction and repeat count. The tags cover
    // a range past the end, a reversed one and one whose end lies before its start. A repeat of 0
    // loops and a repeat of 1 plays once.
    spec.frames[0] = {Layer("L"), Tags({{"Run", 1, 9, 0, 1}, {"Back", 0, 2, 1, 0}, {"Bounce", 2, 1, 3, 2}}),
                      Slice(0, 0, 1, 3)};
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec));
    RecordingTarget target;
    asset->ApplyToFrameAnimation(target);
    ASSERT_EQ(target.sequences.size(), 3u);
    EXPECT_EQ(target.sequences[0].rects, (std::vector<int32_t>{1, 2, 3})) << "to beyond the end stops at the last";
    EXPECT_EQ(target.sequences[0].mode, KS::FrameAnimationTarget::kOnce);
    EXPECT_EQ(target.sequences[1].rects, (std::vector<int32_t>{2, 1, 0})) << "reverse";
    EXPECT_EQ(target.sequences[1].mode, KS::FrameAnimationTarget::kLoop);
    EXPECT_EQ(target.sequences[2].rects, (std::vector<int32_t>{2})) << "to before from is from";
    EXPECT_EQ(target.sequences[2].mode, KS::FrameAnimationTarget::kPingPong);
    EXPECT_EQ(target.rects[0].offsetX, 1.0f) << "pivot (1, 3) of a 4 x 4 cell";
    EXPECT_EQ(target.rects[0].offsetY, 1.0f);
    EXPECT_EQ(target.authored.x, float(asset->GetWidth()));

    FileSpec untagged;
    // The second frame has no chunks at all but still counts as a frame, so it gets a cell and a
    // place in the default sequence that stands in for missing tags.
    untagged.frames = {{Layer("L")}, {}};
    RecordingTarget all;
    Decode(Build(untagged))->ApplyToFrameAnimation(all);
    ASSERT_EQ(all.sequences.size(), 1u);
    EXPECT_EQ(all.sequences[0].name, "All Frames");
    EXPECT_EQ(all.sequences[0].rects, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(all.sequences[0].mode, KS::FrameAnimationTarget::kLoop);
}

TEST_F(AsepriteAssetTest, UnreadableFilesGiveThePlaceholder)
{
    AssetTest::LogCapture log;
    KS::Handle<AsepriteAsset> asset = Decode({'n', 'o', 'p', 'e'});
    EXPECT_TRUE(asset->IsLoadFailed());
    EXPECT_EQ(asset->GetWidth(), 8);
    EXPECT_TRUE(asset->GetFrameDurations().empty());
    RecordingTarget target;
    asset->ApplyToFrameAnimation(target);
    // A failed asset does not even clear the target, so an animation that was set up earlier is
    // left as it was.
    EXPECT_EQ(target.clears, 0);
    EXPECT_EQ(AssetTest::LogCapture::Count("Failed to parse Aseprite file"), 1);

    FileSpec huge;
    // At four bytes a pixel this canvas would need 14.4 GB, although the file itself is tiny.
    huge.width = huge.height = 60000;
    huge.frames = {{Layer("L")}};
    KS::Handle<AsepriteAsset> tooLarge = Decode(Build(huge));
    EXPECT_TRUE(tooLarge->IsLoadFailed()) << "a header must not decide what is allocated";
    EXPECT_EQ(AssetTest::LogCapture::Count("too large to make"), 1);
}

// A group with its own opacity draws its children on a canvas of its own,
// then blends it down: nested groups multiply, pixels outside the children's
// cels stay as they were below.
TEST_F(AsepriteAssetTest, CompositeGroupsBlendTheirChildrenOnce)
{
    FileSpec spec;
    spec.width = 4;
    spec.height = 2;
    spec.flags = 3;  // layer opacity valid, groups composite
    spec.frames = {{Layer("Below"), Layer("Outer", 1, 1, 0, 0, 128), Layer("Inner", 1, 1, 1, 0, 128),
                    Layer("Dot", 1, 0, 2), Layer("Side", 1, 0, 1),
                    Cel(0, 0, 0, 4, 2, Fill(8, 0xFF0000FFu)),  // red under everything
                    Cel(3, 1, 0, 1, 1, Fill(1, 0xFFFFFFFFu)),  // white inside both groups
                    Cel(4, 3, 1, 1, 1, Fill(1, 0xFF00FF00u))}};  // green inside the outer group only
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec));
    ASSERT_TRUE(asset->Loaded());
    const AsepriteCompositor::Pixel red{255, 0, 0, 255};
    const AsepriteCompositor::Pixel white{255, 255, 255, 255};
    const AsepriteCompositor::Pixel green{0, 255, 0, 255};
    // The white dot reaches the outer canvas at alpha 128, then the backdrop at MUL(128, 128) of it.
    const AsepriteCompositor::Pixel dot = AsepriteCompositor::BlendNormal(
        red, AsepriteCompositor::BlendNormal({0, 0, 0, 0}, white, 128), 128);
    const AsepriteCompositor::Pixel side = AsepriteCompositor::BlendNormal(red, green, 128);
    // Packs a pixel in the byte order that At reads, so the two can be compared as one number.
    auto word = [](const AsepriteCompositor::Pixel& p) {
        return uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16 | uint32_t(p.a) << 24;
    };
    EXPECT_EQ(At(*asset, 1, 0), word(dot));
    EXPECT_EQ(At(*asset, 3, 1), word(side));
    EXPECT_EQ(At(*asset, 0, 0), 0xFF0000FFu) << "outside every cel of the groups";
    EXPECT_EQ(At(*asset, 2, 1), 0xFF0000FFu);
}

// Links are followed to the cel with pixels however long the chain (here
// the longest a file can hold, which once took seconds to draw), and a chain
// that comes back on itself draws nothing.
TEST_F(AsepriteAssetTest, ChainsOfLinkedCels)
{
    constexpr uint32_t kFrames = 65535;
    constexpr uint32_t kLooped = kFrames - 2;  // the last two frames link to each other
    FileSpec spec;
    spec.width = spec.height = 1;
    spec.frames.push_back({Layer("L"), Cel(0, 0, 0, 1, 1, Fill(1, 0xFF123456u))});
    // Each frame links to the one before it, so the last frame of the chain, 65532, reaches the
    // pixels in frame 0 after 65532 steps.
    for (uint32_t frame = 1; frame < kLooped; ++frame) {
        spec.frames.push_back({LinkedCel(0, frame - 1)});
    }
    spec.frames.push_back({LinkedCel(0, kLooped + 1)});
    spec.frames.push_back({LinkedCel(0, kLooped)});
    KS::Handle<AsepriteAsset> asset = Decode(Build(spec));
    ASSERT_TRUE(asset->Loaded());
    const int32_t columns = asset->GetColumns();
    // Samples both ends of the chain, its middle and both frames of the loop. The 65535 cells of
    // one pixel pack into 256 x 256, so frame 999 is at column 231, row 3.
    for (int32_t frame : {1, 999, int32_t(kLooped) - 1, int32_t(kLooped), int32_t(kLooped) + 1}) {
        EXPECT_EQ(At(*asset, frame % columns, frame / columns), frame < int32_t(kLooped) ? 0xFF123456u : 0u)
            << frame;
    }
}

// Files that once took minutes and gigabytes: thousands of composite groups
// and groups nested 16 deep over four or five frames of a 4096 x 4096 canvas
// with almost nothing to draw, an atlas of 256 MB and more that a few hundred
// bytes or a few dozen kilobytes cannot fill, refused as too large; a pivot
// that overflowed an integer; sizes that are refused.
TEST_F(AsepriteAssetTest, HostileFilesDecodeWithinTheirBudgets)
{
    struct Case {
        const char* file;
        bool loaded;
        int32_t width;  // of the atlas; 8 for the placeholder
    };
    const Case cases[] = {
        {"groups2000.aseprite", false, 8},
        {"groups100.aseprite", false, 8},
        {"nested16.aseprite", false, 8},
        {"canvas4096-frames-678-bytes.aseprite", false, 8},
        {"canvas4096-5frames-694-bytes.aseprite", false, 8},
        {"aseprite-pivot-signed-overflow.raw", true, -1},
        {"canvas65535.aseprite", false, 8},
        {"cel65535.aseprite", true, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AssetTest::LogCapture log;
        const std::string content = AssetTest::ReadFile(std::string(KS_FUZZ_REGRESSIONS_DIR "/aseprite/regressions/") + c.file);
        // Empty content would fail to decode too, and the rows that expect a failure would then
        // pass without their file.
        ASSERT_FALSE(content.empty());
        KS::Handle<AsepriteAsset> asset = Decode(std::vector<uint8_t>(content.begin(), content.end()));
        EXPECT_EQ(!asset->IsLoadFailed(), c.loaded);
        // A width of -1 in the table means that this case makes no claim about the atlas size.
        if (c.width >= 0) {
            EXPECT_EQ(asset->GetWidth(), c.width);
        }
        // These files are either refused as a whole or decoded to the end; none may be cut off
        // halfway by the compositing budget.
        EXPECT_EQ(log.Count("decoding stopped"), 0);
    }
}

// Past the compositing budget the decode stops with one line, keeping the
// cells drawn before: here 64 frames of 512 x 512 under a budget of 20 frames.
TEST_F(AsepriteAssetTest, CompositingStopsAtItsBudget)
{
    FileSpec spec;
    spec.width = spec.height = 512;
    spec.frames.push_back({Layer("L"), Cel(0, 0, 0, 512, 512, Fill(512 * 512, 0xFF00FF00u), true)});
    for (uint32_t frame = 1; frame < 64; ++frame) {
        spec.frames.push_back({LinkedCel(0, 0)});
    }
    const std::vector<uint8_t> file = Build(spec);
    KS::AsepriteFile parsed;
    ASSERT_TRUE(KS::AsepriteFileReader().ParseFile(file.data(), file.size(), parsed));
    AssetTest::LogCapture log;
    KS::Handle<AsepriteAsset> asset = AssetTest::Create<AsepriteAsset>(mScratch.Pool());
    // The byte limit stays at its normal maximum, so the second limit is the one that runs out. A
    // frame costs its 512 * 512 pixels plus kLayerCost for its single layer, and the budget covers
    // exactly 20 of them.
    KS::DecodeBudget budget(*asset, KS::DecodeBudget::kMaxDecodedBytes,
                            20 * (512 * 512 + AsepriteCompositor::kLayerCost));
    AsepriteCompositor compositor(parsed, &budget);
    // Room for two cells side by side, which makes a row 1024 pixels long. Even frames use the
    // left cell and odd frames the right one, so a nonzero target x is covered too.
    std::vector<uint8_t> cells(size_t(512) * 512 * 4 * 2);
    for (int32_t frame = 0; frame < 64; ++frame) {
        // Without this, frame 20 would still show the green that frame 18 left in the same cell,
        // and an undrawn frame could not be told from a drawn one.
        std::fill(cells.begin(), cells.end(), 0);
        compositor.RenderFrame(frame, cells.data(), frame % 2 == 0 ? 0 : 512, 0, 1024);
        const uint32_t drawn = KS::LoadLittleEndian32(cells.data() + (frame % 2 == 0 ? 0 : 512 * 4));
        EXPECT_EQ(drawn, frame < 20 ? 0xFF00FF00u : 0u) << frame;
    }
    // Frames 20 to 63 are all refused, yet the 44 refusals log a single line.
    EXPECT_EQ(log.Count("decoding stopped"), 1);
}

TEST(LoadImageAssetTest, AsepriteExtensionsLoadAsepriteAssets)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    AssetTest::TestRoot root(folder.Path() + "/", false);
    // The extension is matched without regard to case and is taken from the file name alone: the
    // dot in "dir.ase/file" belongs to a folder and does not count. The other paths still give a
    // valid image asset, just not an Aseprite one.
    const std::pair<const char*, bool> cases[] = {
        {"sprites/hero.ase", true}, {"sprites/hero.ASEPRITE", true}, {"noext", false}, {"a.png", false},
        {"dir.ase/file", false},
    };
    for (const auto& [path, aseprite] : cases) {
        KS::Handle<KS::ImageAsset> image = KS::LoadImageAsset(path, false, root.Pool());
        ASSERT_TRUE(image.Valid()) << path;
        EXPECT_EQ(dynamic_cast<AsepriteAsset*>(image.Get()) != nullptr, aseprite) << path;
    }
    // With a pool id of -5 the result is an invalid handle, so callers must check Valid before
    // using the image.
    EXPECT_FALSE(KS::LoadImageAsset("a.png", false, -5).Valid());
}

} // namespace
