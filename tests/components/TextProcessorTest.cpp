#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "TextBoxRoot.h"
#include "audio/SoundManager.h"
#include "audio/SoundTestSupport.h"
#include "components/OutlineComponent.h"
#include "components/TextProcessor.h"
#include "input/InputManager.h"
#include "core/TimeManager.h"
#include "render/RenderContext.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::TextComponent;

// A text box of DejaVu Sans at 24 pixels in a 400 x 300 box, with a text
// database using the tests' characters, in a root of the given mode whose frames run through Scene::RunFrame at 0.25 s each.
class TextScene {
public:
    explicit TextScene(int32_t mode = KS::AppRoot::kModePlayer) : root(mode)
    {
        // The atlases hold the characters the current text database uses.
        root.Write("Text Database.txt", "all=Hi there, Hello abcde\n");
        font = root.LatinFont();
        box = root.AddTextBox(font, 24, {400.0f, 300.0f}, &object);
    }

    bool HasFont() const { return font.Valid() && font->Loaded(); }
    KS::RenderContext& Context() const { return *root.Root().Get<KS::RenderContext>(); }
    void RunFrame() const { root.Scene().RunFrame(); }
    void RunFrames(int count) const
    {
        for (int i = 0; i < count; ++i) {
            RunFrame();
        }
    }
    // The frame's record of the box; null when it drew none.
    const Mesh* Record() const
    {
        const int32_t offset = Context().GetVertexOffsetForMesh(box.GetUniqueID());
        for (const Mesh& mesh : Context().GetDrawList()) {
            if (offset >= 0 && mesh.vertexOffset == offset) {
                return &mesh;
            }
        }
        return nullptr;
    }
    int32_t VisibleVertices() const
    {
        const Mesh* mesh = Record();
        return mesh != nullptr ? mesh->vertexCount : 0;
    }
    int32_t MeshVertices() const { return Context().GetVertexCountForMesh(box.GetUniqueID()); }

    TextBoxRoot root;
    Handle<KS::FontAsset> font;
    Handle<GameObject> object;
    Handle<TextComponent> box;
};

#define REQUIRE_FONT(scene) ASSERT_TRUE((scene).HasFont()) << "fonts-dejavu-core provides DejaVu Sans"

// One character a frame at most, paced by the object's clock: the timer
// starts at 0, every reveal sets it to the delay, and a delta beyond the
// timer is not carried over.
TEST(TextProcessorTest, TheTypewriterFollowsTheObjectsClock)
{
    struct Case {
        const char* name;
        double delay;  // seconds per character
        float scale;   // of the object's clock; 1 for clock 0
        std::vector<int32_t> revealed;  // after frames 1, 2, 3 ...
    };
    const Case cases[] = {
        {"one a frame when the delay is shorter than the frame", 0.1, 1.0f, {1, 2, 3, 4}},
        {"a delay of 0 still reveals one a frame", 0.0, 1.0f, {1, 2, 3, 4}},
        {"a 0.6 s delay waits three frames", 0.6, 1.0f, {1, 1, 1, 2, 2, 2, 3}},
        {"a clock at twice the speed halves the wait", 0.6, 2.0f, {1, 1, 2, 2, 3}},
        {"a stopped clock reveals nothing", 0.1, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScene scene;
        REQUIRE_FONT(scene);
        if (c.scale != 1.0f) {
            KS::TimeManager& time = *scene.root.Root().Get<KS::TimeManager>();
            time.RegisterClock(7);
            time.SetTimeScale(7, c.scale);
            scene.object->SetClockIdentifier(7);
        }
        scene.box->GetKeystrokeDelay() = KS::ValueReference(c.delay);
        scene.box->SetTextDynamic("Hi there");
        std::vector<int32_t> revealed;
        std::vector<int32_t> visible;
        for (size_t frame = 0; frame < c.revealed.size(); ++frame) {
            scene.RunFrame();
            revealed.push_back(scene.box->GetRevealedCount());
            visible.push_back(scene.VisibleVertices());
        }
        EXPECT_EQ(revealed, c.revealed);
        std::vector<int32_t> expected;
        for (int32_t n : c.revealed) {
            expected.push_back(6 * n);
        }
        EXPECT_EQ(visible, expected);
    }
}

// Typing a character draws more of the same mesh; the page's vertices are
// built once, all seven glyphs of "Hi there", in one range that stays put.
TEST(TextProcessorTest, TypingGrowsTheVisibleCountOfOneMesh)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    scene.box->SetTextDynamic("Hi there");
    scene.RunFrames(2);
    const int32_t offset = scene.Context().GetVertexOffsetForMesh(scene.box.GetUniqueID());
    const size_t arraySize = scene.Context().GetVertexArray().size();
    EXPECT_EQ(scene.MeshVertices(), 7 * 6);
    const std::vector<KS::RenderContext::Vertex> before(scene.Context().GetVertexArray());
    scene.RunFrames(3);
    EXPECT_EQ(scene.box->GetRevealedCount(), 5);
    EXPECT_EQ(scene.Context().GetVertexOffsetForMesh(scene.box.GetUniqueID()), offset);
    EXPECT_EQ(scene.Context().GetVertexArray().size(), arraySize);
    EXPECT_EQ(0, std::memcmp(before.data(), scene.Context().GetVertexArray().data(),
                             before.size() * sizeof(KS::RenderContext::Vertex)));
    const Mesh* mesh = scene.Record();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 5 * 6);
    EXPECT_TRUE(scene.font->HasTextureForSize(24));
    // The first glyph sits at the box's top left corner, y up, with atlas coordinates.
    const KS::RenderContext::Vertex& first = before[size_t(offset)];
    EXPECT_GE(first.x, -200.0f);
    EXPECT_LT(first.x, -190.0f);
    EXPECT_LT(first.y, 150.0f);
    EXPECT_GT(first.y, 150.0f - 24.0f * 1.5f);
    EXPECT_GT(before[size_t(offset) + 2].u, first.u);
    EXPECT_EQ(mesh->blendMode, 1);
    EXPECT_FLOAT_EQ(mesh->uvOffsetScale[2], 1.0f);
    EXPECT_FLOAT_EQ(mesh->uvOffsetScale[3], 1.0f);
}

// The first page types out, then waits; turning the page rebuilds the mesh
// for the next page's glyphs, and the last page ends with all text shown.
TEST(TextProcessorTest, APageTypesOutAndTheNextPageIsBuiltWhenTurned)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    scene.box->SetTextDynamic("ab<p>cde");
    ASSERT_EQ(scene.box->GetPageCount(), 2);
    scene.RunFrames(4);
    EXPECT_TRUE(scene.box->CurrentPageComplete());
    EXPECT_EQ(scene.box->GetCurrentPage(), 0);  // never turns by itself
    EXPECT_EQ(scene.MeshVertices(), 2 * 6);
    EXPECT_EQ(scene.VisibleVertices(), 2 * 6);
    EXPECT_FALSE(scene.box->AllTextShown());

    scene.box->SetPage(1);
    scene.RunFrame();
    EXPECT_EQ(scene.MeshVertices(), 3 * 6);
    EXPECT_EQ(scene.VisibleVertices(), 6);
    scene.RunFrames(3);
    EXPECT_TRUE(scene.box->CurrentPageComplete());
    EXPECT_TRUE(scene.box->AllTextShown());
    EXPECT_EQ(scene.VisibleVertices(), 3 * 6);
}

// The editor shows whole pages and types nothing; a player with typing off
// completes the page in the frame it is first drawn.
TEST(TextProcessorTest, WholePagesShowInTheEditorAndWithTypingOff)
{
    {
        TextScene editor(KS::AppRoot::kModeEditor);
        REQUIRE_FONT(editor);
        editor.box->SetTextDynamic("ab<p>cde");
        editor.RunFrames(6);
        EXPECT_EQ(editor.VisibleVertices(), 2 * 6);
        EXPECT_EQ(editor.box->GetRevealedCount(), 0);
        EXPECT_EQ(editor.box->GetCurrentPage(), 0);
    }
    TextScene player;
    REQUIRE_FONT(player);
    player.box->SetTypeOut(false);
    player.box->SetTextDynamic("ab<p>cde");
    player.RunFrame();
    EXPECT_TRUE(player.box->CurrentPageComplete());
    EXPECT_EQ(player.VisibleVertices(), 2 * 6);
    EXPECT_EQ(player.box->GetCurrentPage(), 0);
}

// A bold glyph is 30 vertices (four offset copies and the glyph); the count
// drawn while typing follows it.
TEST(TextProcessorTest, BoldGlyphsAddTheirCopiesToTheVisibleCount)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    scene.box->SetTextDynamic("a<b>bc</b>d");
    scene.RunFrame();
    EXPECT_EQ(scene.MeshVertices(), 6 + 30 + 30 + 6);
    std::vector<int32_t> visible{scene.VisibleVertices()};
    for (int i = 0; i < 3; ++i) {
        scene.RunFrame();
        visible.push_back(scene.VisibleVertices());
    }
    EXPECT_EQ(visible, (std::vector<int32_t>{6, 6 + 30, 6 + 60, 6 + 60 + 6}));
}

// Glyphs built for fading start transparent and gain delta / fade time of
// alpha a frame until they are opaque.
TEST(TextProcessorTest, FadingGlyphsGainAlphaByTheClock)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    scene.box->SetTypeOut(false);
    scene.box->SetFadeIn(true);
    scene.box->GetFadeTime() = KS::ValueReference(1.0);
    scene.box->SetTextDynamic("ab");
    std::vector<float> alphas;
    for (int i = 0; i < 5; ++i) {
        scene.RunFrame();
        const Mesh* mesh = scene.Record();
        ASSERT_NE(mesh, nullptr);
        alphas.push_back(scene.Context().GetVertexArray()[size_t(mesh->vertexOffset + mesh->vertexCount - 1)].a);
    }
    const std::vector<float> expected{0.25f, 0.5f, 0.75f, 1.0f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(alphas[i], expected[i], 1e-5f) << "frame " << i + 1;
    }
}

// A disabled object draws nothing; its box and bounds follow each other.
TEST(TextProcessorTest, BoundsFollowTheBoxAndDisabledBoxesDrawNothing)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    scene.box->SetPadding(0.0f);
    scene.box->SetTextDynamic("Hello");
    scene.RunFrame();
    ASSERT_EQ(scene.object->GetBounds().points.size(), 4u);
    EXPECT_EQ(scene.object->GetBounds().points[0], (KS::Vector2{-200.0f, -150.0f}));
    EXPECT_EQ(scene.object->GetBounds().points[2], (KS::Vector2{200.0f, 150.0f}));
    scene.object->SetBounds(KS::Region{{{-50.0f, -20.0f}, {-50.0f, 20.0f}, {50.0f, 20.0f}, {50.0f, -20.0f}}});
    scene.RunFrame();
    EXPECT_EQ(scene.box->GetTextBoxSize(), (KS::Vector2{100.0f, 40.0f}));

    scene.object->SetEnabledFlag(false);
    scene.RunFrame();
    EXPECT_EQ(scene.Record(), nullptr);
}

// The channels of the mixer that hold a sound.
int32_t UsedChannels(const KS::SoundManager& sound)
{
    int32_t used = 0;
    for (int32_t channel = 0; channel < 32; ++channel) {
        used += sound.GetState(channel) != KS::SoundManager::kFree ? 1 : 0;
    }
    return used;
}

// Every revealed character plays the key sound once; a page whose style has
// a voice-over starts it on the text boxes' exclusive channel when first drawn.
TEST(TextProcessorTest, KeySoundsPlayPerRevealedCharacterAndVoiceOverWithThePage)
{
    struct Case {
        const char* name;
        const char* text;
        bool keySound;
        std::vector<int32_t> channels;  // after frames 1, 2, ...
    };
    const Case cases[] = {
        {"a key sound a glyph, the space after one included", "Hi you", true, {1, 2, 3, 4, 5}},
        {"no key sound, no voice-over", "Hi", false, {0, 0}},
        {"the voice-over starts with the page", "<p vo=Voice/hi.wav>Hi", false, {1, 1}},
        {"voice-over and key sounds together", "<p vo=Voice/hi.wav>Hi", true, {2, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextScene scene;
        REQUIRE_FONT(scene);
        const std::vector<uint8_t> wav = SoundTest::ConstantWav(48000, 0.5f, 0.5f);
        scene.root.Write("Voice/hi.wav", std::string(wav.begin(), wav.end()));
        KS::Handle<KS::SoundManager> sound = scene.root.Make<KS::SoundManager>();
        scene.root.Root().Set<KS::SoundManager>(sound);
        if (c.keySound) {
            scene.box->SetKeySound(SoundTest::MakeSound(scene.root.Pool(), wav));
        }
        scene.box->SetTextDynamic(c.text);
        std::vector<int32_t> channels;
        for (size_t frame = 0; frame < c.channels.size(); ++frame) {
            scene.RunFrame();
            channels.push_back(UsedChannels(*sound));
        }
        EXPECT_EQ(channels, c.channels);
        sound->StopAll();
    }
}

// The cursor object follows the last revealed glyph and blinks once the page is typed.
TEST(TextProcessorTest, TheCursorObjectFollowsThePenAndBlinksWhenThePageIsDone)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    Handle<GameObject> cursor = scene.root.Make<GameObject>();
    scene.root.Scene().AddObject(cursor);
    scene.box->GetCursorObject()->SetValue(cursor->GetIdentifier());
    scene.box->SetTextDynamic("ab");
    cursor->SetEnabledFlag(false);
    scene.RunFrame();
    EXPECT_TRUE(cursor->GetEnabledFlag());
    const float afterA = cursor->GetPosition().x;
    scene.RunFrame();
    const float afterB = cursor->GetPosition().x;
    EXPECT_GT(afterA, -200.0f);
    EXPECT_GT(afterB, afterA);  // moved right with the pen
    EXPECT_LT(cursor->GetPosition().y, 150.0f);
    EXPECT_GT(cursor->GetPosition().y, 150.0f - 24.0f * 1.5f);
    // Typed out: the 0.4 s blink shows it in odd phases of the clock's time.
    std::vector<bool> shown;
    for (int i = 0; i < 4; ++i) {
        scene.RunFrame();
        shown.push_back(cursor->GetEnabledFlag());
    }
    EXPECT_NE(std::count(shown.begin(), shown.end(), true), 0);
    EXPECT_NE(std::count(shown.begin(), shown.end(), false), 0);

    // A disabled text box hides the cursor it used.
    scene.object->SetEnabledFlag(false);
    cursor->SetEnabledFlag(true);
    scene.RunFrame();
    EXPECT_FALSE(cursor->GetEnabledFlag());
}

// Typed printable bytes are appended, Return becomes a line feed, Delete
// takes the last byte back and anything else is dropped; the text restarts.
TEST(TextProcessorTest, TypedInputEditsTheTextWhenAllowed)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        TextScene scene;
        REQUIRE_FONT(scene);
        scene.box->SetAllowTextInput(allowed);
        scene.box->SetTextDynamic("ab");
        scene.RunFrames(2);
        scene.root.Root().Get<KS::InputManager>()->TypingEvent("c\rdx\x7f" "\x01" "e");
        scene.RunFrame();
        EXPECT_EQ(scene.box->GetText(), allowed ? "abc\nde" : "ab");
        EXPECT_EQ(scene.box->GetRevealedCount(), allowed ? 1 : 2);
    }
}

// Older files' outline settings move into an outline component once; an
// object that has one only loses the older settings.
TEST(TextProcessorTest, LegacyOutlinesMoveIntoAnOutlineComponent)
{
    for (bool hadComponent : {false, true}) {
        SCOPED_TRACE(hadComponent);
        TextScene scene;
        REQUIRE_FONT(scene);
        if (hadComponent) {
            scene.object->AddComponent<KS::OutlineComponent>()->SetFlag(KS::OutlineComponent::kOutline, false);
        }
        TextComponent::LegacyOutline& legacy = scene.box->GetLegacyOutline();
        legacy.outline = true;
        legacy.outlineColor = KS::Color{0.0f, 0.0f, 1.0f, 1.0f};
        legacy.outlineWidth = 3.0f;
        scene.RunFrame();
        Handle<KS::OutlineComponent> outline = scene.object->GetComponent<KS::OutlineComponent>();
        ASSERT_TRUE(outline.Valid());
        EXPECT_EQ(outline->GetFlag(KS::OutlineComponent::kOutline), !hadComponent);
        if (!hadComponent) {
            EXPECT_EQ(outline->GetColor(KS::OutlineComponent::kOutlineColor), legacy.outlineColor);
            EXPECT_FLOAT_EQ(outline->Evaluate(KS::OutlineComponent::kWidth), 3.0f);
        }
        EXPECT_FALSE(legacy.outline);
        EXPECT_FALSE(legacy.shadow);
    }
}

// A cursor shared by a typing box and a disabled one stays with the typing box.
TEST(TextProcessorTest, ASharedCursorStaysShownWhileOneOfItsBoxesTypes)
{
    TextScene scene;
    REQUIRE_FONT(scene);
    Handle<GameObject> cursor = scene.root.Make<GameObject>();
    scene.root.Scene().AddObject(cursor);
    Handle<GameObject> hidden;
    Handle<TextComponent> other = scene.root.AddTextBox(scene.font, 24, {400.0f, 300.0f}, &hidden);
    for (const Handle<TextComponent>& box : {scene.box, other}) {
        box->GetCursorObject()->SetValue(cursor->GetIdentifier());
        box->SetTextDynamic("Hello");
    }
    hidden->SetEnabledFlag(false);
    for (int frame = 1; frame <= 3; ++frame) {
        scene.RunFrame();
        EXPECT_TRUE(cursor->GetEnabledFlag()) << "frame " << frame;
    }
}

// Rows start at the left edge, around the centre or against the right edge.
TEST(TextProcessorTest, JustificationPlacesTheRow)
{
    struct Case {
        int32_t justification;
        float minX, maxX;  // of the first glyph's left edge
    };
    const Case cases[] = {
        {TextComponent::kLeft, -200.0f, -190.0f},
        {TextComponent::kCenter, -40.0f, -5.0f},
        {TextComponent::kRight, 100.0f, 195.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.justification);
        TextScene scene;
        REQUIRE_FONT(scene);
        scene.box->SetJustification(c.justification);
        scene.box->SetTypeOut(false);
        scene.box->SetTextDynamic("Hello");
        scene.RunFrame();
        const Mesh* mesh = scene.Record();
        ASSERT_NE(mesh, nullptr);
        const float x = scene.Context().GetVertexArray()[size_t(mesh->vertexOffset)].x;
        EXPECT_GE(x, c.minX);
        EXPECT_LE(x, c.maxX);
    }
}

} // namespace
