#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "TextBoxRoot.h"
#include "assets/SoundAsset.h"
#include "core/DebugManager.h"
#include "components/TextLayout.h"
#include "components/TextMarkupParser.h"
#include "data/VariableDatabase.h"

namespace {

using KS::Handle;
using KS::TextComponent;
using KS::Vector2;

// The stream as text: markers as {-k}, 12 as {p}, 23 as {c}; line breaks stay "\n".
std::string Show(const std::vector<int32_t>& codePoints)
{
    std::string text;
    for (int32_t c : codePoints) {
        if (c < 0) {
            text += "{" + std::to_string(c) + "}";
        } else if (c == 12) {
            text += "{p}";
        } else if (c == 23) {
            text += "{c}";
        } else {
            text += KS::TextMarkupParser::EncodeUtf8({c}, 0);
        }
    }
    return text;
}

class TextMarkupLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFont = mRoot.LatinFont();
        ASSERT_TRUE(mFont.Valid() && mFont->Loaded()) << "fonts-dejavu-core provides DejaVu Sans";
        mBox = mRoot.AddTextBox(mFont, kSize, {1000.0f, 1000.0f}, &mObject);
        E = mFont->GetEmHeight(kSize);
        L = mFont->GetLineGap(kSize);
    }

    std::string Laid(const char* text)
    {
        mBox->SetTextDynamic(text);
        return Show(mBox->GetCodePoints());
    }
    // Width of a text's glyphs as the layout measures a row of them.
    float Width(const std::u32string& text) const
    {
        float width = 0.0f;
        for (size_t i = 0; i < text.size(); ++i) {
            width += mFont->GetAdvanceForCharacter(kSize, int32_t(text[i]), i + 1 < text.size() ? int32_t(text[i + 1]) : 10);
        }
        return width;
    }

    static constexpr int32_t kSize = 40;
    TextBoxRoot mRoot;
    Handle<KS::FontAsset> mFont;
    Handle<KS::GameObject> mObject;
    Handle<TextComponent> mBox;
    float E = 0.0f;
    float L = 0.0f;
};

TEST_F(TextMarkupLayoutTest, EachTagBecomesMarkersAndPageCodes)
{
    struct Case {
        const char* text;
        const char* stream;
    };
    const Case cases[] = {
        {"<color red>a<color green>b</color>c</color>d", "{-1}a{-2}b{-3}c{-4}d"},
        {"<p>ab", "ab"},
        {"a<p>b", "a{-1}{p}b"},
        {"<color red><p>b", "{-1}{-2}{p}b"},  // the second tag no longer stands at index 0
        {"a<c>b<clear>c", "a{c}b{c}c"},
        {"<col>x", "{c}x"},             // no value: not a colour, but "c"
        {"<colour red>x", "{c}x"},      // differs from "color" at its fifth letter
        {"<center>x", "{c}x"},
        {"<xyz>x<>y", "<xyz>x<>y"},     // unknown and empty tags stay as typed
        {"a < x > c", "a < x > c"},     // " x " is not a known tag either
        {"a < b > c", "a {-1} c"},      // but " b " is bold
        {"<bold>a</b><i>b</italic>", "{-1}a{-2}{-3}b{-4}"},
        {"<size=1.5>a</size>", "{-1}a{-2}"},
        {"<delay 0.5>a<wait 2>b", "{-1}a{-2}b"},
        {"</color>a", "{-1}a"},         // nothing to close still makes a style
        {"<color red></color>", "{-1}{-2}"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Laid(test.text), test.stream) << test.text;
    }
}

TEST_F(TextMarkupLayoutTest, StylesFollowTheirStacksAndWaitsBelongToTheirTag)
{
    mBox->SetDefaultColor(KS::Color{0.5f, 0.5f, 0.5f, 1.0f});
    mBox->GetKeystrokeDelay() = KS::ValueReference(0.05);
    Laid("<color red>a<color #00ff0080>b</color>c</color>d<b><size 2>e<wait 1.5>f</b><delay 0.3><i>g");
    const std::vector<TextComponent::Style>& styles = mBox->GetStyles();
    ASSERT_EQ(styles.size(), 10u);
    const KS::Color red{1, 0, 0, 1};
    const KS::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    EXPECT_EQ(styles[0].color, red);
    EXPECT_EQ(styles[1].color, (KS::Color{0.0f, 1.0f, 0.0f, 128.0f / 255.0f}));
    EXPECT_EQ(styles[2].color, red);
    EXPECT_EQ(styles[3].color, grey);
    EXPECT_TRUE(styles[4].bold);
    EXPECT_FLOAT_EQ(styles[5].scale, 2.0f);
    EXPECT_FLOAT_EQ(styles[6].wait, 1.5f);
    EXPECT_TRUE(styles[6].bold);
    EXPECT_FLOAT_EQ(styles[7].wait, 0.0f);  // the next tag starts from no wait
    EXPECT_FALSE(styles[7].bold);
    EXPECT_FLOAT_EQ(styles[7].scale, 2.0f);
    EXPECT_FLOAT_EQ(styles[6].delay, 0.05f);
    EXPECT_FLOAT_EQ(styles[8].delay, 0.3f);
    EXPECT_FALSE(styles[8].italic);
    EXPECT_FLOAT_EQ(styles[9].delay, 0.3f);
    EXPECT_TRUE(styles[9].italic);
    // GetStyle: markers out of range and 0 give the default style.
    for (int32_t marker : {0, -11, 3}) {
        EXPECT_EQ(mBox->GetStyle(marker).color, grey) << marker;
        EXPECT_FLOAT_EQ(mBox->GetStyle(marker).delay, 0.05f) << marker;
        EXPECT_FLOAT_EQ(mBox->GetStyle(marker).scale, 1.0f) << marker;
    }
    EXPECT_EQ(mBox->GetStyle(-1).color, red);
}

TEST_F(TextMarkupLayoutTest, VoiceOversComeFromTheAssetDatabaseAndAreHeld)
{
    Laid("<p vo=Voice/one.wav>Hello<p vo 'Voice/two.wav'>there<p>end");
    const std::vector<TextComponent::Style>& styles = mBox->GetStyles();
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_EQ(Show(mBox->GetCodePoints()), "{-1}Hello{-2}{p}there{-3}{p}end");
    ASSERT_TRUE(styles[0].voiceOver.Valid());
    EXPECT_STREQ(styles[0].voiceOver->GetPath(), "Voice/one.wav");
    EXPECT_STREQ(styles[1].voiceOver->GetPath(), "Voice/two.wav");
    EXPECT_FALSE(styles[2].voiceOver.Valid());
    EXPECT_TRUE(styles[0].voiceOver.Equal(
        mRoot.Root().Get<KS::AssetDatabase>()->GetAsset<KS::SoundAsset>("Voice/one.wav")));
    EXPECT_EQ(mBox->GetVoiceOverSounds().size(), 2u);
    // The second page starts with the voice-over style in force.
    ASSERT_EQ(mBox->GetPageCount(), 3);
    EXPECT_STREQ(mBox->GetStyleForPage(1).voiceOver->GetPath(), "Voice/two.wav");
    EXPECT_STREQ(mBox->GetStyleForPage(0).voiceOver->GetPath(), "Voice/one.wav");

    std::vector<Handle<KS::Asset>> assets;
    TextComponent::ScanTextForAssetReferences("a<p vo=Voice/three.wav>b<p vo=Voice/one.wav>", assets, mRoot.Pool());
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_STREQ(assets[0]->GetPath(), "Voice/three.wav");
    EXPECT_TRUE(assets[1].Equal(styles[0].voiceOver));
}

TEST_F(TextMarkupLayoutTest, VariablesArePrintedInTheirFormats)
{
    KS::VariableDatabase& variables = *mRoot.Scene().GetSceneVariables();
    const uint64_t score = variables.Create("score", 12.5);
    const uint64_t lives = variables.Create("lives", 7.0);
    (void)lives;
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"<var score>", "12.5"},
        {"<var score format 0.00>", "12.50"},
        {"<var=score format=\"0.00\">", "12.50"},
        {"<var lives format 000>", "  7"},
        {"<var score format #.##>", "12.5"},
        {"[<var nothing>]", "[0]"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Laid(test.text), test.shown) << test.text;
    }
    EXPECT_EQ(KS::TextMarkupParser::ParseFormatString({'0', '0', '.', '0'}), "%2.1f");
    EXPECT_EQ(KS::TextMarkupParser::ParseFormatString({'#'}), "%g");

    // A shown variable is followed: no re-layout below the tolerance, one above it.
    Laid("Score <var score>");
    mBox->UpdateVariables(mObject);
    EXPECT_EQ(Show(mBox->GetCodePoints()), "Score 12.5");
    variables.UpdateValue(score, 12.500001);
    mRoot.Root().Get<KS::TimeManager>()->AdvanceFrameButNotTime();
    const int32_t stamp = mBox->GetChangedStamp();
    mBox->UpdateVariables(mObject);
    EXPECT_EQ(mBox->GetChangedStamp(), stamp);
    variables.UpdateValue(score, 30.0);
    mBox->UpdateVariables(mObject);
    EXPECT_EQ(Show(mBox->GetCodePoints()), "Score 30");
    EXPECT_GT(mBox->GetChangedStamp(), stamp);
}

TEST_F(TextMarkupLayoutTest, AnObjectsVariableIsShownOnceTheOwnerLaysItOut)
{
    mObject->GetVariables()->Create("hp", 42.0);
    Laid("HP <var hp>");
    // Without an owner the object's variable is not visible...
    EXPECT_EQ(Show(mBox->GetCodePoints()), "HP 0");
    // ...but the reference was kept, so the owner's first update reads it.
    mBox->UpdateVariables(mObject);
    EXPECT_EQ(Show(mBox->GetCodePoints()), "HP 42");
}

TEST_F(TextMarkupLayoutTest, ReferencesFollowChainsAndCycleOnlyToTheirDepth)
{
    mRoot.Write("Text Database.txt", "a=x<ref b>y\nb=z\nself=o<ref self>\nping=1<ref pong>\npong=2<ref ping>\n"
                                     "key=b\n");
    struct Case {
        const char* text;
        const char* shown;
    };
    // The box's own text counts as the first level: eight expansions, then the tag as typed.
    const std::string selfShown = std::string(KS::TextMarkupParser::kMaxReferenceDepth, 'o') + "<ref self>";
    const Case cases[] = {
        {"<ref a>", "xzy"},
        {"[<ref text:key>]", "[z]"},  // "text:key" gives b, which is a key itself
        {"<ref unknown>", "unknown"},  // not a key: the value itself
        {"<ref self>", selfShown.c_str()},
        {"<ref ping>", "12121212<ref ping>"},
        {"<ref>", "<ref>"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Laid(test.text), test.shown) << test.text;
    }
}

TEST_F(TextMarkupLayoutTest, ReferencesCannotBlowUpTheText)
{
    // Each level doubles the text: eight levels of a thousand references would be far too much.
    std::string wide;
    for (int i = 0; i < 1000; ++i) {
        wide += "<ref w>";
    }
    mRoot.Write("Text Database.txt", "w=" + wide + "\n");
    mBox->SetTextBoxSize({0.0f, 0.0f});
    mBox->SetTextBoxSize({5000.0f, 5000.0f});
    mBox->SetTextKey("w");
    EXPECT_LE(mBox->GetCodePoints().size(), KS::TextMarkupParser::kMaxReferencedCodePoints + wide.size() + 8);
}

TEST_F(TextMarkupLayoutTest, WrapsAtBreakingSpacesAndBeforeTheFirstGlyphThatDoesNotFit)
{
    const float whole = Width(U"Hello world");
    struct Case {
        const char* text;
        float width;  // beyond the whole text's
        const char* stream;
    };
    const Case cases[] = {
        {"Hello world", -1.0f, "Hello\nworld"},
        {"Hello\xC2\xA0world", -1.0f, "Hello\xC2\xA0worl\nd"},  // a non-breaking space does not break
        {"Hello\xE3\x80\x80world", -1.0f, "Hello\nworld"},      // an ideographic space does
        {"Hello world", 1.0f, "Hello world"},
        {"ab", 1.0f - whole, "ab"},  // glyphs wider than the row never break it
    };
    for (const Case& test : cases) {
        std::vector<int32_t> codePoints;
        KS::TextMarkupParser::DecodeUtf8(test.text, std::strlen(test.text), codePoints);
        mBox->SetTextBoxSize({std::ceil(Width(std::u32string(codePoints.begin(), codePoints.end())) + test.width), 1000.0f});
        EXPECT_EQ(Laid(test.text), test.stream) << test.text << " in " << test.width;
    }

    mBox->SetTextBoxSize({whole - 1.0f, 1000.0f});
    Laid("Hello world");
    EXPECT_EQ(Show(mBox->GetCodePoints()), "Hello\nworld");
    const KS::TextPages& pages = mBox->GetPages();
    ASSERT_EQ(pages.Count(), 1);
    ASSERT_EQ(pages.lines[0].size(), 2u);
    EXPECT_NEAR(pages.lines[0][0].x, Width(U"Hello\nw") - Width(U"w"), 1e-3);
    EXPECT_NEAR(pages.lines[0][1].x, Width(U"world"), 1e-3);
    EXPECT_FLOAT_EQ(pages.lines[0][0].y, E);
    EXPECT_FLOAT_EQ(pages.lineOffsets[0][1], L);
    EXPECT_EQ(pages.heights[0], int32_t(E + L));
    EXPECT_FLOAT_EQ(KS::GetLineSpacing(*mFont, kSize, E), L);
}

TEST_F(TextMarkupLayoutTest, ChineseTextBreaksBetweenAnyTwoGlyphs)
{
    Handle<KS::FontAsset> chinese = mRoot.ChineseFont();
    ASSERT_TRUE(chinese.Valid() && chinese->Loaded()) << "fonts-droid-fallback provides Chinese glyphs";
    const float glyph = chinese->GetAdvanceForCharacter(kSize, 0x4E2D, 0x6587);
    ASSERT_GT(glyph, 0.0f);
    Handle<TextComponent> box = mRoot.AddTextBox(chinese, kSize, {glyph * 3.5f, 1000.0f});
    box->SetTextDynamic("中文字符测试。好");
    EXPECT_EQ(Show(box->GetCodePoints()), "中文字\n符测试\n。好");
    ASSERT_EQ(box->GetPageCount(), 1);
    EXPECT_EQ(box->GetPages().lines[0].size(), 3u);
}

TEST_F(TextMarkupLayoutTest, PagesEndWhenTheNextRowWouldNotFitOrAtPageTags)
{
    // Two rows fit; a third would not.
    mBox->SetTextBoxSize({1000.0f, std::ceil(E + L)});
    Laid("a\nb\nc\nd\ne");
    const KS::TextPages& pages = mBox->GetPages();
    EXPECT_EQ(pages.starts, (std::vector<int32_t>{0, 4, 8}));
    EXPECT_EQ(pages.heights, (std::vector<int32_t>{int32_t(E + L), int32_t(E + L), int32_t(E)}));
    EXPECT_FLOAT_EQ(mBox->GetPageHeight(1), float(int32_t(E + L)));
    EXPECT_EQ(mBox->GetOffsetForPage(3), 9);
    EXPECT_EQ(mBox->GetOffsetForPage(-1), 9);
    EXPECT_FLOAT_EQ(mBox->GetPageHeight(3), 0.0f);

    mBox->SetTextBoxSize({1000.0f, 1000.0f});
    Laid("<color red>ab<p>cd<c>ef");
    EXPECT_EQ(Show(mBox->GetCodePoints()), "{-1}ab{-2}{p}cd{c}ef");
    EXPECT_EQ(pages.starts, (std::vector<int32_t>{0, 5, 8}));
    EXPECT_EQ(pages.startStyles, (std::vector<int32_t>{-1, -2, -2}));

    // A larger style makes its row, and every later row of the page, taller.
    Laid("a\n<size 2>b</size>\nc");
    ASSERT_EQ(pages.Count(), 1);
    EXPECT_FLOAT_EQ(pages.lines[0][0].y, E);
    EXPECT_FLOAT_EQ(pages.lines[0][1].y, 2.0f * E);
    EXPECT_FLOAT_EQ(pages.lines[0][2].y, 2.0f * E);
    EXPECT_FLOAT_EQ(pages.lineOffsets[0][2], (2.0f * E + L - E) * 2.0f);
}

TEST_F(TextMarkupLayoutTest, AnySizeATagAsksForStillLaysOut)
{
    struct Case {
        const char* text;
        int32_t pages;
    };
    const Case cases[] = {{"<size 1e30>x\ny", 2}, {"<size -2>x\ny", 1}, {"<size nan>x", 1}};
    for (const Case& test : cases) {
        Laid(test.text);
        EXPECT_EQ(mBox->GetPageCount(), test.pages) << test.text;
    }
    // A row taller than any box gets a page of its own, its height cut to the largest int32.
    Laid("<size 1e30>x\ny");
    EXPECT_EQ(mBox->GetPages().heights[0], std::numeric_limits<int32_t>::max());
}

TEST_F(TextMarkupLayoutTest, ABoxTooSmallForALineStillShowsEveryRowOnAPageOfItsOwn)
{
    mBox->SetTextBoxSize({1000.0f, 5.0f});
    Laid("one\ntwo\nthree");
    EXPECT_EQ(mBox->GetPages().starts, (std::vector<int32_t>{0, 4, 8}));

    // Padding that leaves no area: code points and styles, but no pages.
    mBox->SetPadding(600.0f);
    mBox->SetTextBoxSize({1200.0f, 1000.0f});
    Laid("<b>text");
    EXPECT_EQ(Show(mBox->GetCodePoints()), "{-1}text");
    EXPECT_EQ(mBox->GetPageCount(), 0);
}

TEST_F(TextMarkupLayoutTest, ShrinkToFitFindsTheLargestScaleThatFits)
{
    mBox->SetShrinkToFit(true);
    mBox->SetMinimumFontSize(kSize / 4);
    mBox->SetTextBoxSize({1000.0f, std::ceil(E + L)});
    const float height = mBox->GetTextBoxSize().y;
    Laid("a\nb\nc\nd");
    const KS::TextPages& pages = mBox->GetPages();
    ASSERT_EQ(pages.Count(), 1);
    // Four rows fit while the third is not followed by an overflow: s (E + 3 L) <= H.
    const float best = height / (E + 3.0f * L);
    EXPECT_LE(pages.scales[0], best);
    EXPECT_GE(pages.scales[0], best * 0.995f - (1.0f - 0.25f) / 512.0f);
    EXPECT_LE(float(pages.heights[0]), height);
    EXPECT_FLOAT_EQ(pages.lines[0][3].y, E * pages.scales[0]);
}

TEST_F(TextMarkupLayoutTest, ShrinkToFitThatCannotFitUsesTheSmallestScaleAndGoesOn)
{
    mBox->SetShrinkToFit(true);
    mBox->SetMinimumFontSize(kSize / 2);
    mBox->SetTextBoxSize({1000.0f, std::ceil(E + L)});
    const float height = mBox->GetTextBoxSize().y;
    Laid("a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
    const KS::TextPages& pages = mBox->GetPages();
    ASSERT_GE(pages.Count(), 2);
    EXPECT_FLOAT_EQ(pages.scales[0], 0.5f);
    // At half size, rows fit while s (E + n L) <= H.
    const size_t rows = size_t((height / 0.5f - E) / L) + 1;
    EXPECT_EQ(pages.lines[0].size(), rows);
    EXPECT_EQ(pages.starts[1], int32_t(2 * rows));
    // Without shrinking, the same box holds two rows a page.
    mBox->SetShrinkToFit(false);
    Laid("a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
    EXPECT_EQ(pages.Count(), 5);
    EXPECT_FLOAT_EQ(pages.scales[0], 1.0f);
}

} // namespace

namespace {

TEST_F(TextMarkupLayoutTest, AVoiceOverOutsideTheProjectIsNeverRead)
{
    // A file beside the project folder, named after it so no other run shares it.
    const std::string name = std::filesystem::path(mRoot.FolderPath()).filename().string() + "-outside.wav";
    mRoot.Write("../" + name, "secret bytes");
    Laid(("a<p vo=../" + name + ">b").c_str());
    ASSERT_EQ(mBox->GetStyles().size(), 1u);
    Handle<KS::SoundAsset> voice = mBox->GetStyles()[0].voiceOver;
    ASSERT_TRUE(voice.Valid());
    mRoot.Root().Get<KS::AssetDatabase>()->LoadAsset(voice, true);
    EXPECT_FALSE(voice->Loaded());
    std::filesystem::remove(std::filesystem::path(mRoot.FolderPath()).parent_path() / name);
}

TEST_F(TextMarkupLayoutTest, AVariableTheOwnerCannotSeeIsReportedToTheDesigner)
{
    KS::DebugManager& debug = mRoot.GiveDebugManager();
    mObject->GetName()->Set("Speaker");
    Laid("HP <var hp>");
    EXPECT_EQ(debug.GetTotalLogCount(), 0);  // no owner yet: nothing to report
    mBox->UpdateVariables(mObject);
    ASSERT_GE(debug.GetTotalLogCount(), 1);
    EXPECT_NE(std::string(debug.GetLogTextAbsolute(debug.GetTotalLogCount() - 1))
                  .find("** <var> in object 'Speaker': no variable named 'hp' is visible here."),
              std::string::npos);
}

} // namespace
