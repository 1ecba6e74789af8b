/*
 * Tests the image component as something saved, edited and drawn. The first group needs only a
 * plain root and takes tint and opacity through the archive and reflection. The second works in an
 * editor root with images, frames and variables, and covers size, cell and UV mapping, nine slice
 * borders, embedded images and old records. Two of its mapping tests change the component, call
 * UpdateCellMapping() and read the four UV values back through Mapping(). The archive tests load
 * into a newly made component, so what they find there was either loaded or a default. The last
 * test plays whole scene files for a few frames.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "KSBuildPaths.h"
#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/ByteBuffer.h"
#include "core/ByteOrder.h"
#include "core/Color.h"
#include "core/FieldInstance.h"
#include "assets/AssetChangedEvent.h"
#include "components/VisualSceneFixture.h"
#include "components/VisualSceneRoot.h"
#include "core/EventManager.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "scene/SceneRoot.h"

namespace {

using KS::Archive;
using KS::Color;
using KS::Handle;
using KS::RenderImageComponent;

// Four different channels, so that an exchanged or repeated one shows. None of them is 0, 1 or the
// 0.9 that the test of missing entries sets beforehand.
constexpr Color kTint{0.1f, 0.2f, 0.3f, 0.4f};
// Differs from the 1 that a new image has and that a missing entry reads as, so a lost opacity
// shows.
constexpr float kOpacity = 0.25f;

// The checks are not fatal, so one wrong channel does not hide the others. A failure is reported
// at a line in here, which is why callers that loop over cases add a SCOPED_TRACE with the case.
void ExpectColor(const Color& actual, const Color& expected)
{
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

class RenderImageComponentTest : public ::testing::Test {
protected:
    Handle<RenderImageComponent> MakeImage() const
    {
        return Handle<RenderImageComponent>(
            static_cast<RenderImageComponent*>(RenderImageComponent::Factory(mRoot.Pool())));
    }
    Handle<RenderImageComponent> MakeChangedImage() const
    {
        Handle<RenderImageComponent> image = MakeImage();
        image->SetTint(kTint);
        image->SetOpacity(kOpacity);
        return image;
    }

    // GoogleTest builds a new fixture for each test, so archives and images made in one test do
    // not reach another.
    SceneRoot mRoot;
};

// A new image is fully visible: white and opaque.
TEST_F(RenderImageComponentTest, NewImageIsWhiteAndOpaque)
{
    Handle<RenderImageComponent> image = MakeImage();
    ExpectColor(image->GetTint(), Color::WHITE);
    EXPECT_FLOAT_EQ(image->GetOpacity(), 1.0f);
}

TEST_F(RenderImageComponentTest, TintAndOpacityAreStoredAsChildrenAndReadBack)
{
    Handle<Archive> archive = mRoot.Make<Archive>();
    int32_t entry = MakeChangedImage()->Serialize(archive, -1, false);
    ASSERT_GE(entry, 0);
    // The tint comes first among the children. Loading takes its absence as the sign of an old
    // record, so it must be written even when it is plain white.
    EXPECT_EQ(archive->GetChildType(entry, 0), int32_t('COLR'));

    int32_t tint = archive->FindChildIDByType('COLR', entry);
    const uint8_t* tintBytes = KS::GetArchivePayload(*archive, tint, 16);
    ASSERT_NE(tintBytes, nullptr);
    EXPECT_EQ(archive->GetLength(tint), 16u);
    // The payload is four little-endian floats in the order r, g, b, a, which puts alpha at byte
    // 12. The bits are stored as they are, so exact equality is right here.
    EXPECT_EQ(std::bit_cast<float>(KS::LoadLittleEndian32(tintBytes + 12)), kTint.a);
    int32_t opacity = archive->FindChildIDByType('OPCY', entry);
    EXPECT_EQ(archive->GetLength(opacity), 4u);
    EXPECT_EQ(std::bit_cast<float>(KS::LoadLittleEndian32(KS::GetArchivePayload(*archive, opacity, 4))), kOpacity);

    Handle<RenderImageComponent> copy = MakeImage();
    copy->Deserialize(archive, entry);
    ExpectColor(copy->GetTint(), kTint);
    EXPECT_FLOAT_EQ(copy->GetOpacity(), kOpacity);
}

// A field whose entry is missing or too short takes its default; the others
// are still read. Without a tint the entry is an old record that keeps its
// data in its own payload, here too short to hold any: the tint stays.
TEST_F(RenderImageComponentTest, MissingOrShortEntriesGiveTheDefaults)
{
    // The two sizes say how many bytes of each child are written, the last two members what
    // loading must make of them.
    struct Case {
        const char* name;
        size_t tintBytes;  // 0: no 'COLR' child
        size_t opacityBytes;
        Color tint;
        float opacity;
    };
    // Without a tint the opacity child is passed over as well: "no tint" stores 0.25 and still
    // loads as 1. A tint of 12 bytes lacks only its alpha, yet the whole colour falls back to
    // black instead of keeping three channels, while the opacity beside it is still read.
    const Case cases[] = {
        {"both", 16, 4, kTint, kOpacity},
        {"no tint", 0, 4, Color{0.9f, 0.9f, 0.9f, 0.9f}, 1.0f},
        {"short tint", 12, 4, Color::BLACK, kOpacity},
        {"no opacity", 16, 0, kTint, 1.0f},
        {"short opacity", 16, 2, kTint, 1.0f},
        {"neither", 0, 0, Color{0.9f, 0.9f, 0.9f, 0.9f}, 1.0f},
    };
    uint8_t tint[16];
    const float tintFloats[4] = {kTint.r, kTint.g, kTint.b, kTint.a};
    for (int i = 0; i < 4; ++i) {
        // Channel i goes to byte 4 * i as little-endian bits, so the entry is the same whatever
        // the byte order of the machine.
        KS::StoreLittleEndian32(tint + 4 * i, std::bit_cast<uint32_t>(tintFloats[i]));
    }
    uint8_t opacity[4];
    KS::StoreLittleEndian32(opacity, std::bit_cast<uint32_t>(kOpacity));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Archive> archive = mRoot.Make<Archive>();
        int32_t entry = archive->Add('RDIM', -1, "\0\0\0", 4, true);
        // A size of 0 leaves the child out altogether, which is a different case from a child that
        // exists but is too short.
        if (c.tintBytes > 0) {
            archive->Add('COLR', entry, tint, c.tintBytes, true);
        }
        if (c.opacityBytes > 0) {
            archive->Add('OPCY', entry, opacity, c.opacityBytes, true);
        }
        // Changed values first, so a field left untouched would show.
        Handle<RenderImageComponent> image = MakeImage();
        image->SetTint(Color{0.9f, 0.9f, 0.9f, 0.9f});
        image->SetOpacity(0.5f);
        image->Deserialize(archive, entry);
        ExpectColor(image->GetTint(), c.tint);
        EXPECT_FLOAT_EQ(image->GetOpacity(), c.opacity);
    }
}

TEST_F(RenderImageComponentTest, ReflectionShowsAndEditsTintAndOpacity)
{
    Handle<RenderImageComponent> image = MakeChangedImage();
    const KS::StructDescription* description = image->Describe();
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->typeIdentifier, uint32_t('RDIM'));
    EXPECT_STREQ(description->name, "Image");
    // Fields and cells share their index, 2 for the tint and 3 for the opacity, so the count is
    // checked before either array is indexed.
    ASSERT_EQ(description->fieldCount, 20);
    EXPECT_STREQ(description->fields[2].label, "Tint");
    EXPECT_EQ(description->fields[2].type, KS::FieldType::kColor);
    EXPECT_STREQ(description->fields[3].label, "Opacity");
    EXPECT_EQ(description->fields[3].type, KS::FieldType::kFloat);
    EXPECT_FLOAT_EQ(description->fields[3].maximum, 1.0f);

    KS::FieldInstance* cells = image->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    // The identifiers used for editing are not those of the archive: the tint is 'RDCL' here and
    // 'COLR' when saved, the opacity 'RDOP' here and 'OPCY' when saved.
    EXPECT_EQ(cells[2].id, uint32_t('RDCL'));
    EXPECT_FLOAT_EQ(cells[2].value.color[2], kTint.b);
    EXPECT_EQ(cells[3].id, uint32_t('RDOP'));
    EXPECT_FLOAT_EQ(cells[3].value.floatValue, kOpacity);

    // Only red is edited. The cell holds the whole colour, so green has to come back with the
    // value GetInfo() put there.
    cells[2].value.color[0] = 0.75f;
    cells[3].value.floatValue = 0.5f;
    image->UpdateInfo(cells);
    EXPECT_FLOAT_EQ(image->GetTint().r, 0.75f);
    EXPECT_FLOAT_EQ(image->GetTint().g, kTint.g);
    EXPECT_FLOAT_EQ(image->GetOpacity(), 0.5f);
    // Released last, after UpdateInfo() has read the cells, and together with the description they
    // belong to.
    KS::DestroyFields(cells, description);
}

// ---- Image, size and mapping, in a root with a time manager and assets ----

class RenderImageStateTest : public ::testing::Test {
protected:
    Handle<RenderImageComponent> MakeImage() const { return mScene.Make<RenderImageComponent>(); }
    // Copies offset u, v and scale u, v into a vector, so that a single EXPECT_EQ compares and
    // prints all four.
    static std::vector<float> Mapping(const RenderImageComponent& image)
    {
        float uv[4];
        image.GetUVOffsetScale(uv);
        return {uv[0], uv[1], uv[2], uv[3]};
    }

    // The editor root supplies what the tests below draw on: image assets, the event manager, the
    // project's variables and a frame counter.
    VisualScene mScene{KS::AppRoot::kModeEditor};
};

TEST_F(RenderImageStateTest, SettingAnImageTakesItsSizeOnceOnly)
{
    Handle<RenderImageComponent> image = MakeImage();
    Handle<KS::ImageAsset> sheet = mScene.MakeImage(40, 30);
    // A new component has no size of its own to keep, so it takes 40 x 30 from the sheet, and the
    // authored size and the label follow.
    image->SetImage(sheet);
    EXPECT_EQ(image->GetSize(), (KS::Vector2{40.0f, 30.0f}));
    EXPECT_EQ(image->GetAuthoredImageSize(), (KS::Vector2{40.0f, 30.0f}));
    EXPECT_TRUE(image->GetSizeMatchesImage());
    EXPECT_STREQ(image->GetDimensionsLabel(), "40 x 30");

    // The same image again changes nothing, not even a size edited since.
    image->SetSize({10.0f, 10.0f});
    image->SetImage(sheet);
    EXPECT_EQ(image->GetSize(), (KS::Vector2{10.0f, 10.0f}));
    EXPECT_FALSE(image->GetSizeMatchesImage());

    // Swapping width and height is a change, stamped with the frame.
    mScene.RunFrame();
    // A frame has passed, so this stamp can be told from one left by the earlier edit. Since 30 x
    // 40 and 40 x 30 have the same area and the same sum, width and height must be compared one by
    // one. The last size equals the authored one, so the match returns without setting the image
    // again.
    image->SetSize({30.0f, 40.0f});
    image->SetSize({40.0f, 30.0f});
    EXPECT_EQ(image->GetSize(), (KS::Vector2{40.0f, 30.0f}));
    EXPECT_EQ(image->GetSizeChangedFrame(), mScene.Frame());
    EXPECT_TRUE(image->GetSizeMatchesImage());
}

// An image still loading has no pixels: the component follows it once the
// image's change event says it has loaded.
TEST_F(RenderImageStateTest, AnImageStillLoadingIsFollowedWhenItLoads)
{
    // An asset without pixel data plays the part of an image that is still loading.
    Handle<KS::ImageAsset> loading = mScene.Make<KS::ImageAsset>();
    Handle<RenderImageComponent> image = MakeImage();
    image->SetImage(loading);
    EXPECT_EQ(image->GetSize(), KS::Vector2::ZERO);
    // The size and the authored size are both zero, which counts as a match.
    EXPECT_TRUE(image->GetSizeMatchesImage());

    // 24 x 12 pixels of 4 bytes, 1152 bytes in all, set to zero by the empty parentheses.
    loading->SetRawData(new uint8_t[24 * 12 * 4](), 24, 12, 4);
    Handle<KS::AssetChangedEvent> event = mScene.Make<KS::AssetChangedEvent>();
    event->SetAsset(loading);
    // SetImage() is not called again, so the event alone must make the component read the new
    // size. The checks follow at once, so it has to be delivered inside this call and not in a
    // later frame.
    mScene.Root().Get<KS::EventManager>()->BroadcastImmediate(event);
    EXPECT_EQ(image->GetSize(), (KS::Vector2{24.0f, 12.0f}));
    EXPECT_EQ(image->GetAuthoredImageSize(), (KS::Vector2{24.0f, 12.0f}));
    EXPECT_STREQ(image->GetDimensionsLabel(), "24 x 12");
}

// Cells are counted row by row from the top left of the authored sheet; a
// cell wider than the sheet makes a single column instead of dividing by zero.
TEST_F(RenderImageStateTest, CellMappingPicksTheCellOfTheSheet)
{
    // Width, height and index are doubles because they go into value references. The index may
    // have a fraction or be negative.
    struct Case {
        const char* name;
        double width, height, index;
        std::vector<float> mapping;  // offset u, v, scale u, v
        KS::Vector2 size;
    };
    // The sheet is 128 x 64, so cells of 32 x 32 give 4 columns and 2 rows. Cell 5 is in column 5
    // % 4 = 1 and row 5 / 4 = 1: offset (32 / 128, 32 / 64) = (0.25, 0.5), and the scale is the
    // same. A width of 256 gives 128 / 256 = 0 whole columns, counted as 1, so cell 1 falls into
    // the second row at v = 0.5. A negative index or a width of zero means no cell: the whole
    // image at its full size.
    const Case cases[] = {
        {"cell 5 of 4 x 2", 32, 32, 5, {0.25f, 0.5f, 0.25f, 0.5f}, {32, 32}},
        {"fraction cut", 32, 32, 5.9, {0.25f, 0.5f, 0.25f, 0.5f}, {32, 32}},
        {"first", 64, 16, 0, {0.0f, 0.0f, 0.5f, 0.25f}, {64, 16}},
        {"wider than the sheet", 256, 32, 1, {0.0f, 0.5f, 2.0f, 0.5f}, {256, 32}},
        {"no cell", 32, 32, -1, {0.0f, 0.0f, 1.0f, 1.0f}, {128, 64}},
        {"no width", 0, 32, 3, {0.0f, 0.0f, 1.0f, 1.0f}, {128, 64}},
        // More columns than an integer holds: the cell is still counted along the top row.
        {"tiny cell", 1e-30, 32, 3, {3.0f * 1e-30f / 128.0f, 0.0f, 1e-30f / 128.0f, 0.5f}, {1e-30f, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<RenderImageComponent> image = MakeImage();
        // Each case has a new component, so no cell or size is left over from the one before. The
        // sheet is needed because offset and scale are fractions of its size.
        image->SetImage(mScene.MakeImage(128, 64));
        image->SetCellMapping(KS::ValueReference(c.width), KS::ValueReference(c.height),
                              KS::ValueReference(c.index));
        image->UpdateCellMapping();
        EXPECT_EQ(Mapping(*image), c.mapping);
        EXPECT_EQ(image->GetSize(), c.size);
    }
}

// The mapping drawn follows every change of its values, a round trip back to
// the whole image, a negative zero and a cell index bound to a variable
// included; bits are compared, so a sign is not lost either.
TEST_F(RenderImageStateTest, TheMappingDrawnFollowsEveryChangeOfItsValues)
{
    // One image goes through all the steps. Each starts from what the previous one left behind, so
    // the order of the table matters.
    Handle<RenderImageComponent> image = MakeImage();
    image->SetImage(mScene.MakeImage(128, 64));
    KS::VariableDatabase& globals = *mScene.Root().Get<KS::Project>()->mVariables;
    // Create() returns the identifier through which the cell index is linked below and the value
    // is changed later.
    const uint64_t cell = globals.Create("Cell", 1.0);
    struct Step {
        const char* name;
        std::function<void(RenderImageComponent&)> change;
        std::vector<float> mapping;  // offset u, v, scale u, v
    };
    // The negative zero is a case of its own because -0.0f == 0.0f: a comparison by value would
    // find nothing changed and keep the old mapping.
    const Step steps[] = {
        {"new", [](RenderImageComponent&) {}, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"offset", [](RenderImageComponent& i) { i.SetUVOffset({0.5f, 0.25f}); }, {0.5f, 0.25f, 1.0f, 1.0f}},
        {"offset back", [](RenderImageComponent& i) { i.SetUVOffset({0.0f, 0.0f}); }, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"negative zero", [](RenderImageComponent& i) { i.SetUVOffset({-0.0f, 0.0f}); }, {-0.0f, 0.0f, 1.0f, 1.0f}},
        {"scale",
         [](RenderImageComponent& i) {
             // Replaces the negative zero of the step before with a plain one. The bits are
             // compared, so the offset would otherwise not match.
             i.SetUVOffset({0.0f, 0.0f});
             i.SetUVScale({2.0f, 1.0f});
         },
         {0.0f, 0.0f, 2.0f, 1.0f}},
        {"scale back", [](RenderImageComponent& i) { i.SetUVScale({1.0f, 1.0f}); }, {0.0f, 0.0f, 1.0f, 1.0f}},
        {"bound cell",
         [cell](RenderImageComponent& i) {
             // The variable holds 1, which is column 1 of the top row: offset (0.25, 0). The next
             // step sets it to 5 without touching the component, and the cell moves to the second
             // row, so v becomes 0.5.
             KS::ValueReference index;
             index.LinkToVariable(cell, Handle<KS::GameObjectReference>());
             i.SetCellMapping(KS::ValueReference(32.0), KS::ValueReference(32.0), index);
         },
         {0.25f, 0.0f, 0.25f, 0.5f}},
        {"the variable moves on", [&globals, cell](RenderImageComponent&) { globals.UpdateValue(cell, 5.0); },
         {0.25f, 0.5f, 0.25f, 0.5f}},
        {"no cell",
         [](RenderImageComponent& i) {
             // Drops the cell with an index of -1, then puts offset and scale back by hand, so the
             // expected whole image does not depend on what a dropped cell leaves behind.
             i.SetCellMapping(KS::ValueReference(0.0), KS::ValueReference(0.0), KS::ValueReference(-1.0));
             i.SetUVOffset({0.0f, 0.0f});
             i.SetUVScale({1.0f, 1.0f});
         },
         {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(*image);
        // After the variable has moved on, this is the only call that reaches the image, so it has
        // to read the bound index again each time.
        image->UpdateCellMapping();
        const std::vector<float> drawn = Mapping(*image);
        for (size_t i = 0; i < 4; ++i) {
            // EXPECT_EQ on the floats themselves would take -0 and 0 for equal, as they differ in
            // the sign bit alone.
            EXPECT_EQ(std::bit_cast<uint32_t>(drawn[i]), std::bit_cast<uint32_t>(step.mapping[i])) << "value " << i;
        }
    }
}

// Turning the custom mapping off while a cell is shown drops the cell and
// puts offset, scale and size back to the whole image.
TEST_F(RenderImageStateTest, TurningCustomMappingOffResetsTheMapping)
{
    Handle<RenderImageComponent> image = MakeImage();
    image->SetImage(mScene.MakeImage(128, 64));
    KS::FieldInstance* cells = image->GetInfo(false);
    cells[11].value.boolValue = 1;  // "Custom Mapping"
    // Cells 17, 18 and 19 are the cell's width, height and index, here cell 5 of 32 x 32 as in the
    // first case of the cell mapping test.
    cells[17].value.floatValue = 32.0f;
    cells[18].value.floatValue = 32.0f;
    cells[19].value.floatValue = 5.0f;
    image->UpdateInfo(cells);
    // UpdateCellMapping() is not called in this test, so UpdateInfo() has to bring mapping and
    // size up to date itself.
    EXPECT_EQ(Mapping(*image), (std::vector<float>{0.25f, 0.5f, 0.25f, 0.5f}));
    EXPECT_EQ(image->GetSize(), (KS::Vector2{32.0f, 32.0f}));

    cells = image->GetInfo(false);
    EXPECT_FLOAT_EQ(cells[19].value.floatValue, 5.0f);
    // Only the switch changes; the cells fetched again still hold the size of 32 x 32 and the
    // index 5. The switch has to win over them, or the same cell would simply be set again.
    cells[11].value.boolValue = 0;
    image->UpdateInfo(cells);
    EXPECT_EQ(image->GetCellIndex(), -1.0);
    EXPECT_EQ(Mapping(*image), (std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(image->GetSize(), (KS::Vector2{128.0f, 64.0f}));
}

TEST_F(RenderImageStateTest, NineSliceBordersBecomeTextureCoordinates)
{
    Handle<RenderImageComponent> image = MakeImage();
    image->SetImage(mScene.MakeImage(100, 50));
    mScene.RunFrame();
    // The order is left, right, top, bottom, in pixels. Left and top are fractions from the near
    // edge, 10 / 100 = 0.1 and 5 / 50 = 0.1. Right and bottom count from the far edge, 1 - 20 /
    // 100 = 0.8 and 1 - 15 / 50 = 0.7.
    image->SetNinePatchBorder(KS::ValueReference(10.0), KS::ValueReference(20.0), KS::ValueReference(5.0),
                              KS::ValueReference(15.0));
    image->NinePatchUpdated();
    const RenderImageComponent::NineSliceUVs& uvs = image->GetNineSliceUVs();
    EXPECT_FLOAT_EQ(uvs.uLeft, 0.1f);
    EXPECT_FLOAT_EQ(uvs.uRight, 0.8f);
    EXPECT_FLOAT_EQ(uvs.vTop, 0.1f);
    EXPECT_FLOAT_EQ(uvs.vBottom, 0.7f);
    // A frame has run since the image was set, so a stamp left from that time would not pass.
    EXPECT_EQ(image->GetNineSliceChangedFrame(), mScene.Frame());
}

// Saving and loading keeps every stored field; an identity mapping leaves
// "Custom Mapping" off and any other mapping turns it on.
TEST_F(RenderImageStateTest, TaggedEntryRoundTrips)
{
    Handle<RenderImageComponent> source = MakeImage();
    source->SetTint(kTint);
    source->SetOpacity(kOpacity);
    source->SetBlending(RenderImageComponent::kScreen);
    source->SetFiltering(RenderImageComponent::kPixelated);
    source->SetNinePatch(true);
    source->SetNinePatchBorder(KS::ValueReference(4.0), KS::ValueReference(5.0), KS::ValueReference(6.0),
                               KS::ValueReference(7.0));
    source->SetSize({30.0f, 20.0f});
    Handle<Archive> archive = mScene.Make<Archive>();
    // Written while the mapping is still the whole image. The offset set further down goes only
    // into the second entry, and as both lie in one archive, each is loaded by its own number.
    const int32_t plain = source->Serialize(archive, -1, false);
    // The entry itself holds a single byte; the values are in its children.
    EXPECT_EQ(archive->GetLength(plain), 1u);
    EXPECT_EQ(KS::GetArchiveText(*archive, archive->FindChildIDByType('RIPI', plain)), "none");
    source->SetUVOffset({0.5f, 0.0f});
    const int32_t mapped = source->Serialize(archive, -1, false);

    for (const auto& [entry, custom] : {std::pair{plain, false}, std::pair{mapped, true}}) {
        SCOPED_TRACE(custom);
        Handle<RenderImageComponent> copy = MakeImage();
        copy->Deserialize(archive, entry);
        ExpectColor(copy->GetTint(), kTint);
        EXPECT_FLOAT_EQ(copy->GetOpacity(), kOpacity);
        EXPECT_EQ(copy->GetBlending(), RenderImageComponent::kScreen);
        EXPECT_EQ(copy->GetFiltering(), RenderImageComponent::kPixelated);
        EXPECT_TRUE(copy->GetNinePatch());
        EXPECT_EQ(copy->GetSize(), (KS::Vector2{30.0f, 20.0f}));
        // There is no image, so the borders are fractions of the 30 x 20 size: 4 / 30 on the left
        // and 6 / 20 at the top. Nothing calls NinePatchUpdated() on the copy, so loading has to
        // work them out.
        EXPECT_FLOAT_EQ(copy->GetNineSliceUVs().uLeft, 4.0f / 30.0f);
        EXPECT_FLOAT_EQ(copy->GetNineSliceUVs().vTop, 6.0f / 20.0f);
        EXPECT_EQ(copy->GetCustomMapping(), custom);
        EXPECT_EQ(Mapping(*copy)[0], custom ? 0.5f : 0.0f);
    }
}

// Keeps the order in which the children are stored, so a comparison with a list also fixes the
// order in which fields are written.
std::vector<int32_t> ChildTags(const Archive& archive, int32_t entry)
{
    std::vector<int32_t> tags;
    for (const int32_t child : archive.GetChildren(entry)) {
        tags.push_back(archive.GetType(child));
    }
    return tags;
}

// Gives the whole archive as bytes, copied because the buffer ends with this function. A failed
// encoding is reported but does not stop the caller.
std::vector<uint8_t> Encoded(const Archive& archive)
{
    KS::ByteBuffer bytes;
    EXPECT_TRUE(archive.EncodeBuffer(bytes));
    return {bytes.Data(), bytes.Data() + bytes.Size()};
}

// A field at the value its missing entry reads as writes none; the tint
// always does, as without it the entry is an old record.
TEST_F(RenderImageStateTest, ANewImageWritesOnlyTheFieldsWhoseMissingEntriesReadOtherwise)
{
    Handle<Archive> archive = mScene.Make<Archive>();
    const int32_t entry = MakeImage()->Serialize(archive, -1, false);
    // Opacity shows the rule: a new image has 1 and a missing 'OPCY' reads as 1, so there is none
    // in the list. The comparison is exact, so a further field that a new image writes has to be
    // added here, in its place.
    EXPECT_EQ(ChildTags(*archive, entry),
              (std::vector<int32_t>{'COLR', 'UVSX', 'UVSY', 'CIDX', 'SZMI', 'TSZB', 'RIPI'}));
}

// Values equal to what a missing entry reads as, and values beside them:
// what a load gives back writes the same bytes again.
TEST_F(RenderImageStateTest, FieldsAtOrBesideTheirMissingValuesRoundTripByteForByte)
{
    using Change = void (*)(RenderImageComponent&);
    // Zero is a real value in these cases: an opacity of 0, for example, must not come back as the
    // 1 that a missing entry reads as. The lambdas capture nothing, so they convert to plain
    // function pointers.
    const std::pair<const char*, Change> cases[] = {
        {"new", [](RenderImageComponent&) {}},
        {"nine slice, zero borders", [](RenderImageComponent& i) { i.SetNinePatch(true); }},
        {"borders", [](RenderImageComponent& i) {
             i.SetNinePatchBorder(KS::ValueReference(1.0), KS::ValueReference(0.0), KS::ValueReference(-0.0),
                                  KS::ValueReference(2.0));
         }},
        {"cell 0 of 8 x 8", [](RenderImageComponent& i) {
             i.SetCellMapping(KS::ValueReference(8.0), KS::ValueReference(8.0), KS::ValueReference(0.0));
         }},
        {"zero UV scale", [](RenderImageComponent& i) { i.SetUVScale({0.0f, 0.0f}); }},
        {"opaque blending", [](RenderImageComponent& i) { i.SetBlending(RenderImageComponent::kOpaque); }},
        {"pixelated", [](RenderImageComponent& i) { i.SetFiltering(RenderImageComponent::kPixelated); }},
        {"transparent", [](RenderImageComponent& i) { i.SetOpacity(0.0f); }},
        {"sized", [](RenderImageComponent& i) { i.SetSize({0.0f, 12.0f}); }},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        Handle<RenderImageComponent> source = MakeImage();
        change(*source);
        Handle<Archive> archive = mScene.Make<Archive>();
        const int32_t entry = source->Serialize(archive, -1, false);
        Handle<RenderImageComponent> copy = MakeImage();
        copy->Deserialize(archive, entry);
        // A separate archive and not a second entry in the first one, because whole archives are
        // compared.
        Handle<Archive> again = mScene.Make<Archive>();
        copy->Serialize(again, -1, false);
        EXPECT_EQ(Encoded(*again), Encoded(*archive));
        // Equal bytes alone would not reveal a field lost in the first save: an opacity of 0 left
        // out would load as 1, be left out again and give the same bytes. Comparing the copy with
        // its source catches that.
        EXPECT_EQ(copy->GetNinePatch(), source->GetNinePatch());
        EXPECT_EQ(copy->GetBlending(), source->GetBlending());
        EXPECT_EQ(copy->GetOpacity(), source->GetOpacity());
        EXPECT_EQ(copy->GetSize(), source->GetSize());
        EXPECT_EQ(copy->GetCellIndex(), source->GetCellIndex());
        EXPECT_EQ(Mapping(*copy), Mapping(*source));
    }
}

// An embedded image is written as PNG bytes with "none" as its path and
// comes back as an image no project file backs.
TEST_F(RenderImageStateTest, EmbeddedImageRoundTrips)
{
    Handle<RenderImageComponent> source = MakeImage();
    // Packs red into the top byte and alpha into the lowest. Red grows by 80 with each column and
    // green by 90 with each row, so no two pixels are alike. At 4 bytes a pixel, (1, 0) starts at
    // byte 4 of the decoded image, where its red of 80 is looked up below.
    source->SetImage(mScene.MakeImage(3, 2, [](int32_t x, int32_t y) { return uint32_t(x * 80) << 24 | uint32_t(y * 90) << 16 | 0xFFu; }));
    source->SetEmbeddedImage(true);
    Handle<Archive> archive = mScene.Make<Archive>();
    const int32_t entry = source->Serialize(archive, -1, false);
    EXPECT_EQ(KS::GetArchiveText(*archive, archive->FindChildIDByType('RIPI', entry)), "none");
    ASSERT_GE(archive->FindChildIDByType('RIDA', entry), 0);

    Handle<RenderImageComponent> copy = MakeImage();
    copy->Deserialize(archive, entry);
    // Fatal, because the checks that follow reach through this handle.
    ASSERT_TRUE(copy->GetImage().Valid());
    EXPECT_TRUE(copy->GetEmbeddedImage());
    EXPECT_STREQ(copy->GetImage()->GetPath(), "");
    EXPECT_EQ(copy->GetImage()->GetWidth(), 3);
    EXPECT_EQ(copy->GetImage()->GetImage().pixels[4], 80);  // red of pixel (1, 0)
    EXPECT_EQ(copy->GetSize(), (KS::Vector2{3.0f, 2.0f}));
}

// Old records keep everything in the entry's own payload: 112 bytes with
// constant UV values, 160 bytes with value references, read only as far as
// the payload reaches. Both load with opacity 1 and no cell.
TEST_F(RenderImageStateTest, LegacyRecordsAreReadAsFarAsTheyReach)
{
    auto storeFloat = [](std::vector<uint8_t>& bytes, size_t offset, float value) {
        KS::StoreLittleEndian32(bytes.data() + offset, std::bit_cast<uint32_t>(value));
    };
    // A value reference takes 16 bytes with its constant in the last 8. The first 8 keep the zeros
    // the vector was filled with.
    auto storeConstant = [](std::vector<uint8_t>& bytes, size_t offset, double value) {
        KS::StoreLittleEndian64(bytes.data() + offset + 8, std::bit_cast<uint64_t>(value));
    };
    auto record = [&](size_t length) {
        // Holds at least 160 bytes whatever the length asked for, so the stores below stay inside
        // the vector even for a record of 20. The resize() at the end cuts it down.
        std::vector<uint8_t> bytes(std::max<size_t>(length, 160), 0);
        for (int i = 0; i < 4; ++i) {
            storeFloat(bytes, size_t(4 * i), 0.5f);
        }
        // The nine slice switch comes right after the 16 bytes of the tint.
        bytes[16] = 1;
        storeConstant(bytes, 24, 3.0);  // left slice
        // The layouts part at byte 88. The short one goes on with plain floats: u offset at 88,
        // scale at 96 and 100, size at 104 and 108. The long one has 16 byte value references,
        // with the u offset at 88 and the scale at 120 and 136, followed by the size as floats at
        // 152 and 156. A length other than 112 is filled in the long layout and then cut.
        if (length == 112) {
            storeFloat(bytes, 88, 0.25f);
            storeFloat(bytes, 96, 0.5f);
            storeFloat(bytes, 100, 0.5f);
            storeFloat(bytes, 104, 12.0f);
            storeFloat(bytes, 108, 6.0f);
        } else {
            storeConstant(bytes, 88, 0.25);
            storeConstant(bytes, 120, 0.5);
            storeConstant(bytes, 136, 0.5);
            storeFloat(bytes, 152, 12.0f);
            storeFloat(bytes, 156, 6.0f);
        }
        bytes.resize(length);
        return bytes;
    };
    struct Case {
        size_t length;
        std::vector<float> mapping;
        KS::Vector2 size;
    };
    // With 120 bytes the u offset is still read, but the scale would begin at byte 120, just past
    // the end, so it stays at 1 and the size at 0. With 20 bytes there is only the tint and the
    // nine slice switch.
    const Case cases[] = {
        {112, {0.25f, 0.0f, 0.5f, 0.5f}, {12, 6}},
        {160, {0.25f, 0.0f, 0.5f, 0.5f}, {12, 6}},
        {120, {0.25f, 0.0f, 1.0f, 1.0f}, {0, 0}},  // cut inside the second value reference
        {20, {0.0f, 0.0f, 1.0f, 1.0f}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::vector<uint8_t> bytes = record(c.length);
        Handle<Archive> archive = mScene.Make<Archive>();
        const int32_t entry = archive->Add('RDIM', -1, bytes.data(), bytes.size(), true);
        Handle<RenderImageComponent> image = MakeImage();
        // Moved away from 1 first, so that the 1 expected below has to come from loading.
        image->SetOpacity(0.25f);
        image->Deserialize(archive, entry);
        ExpectColor(image->GetTint(), Color{0.5f, 0.5f, 0.5f, 0.5f});
        EXPECT_TRUE(image->GetNinePatch());
        EXPECT_FLOAT_EQ(image->GetOpacity(), 1.0f);
        EXPECT_EQ(image->GetCellIndex(), -1.0);
        EXPECT_EQ(Mapping(*image), c.mapping);
        EXPECT_EQ(image->GetSize(), c.size);
        // The switch follows the mapping: the record of 20 bytes ends up with the whole image, so
        // it is off, while the others have a u offset of 0.25.
        EXPECT_EQ(image->GetCustomMapping(), c.length >= 112 || c.length == 120);
        // The shorter records leave the size at 0, which gives the border no width to be a
        // fraction of.
        if (c.size.x > 0.0f) {
            EXPECT_FLOAT_EQ(image->GetNineSliceUVs().uLeft, 0.25f);  // 3 pixels of 12
        }
    }
}

// Scene files that once overflowed a conversion: an image whose cell size
// gives more columns than an integer holds, and particle emitters asking for
// a billion particles or NaN rates (clamped). Each runs a few frames in the
// editor's root and a player's, watched by the sanitizers.
TEST(HostileSceneFileTest, RunsWithoutFindings)
{
    // Converting a float that does not fit into an integer is undefined behaviour in C++ and can
    // pass unnoticed in an ordinary build, so this test depends on the sanitizers. Apart from a
    // valid scene it compares no results; the frames only have to run through.
    for (const char* name :
         {"scene-cellmapping-float-to-int-overflow.sne", "particles_billion.sne", "particles_nan.sne"}) {
        const std::string bytes = AssetTest::ReadFile(std::string(KS_FUZZ_REGRESSIONS_DIR "/scene/regressions/") + name);
        // An empty file would exercise nothing, so it ends the test instead of counting as a pass.
        ASSERT_FALSE(bytes.empty()) << name;
        for (int32_t mode : {int32_t(KS::AppRoot::kModeEditor), int32_t(KS::AppRoot::kModePlayer)}) {
            SCOPED_TRACE(std::string(name) + " in mode " + std::to_string(mode));
            // Each file gets a new root in each mode, so nothing from one scene is carried into
            // the next.
            VisualSceneRoot root(mode);
            Handle<KS::Scene> scene = root.SelectSceneFile(
                KS::ByteBuffer::CopyOf(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            ASSERT_TRUE(scene.Valid());
            // Runs more than one frame, so that values left by the first are also used by the
            // next.
            for (int frame = 0; frame < 3; ++frame) {
                scene->RunFrame();
            }
        }
    }
}

} // namespace
