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

    TextBoxRoot mRoot;
};

// Bold, italic and coloured runs on a page wrapped into rows, shown whole.
TEST_F(TextBoxScreenshotTest, AStyledWrappedPage)
{
    mRoot.Write("Text Database.txt", "page=<b>Bold</b> and <i>italic</i> <color red>red</color> words wrap\n");
    KS::Handle<KS::FontAsset> font = mRoot.LatinFont();
    ASSERT_TRUE(font.Valid() && font->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
    UseRoot(mRoot.Pool(), kWidth, kHeight);
    KS::Handle<KS::GameObject> object;
    KS::Handle<KS::TextComponent> box = mRoot.AddTextBox(font, 14, {120.0f, 44.0f}, &object);
    object->SetLocalPosition({64.0f, 24.0f});
    box->SetTypeOut(false);
    box->SetTextKey("page");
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
    UseRoot(mRoot.Pool(), kWidth, kHeight);
    KS::Handle<KS::GameObject> object;
    KS::Handle<KS::TextComponent> box = mRoot.AddTextBox(font, 20, {120.0f, 40.0f}, &object);
    object->SetLocalPosition({64.0f, 24.0f});
    box->SetJustification(KS::TextComponent::kCenter);
    box->SetVerticalAlignment(KS::TextComponent::kMiddle);
    box->SetTypeOut(false);
    box->SetTextKey("line");
    RunFrames(2);
    EXPECT_EQ(box->GetCodePoints().size(), 5u);
    EXPECT_TRUE(MatchesGolden(GoldenPath("screenshots", "text_box_cjk_line.png")));
}

} // namespace
