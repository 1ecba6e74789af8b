#pragma once

#include <cstdint>
#include <string>

union SDL_Event;

namespace KS {

// One input call of the host interface, as a window's event becomes it.
struct HostInputEvent {
    enum Kind { kMove, kDrag, kDown, kUp, kScroll, kKeyDown, kKeyUp, kTyped };
    Kind kind = kMove;
    float x = 0.0f;  // window space: the stage's units from the window's centre, y up
    float y = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
    int button = 0;
    bool doubleClick = false;
    float amount = 0.0f;  // scroll
    uint64_t keys = 0;    // key mask
    std::string text;     // typed; on a key down, what the key types besides (Return: 13, Backspace: 127)
};

// Turns SDL's window events into the host interface's input calls for a
// stage shown scaled to fit the window and centred in it, as the presenter
// draws it: pointer positions come back in the stage's units.
class SDLInputTranslator {
public:
    SDLInputTranslator(int stageWidth, int stageHeight);

    // False for events the game has no use for (and repeated key downs, but
    // for the keys that type: those repeat as typed text).
    bool Translate(const SDL_Event& event, int windowWidth, int windowHeight, HostInputEvent& out);
    // Sends one to the host interface.
    static void Send(const HostInputEvent& event);
    // The byte a key types that SDL's text input never holds: Return (and
    // keypad Enter) a carriage return, Backspace a delete; 0 for other keys.
    static char TypedByKey(int32_t key);

private:
    void ToWindowSpace(int x, int y, int windowWidth, int windowHeight, float& outX, float& outY) const;

    float mStageWidth;
    float mStageHeight;
    uint32_t mHeldButtons = 0;  // bits of the engine's mouse buttons
    bool mHavePosition = false;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
};

} // namespace KS
