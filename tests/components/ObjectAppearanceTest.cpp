/*
 * Checks the free functions that read and write the tint and opacity of an object through
 * whichever visual components it has. Readers take one component by a fixed preference of image,
 * text, then path, while writers reach all of these visuals. An image keeps its opacity apart from
 * its tint, whereas text and path use the alpha of their colour, and much of the testing turns on
 * that difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/SceneRoot.h"
#include "components/ClickableComponent.h"
#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "core/Color.h"
#include "components/ObjectAppearance.h"

namespace {

using KS::Color;
using KS::GameObject;
using KS::Handle;

// Distinct colours, so a reading shows which component it came from.
constexpr Color kImageTint{0.1f, 0.2f, 0.3f, 0.4f};
// Differs from the tint's alpha of 0.4, so a reader that took an image's opacity from its tint
// would be caught.
constexpr float kImageOpacity = 0.7f;
constexpr Color kTextColor{0.5f, 0.6f, 0.7f, 0.8f};
constexpr Color kPathColor{0.9f, 0.8f, 0.7f, 0.3f};

// Builds objects from a short string of component letters, giving each visual the distinct values
// above.
class ObjectAppearanceTest : public ::testing::Test {
protected:
    // An object whose components are added in the order of kinds: 'i' image,
    // 't' text box, 'p' path, 'c' clickable.
    Handle<GameObject> ObjectWith(const std::string& kinds)
    {
        Handle<GameObject> object = mRoot.MakeObject();
        for (char kind : kinds) {
            switch (kind) {
            case 'i': {
                Handle<KS::RenderImageComponent> image = object->AddComponent<KS::RenderImageComponent>();
                image->SetTint(kImageTint);
                image->SetOpacity(kImageOpacity);
                break;
            }
            case 't':
                object->AddComponent<KS::TextComponent>()->SetDefaultColor(kTextColor);
                break;
            case 'p':
                object->AddComponent<KS::PathComponent>()->SetColor(kPathColor);
                break;
            case 'c':
                object->AddComponent<KS::ClickableComponent>();
                break;
            default:
                // A mistyped letter in a test fails loudly here instead of quietly producing an
                // object with fewer components.
                ADD_FAILURE() << "unknown kind " << kind;
            }
        }
        return object;
    }

    SceneRoot mRoot;
};

TEST_F(ObjectAppearanceTest, NewVisualsStartWithTheirDefaults)
{
    Handle<GameObject> object = mRoot.MakeObject();
    Handle<KS::RenderImageComponent> image = object->AddComponent<KS::RenderImageComponent>();
    Handle<KS::TextComponent> text = object->AddComponent<KS::TextComponent>();
    Handle<KS::PathComponent> path = object->AddComponent<KS::PathComponent>();
    EXPECT_EQ(image->GetTint(), Color::WHITE);
    EXPECT_EQ(image->GetOpacity(), 1.0f);
    EXPECT_EQ(text->GetDefaultColor(), Color::WHITE);
    EXPECT_EQ(path->GetColor(), Color::BLACK);
    EXPECT_EQ(path->GetPointCount(), 0);
    // A path without points answers with an invalid handle, even for index 0.
    EXPECT_FALSE(path->GetPoint(0).Valid());
}

TEST_F(ObjectAppearanceTest, ReadersPreferImageThenTextThenPathWhateverTheListOrder)
{
    struct Case {
        const char* kinds;
        Color tint;
        float opacity;
    };
    // The preferred component is added last in the first two rows, so a reader that simply took
    // the first visual it met would fail. The last two rows cover a component that is not a visual
    // and an object with no components at all.
    const Case cases[] = {
        {"ti", kImageTint, kImageOpacity},
        {"pti", kImageTint, kImageOpacity},
        {"pt", kTextColor, kTextColor.a},
        {"cp", kPathColor, kPathColor.a},
        {"", Color::WHITE, 1.0f},
            };
    for (const Case& c : cases) {
        Handle<GameObject> object = ObjectWith(c.kinds);
        EXPECT_EQ(KS::GetTintColor(object), c.tint) << c.kinds;
        EXPECT_EQ(KS::GetOpacity(object), c.opacity) << c.kinds;
    }
}

TEST_F(ObjectAppearanceTest, SetOpacityChangesEveryVisualButNoColourChannel)
{
    Handle<GameObject> object = ObjectWith("itip");
    std::vector<Handle<KS::RenderImageComponent>> images;
    object->GetComponents(images);
    ASSERT_EQ(images.size(), 2u);
    // Only the first of the two images gets 0.9 while the second stays at 0.7, so the reading
    // below shows which one GetOpacity uses.
    images[0]->SetOpacity(0.9f);
    EXPECT_EQ(KS::GetOpacity(object), 0.9f);  // the first image

    KS::SetOpacity(object, 0.5f);
    for (const Handle<KS::RenderImageComponent>& image : images) {
        EXPECT_EQ(image->GetOpacity(), 0.5f);
        // The image's tint keeps its own alpha of 0.4, because the opacity went into the separate
        // field.
        EXPECT_EQ(image->GetTint(), kImageTint);
    }
    // Text has no separate opacity, so the 0.5 replaces its alpha of 0.8 and leaves red, green and
    // blue alone.
    EXPECT_EQ(object->GetComponent<KS::TextComponent>()->GetDefaultColor(), (Color{0.5f, 0.6f, 0.7f, 0.5f}));
    EXPECT_EQ(object->GetComponent<KS::PathComponent>()->GetColor(), (Color{0.9f, 0.8f, 0.7f, 0.5f}));
    EXPECT_EQ(KS::GetOpacity(object), 0.5f);
}

TEST_F(ObjectAppearanceTest, SetTintColorSetsTheTextAlphaButNotTheImageOpacity)
{
    const Color tint{0.2f, 0.4f, 0.6f, 0.25f};
    Handle<GameObject> object = ObjectWith("tpi");
    KS::SetTintColor(object, tint);
    EXPECT_EQ(object->GetComponent<KS::TextComponent>()->GetDefaultColor(), tint);
    EXPECT_EQ(object->GetComponent<KS::PathComponent>()->GetColor(), tint);
    EXPECT_EQ(object->GetComponent<KS::RenderImageComponent>()->GetTint(), tint);
    // The tint's alpha of 0.25 was stored in the image's tint, yet the object's opacity is still
    // the image's own 0.7. On the text-only object below, the same call does change the opacity to
    // 0.25.
    EXPECT_EQ(KS::GetOpacity(object), kImageOpacity);

    Handle<GameObject> textOnly = ObjectWith("t");
    KS::SetTintColor(textOnly, tint);
    EXPECT_EQ(KS::GetOpacity(textOnly), 0.25f);
}

TEST_F(ObjectAppearanceTest, WithoutAVisualOrAnObjectReadersAnswerWhiteAndOne)
{
    Handle<GameObject> plain = ObjectWith("c");
    // A clickable component has nothing to colour, so both writers must pass over it without
    // effect.
    KS::SetTintColor(plain, kImageTint);
    KS::SetOpacity(plain, 0.2f);
    EXPECT_EQ(KS::GetTintColor(plain), Color::WHITE);
    EXPECT_EQ(KS::GetOpacity(plain), 1.0f);

    // An empty handle: the writers have to return quietly and the readers have to fall back to the
    // same defaults.
    Handle<GameObject> invalid;
    KS::SetTintColor(invalid, kImageTint);
    KS::SetOpacity(invalid, 0.2f);
    EXPECT_EQ(KS::GetTintColor(invalid), Color::WHITE);
    EXPECT_EQ(KS::GetOpacity(invalid), 1.0f);
}

} // namespace
