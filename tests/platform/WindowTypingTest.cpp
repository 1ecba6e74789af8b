/*
 * Feeds hand-made SDL events through the same steps as a window's input: the translator turns each
 * into a host event, the queue holds them, and frames of the scene deliver them to a text box.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "api/HostInterface.h"
#include "components/TextBoxRoot.h"
#include "platform/HostInputQueue.h"
#include "platform/SDLInputTranslator.h"

namespace {

SDL_Event Typed(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The event starts zeroed, so copying at most one byte less than the field holds leaves a
    // terminator even after longer text.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event Key(uint32_t type, SDL_Keycode key, uint8_t repeat = 0)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat;
    return event;
}

} // namespace

// Keys typed in a window reach a text box that takes text input as the
// window delivers them: Return breaks the line, Backspace (held, repeating)
// takes bytes back.
TEST(WindowTypingTest, ReturnAndBackspaceChangeATextBoxsText)
{
    TextBoxRoot root;
    // Undone by PopCurrentPool at the end, so that this root's pool does not stay current after
    // the root is gone.
    KS::PushCurrentPool(root.Pool());
    KS::Handle<KS::TextComponent> box = root.AddTextBox(root.LatinFont(), 24, {400.0f, 300.0f});
    box->SetAllowTextInput(true);
    KS::SDLInputTranslator translator(1024, 768);
    KS::HostInputQueue queue;
    const SDL_Event events[] = {Typed("ab"),
                                Key(SDL_KEYDOWN, SDLK_RETURN),
                                Key(SDL_KEYUP, SDLK_RETURN),
                                Typed("cde"),
                                Key(SDL_KEYDOWN, SDLK_BACKSPACE),
                                Key(SDL_KEYDOWN, SDLK_BACKSPACE, 1),
                                Key(SDL_KEYUP, SDLK_BACKSPACE)};
    for (const SDL_Event& event : events) {
        KS::HostInputEvent translated;
        if (translator.Translate(event, 1024, 768, translated)) {
            queue.Push(translated);
        }
    }
    // The queue may need several frames to drain, so up to three run. Each sends input, runs the
    // scene on it and then closes the input frame.
    for (int frame = 0; frame < 3 && !queue.Empty(); ++frame) {
        queue.SendFrame();
        root.Scene().RunFrame();
        root.Root().Get<KS::InputManager>()->EndFrame();
    }
    EXPECT_TRUE(queue.Empty());
    // The typing makes "ab\ncde"; two Backspace presses, the second a repeat, take off "e" and
    // "d".
    EXPECT_EQ(box->GetText(), "ab\nc");
    KS::PopCurrentPool();
}
