/*
 * Checks how SDL window events become the engine's input events: points turn into stage units,
 * motion into moves or drags, and keys into key bits and typed bytes. Translate returns false for
 * an event that the engine has no use for, and its caller must then skip the output. A translator
 * remembers the last position and the held button, so the order of events matters within a test.
 * The last test sends translated events through the host queue, frame by frame, into a real text
 * box.
 */
#include "platform/SDLInputTranslator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "api/HostInterface.h"
#include "components/TextBoxRoot.h"
#include "input/InputCodes.h"
#include "platform/HostInputQueue.h"
#include "support/SDLTestEvents.h"

using KS::HostInputEvent;
using KS::SDLInputTranslator;

namespace {

SDL_Event Button(uint32_t type, int x, int y, uint8_t button, uint8_t clicks = 1)
{
    SDL_Event event{};
    event.type = type;
    event.button.x = x;
    event.button.y = y;
    event.button.button = button;
    event.button.clicks = clicks;
    return event;
}

// Sets the keycode alone and leaves the scancode zero, so these tests hold the translator to
// keycodes.
SDL_Event Key(uint32_t type, SDL_Keycode key, uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

SDL_Event Typed(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds; the event starts zeroed, so the text
    // stays terminated.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

// A window size, a point in it with y down, and the stage point it should become.
struct PointCase {
    int windowWidth;
    int windowHeight;
    int x;
    int y;
    float stageX;  // from the stage's centre, y up
    float stageY;
};

} // namespace

// A 1024x768 stage shown scaled to fit and centred, as the presenter draws it.
TEST(SDLInputTranslatorTest, WindowPointsBecomeStageUnitsFromTheCentreWithYUp)
{
    // The scale is the smaller of width / 1024 and height / 768, and the distance from the
    // window's centre is divided by it. At 512x384 the scale is 0.5, so x 266 lies 10 from the
    // centre at 256 and gives 20. At 2048x768 the height holds the scale at 1, so 1124 - 1024
    // gives 100 and 384 - 334 gives 50.
    const PointCase cases[] = {
        {1024, 768, 512, 384, 0.0f, 0.0f},      // the centre
        {1024, 768, 0, 0, -512.0f, 384.0f},     // top left
        {1024, 768, 1024, 768, 512.0f, -384.0f},
        {2048, 768, 1124, 334, 100.0f, 50.0f},  // bars left and right: the height fits
        {512, 384, 266, 192, 20.0f, 0.0f},      // half size: one point is two units
        {1024, 1536, 512, 768 + 192, 0.0f, -192.0f},
    };
    for (const PointCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.windowWidth << "x" << test.windowHeight << " at " << test.x << ","
                                        << test.y);
        // A new translator for each case, as the press just sent would otherwise still be held in
        // the next one.
        SDLInputTranslator translator(1024, 768);
        HostInputEvent event;
        ASSERT_TRUE(translator.Translate(Button(SDL_MOUSEBUTTONDOWN, test.x, test.y, SDL_BUTTON_LEFT),
                                         test.windowWidth, test.windowHeight, event));
        EXPECT_EQ(event.kind, HostInputEvent::kDown);
        EXPECT_EQ(event.button, KS::kMouseLeft);
        EXPECT_FLOAT_EQ(event.x, test.stageX);
        EXPECT_FLOAT_EQ(event.y, test.stageY);
    }
}

TEST(SDLInputTranslatorTest, MotionWithAButtonHeldIsADragOfThatButton)
{
    SDLInputTranslator translator(1024, 768);
    HostInputEvent event;
    ASSERT_TRUE(translator.Translate(KS::MotionEvent(512, 384), 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kMove);
    EXPECT_EQ(event.dx, 0.0f) << "no earlier position";
    ASSERT_TRUE(translator.Translate(Button(SDL_MOUSEBUTTONDOWN, 512, 384, SDL_BUTTON_RIGHT), 1024, 768, event));
    EXPECT_EQ(event.button, KS::kMouseRight);
    // Ten pixels right and ten up in the window. The window's y falls from 384 to 374, but the
    // stage's y points up, so dy is +10.
    ASSERT_TRUE(translator.Translate(KS::MotionEvent(522, 374), 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kDrag);
    EXPECT_EQ(event.button, KS::kMouseRight);
    EXPECT_FLOAT_EQ(event.dx, 10.0f);
    EXPECT_FLOAT_EQ(event.dy, 10.0f);
    // The click count of 2 on the release is what marks a double click.
    ASSERT_TRUE(translator.Translate(Button(SDL_MOUSEBUTTONUP, 522, 374, SDL_BUTTON_RIGHT, 2), 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kUp);
    EXPECT_TRUE(event.doubleClick);
    ASSERT_TRUE(translator.Translate(KS::MotionEvent(530, 374), 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kMove) << "no button is held any more";
    EXPECT_FALSE(translator.Translate(Button(SDL_MOUSEBUTTONDOWN, 0, 0, SDL_BUTTON_X1), 1024, 768, event))
        << "a button the engine does not know";
}

TEST(SDLInputTranslatorTest, KeysBecomeTheEnginesKeyBitsOncePerPress)
{
    const struct {
        SDL_Keycode key;
        int32_t bit;
    } known[] = {{SDLK_a, KS::kKeyA},           {SDLK_z, KS::kKeyZ},          {SDLK_0, KS::kKey0},
                 {SDLK_9, KS::kKey9},           {SDLK_RSHIFT, KS::kKeyShift}, {SDLK_LEFT, KS::kKeyLeftArrow},
                 {SDLK_RETURN, KS::kKeyReturn}, {SDLK_SPACE, KS::kKeySpace},  {SDLK_LALT, KS::kKeyOption},
                 {SDLK_ESCAPE, KS::kKeyEscape}, {SDLK_BACKQUOTE, KS::kKeyTilde}, {SDLK_BACKSPACE, KS::kKeyBackspace}};
    SDLInputTranslator translator(1024, 768);
    HostInputEvent event;
    for (const auto& test : known) {
        SCOPED_TRACE(test.bit);
        ASSERT_TRUE(translator.Translate(Key(SDL_KEYDOWN, test.key), 1024, 768, event));
        EXPECT_EQ(event.kind, HostInputEvent::kKeyDown);
        // The engine's key codes are bit positions, so the expected value is a 64-bit one shifted
        // by the code.
        EXPECT_EQ(event.keys, uint64_t(1) << test.bit);
        ASSERT_TRUE(translator.Translate(Key(SDL_KEYUP, test.key), 1024, 768, event));
        EXPECT_EQ(event.kind, HostInputEvent::kKeyUp);
    }
    // The key is not held at this point, so it is the event's own repeat flag that has it dropped.
    EXPECT_FALSE(translator.Translate(Key(SDL_KEYDOWN, SDLK_a, 1), 1024, 768, event)) << "a held key's repeats";
    EXPECT_FALSE(translator.Translate(Key(SDL_KEYDOWN, SDLK_F1), 1024, 768, event)) << "a key the engine has no bit for";
}

TEST(SDLInputTranslatorTest, TypedTextAndTheWheelPassThrough)
{
    SDLInputTranslator translator(1024, 768);
    HostInputEvent event;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // One accented letter as two UTF-8 bytes, which have to come through unchanged.
    std::strcpy(typed.text.text, "\xC3\xA9");
    ASSERT_TRUE(translator.Translate(typed, 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kTyped);
    EXPECT_EQ(event.text, "\xC3\xA9");

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    ASSERT_TRUE(translator.Translate(wheel, 1024, 768, event));
    EXPECT_EQ(event.kind, HostInputEvent::kScroll);
    // Two notches down give -60, so one notch is worth 30 units, and the sign is kept.
    EXPECT_FLOAT_EQ(event.amount, -60.0f);
    wheel.wheel.y = 0;
    EXPECT_FALSE(translator.Translate(wheel, 1024, 768, event)) << "a sideways scroll";
}

// Text input never holds Return or Backspace: their key downs type them, as
// a carriage return and a delete, and their repeats type them again.
TEST(SDLInputTranslatorTest, ReturnAndBackspaceTypeTheirBytes)
{
    // The letter a is the contrast: its key down carries no text, because SDL sends its character
    // in a text event of its own, and adding it here would type it twice.
    const struct {
        SDL_Keycode key;
        const char* typed;
    } cases[] = {{SDLK_RETURN, "\r"}, {SDLK_KP_ENTER, "\r"}, {SDLK_BACKSPACE, "\x7f"}, {SDLK_a, ""}};
    SDLInputTranslator translator(1024, 768);
    HostInputEvent event;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.key);
        ASSERT_TRUE(translator.Translate(Key(SDL_KEYDOWN, test.key), 1024, 768, event));
        EXPECT_EQ(event.kind, HostInputEvent::kKeyDown);
        EXPECT_EQ(event.text, test.typed);
        // A repeat gives an event only for a key that types a byte. It arrives as plain typing,
        // not as another key down, so the key still counts as pressed once.
        EXPECT_EQ(translator.Translate(Key(SDL_KEYDOWN, test.key, 1), 1024, 768, event), test.typed[0] != '\0');
        if (test.typed[0] != '\0') {
            EXPECT_EQ(event.kind, HostInputEvent::kTyped);
            EXPECT_EQ(event.text, test.typed);
        }
        ASSERT_TRUE(translator.Translate(Key(SDL_KEYUP, test.key), 1024, 768, event));
        // The same event object still held the typed byte from the repeat, so Translate has to
        // clear the text itself.
        EXPECT_EQ(event.text, "") << "a release types nothing";
    }
}

// Keys typed in a window reach a text box that takes text input as the
// window delivers them: Return breaks the line, Backspace (held, repeating)
// takes bytes back.
TEST(WindowTypingTest, ReturnAndBackspaceChangeATextBoxsText)
{
    TextBoxRoot root;
    // Makes the root's pool the current one for the objects created below; the pop at the end has
    // to match it.
    KS::PushCurrentPool(root.Pool());
    KS::Handle<KS::TextComponent> box = root.AddTextBox(root.LatinFont(), 24, {400.0f, 300.0f});
    // The box is told to take text input before any typing is sent to it.
    box->SetAllowTextInput(true);
    KS::SDLInputTranslator translator(1024, 768);
    KS::HostInputQueue queue;
    // The text grows to ab, a line break and cde; the Backspace press and its one repeat then take
    // back e and d, leaving ab and c on two lines.
    const SDL_Event events[] = {Typed("ab"),
                                Key(SDL_KEYDOWN, SDLK_RETURN),
                                Key(SDL_KEYUP, SDLK_RETURN),
                                Typed("cde"),
                                Key(SDL_KEYDOWN, SDLK_BACKSPACE),
                                Key(SDL_KEYDOWN, SDLK_BACKSPACE, 1),
                                Key(SDL_KEYUP, SDLK_BACKSPACE)};
    for (const SDL_Event& event : events) {
        KS::HostInputEvent translated;
        // Events that translate to nothing are left out of the queue.
        if (translator.Translate(event, 1024, 768, translated)) {
            queue.Push(translated);
        }
    }
    // The queue may need more than one frame to empty. The limit of three keeps a queue that never
    // empties from hanging the test; the check after the loop reports it instead.
    for (int frame = 0; frame < 3 && !queue.Empty(); ++frame) {
        queue.SendFrame();
        root.Scene().RunFrame();
        // Closes the input's frame after the scene has run, before the next batch is sent.
        root.Root().Get<KS::InputManager>()->EndFrame();
    }
    EXPECT_TRUE(queue.Empty());
    EXPECT_EQ(box->GetText(), "ab\nc");
    // Undoes the push while root, which owns the pool, still exists.
    KS::PopCurrentPool();
}
