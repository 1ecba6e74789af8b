#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "components/RenderImageComponent.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/Color.h"
#include "core/FieldInstance.h"
#include "scene/SceneRoot.h"

namespace {

using KS::Archive;
using KS::Color;
using KS::Handle;
using KS::RenderImageComponent;

constexpr Color kTint{0.1f, 0.2f, 0.3f, 0.4f};
constexpr float kOpacity = 0.25f;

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
    EXPECT_EQ(archive->GetChildType(entry, 0), int32_t('COLR'));
    EXPECT_EQ(archive->GetChildType(entry, 1), int32_t('OPCY'));

    int32_t tint = archive->FindChildIDByType('COLR', entry);
    const uint8_t* tintBytes = KS::GetArchivePayload(*archive, tint, 16);
    ASSERT_NE(tintBytes, nullptr);
    EXPECT_EQ(archive->GetLength(tint), 16u);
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
// are still read.
TEST_F(RenderImageComponentTest, MissingOrShortEntriesGiveTheDefaults)
{
    struct Case {
        const char* name;
        size_t tintBytes;  // 0: no 'COLR' child
        size_t opacityBytes;
        Color tint;
        float opacity;
    };
    const Case cases[] = {
        {"both", 16, 4, kTint, kOpacity},
        {"no tint", 0, 4, Color::WHITE, kOpacity},
        {"short tint", 12, 4, Color::WHITE, kOpacity},
        {"no opacity", 16, 0, kTint, 1.0f},
        {"short opacity", 16, 2, kTint, 1.0f},
        {"neither", 0, 0, Color::WHITE, 1.0f},
    };
    uint8_t tint[16];
    const float tintFloats[4] = {kTint.r, kTint.g, kTint.b, kTint.a};
    for (int i = 0; i < 4; ++i) {
        KS::StoreLittleEndian32(tint + 4 * i, std::bit_cast<uint32_t>(tintFloats[i]));
    }
    uint8_t opacity[4];
    KS::StoreLittleEndian32(opacity, std::bit_cast<uint32_t>(kOpacity));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Archive> archive = mRoot.Make<Archive>();
        int32_t entry = archive->Add('RDIM', -1, "\0\0\0", 4, true);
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
    ASSERT_EQ(description->fieldCount, 2);
    EXPECT_STREQ(description->fields[0].label, "Tint");
    EXPECT_EQ(description->fields[0].type, KS::FieldType::kColor);
    EXPECT_STREQ(description->fields[1].label, "Opacity");
    EXPECT_EQ(description->fields[1].type, KS::FieldType::kFloat);
    EXPECT_FLOAT_EQ(description->fields[1].maximum, 1.0f);

    KS::FieldInstance* cells = image->GetInfo(true);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells[0].id, uint32_t('RDCL'));
    EXPECT_FLOAT_EQ(cells[0].value.color[2], kTint.b);
    EXPECT_EQ(cells[1].id, uint32_t('RDOP'));
    EXPECT_FLOAT_EQ(cells[1].value.floatValue, kOpacity);

    cells[0].value.color[0] = 0.75f;
    cells[1].value.floatValue = 0.5f;
    image->UpdateInfo(cells);
    EXPECT_FLOAT_EQ(image->GetTint().r, 0.75f);
    EXPECT_FLOAT_EQ(image->GetTint().g, kTint.g);
    EXPECT_FLOAT_EQ(image->GetOpacity(), 0.5f);
    KS::DestroyFields(cells, description);
}

} // namespace
