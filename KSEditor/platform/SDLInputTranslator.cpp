/*
 * Turns SDL window events into engine input in two steps: Translate fills a HostInputEvent, and
 * Send passes it to the matching host function. Translate must see the events in order, because it
 * remembers the held buttons and the last motion position to tell drags from moves and to work out
 * deltas. Send is static and uses none of that state.
 */
#include "platform/SDLInputTranslator.h"

#include <SDL.h>

#include <algorithm>

#include "api/HostInterface.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"

namespace KS {

namespace {

// The result also serves as a bit number in mHeldButtons, so callers must turn away the -1 given
// for other buttons before shifting by it.
int EngineButton(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return kMouseLeft;
    case SDL_BUTTON_RIGHT: return kMouseRight;
    case SDL_BUTTON_MIDDLE: return kMouseMiddle;
    default: return -1;
    }
}

// The engine's key bit of an SDL key; -1 for keys the engine does not know.
int32_t EngineKey(SDL_Keycode key)
{
    // SDL's letter codes are consecutive, and the sum relies on the engine's being so too: SDLK_c
    // becomes kKeyA + 2.
    if (key >= SDLK_a && key <= SDLK_z) {
        return kKeyA + int32_t(key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return kKey0 + int32_t(key - SDLK_0);
    }
    switch (key) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LEFT: return kKeyLeftArrow;
    case SDLK_RIGHT: return kKeyRightArrow;
    case SDLK_UP: return kKeyUpArrow;
    case SDLK_DOWN: return kKeyDownArrow;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return kKeyReturn;
    case SDLK_DELETE: return kKeyDelete;
    case SDLK_TAB: return kKeyTab;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyOption;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_COMMA: return kKeyComma;
    case SDLK_PERIOD: return kKeyPeriod;
    case SDLK_BACKSLASH: return kKeyBackSlash;
    case SDLK_SLASH: return kKeyForwardSlash;
    case SDLK_LEFTBRACKET: return kKeyOpenBracket;
    case SDLK_RIGHTBRACKET: return kKeyCloseBracket;
    case SDLK_SEMICOLON: return kKeySemiColon;
    case SDLK_QUOTE: return kKeyQuote;
    case SDLK_MINUS: return kKeyMinus;
    case SDLK_EQUALS: return kKeyEquals;
    case SDLK_BACKQUOTE: return kKeyTilde;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_BACKSPACE: return kKeyBackspace;
    default: return -1;
    }
}

} // namespace

// As the engine's text boxes read them.
char SDLInputTranslator::TypedByKey(int32_t key)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return '\r';
    case SDLK_BACKSPACE: return '\x7f';
    default: return 0;
    }
}

// Sides below 1 are raised to 1, so the scale in ToWindowSpace is never a division by zero.
SDLInputTranslator::SDLInputTranslator(int stageWidth, int stageHeight)
    : mStageWidth(float(std::max(stageWidth, 1))), mStageHeight(float(std::max(stageHeight, 1)))
{
}

void SDLInputTranslator::ToWindowSpace(int x, int y, int windowWidth, int windowHeight, float& outX,
                                       float& outY) const
{
    const float width = float(std::max(windowWidth, 1));
    const float height = float(std::max(windowHeight, 1));
    // The smaller ratio lets the whole stage fit. An 800x600 stage in a 1600x900 window gives
    // min(2, 1.5) = 1.5, so the top right corner (1600, 0) becomes (533.3, 300). That x lies
    // beyond the stage's half width of 400, in the bar beside it: positions are not clamped.
    const float fit = std::min(width / mStageWidth, height / mStageHeight);
    outX = (float(x) - width * 0.5f) / fit;
    // SDL's y grows downwards, so the subtraction is turned round to make up positive.
    outY = (height * 0.5f - float(y)) / fit;
}

bool SDLInputTranslator::Translate(const SDL_Event& event, int windowWidth, int windowHeight, HostInputEvent& out)
{
    // Clears whatever an earlier event left, so out is overwritten even when the result is false.
    out = HostInputEvent();
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        ToWindowSpace(event.motion.x, event.motion.y, windowWidth, windowHeight, out.x, out.y);
        // The first motion has nothing to be measured from and reports no movement. Deltas are in
        // stage units, and only motion events update the last position.
        out.dx = mHavePosition ? out.x - mLastX : 0.0f;
        out.dy = mHavePosition ? out.y - mLastY : 0.0f;
        mHavePosition = true;
        mLastX = out.x;
        mLastY = out.y;
        // A host reports motion with a button held as a drag of the lowest held button.
        if (mHeldButtons != 0) {
            out.kind = HostInputEvent::kDrag;
            // The count of trailing zeros is undefined for 0, hence the test above. A mask of
            // binary 110 gives button 1.
            out.button = __builtin_ctz(mHeldButtons);
        } else {
            out.kind = HostInputEvent::kMove;
        }
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const int button = EngineButton(event.button.button);
        if (button < 0) {
            return false;
        }
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        ToWindowSpace(event.button.x, event.button.y, windowWidth, windowHeight, out.x, out.y);
        out.kind = down ? HostInputEvent::kDown : HostInputEvent::kUp;
        out.button = button;
        // Only the release carries the double click, and a third quick click still counts as one.
        out.doubleClick = !down && event.button.clicks >= 2;
        mHeldButtons = down ? mHeldButtons | (1u << button) : mHeldButtons & ~(1u << button);
        return true;
    }
    case SDL_MOUSEWHEEL:
        out.kind = HostInputEvent::kScroll;
        out.amount = float(event.wheel.y) * InputManager::kScrollUnitsPerStep;
        // A purely horizontal scroll has no vertical steps and is dropped.
        return event.wheel.y != 0;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int32_t key = EngineKey(event.key.keysym.sym);
        const bool down = event.type == SDL_KEYDOWN;
        // Worked out before the repeat test, because both a first press and a repeat of Return or
        // Backspace need the text.
        if (const char typed = down ? TypedByKey(event.key.keysym.sym) : 0; typed != 0) {
            out.text.assign(1, typed);
        }
        if (event.key.repeat != 0) {
            // A held key types again, as held letters do through text input.
            out.kind = HostInputEvent::kTyped;
            // Repeats of other keys, such as a held arrow, end here without an event, so the
            // engine gets one key down per press.
            return !out.text.empty();
        }
        if (key < 0) {
            return false;
        }
        out.kind = down ? HostInputEvent::kKeyDown : HostInputEvent::kKeyUp;
        // Widened to 64 bits before the shift, so that a key number above 31 still lands in the
        // mask. The test above keeps -1 from reaching it.
        out.keys = uint64_t(1) << key;
        return true;
    }
    // A letter key therefore yields two events: its key down, and the text that SDL reports
    // separately with layout and shift applied.
    case SDL_TEXTINPUT:
        out.kind = HostInputEvent::kTyped;
        out.text = event.text.text;
        return !out.text.empty();
    default: return false;
    }
}

void SDLInputTranslator::Send(const HostInputEvent& event)
{
    switch (event.kind) {
    case HostInputEvent::kMove: MouseMovedEvent(event.x, event.y, event.dx, event.dy); break;
    case HostInputEvent::kDrag: MouseDragEvent(event.x, event.y, event.dx, event.dy, event.button); break;
    case HostInputEvent::kDown: MouseDownEvent(event.x, event.y, event.button); break;
    case HostInputEvent::kUp: MouseUpEvent(event.x, event.y, event.doubleClick, event.button); break;
    case HostInputEvent::kScroll: MouseScrolledEvent(event.amount); break;
    case HostInputEvent::kKeyDown:
        // The key goes down before its character is typed.
        KeyDown(event.keys);
        if (!event.text.empty()) {
            TypedKeys(event.text.c_str());
        }
        break;
    case HostInputEvent::kKeyUp: KeyUp(event.keys); break;
    case HostInputEvent::kTyped: TypedKeys(event.text.c_str()); break;
    }
}

} // namespace KS
