#include <gtest/gtest.h>

#include "components/TextBoxRoot.h"
#include "project/Project.h"
#include "support/SceneScreenshotFixture.h"

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 48;

// A player scene whose stage is the image: one stage unit a pixel, the origin
// at the bottom left, with a text database holding the characters drawn.
class TextBoxScreenshotTest : public SceneScreenshotFixture {
protected:
    TextBoxScreenshotTest()
    {
        KS::Project& project = *mRoot.Root().Get<KS::Project>();
        project.mStageWidth = kWidth;
        project.mStageHeight = kHeight;
        project.mOriginLocation = KS::ViewportSettings::kOriginBottomLeft;
        project.SyncViewportToDevice();
    }

    // A whole-page text box centred on the stage, showing the key; its font must be loaded.
    KS::Handle<KS::TextComponent> ShowKey(const KS::Handle<KS::FontAsset>& font, int32_t size, KS::Vector2 box,
                                          const char* key)
    {
        UseRoot(mRoot.Pool(), kWidth, kHeight);
        KS::Handle<KS::GameObject> object;
        KS::Handle<KS::TextComponent> text = mRoot.AddTextBox(font, size, box, &object);
        object->SetLocalPosition({kWidth / 2.0f, kHeight / 2.0f});
        text->SetTypeOut(false);
        text->SetTextKey(key);
        return text;
    }

    TextBoxRoot mRoot;
};

// Bold, italic and coloured runs on a page wrapped into rows, shown whole.
TEST_F(TextBoxScreenshotTest, AStyledWrappedPage)
{
    mRoot.Write("Text Database.txt", "page=<b>Bold</b> and <i>italic</i> <color red>red</color> words wrap\n");
    KS::Handle<KS::FontAsset> font = mRoot.LatinFont();
    ASSERT_TRUE(font.Valid() && font->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
    KS::Handle<KS::TextComponent> box = ShowKey(font, 14, {120.0f, 44.0f}, "page");
    RunFrames(2);
    ASSERT_EQ(box->GetPages().lines.size(), 1u);
    EXPECT_GE(box->GetPages().lines[0].size(), 2u) << "the page wraps";
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_box_page.png")));
}

// A line of Chinese, centred, from a font with CJK glyphs.
TEST_F(TextBoxScreenshotTest, ACJKLine)
{
    mRoot.Write("Text Database.txt", "line=你好，世界\n");
    KS::Handle<KS::FontAsset> font = mRoot.ChineseFont();
    ASSERT_TRUE(font.Valid() && font->Loaded()) << "fonts-droid-fallback provides Droid Sans Fallback";
    KS::Handle<KS::TextComponent> box = ShowKey(font, 20, {120.0f, 40.0f}, "line");
    box->SetJustification(KS::TextComponent::kCenter);
    box->SetVerticalAlignment(KS::TextComponent::kMiddle);
    RunFrames(2);
    EXPECT_EQ(box->GetCodePoints().size(), 5u);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_box_cjk_line.png")));
}

} // namespace
